/*
 * A millisecond stopwatch on QElapsedTimer, and an event pump that owns one and runs pending Qt
 * events for core procedures.
 */
#pragma once

#include <QElapsedTimer>

#include "core/event_pump.h"

class ElapsedStopWatch : public kelmora::CStopWatch {
public:
    ElapsedStopWatch() { timer_.start(); }
    void Reset() override { timer_.start(); }
    // Milliseconds since construction or the last Reset, narrowed to 32 bits.
    int32_t Elapsed() const override { return static_cast<int32_t>(timer_.elapsed()); }

private:
    QElapsedTimer timer_;
};

// The Qt event loop run once from inside a core procedure.
class QtEventPump : public kelmora::EventPump {
public:
    void yieldExcludingUserInput() override;
    void yield() override;
    kelmora::CStopWatch& stopWatch() override { return stopWatch_; }

private:
    ElapsedStopWatch stopWatch_;
};
