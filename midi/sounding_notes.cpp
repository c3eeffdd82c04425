#include "sounding_notes.h"

#include <optional>

namespace kelmora {
namespace {

struct Note {
    int channel = 0;
    int key = 0;
    bool on = false;
};

std::optional<Note> noteOf(std::span<const uint8_t> message) {
    if (message.size() != 3) return std::nullopt;
    const int kind = message[0] & 0xF0;
    if (kind != 0x80 && kind != 0x90) return std::nullopt;
    return Note{message[0] & 0x0F, message[1] & 0x7F, kind == 0x90 && message[2] != 0};
}

}  // namespace

void SoundingNotes::played(std::span<const uint8_t> message) {
    if (const std::optional<Note> note = noteOf(message)) on_[note->channel][note->key] = note->on;
}

bool SoundingNotes::ends(std::span<const uint8_t> message) const {
    const std::optional<Note> note = noteOf(message);
    return note.has_value() && !note->on && on_[note->channel][note->key];
}

}  // namespace kelmora
