#pragma once

#include <jack/jack.h>

#include <cstdint>
#include <optional>

#include "jack_placement.h"

namespace kelmora {

// What a process callback reads of its cycle, on the monotonic clock the engine's ideal times are
// given on.
struct JackCycleReading {
    int64_t wakeUpNs = 0;  // the driver's wake-up for the cycle
    std::optional<JackCycleEstimate> estimate;
    jack_nframes_t firstFrame = 0;  // JACK's frame counter at the cycle's start
};

// Only from `client`'s process callback.
JackCycleReading readJackCycle(jack_client_t* client);

}  // namespace kelmora
