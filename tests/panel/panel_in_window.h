/*
 * Builds a real KelmoraPanel inside a QMainWindow and drives it with a PerformancePanel behaviour
 * over the TestCore session. click() presses the left button at a control's centre.
 */
#pragma once

#include <QMainWindow>
#include <QTest>

#include "kelmora_panel.h"
#include "panel/performance_panel.h"
#include "panel_control.h"
#include "test_core.h"

namespace kelmora::test {

// The panel in a main window of the given size, with its behaviour over a fresh session.
struct PanelInWindow {
    // The window is resized before GraphicModeAdjust and shown only after the knobs are loaded
    // from the behaviour.
    explicit PanelInWindow(QSize size = {900, 600}) {
        behaviour.setCore(core, delayWatch);
        window.resize(size);
        kelmoraPanel->GraphicModeAdjust();
        kelmoraPanel->loadKnobs(behaviour);
        window.show();
    }
    void click(Control c, int index) {
        QWidget* control = kelmoraPanel->control(c, index);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    TestCore t;
    QMainWindow window;
    KelmoraPanel* kelmoraPanel = KelmoraPanel::createIn(window);
    // Declared after kelmoraPanel, so member order builds the panel before this behaviour binds to
    // it, and builds core after both.
    PerformancePanel behaviour{*kelmoraPanel, *t.session, t.engine, t.pump};
    Core core{*t.session, t.engine,  behaviour,   t.mainWindow,   t.pump,
              t.midiIn,   t.midiOut, t.midiSetup, t.folder.path()};
    ManualStopWatch delayWatch;
};

}  // namespace kelmora::test
