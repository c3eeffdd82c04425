/*
 * Test doubles for DirectEngine: the fixture is both the engine's MIDI sink and its message sink,
 * so every byte and posted message lands in seq, sync or posted, stamped with the tick being run,
 * or kAtCommand between ticks. Tests set patterns through the engine's own commands, call
 * runTicks, then compare the logs with Sent values built by on, off, cc and pc.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/direct_engine.h"

namespace kelmora::test {

using Bytes = std::vector<int>;

inline Bytes on(int channel, int note, int velocity) {
    return {0x90 | channel, note, velocity};
}
inline Bytes off(int channel, int note) {
    // A note-off is written as a note-on with velocity 0, the form the tests expect from the
    // engine.
    return {0x90 | channel, note, 0};
}
inline Bytes cc(int channel, int controller, int value) {
    return {0xB0 | channel, controller, value};
}
inline Bytes pc(int channel, int program) {
    return {0xC0 | channel, program};
}

constexpr int64_t kAtCommand = -1;  // sent by a command, between ticks

// One MIDI message and the tick that sent it.
struct Sent {
    int64_t tick = 0;
    Bytes bytes;
    bool operator==(const Sent&) const = default;
};
// Lets gtest print a failing Sent as its tick and hex bytes.
inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << "{tick " << s.tick << ":";
    for (int b : s.bytes) *os << ' ' << std::hex << b << std::dec;
    *os << '}';
}

struct Posted {
    int64_t tick = 0;
    uint32_t msg = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
    uint32_t run = 0;
    bool operator==(const Posted&) const = default;
};
inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << "{tick " << p.tick << ": 0x" << std::hex << p.msg << std::dec << " w=" << p.wParam
        << " l=0x" << std::hex << p.lParam << std::dec << " run " << p.run << '}';
}

// Four bits each for a and b, drums from bit 8: packSteps(1, 2, 3) = 1 | 32 | 768 = 801.
inline int32_t packSteps(int a, int b, int drums) {
    return a | b << 4 | drums << 8;
}

// A DirectEngine driven tick by tick, its sequencer port on "Out 0", with everything it sends
// logged by tick.
class EngineFixture : public ::testing::Test, public EngineMidiSink, public EngineMessageSink {
protected:
    EngineFixture() {
        // Routes the engine's posted messages to engineMessage.
        engine.SetKelmoraHwnd32(this);
        engine.OpenMidiPort32("Out 0");
    }

    void midiMessage(EnginePort port, const MidiMessage& m) override {
        // Copies only the m.size valid bytes and stamps them with the current tick.
        Sent s{now_, Bytes(m.bytes.begin(), m.bytes.begin() + m.size)};
        (port == EnginePort::Sequencer ? seq : sync).push_back(s);
    }
    void engineMessage(const EngineMessage& m) override {
        posted.push_back({now_, m.msg, m.wParam, m.lParam, m.run});
    }

    void runTicks(int n) {
        for (int i = 0; i < n; ++i) {
            // Stamped before the tick runs, so messages sent inside engine.tick() carry its
            // number.
            now_ = static_cast<int64_t>(engine.core().nextTick());
            engine.tick();
        }
        // Anything sent after the run comes from a command.
        now_ = kAtCommand;
    }

    // The sequencer port without the real-time messages (clock, start, stop, ...).
    std::vector<Sent> notes() const {
        std::vector<Sent> out;
        for (const Sent& s : seq) {
            if (s.bytes[0] < 0xF0) out.push_back(s);
        }
        return out;
    }
    std::vector<Posted> postedNamed(uint32_t msg) const {
        std::vector<Posted> out;
        for (const Posted& p : posted) {
            if (p.msg == msg) out.push_back(p);
        }
        return out;
    }
    void clearLogs() {
        seq.clear();
        sync.clear();
        posted.clear();
    }

    // Step s of a 103 pattern: a note with the given flags (-1 = set).
    void bassStep(int m, int bank, int patt, int s, int note, bool accent = false, bool up = false,
                  bool down = false) {
        // All five setters are called so flags left from an earlier setup of the step are
        // overwritten.
        engine.Set103Note32(m, bank, patt, s, note);
        engine.Set103NoteOn32(m, bank, patt, s, -1);
        engine.Set103Accent32(m, bank, patt, s, accent ? -1 : 0);
        engine.Set103Up32(m, bank, patt, s, up ? -1 : 0);
        engine.Set103Down32(m, bank, patt, s, down ? -1 : 0);
    }

    // Initialized before the constructor body that uses it; the base classes already exist, so
    // *this can serve as its sink.
    DirectEngine engine{*this};
    std::vector<Sent> seq;
    std::vector<Sent> sync;
    std::vector<Posted> posted;

private:
    int64_t now_ = kAtCommand;
};

}  // namespace kelmora::test
