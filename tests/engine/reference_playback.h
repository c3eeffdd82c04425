#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/engine_messages.h"

namespace kelmora::test {

using MessageBytes = std::vector<uint8_t>;

struct Playback {
    std::vector<MessageBytes> seq;   // the sequencer port
    std::vector<MessageBytes> sync;  // the sync port
    std::vector<EngineMessage> messages;
};

// What the engine core, driven directly, sends and posts for: the ports opened on the devices of
// the given names (empty = none), `setUp`, a start, `ticks` clock ticks and a stop.
Playback referencePlayback(const std::string& seqDevice, const std::string& syncDevice,
                           const std::function<void(Engine&)>& setUp, int ticks);

// The timing clocks (0xF8) among `sent`.
int clockCount(const std::vector<MessageBytes>& sent);

// The notes, by channel and key, that `heard` starts and does not end.
std::set<std::pair<int, int>> leftSounding(const std::vector<MessageBytes>& heard);

}  // namespace kelmora::test
