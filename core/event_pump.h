#pragma once

#include <cstdint>

// The window thread's message loop and clock as the core sees them. The Qt side implements
// them; tests script them.

namespace kelmora {

// A millisecond stopwatch.
class CStopWatch {
public:
    virtual ~CStopWatch() = default;
    virtual void Reset() = 0;
    // Milliseconds since the last Reset.
    virtual int32_t Elapsed() const = 0;
};

class EventPump {
public:
    virtual ~EventPump() = default;
    // Lets the pending messages run once, engine notifications included. User input waits, so
    // no command starts in the middle of the caller.
    virtual void yieldExcludingUserInput() = 0;
    // Lets every pending message run once, user input included.
    virtual void yield() = 0;
    // The stopwatch that tick processing resets at the start of every tick; screen updates
    // are skipped once it passes the draw budget.
    virtual CStopWatch& stopWatch() = 0;
};

}  // namespace kelmora
