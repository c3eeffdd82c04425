#pragma once

#include <memory>

#include "call_log.h"
#include "core/core.h"
#include "fake_event_pump.h"
#include "fake_hooks.h"
#include "midi/loopback_system.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "recording_engine.h"
#include "temp_folder.h"

namespace kelmora::test {

// In-memory MIDI devices: inputs "In A" and "In B", outputs "Out A", "Out B" and "Out C".
inline std::unique_ptr<LoopbackSystem> loopbackDevices() {
    auto system = std::make_unique<LoopbackSystem>();
    system->addInputDevice("In A");
    system->addInputDevice("In B");
    system->addOutputDevice("Out A");
    system->addOutputDevice("Out B");
    system->addOutputDevice("Out C");
    return system;
}

// A fresh session wired to recording fakes and loopback MIDI, with an empty configuration folder
// of its own.
struct TestCore {
    CallLog log;
    std::unique_ptr<Session> session = std::make_unique<Session>();
    RecordingEngine engine{log};
    FakePanel panel{log};
    FakeMainWindow mainWindow{log};
    ScriptedPump pump{log};
    std::unique_ptr<LoopbackSystem> midiSystem = loopbackDevices();
    MidiInput midiIn{*midiSystem};
    MidiOutput midiOut{*midiSystem};
    FakeMidiSetup midiSetup{log};
    TempFolder folder;
    Core core{*session, engine, panel, mainWindow, pump, midiIn, midiOut, midiSetup, folder.path()};
};

}  // namespace kelmora::test
