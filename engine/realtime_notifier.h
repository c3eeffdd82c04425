#pragma once

#include <QSocketNotifier>

#include "realtime_engine.h"

// The window thread's side of a RealtimeEngine: the Qt event loop of the thread that makes this
// object watches the engine's wake-up and has the engine deliver its notifications to the sink
// given by SetKelmoraHwnd32. Nested loops (processEvents, modal dialogs) deliver them too. None is
// delivered through this object once it is gone.
class RealtimeNotifier {
public:
    explicit RealtimeNotifier(kelmora::RealtimeEngine& engine);

private:
    QSocketNotifier notifier_;
};
