// A value that one thread writes and another reads, with no ordering promised
// beyond the value itself: each load sees some complete earlier store. Used for
// settings that the host changes on one thread while the audio thread renders.
#pragma once

#include <atomic>

template <typename T>
class Relaxed {
public:
    constexpr Relaxed() noexcept = default;
    constexpr Relaxed(T initial) noexcept
        : value(initial) {}  // NOLINT(google-explicit-constructor)
    Relaxed(const Relaxed& other) noexcept : value(other.load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T newValue) noexcept {
        store(newValue);
        return *this;
    }

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }  // NOLINT(google-explicit-constructor)

private:
    std::atomic<T> value{};
};
