#include "TessarontRunner/loop/StepReporter.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <utility>

namespace tessaront {

namespace {

bool canonicallyEqual(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // ASCII text is its own normal form: two different ASCII texts are never equivalent.
    auto ascii = [](const std::string& text) {
        return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (ascii(a) && ascii(b))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return false;
    auto left = nfc->normalize(icu::UnicodeString::fromUTF8(a), status);
    auto right = nfc->normalize(icu::UnicodeString::fromUTF8(b), status);
    return U_SUCCESS(status) && left == right;
}

}

StepReporter::StepReporter(MonotonicClock::Duration gap, Send send, MonotonicClock& clock)
    : m_gap(gap), m_send(std::move(send)), m_clock(clock)
{
    m_worker = std::jthread([this](std::stop_token stop) { work(stop); });
}

StepReporter::~StepReporter()
{
    stop();
    m_worker.request_stop();
}

bool StepReporter::sameStep(const JobStep& a, const JobStep& b)
{
    if (!canonicallyEqual(a.kind.rawValue(), b.kind.rawValue()))
        return false;
    if (a.target.has_value() != b.target.has_value())
        return false;
    return !a.target || canonicallyEqual(*a.target, *b.target);
}

void StepReporter::report(const JobStep& step) noexcept
{
    try {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        if (m_last && sameStep(*m_last, step)) {
            // Nothing new to say; an armed wait stays and will find nothing.
            m_pending.reset();
            return;
        }
        auto now = m_clock.now();
        auto due = m_lastAt ? *m_lastAt + m_gap : now;
        if (due <= now && !m_due) {
            handOver(step, now);
            return;
        }
        m_pending = step;
        if (!m_due) {
            m_due = due;
            m_dueChanged = true;
            m_changed.notify_all();
        }
    } catch (...) {
        // Out of memory copying a step: that step is lost, like a failed send.
    }
}

void StepReporter::stop() noexcept
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_pending.reset();
    if (m_due) {
        m_due.reset();
        m_dueChanged = true;
        m_changed.notify_all();
    }
}

void StepReporter::stopAndWait(std::stop_token giveUp) noexcept
{
    stop();
    std::unique_lock lock(m_mutex);
    m_clock.waitUntil(lock, m_changed, giveUp, MonotonicClock::never,
                      [this] { return m_outbox.empty() && !m_sending; });
    if (!m_outbox.empty() || m_sending) {
        m_outbox.clear();
        m_worker.request_stop();
        // A cancelled send ends promptly; it too must be over before the caller goes on.
        m_clock.waitUntil(lock, m_changed, {}, MonotonicClock::never, [this] { return !m_sending; });
    }
}

void StepReporter::handOver(const JobStep& step, MonotonicClock::TimePoint at)
{
    m_last = step;
    m_lastAt = at;
    m_outbox.push_back(step);
    m_changed.notify_all();
}

void StepReporter::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        m_clock.waitUntil(lock, m_changed, stop, m_due.value_or(MonotonicClock::never),
                          [this] { return !m_outbox.empty() || m_dueChanged; });
        if (stop.stop_requested())
            return;
        m_dueChanged = false;
        if (m_due && m_clock.now() >= *m_due) {
            m_due.reset();
            if (!m_stopped && m_pending) {
                auto step = std::move(*m_pending);
                m_pending.reset();
                handOver(step, m_clock.now());
            }
        }
        while (!m_outbox.empty() && !stop.stop_requested()) {
            auto step = std::move(m_outbox.front());
            m_outbox.pop_front();
            m_sending = true;
            lock.unlock();
            auto outcome = Outcome::ok;
            try {
                outcome = m_send(step, stop);
            } catch (...) {
                // A failed send is dropped: the step stays the last one and the reporter goes on.
            }
            lock.lock();
            m_sending = false;
            m_changed.notify_all();
            if (outcome == Outcome::gone) {
                m_stopped = true;
                m_pending.reset();
                m_due.reset();
            }
        }
    }
}

}
