#include <QApplication>
#include <memory>

#include "config_folder.h"
#include "core/core.h"
#include "core/defaults.h"
#include "core/session.h"
#include "idle_engine.h"
#include "kelmora_master.h"
#include "panel_stand_in.h"
#include "qt_event_pump.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));

    auto session = std::make_unique<kelmora::Session>();
    IdleEngine engine;
    PanelStandIn panel;
    QtEventPump pump;
    // Before loadPanel: loading the configuration shows or hides the window's status bar.
    KelmoraMaster window;
    kelmora::Core core{*session, engine, panel, window, pump, configFolder()};
    window.setCore(core);

    kelmora::loadPanel(core);
    session->bDirty = false;
    window.show();
    return QApplication::exec();
}
