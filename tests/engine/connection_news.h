#pragma once

#include <atomic>

#include "midi/midi_system.h"

namespace kelmora::test {

// Remembers what a MIDI system told, on its own threads, for a test to wait on.
class ConnectionNews : public MidiConnectionListener {
public:
    void connectionLost() override { lost = true; }
    void deviceAppeared() override { appeared = true; }
    std::atomic<bool> lost{false};
    std::atomic<bool> appeared{false};
};

}  // namespace kelmora::test
