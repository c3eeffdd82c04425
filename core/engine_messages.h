#pragma once

#include <cstdint>

// The notifications the engine sends back to the window thread.

namespace kelmora {

enum EngineMessageId : uint32_t {
    WM_ENGINE_STEP =
        0x514,  // wParam: song position; lParam: steps, 4 bits 103A, 4 bits 103B, 109 above
    WM_ENGINE_CURRPATT_103A = 0x51E,  // wParam: bank, lParam: pattern the module now plays
    WM_ENGINE_CURRPATT_103B = 0x51F,
    WM_ENGINE_CURRPATT_109 = 0x520,
    WM_ENGINE_NEXTPATT_103A = 0x528,  // wParam: bank, lParam: pattern now queued
    WM_ENGINE_NEXTPATT_103B = 0x529,
    WM_ENGINE_NEXTPATT_109 = 0x52A,
};

struct EngineMessage {
    uint32_t msg = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
    uint32_t run = 0;  // the clock run that posted it; messages of an earlier run can be dropped
};

// Receives the engine's messages on the window thread, in the order the engine sent them.
class EngineMessageSink {
public:
    virtual ~EngineMessageSink() = default;
    virtual void engineMessage(const EngineMessage& message) = 0;
};

}  // namespace kelmora
