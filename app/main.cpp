#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "config_folder.h"
#include "core/core.h"
#include "core/session.h"
#include "engine/realtime_engine.h"
#include "engine/realtime_notifier.h"
#include "file_names.h"
#include "kelmora_master.h"
#include "kelmora_panel.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/system_choice.h"
#include "midi_connection_watch.h"
#include "midi_input_notifier.h"
#include "midi_setup_windows.h"
#include "performance_panel.h"
#include "qt_event_pump.h"
#include "qt_user_dialogs.h"
#include "single_instance.h"
#include "startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));
    QtUserDialogs dialogs;
    SingleInstance instance;
    if (!instance.claim(dialogs)) return 0;

    auto session = std::make_unique<kelmora::Session>();
    const std::unique_ptr<kelmora::MidiSystem> midiSystem =
        kelmora::openMidiSystem(kelmora::midiApiFromEnvironment());
    // Outlives the window, which closes the ports at its unload; its clock thread is joined at
    // exit.
    kelmora::RealtimeEngine engine(*midiSystem);
    QtEventPump pump;
    kelmora::MidiInput midiIn(*midiSystem);
    kelmora::MidiOutput midiOut(*midiSystem);
    // Before loadPanel: loading the configuration shows or hides the window's status bar.
    KelmoraMaster window(dialogs);
    dialogs.setWindow(&window);
    MidiSetupWindows midiSetup(window);
    KelmoraPanel* kelmoraPanel = KelmoraPanel::createIn(window);
    kelmora::PerformancePanel panel(*kelmoraPanel, *session, engine, pump);
    kelmora::Core core{*session, engine,  panel,     window,        pump,
                       midiIn,   midiOut, midiSetup, configFolder()};
    window.setCore(core);
    midiSetup.setCore(core);
    midiSetup.connectMenus();
    ElapsedStopWatch delayWatch;
    panel.setCore(core, delayWatch);
    ElapsedStopWatch navWatch;
    panel.setNavWatch(navWatch);
    // Made after the window, so gone before it: no notification reaches a window being destroyed.
    const RealtimeNotifier engineNotifications(engine);
    // Before the ports open. Incoming MIDI is handled as it arrives from the start, as after
    // every stop.
    const MidiInputNotifier midiInputEvents(core);
    const MidiConnectionWatch midiConnection(core, *midiSystem);
    midiIn.setMessageEvents(true);
    // The window has closed: a press animation or a start still letting events run ends now.
    const QMetaObject::Connection shutDownOnClose =
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, [&panel] { panel.shutDown(); });

    Main(
        core, window,
        [&] {
            kelmoraPanel->GraphicModeAdjust();
            kelmoraPanel->loadKnobs(panel);
        },
        kelmora::commandLineText(std::vector<std::string>(argv + 1, argv + argc)));
    const int exitCode = QApplication::exec();
    // A window destroyed while still shown reports its close, after the panel has gone.
    QObject::disconnect(shutDownOnClose);
    return exitCode;
}
