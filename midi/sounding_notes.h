#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

namespace kelmora {

// The notes an output has played and not ended yet, by channel, from the messages it played: a
// note-on with a velocity starts one, a note-off or a note-on with velocity 0 ends it. What would
// leave a note sounding if dropped can be told apart from what is not missed. No allocation.
class SoundingNotes {
public:
    void played(std::span<const uint8_t> message);
    // Whether the message ends a note that sounds.
    bool ends(std::span<const uint8_t> message) const;

private:
    std::array<std::bitset<128>, 16> on_{};
};

}  // namespace kelmora
