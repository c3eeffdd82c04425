#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"

// What the MIDI Setup dialog decides: when it may open, what it shows, what its OK stores.

namespace kelmora {

// What the dialog holds while it is shown: the device each list shows (-1 = none), whether the
// user chose an entry in that list (MidiSetupList order; the entry shown counts when chosen), the
// text of the playback delay box, and the lists it shows.
struct MidiSetupChoice {
    int inDevice = -1;
    int outDevice = -1;
    int syncDevice = -1;
    std::string syncOffsetText;
    std::array<bool, 3> chosen{};
    std::vector<std::string> inNames;
    std::vector<std::string> outNames;
};

inline constexpr const char* kNoMidiDrivers =
    "Warning: No MIDI Drivers Installed!\n"
    "Kelmora 500z requires at least one MIDI Driver. \n"
    "Please exit Kelmora and install a MIDI Driver.";

// Options > Midi Setup before the dialog shows: true when the device lists (the kept ones, or
// while none are kept the lists as they are now) hold an output device (playback then stopped),
// with or without an input device; otherwise the user is warned and the dialog stays closed.
bool mnuOptionsMidiSetup_Click(Core& core);

// Each showing: fills the dialog's lists with the device lists last read, and returns the run's
// devices, brought into the kept lists (the fields themselves change, also when the dialog is then
// cancelled; a device not listed yet, while no lists are kept or while they grow, shows none), and
// the stored delay.
MidiSetupChoice activateMidiSetup(Core& core);

// OK: closes the ports; in each list the user chose an entry in, the device shown becomes the
// run's, by its name (chooseMidiDevice: its place in the run's lists, which keep every device they
// hold, also one that appeared while the dialog was shown), and kelmora.cfg's the place a start
// with the devices listed now would give it; the run's lists are kept from then on (a device of
// a list not chosen in that they do not list yet is awaited). The other lists keep their stored
// and run's numbers and their told failures, and with no entry chosen the lists are kept as a
// look keeps them. Stores the
// delay (a delay box that is not a number keeps the stored delay; a number is limited to -4..4,
// the box showing the limit), sends it, writes the configuration files, hides the dialog and
// reopens the ports on the new devices.
void midiSetupOk(Core& core, MidiSetupChoice& choice, const std::function<void()>& hide);

}  // namespace kelmora
