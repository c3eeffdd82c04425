#pragma once

#include <functional>
#include <string>

#include "core/core.h"

// What the MIDI Setup dialog decides: when it may open, what it shows, what its OK stores.

namespace kelmora {

// What the dialog holds while it is shown: the device chosen in each list (-1 = none) and the
// text of the playback delay box.
struct MidiSetupChoice {
    int inDevice = -1;
    int outDevice = -1;
    int syncDevice = -1;
    std::string syncOffsetText;
};

inline constexpr const char* kNoMidiDrivers =
    "Warning: No MIDI Drivers Installed!\n"
    "Kelmora 500z requires at least one MIDI Driver. \n"
    "Please exit Kelmora and install a MIDI Driver.";

// Options > Midi Setup before the dialog shows: true when an output device exists (playback then
// stopped), with or without an input device; otherwise the user is warned and the dialog stays
// closed.
bool mnuOptionsMidiSetup_Click(Core& core);

// Each showing: the stored devices, brought into the device lists read at start-up, which the
// dialog shows (the stored fields themselves change, also when the dialog is then cancelled), and
// the stored delay.
MidiSetupChoice activateMidiSetup(Core& core);

// OK: closes the ports, stores the devices and the delay (a delay box that is not a number keeps
// the stored delay; a number is limited to -4..4, the box showing the limit), sends the delay,
// writes the configuration files, hides the dialog and reopens the ports on the new devices.
void midiSetupOk(Core& core, MidiSetupChoice& choice, const std::function<void()>& hide);

}  // namespace kelmora
