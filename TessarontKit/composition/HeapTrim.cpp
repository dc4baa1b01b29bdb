/*
 * Each soon() cancels the wait before it and starts a new one: calls at 0 s and 2 s give one trim,
 * at about 5 s.
 */
#include "TessarontKit/composition/HeapTrim.h"

#include <utility>

namespace tessaront {

HeapTrim::HeapTrim(MainQueue& queue, WorkPool& pool, std::function<void()> trim)
    : m_scope(queue, pool), m_trim(std::move(trim)) {}

void HeapTrim::soon() {
    m_wait.cancel();
    m_wait = m_scope.after(std::chrono::duration_cast<std::chrono::milliseconds>(quiet), [this] {
        m_scope.run([trim = m_trim](const CancellationToken&) { trim(); }, [](const Outcome<void>&) {});
    });
}

}
