#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

namespace kelmora {

// What an output has started and not ended yet, from the messages it played: the notes, by
// channel (a note-on with a velocity starts one, a note-off or a note-on with velocity 0 ends it),
// and the device's run (Start or Continue starts it, Stop ends it). What would leave something
// going if dropped can be told apart from what is not missed. No allocation.
class SoundingNotes {
public:
    void played(std::span<const uint8_t> message);
    // Whether the message ends something: the note-off of a note that sounds, or any Stop (a
    // device may run on a Start the output never played, a former client's).
    bool ends(std::span<const uint8_t> message) const;
    // Whether a note sounds or the device runs.
    bool any() const;
    // Takes in what `other` left going too.
    void add(const SoundingNotes& other);
    // Takes what `ending` ends (a note-off's note, a Stop's run) as going still: an ending the
    // device may not have heard.
    void owe(std::span<const uint8_t> ending);
    // Leaves out what `now` has going: begun again since.
    void leaveOut(const SoundingNotes& now);
    // Hands `send` each message that ends what is going, in the order a stop sends them: Stop
    // when the device runs, then a note-off for each note.
    template <typename Send>
    void endAll(Send send) const;

private:
    std::array<std::bitset<128>, 16> on_{};
    bool running_ = false;
};

template <typename Send>
void SoundingNotes::endAll(Send send) const {
    if (running_) {
        const std::array<uint8_t, 1> stop{0xFC};
        send(std::span<const uint8_t>(stop));
    }
    for (std::size_t channel = 0; channel < on_.size(); ++channel) {
        for (std::size_t key = 0; key < on_[channel].size(); ++key) {
            if (!on_[channel][key]) continue;
            const std::array<uint8_t, 3> off{static_cast<uint8_t>(0x80 | channel),
                                             static_cast<uint8_t>(key), 0};
            send(std::span<const uint8_t>(off));
        }
    }
}

}  // namespace kelmora
