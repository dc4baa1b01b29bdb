// SheetBinding: a sheet that follows its model, shown exactly while the model's state asks for
// it. After each change of the state its owner says which sheet the state wants, as a key (which
// sheet, for which opening), or none: a new key closes the sheet shown and presents the one make
// builds for it, none closes it, the same key keeps it. When the sheet goes by itself or by the
// person (its own close, Escape, the window, a sign-out), dismissed(key) clears what asked for
// it; a key the host cannot show now (another sheet is up) is dismissed at once, so no state asks
// for a sheet nobody sees. The sheet closes when the binding goes.
#pragma once

#include "TessarontKit/screens/controls/SheetHost.h"

#include <functional>
#include <optional>
#include <utility>

namespace tessaront {

template <typename Key>
class SheetBinding {
public:
    using Make = std::function<SheetHost::Sheet(const Key& key)>;
    using Dismissed = std::function<void(const Key& key)>;

    // host outlives the binding.
    SheetBinding(SheetHost& host, Make make, Dismissed dismissed)
        : m_host(host), m_make(std::move(make)), m_dismissed(std::move(dismissed)) {}
    SheetBinding(const SheetBinding&) = delete;
    SheetBinding& operator=(const SheetBinding&) = delete;

    // What the state asks for now.
    void follow(const std::optional<Key>& wanted) {
        if (m_shown && (!wanted || !(*wanted == *m_shown))) {
            m_shown.reset();
            m_handle.reset();
        }
        if (!wanted || m_shown)
            return;
        auto key = *wanted;
        auto sheet = m_make(key);
        sheet.closed = [this, key, closed = std::move(sheet.closed)] {
            if (m_shown && *m_shown == key) {
                m_shown.reset();
                m_handle = {};
            }
            if (closed)
                closed();
            if (m_dismissed)
                m_dismissed(key);
        };
        m_shown = key;
        m_handle = m_host.present(std::move(sheet));
        if (m_handle)
            return;
        m_shown.reset();
        if (m_dismissed)
            m_dismissed(key);
    }

    // The key of the sheet shown; none while none is.
    const std::optional<Key>& shown() const { return m_shown; }
    // The content of the sheet shown, when it is key's.
    template <typename Content>
    Content* content(const Key& key) const {
        return m_shown && *m_shown == key ? static_cast<Content*>(m_handle.content()) : nullptr;
    }
    // The sheet's own close: as done, and dismissed runs.
    void close() const { m_handle.close(); }

private:
    SheetHost& m_host;
    Make m_make;
    Dismissed m_dismissed;
    std::optional<Key> m_shown;
    SheetHost::Handle m_handle;
};

}
