#pragma once

#include <string>
#include <vector>

#include "midi/midi_system.h"

namespace kelmora::test {

// The input or output device of `midi` called `name`; -1 when there is none.
inline int deviceNamed(const MidiSystem& midi, const std::string& name, bool input = false) {
    const DeviceListing listed = input ? midi.inputDevices() : midi.outputDevices();
    return listed ? MidiSystem::position(*listed, name) : -1;
}

// The name of input or output device `device` of `midi`; empty when there is none.
inline std::string nameOfDevice(const MidiSystem& midi, int device, bool input = false) {
    const std::vector<std::string> listed =
        (input ? midi.inputDevices() : midi.outputDevices()).value_or(std::vector<std::string>{});
    return device >= 0 && static_cast<std::size_t>(device) < listed.size()
               ? listed[static_cast<std::size_t>(device)]
               : std::string{};
}

}  // namespace kelmora::test
