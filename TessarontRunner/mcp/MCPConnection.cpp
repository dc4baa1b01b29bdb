// The answer rule and the time limit shared by both MCP transports.
#include "TessarontRunner/mcp/MCPConnection.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tessaront {

std::optional<JSON> mcpResult(const JSON& message, std::int64_t id)
{
    const auto* object = message.objectValue();
    if (!object || object->empty())
        return std::nullopt;
    const JSON* messageId = message.find("id");
    // Ids are compared as numbers, so an answer whose id is the string "7" does not match request
    // 7.
    if (!messageId || !messageId->numberValue() || *messageId->numberValue() != static_cast<double>(id))
        return std::nullopt;
    // Looked at before the result, so an answer that holds both fails. Only the code goes into the
    // text; the server's own message is left out.
    if (const JSON* error = message.find("error")) {
        std::string text = "MCP error ";
        if (const JSON* code = error->find("code"); code && code->numberValue())
            text += jsonNumberText(*code->numberValue());
        throw MCPFailure(text);
    }
    if (const JSON* result = message.find("result"))
        return *result;
    return JSON::object();
}

void runWithMCPTimeout(std::chrono::milliseconds limit, std::stop_token stop,
                       const std::function<void(std::stop_token)>& operation, MonotonicClock& clock)
{
    std::stop_source inner;
    std::stop_callback forward(stop, [&] { inner.request_stop(); });
    std::mutex mutex;
    std::condition_variable_any changed;
    bool finished = false;
    bool timedOut = false;
    auto deadline = deadlineAfter(clock, limit);

    std::jthread timer([&](std::stop_token timerStop) {
        std::unique_lock lock(mutex);
        if (clock.waitUntil(lock, changed, timerStop, deadline, [&] { return finished; }) || timerStop.stop_requested())
            return;
        timedOut = true;
        // Unlocked first because request_stop runs the registered stop callbacks on this thread,
        // and they must not run under the mutex.
        lock.unlock();
        inner.request_stop();
    });

    // Held back rather than let out at once: the timer has to be woken and joined first, and a
    // time-out takes precedence over this failure.
    std::exception_ptr failure;
    try {
        operation(inner.get_token());
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
    // After the join the timer can no longer write timedOut, so it is read below without the lock.
    timer.join();

    if (timedOut)
        throw MCPFailure(std::string(MCPTools::timedOutText));
    if (failure)
        std::rethrow_exception(failure);
}

}
