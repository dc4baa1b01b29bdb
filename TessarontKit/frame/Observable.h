// Observable: a value on the GUI thread that tells its observers when it really changes, and the
// subscription that ends the telling when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tessaront {

// Ends an observation when destroyed (or reset). Move-only; outliving the observed value is fine.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : m_end(std::move(end)) {}
    Subscription(Subscription&& other) noexcept : m_end(std::exchange(other.m_end, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_end = std::exchange(other.m_end, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Stops observing now.
    void reset() {
        if (auto end = std::exchange(m_end, nullptr))
            end();
    }

private:
    std::function<void()> m_end;
};

// The observers of one thing, called in the order they subscribed. An observer that subscribes
// or unsubscribes others (or itself) while being called is safe: an observer added during a
// notification is first called at the next one, one removed is not called again.
class Observers {
public:
    using Callback = std::function<void()>;

    Observers() : m_shared(std::make_shared<Shared>()) {}
    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    [[nodiscard]] Subscription subscribe(Callback callback) const {
        auto id = m_shared->next++;
        m_shared->callbacks.emplace(id, std::make_shared<Callback>(std::move(callback)));
        std::weak_ptr<Shared> weak = m_shared;
        return Subscription([weak, id] {
            if (auto shared = weak.lock())
                shared->callbacks.erase(id);
        });
    }

    void notify() const {
        std::vector<std::pair<std::uint64_t, std::weak_ptr<Callback>>> snapshot;
        for (const auto& [id, callback] : m_shared->callbacks)
            snapshot.emplace_back(id, callback);
        auto keep = m_shared;
        for (const auto& [id, weak] : snapshot) {
            auto callback = weak.lock();
            if (callback && keep->callbacks.contains(id))
                (*callback)();
        }
    }

    std::size_t count() const { return m_shared->callbacks.size(); }

private:
    struct Shared {
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::shared_ptr<Callback>> callbacks;
    };
    std::shared_ptr<Shared> m_shared;
};

// A value whose observers hear of a store only when the new value differs from the old one
// (by ==). Lives on the GUI thread; not for use from other threads.
template <typename T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T value) : m_value(std::move(value)) {}

    const T& get() const { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

    // Stores value; notifies and returns true only for a real change.
    bool set(T value) {
        if (m_value == value)
            return false;
        m_value = std::move(value);
        m_observers.notify();
        return true;
    }

    // The callback runs after each real change; the value is read with get().
    [[nodiscard]] Subscription observe(std::function<void()> callback) const { return m_observers.subscribe(std::move(callback)); }

private:
    T m_value{};
    Observers m_observers;
};

}
