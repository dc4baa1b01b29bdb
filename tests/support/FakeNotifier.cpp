/*
 * Plays the server's side by calling the application's registered listener on the test's own
 * thread, before invoke or closeAsServer returns.
 */
#include "tests/support/FakeNotifier.h"

namespace tessaront::test {

bool FakeNotifier::invoke(std::uint64_t id, const std::string& action) const {
    if (!m_listener.action)
        return false;
    m_listener.action(id, action);
    return true;
}

bool FakeNotifier::closeAsServer(std::uint64_t id) const {
    if (!m_listener.closed)
        return false;
    m_listener.closed(id);
    return true;
}

}
