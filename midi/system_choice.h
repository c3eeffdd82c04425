#pragma once

#include <memory>
#include <optional>

#include "midi_system.h"
#include "rtmidi_system.h"

namespace kelmora {

// The MIDI system the program plays through: the ALSA sequencer (through RtMidi) or JACK
// (through a client of our own). With none wanted, the ALSA sequencer when it answers, else
// JACK. Never null; a system that cannot be reached has no devices.
std::unique_ptr<MidiSystem> openMidiSystem(std::optional<MidiApi> wanted);

}  // namespace kelmora
