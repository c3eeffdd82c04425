#pragma once

#include <filesystem>

#include "core/defaults.h"
#include "core/midi_ports.h"
#include "test_core.h"

namespace kelmora::test {

// The test core after start-up's defaults, nothing logged yet.
struct Started {
    Started() {
        loadPanel(t.core);
        t.log.clear();
    }
    MidiConfig& config() { return t.session->midiConfig; }
    TestCore t;
};

// Opens the ports on "In A", "Out A" and "Out A"; true when all opened.
inline bool openLoopbackPorts(Core& core) {
    MidiConfig& c = core.session.midiConfig;
    c.inDevice = 0;
    c.outDevice = 0;
    c.syncDevice = 0;
    return openMidiPorts(core);
}

// The same fakes over another configuration folder; a missing one makes every write fail.
inline Core coreWithFolder(TestCore& t, const std::filesystem::path& folder) {
    return {*t.session, t.engine,  t.panel,     t.mainWindow, t.pump,
            t.midiIn,   t.midiOut, t.midiSetup, folder};
}

}  // namespace kelmora::test
