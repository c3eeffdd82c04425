#pragma once

#include "core/defaults.h"
#include "kelmora_master.h"
#include "kelmora_panel.h"
#include "panel/performance_panel.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace kelmora::test {

// The real panel in the real main window over a fresh test session, after start-up's load;
// shown, not yet active.
struct PanelWindow {
    PanelWindow() {
        window.setCore(core);
        panel.setCore(core, watch);
        panel.setNavWatch(watch);
        window.MDIForm_Load();
        kelmoraPanel->GraphicModeAdjust();
        kelmoraPanel->loadKnobs(panel);
        loadPanel(core);
        window.show();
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

}  // namespace kelmora::test
