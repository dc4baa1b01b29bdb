#include "TessarontRunner/loop/StepReporter.h"

#include "foundation/text/ICUText.h"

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
    auto left = nfc->normalize(ICUText::unicode(a), status);
    auto right = nfc->normalize(ICUText::unicode(b), status);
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
            // Nothing new to say; a step that waited is dropped.
            m_pending.reset();
            return;
        }
        auto now = m_clock.now();
        bool due = !m_lastAt || *m_lastAt + m_gap <= now;
        if (due && !m_sending && !m_handed) {
            handOver(step, now);
            return;
        }
        // Waits for the gap or for the send under way; the worker hands it over then.
        m_pending = step;
        ++m_changes;
        m_changed.notify_all();
    } catch (...) {
        // Out of memory copying a step: that step is lost, like a failed send.
    }
}

void StepReporter::stop() noexcept
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_pending.reset();
    ++m_changes;
    m_changed.notify_all();
}

void StepReporter::stopAndWait(std::stop_token giveUp) noexcept
{
    stop();
    std::unique_lock lock(m_mutex);
    auto idle = [this] { return !m_handed && !m_sending; };
    m_clock.waitUntil(lock, m_changed, giveUp, MonotonicClock::never, idle);
    if (!idle()) {
        m_handed.reset();
        m_worker.request_stop();
        // A cancelled send ends promptly; it too must be over before the caller goes on.
        m_clock.waitUntil(lock, m_changed, {}, MonotonicClock::never, [this] { return !m_sending; });
    }
}

void StepReporter::handOver(const JobStep& step, MonotonicClock::TimePoint at)
{
    // The step becomes the last one whatever the send will answer.
    m_last = step;
    m_lastAt = at;
    m_handed = step;
    ++m_changes;
    m_changed.notify_all();
}

void StepReporter::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        auto due = MonotonicClock::never;
        if (!m_handed && m_pending && !m_stopped) {
            auto now = m_clock.now();
            due = *m_lastAt + m_gap;
            if (due <= now) {
                auto step = std::move(*m_pending);
                m_pending.reset();
                handOver(step, now);
            }
        }
        if (m_handed) {
            auto step = std::move(*m_handed);
            m_handed.reset();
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
            if (outcome == Outcome::gone) {
                m_stopped = true;
                m_pending.reset();
            }
            m_changed.notify_all();
            continue;
        }
        // Woken by a change (a step, a stop) or the due instant.
        auto seen = m_changes;
        m_clock.waitUntil(lock, m_changed, stop, due, [&] { return m_changes != seen; });
    }
}

}
