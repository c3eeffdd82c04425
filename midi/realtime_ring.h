#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <vector>

// A fixed-size queue between exactly one producer thread and one consumer thread. Neither side
// ever waits or allocates: push() fails when the ring is full, pop() and front() when it is empty.
// The slots are allocated once, by the constructor.

namespace kelmora {

template <typename T>
class RealtimeRing {
public:
    // The capacity is rounded up to a power of two.
    explicit RealtimeRing(std::size_t capacity)
        : slots_(std::bit_ceil(capacity < 2 ? 2 : capacity)), mask_(slots_.size() - 1) {}

    // Producer side.
    bool push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == slots_.size()) return false;
        slots_[tail & mask_] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. The oldest item, left in place; nullptr when the ring is empty.
    const T* front() const {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &slots_[head & mask_];
    }
    bool pop(T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = slots_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::vector<T> slots_;
    const std::size_t mask_;
    // Both count from 0 without wrapping back; apart, so that the two threads do not share a
    // cache line.
    alignas(64) std::atomic<std::size_t> head_{0};  // next to pop
    alignas(64) std::atomic<std::size_t> tail_{0};  // next to push
};

}  // namespace kelmora
