#pragma once

#include <functional>

#include "call_log.h"
#include "core/event_pump.h"

namespace kelmora::test {

// A stopwatch that shows what the test sets; each reading can move it on, so a test can make
// time pass during a tick.
class ManualStopWatch : public CStopWatch {
public:
    void Reset() override { elapsed = 0; }
    int32_t Elapsed() const override {
        const int32_t now = elapsed;
        elapsed += advancePerRead;
        return now;
    }

    mutable int32_t elapsed = 0;
    int32_t advancePerRead = 0;
};

// Logs each yield ("yield" without user input, "yieldAll" with it) and runs `onYield` there, so
// a test can act at exactly that point (an engine step, a MIDI message).
class ScriptedPump : public EventPump {
public:
    explicit ScriptedPump(CallLog& log) : log_(log) {}
    void yieldExcludingUserInput() override {
        log_.add("yield");
        if (onYield) onYield();
    }
    void yield() override {
        log_.add("yieldAll");
        if (onYield) onYield();
    }
    CStopWatch& stopWatch() override { return watch; }

    std::function<void()> onYield;
    ManualStopWatch watch;

private:
    CallLog& log_;
};

}  // namespace kelmora::test
