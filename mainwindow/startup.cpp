#include "startup.h"

#include <QWidget>

#include "core/defaults.h"
#include "core/engine_link.h"
#include "core/midi_ports.h"
#include "core/song_position.h"
#include "file_names.h"

void Main(kelmora::Core& core, KelmoraMaster& window, const std::function<void()>& setUpPanel,
          const std::string& commandLine) {
    kelmora::Session& s = core.session;
    window.setStartingUp(true);
    // The panel shows once it is set up and its data loaded.
    QWidget* panel = window.centralWidget();
    if (panel != nullptr) panel->hide();
    kelmora::setPlayTimer(core, 0);
    s.song.exportBars = 16;
    s.song.copyBars = 1;

    window.MDIForm_Load();
    window.setCursor(Qt::WaitCursor);
    core.pump.yield();
    window.show();
    core.pump.yield();

    AboutWindow& splash = window.aboutWindow();
    splash.showSplash();
    core.pump.yield();
    splash.setCursor(Qt::WaitCursor);

    setUpPanel();
    // Again, so that the block stands in front of the panel's key preview, installed just now:
    // a key acting now would start playback that the ports' set-up below stops again.
    window.setStartingUp(true);
    kelmora::loadPanel(core);
    kelmora::initSongVars(s);
    if (panel != nullptr) panel->show();
    core.pump.yield();

    kelmora::loadMidiDeviceLists(core);
    kelmora::MidiInit(core);

    window.unloadAboutWindow();
    window.unsetCursor();
    s.bDirty = false;

    if (kelmora::FileExists(commandLine)) window.documents().OpenOnLoad(commandLine);
    window.setStartingUp(false);
}
