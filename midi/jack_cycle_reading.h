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

// Reads the cycles of one client, in its process callback alone.
class JackCycleReader {
public:
    JackCycleReading read(jack_client_t* client);

private:
    // The monotonic clock less JACK's, kept from the last reading nothing came between.
    int64_t clockOffsetNs_ = 0;
};

}  // namespace kelmora
