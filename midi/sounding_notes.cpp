/*
 * Tracks, per channel and key, which notes an output has left sounding and whether the device
 * runs, by reading three-byte note messages and one-byte Start, Continue and Stop. played records
 * what went out, and ends picks out the messages whose loss would leave something going. owe,
 * leaveOut and add combine such records before endAll sends what ends them.
 */
#include "sounding_notes.h"

#include <algorithm>
#include <optional>

namespace kelmora {
namespace {

constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kContinue = 0xFB;
constexpr uint8_t kStop = 0xFC;

struct Note {
    int channel = 0;
    int key = 0;
    bool on = false;
};

// Only a three-byte note-on or note-off counts, so a short message or running-status data is never
// taken for a note; e.g. 0x93 0x3C 0x00 gives channel 3, key 60, on false, since velocity 0 ends a
// note.
std::optional<Note> noteOf(std::span<const uint8_t> message) {
    if (message.size() != 3) return std::nullopt;
    const int kind = message[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) return std::nullopt;
    return Note{message[0] & 0x0F, message[1] & 0x7F, kind == 0x90 && message[2] != 0};
}

bool isStop(std::span<const uint8_t> message) {
    return message.size() == 1 && message[0] == kStop;
}

}  // namespace

void SoundingNotes::played(std::span<const uint8_t> message) {
    if (const std::optional<Note> note = noteOf(message)) on_[note->channel][note->key] = note->on;
    // A note message has three bytes and returns here, so only one-byte messages can change
    // running_.
    if (message.size() != 1) return;
    if (message[0] == kStart || message[0] == kContinue) running_ = true;
    if (message[0] == kStop) running_ = false;
}

bool SoundingNotes::ends(std::span<const uint8_t> message) const {
    if (isStop(message)) return true;
    const std::optional<Note> note = noteOf(message);
    return note.has_value() && !note->on && on_[note->channel][note->key];
}

bool SoundingNotes::any() const {
    return running_ ||
           std::ranges::any_of(on_, [](const std::bitset<128>& keys) { return keys.any(); });
}

void SoundingNotes::owe(std::span<const uint8_t> ending) {
    if (const std::optional<Note> note = noteOf(ending); note && !note->on)
        on_[note->channel][note->key] = true;
    if (isStop(ending)) running_ = true;
}

void SoundingNotes::leaveOut(const SoundingNotes& now) {
    for (std::size_t channel = 0; channel < on_.size(); ++channel)
        on_[channel] &= ~now.on_[channel];
    running_ = running_ && !now.running_;
}

void SoundingNotes::add(const SoundingNotes& other) {
    for (std::size_t channel = 0; channel < on_.size(); ++channel)
        on_[channel] |= other.on_[channel];
    running_ = running_ || other.running_;
}

}  // namespace kelmora
