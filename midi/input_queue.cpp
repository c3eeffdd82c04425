/*
 * A lock-free ring with one writer and one reader. receive() fills a slot and then publishes it by
 * advancing `write_`. The window thread reads the head through count() and current(), and frees it
 * with discard(). Both counters run freely as uint32, so their difference is the count even after
 * they wrap.
 */
#include "input_queue.h"

namespace kelmora {

// Because 1024 divides 2^32, the slot for count 2^32-1 is 1023 and the slot after the wrap is 0,
// so slots stay in sequence.
static_assert((MidiInputQueue::kCapacity & (MidiInputQueue::kCapacity - 1)) == 0,
              "the counters wrap around, so the capacity must divide 2^32");

void MidiInputQueue::receive(std::span<const uint8_t> bytes) {
    // Bytes below 0x80 are not status bytes and are ignored.
    if (!delivering_ || bytes.empty() || bytes[0] < 0x80 || drop_[bytes[0] - 0x80]) {
        return;
    }
    const uint32_t write = write_.load(std::memory_order_relaxed);
    // Unsigned subtraction gives the fill level across the wrap; when the ring is full the new
    // message is lost and older ones are kept.
    if (write - read_.load(std::memory_order_acquire) == kCapacity) {
        return;
    }
    // Short messages are padded with zero bytes.
    ring_[write % kCapacity] = {bytes[0], bytes.size() > 1 ? bytes[1] : uint8_t{0},
                                bytes.size() > 2 ? bytes[2] : uint8_t{0}};
    // The release store makes the slot visible before the count grows.
    write_.store(write + 1, std::memory_order_release);
    if (MidiInputListener* listener = listener_; listener != nullptr && events_) {
        listener->messagesWaiting();
    }
}

int MidiInputQueue::count() const {
    return static_cast<int>(write_.load(std::memory_order_acquire) -
                            read_.load(std::memory_order_relaxed));
}

MidiShortMessage MidiInputQueue::current() const {
    if (count() == 0) {
        return {};
    }
    return ring_[read_.load(std::memory_order_relaxed) % kCapacity];
}

void MidiInputQueue::discard() {
    if (count() > 0) {
        // The release store lets receive() reuse the slot only after it has been read.
        read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
}

void MidiInputQueue::clear() {
    // Messages stored after the load of `write_` survive the clear.
    read_.store(write_.load(std::memory_order_acquire), std::memory_order_release);
}

void MidiInputQueue::setFilter(uint8_t status, bool drop) {
    if (status >= 0x80) {
        drop_[status - 0x80] = drop;
    }
}

}  // namespace kelmora
