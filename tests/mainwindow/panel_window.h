#pragma once

#include "core/defaults.h"
#include "kelmora_master.h"
#include "kelmora_panel.h"
#include "panel/performance_panel.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace kelmora::test {

// The real panel in the real main window over a fresh test session, linked as the program
// links them; nothing loaded or shown yet.
struct PanelParts {
    PanelParts() {
        window.setCore(core);
        panel.setCore(core, watch);
        panel.setNavWatch(watch);
    }
    // Start-up's set-up of the panel.
    void setUpPanel() {
        kelmoraPanel->GraphicModeAdjust();
        kelmoraPanel->loadKnobs(panel);
    }

    TestCore test;
    ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    KelmoraPanel* kelmoraPanel = KelmoraPanel::createIn(window);
    PerformancePanel panel{*kelmoraPanel, *test.session, test.engine, test.pump};
    Core core{*test.session, test.engine,    panel,
              window,        test.pump,      test.midiIn,
              test.midiOut,  test.midiSetup, test.folder.path()};
    ManualStopWatch watch;
};

// The parts after start-up's load; shown, not yet active.
struct PanelWindow : PanelParts {
    PanelWindow() {
        window.MDIForm_Load();
        setUpPanel();
        loadPanel(core);
        window.show();
    }
};

}  // namespace kelmora::test
