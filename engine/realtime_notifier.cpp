/*
 * Calls the engine's deliverMessages() each time the event loop finds its notification descriptor
 * readable.
 */
#include "realtime_notifier.h"

RealtimeNotifier::RealtimeNotifier(kelmora::RealtimeEngine& engine)
    : notifier_(engine.notificationFd(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated,
                     [&engine] { engine.deliverMessages(); });
}
