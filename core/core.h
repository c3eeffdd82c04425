#pragma once

#include <filesystem>

#include "engine.h"
#include "event_pump.h"
#include "hooks.h"
#include "midi_controls.h"
#include "session.h"

namespace kelmora {

// What the core's procedures work on and call out to.
struct Core {
    Session& session;
    Engine& engine;
    PanelHooks& panel;
    MainWindowHooks& mainWindow;
    EventPump& pump;
    MidiInputControl& midiIn;
    MidiOutputControl& midiOut;
    MidiSetupHooks& midiSetup;
    std::filesystem::path configFolder;  // holds "kelmora.cfg" and "labels.cfg"
};

}  // namespace kelmora
