#pragma once

#include <string>

#include "midi/midi_system.h"

namespace kelmora::test {

// The input or output device of `midi` called `name`; -1 when there is none.
inline int deviceNamed(const MidiSystem& midi, const std::string& name, bool input = false) {
    const int count = input ? midi.inputDeviceCount() : midi.outputDeviceCount();
    for (int device = 0; device < count; ++device) {
        if ((input ? midi.inputDeviceName(device) : midi.outputDeviceName(device)) == name)
            return device;
    }
    return -1;
}

}  // namespace kelmora::test
