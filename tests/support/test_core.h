#pragma once

#include <memory>
#include <string>

#include "call_log.h"
#include "core/core.h"
#include "core/midi_ports.h"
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

// A MIDI system of its own with `inputs` devices "In 0", "In 1", ... and `outputs` devices
// "Out 0", "Out 1", ...
struct Devices {
    Devices(int inputs, int outputs) {
        for (int i = 0; i < inputs; ++i) system.addInputDevice("In " + std::to_string(i));
        for (int i = 0; i < outputs; ++i) system.addOutputDevice("Out " + std::to_string(i));
    }
    LoopbackSystem system;
    MidiInput in{system};
    MidiOutput out{system};
};

// The test core's fakes over those devices.
inline Core withDevices(TestCore& t, Devices& d) {
    return {*t.session, t.engine, t.panel,     t.mainWindow,   t.pump,
            d.in,       d.out,    t.midiSetup, t.folder.path()};
}

// Start-up while the MIDI system does not answer (no JACK server yet); it answers from then on.
inline void startBeforeTheDevices(Core& core, LoopbackSystem& system) {
    system.setAnswering(false);
    loadMidiDeviceLists(core);
    MidiInit(core);
    system.setAnswering(true);
}

}  // namespace kelmora::test
