#pragma once

#include <poll.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/realtime_engine.h"

namespace kelmora::test {

// Generous: these limits only keep a broken engine from hanging the suite.
constexpr std::chrono::seconds kPatience{60};

// Does the window thread's part: waits for the engine's wake-ups and delivers its notifications
// until `done` holds. False when it does not within kPatience.
inline bool pumpUntil(RealtimeEngine& engine, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        pollfd wake{engine.notificationFd(), POLLIN, 0};
        poll(&wake, 1, 10);
        engine.deliverMessages();
    }
    return true;
}

// Waits, delivering nothing, until `done` holds. False when it does not within `patience`.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds patience = kPatience) {
    const auto limit = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kelmora::test
