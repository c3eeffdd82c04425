#pragma once

#include <array>
#include <cstdint>

#include "core/perf_record.h"
#include "engine_command.h"
#include "step_renderer.h"
#include "tick_output.h"

// The playback engine without a thread or a clock of its own. The owner applies commands between
// ticks and calls tick() at each clock tick (six per 16th step, 24 per quarter note); both calls
// fill `out` with what they produce and never allocate.
//
// Clock. Tick k of a run is due nextTickTimeNs() after the run's start: k * 2.5 s / tempo, from
// the tempo given by SetKelmoraTempo32 (40..240, 120 until given). A tempo change while running
// keeps the ticks already due and spaces the following ones by the new tempo. The periods given to
// StartKelmoraTimer32 and SetKelmoraTimerInterval32 are not used.
//
// Runs. Each StartKelmoraTimer32 begins a run with the next run number (the first is 1; a start
// while running stops the old run first); every notification carries the run it was posted in.
// In pattern mode a run starts every module at step 0; in song mode at the song position and
// module steps set by SetSongTick32 and SetModuleTick32. While running these two name the step
// now playing (from a step's last tick on, the step about to begin); while stopped, the first
// step the next run plays.
//
// Steps. Every 16th step the modules advance one step (after their loop point back to step 0,
// taking their queued bank and pattern); in song mode the song position advances by one (after
// 15999 back to 0) and, at each bar's first step, the modules take the bar's patterns: the current
// bar becomes the one given as next bar (the first step of a run plays the current bar as given),
// each module's queue becomes the bar's pattern, and a module playing another pattern switches to
// it at step 0. In pattern mode the song position stays where it was set. The advance happens at
// the last tick of the step before, one sixth of a step ahead of the step's notes, so that the
// program can prepare the step before it sounds.
//
// WM_ENGINE_STEP. None for the first step of a run: the program processes that step itself when it
// starts the clock. Each later step is announced at the last tick of the step before it, with
// wParam = the song position of the step now playing and lParam = the module steps about to begin
// (bits 0..3 103A, 4..7 103B, 8 and up 109). So the first step message after a start from position
// p carries p and the modules' second steps, and a program that sets songTick := wParam and then
// advances it by one in song mode stands on the step about to begin.
//
// Pattern messages report only what playback changes, never a command: WM_ENGINE_CURRPATT_* when a
// module starts playing another bank or pattern (at its pattern end or a song bar start),
// WM_ENGINE_NEXTPATT_* when a song bar start changes a module's queued pattern. They are posted
// with the announcement of the step where the change takes effect (for a run's first step, at that
// step), module by module, before that step's WM_ENGINE_STEP.
//
// Output. Notes go to the sequencer port only; the clock goes there and to the sync port, unless
// both are the same device. At the first clock of a run: Start 0xFA in pattern mode or from
// position 0, else Song Position Pointer (the position in 16ths) and Continue 0xFB; then the timing
// clock 0xF8 on every tick. A port that carries the clock and opens, or whose device is connected
// again (portRejoined), while running gets Song Position Pointer and Continue just before the next
// clock that begins a 16th, so that a device following the clock joins in step: the position is
// that 16th's, counted from the run's start position as the song counts (in pattern mode from 0,
// modulo 16384); one that joins before the run's first clock gets the run's start. A sequencer
// port that opens on the device the sync port carries the clock to does not join anew: it takes
// the sync port's join if that is still due, so the device joins once. A device
// connected again gets Stop 0xFC first, at the start of the next tick, before any clock: it lost
// its connection while running and never heard a Stop, so it would take the clocks as steps from
// where it was (once per device: not on a sync port that is the sequencer port's device). The
// playback delay (SetSyncOffset32, -4..+4 ticks, taken at each start) moves the notes against the
// clock: positive = notes that many ticks after the clock, negative = the clock that many ticks
// after the notes. A stop sends Stop 0xFC, then ends every sounding note; closing or reopening the
// sequencer port ends them too (the owner sends them before it closes).
//
// Controllers. SetController32 sends at once, always. PrepareController32 hands a value over for
// the step just announced: it goes out at the next tick of the notes, before the notes when that
// tick begins a step, so a value handed over in answer to a step message sounds with that step,
// and one handed over late still goes out within it; it goes out only when it differs from the
// last value sent for that knob, so automation does not repeat itself. One still waiting when the
// clock stops goes out with the stop, before Stop 0xFC. While stopped PrepareController32 sends
// at once, as SetController32 does. DefineController32, a channel change and a port opening
// forget what was sent. Controller numbers below 1 send nothing. After a program change the
// module's six knobs are sent again. Knobs 0..5 use 103A's channel, 6..11 103B's, 12..19 the 109's.
//
// Arguments. Byte arguments are taken & 0xFF; a command naming a module, bank, pattern, step,
// voice or knob outside its range is ignored; values are clamped to their ranges.

namespace kelmora {

class EngineCore {
public:
    EngineCore();

    void apply(const EngineCommand& command, TickOutput& out);
    // One clock tick; nothing while stopped.
    void tick(TickOutput& out);
    // The device of `port` was connected again while the port was open: Stop at the next tick,
    // then Song Position Pointer and Continue at the next 16th.
    void portRejoined(EnginePort port);

    bool running() const { return running_; }
    uint32_t run() const { return run_; }
    // The index, within the run, of the tick that tick() processes next, and its time in
    // nanoseconds after the run's start.
    uint64_t nextTick() const { return nextTick_; }
    int64_t nextTickTimeNs() const { return tickTimeNs(nextTick_); }

private:
    struct PatternChoice {
        uint8_t bank = 0;
        uint8_t patt = 0;
        int index() const { return patternIndex(bank, patt); }
        bool operator==(const PatternChoice&) const = default;
    };
    struct ModulePlay {
        PatternChoice curr, next, currBar, nextBar;
        int step = 0;
    };
    struct BassModule {
        std::array<Pattern103, kPatterns> pattern{};
        BassOutput output{};
        BassVoice voice{};
    };
    struct DrumModule {
        std::array<Pattern109, kPatterns> pattern{};
        uint8_t channel = 9;
        DrumVoices voices{};
    };
    struct Knob {
        int16_t controller = -1;
        uint8_t value = 0;
        int16_t sent = -1;      // last value sent, -1 = unknown
        int16_t prepared = -1;  // value waiting for the next tick, -1 = none
    };

    ModulePlay* modulePlay(int32_t m);
    BassModule* bassModule(int32_t m);
    Pattern103* pattern103(int32_t m, int32_t bank, int32_t patt);
    Step103* step103(const EngineCommand& command);
    Pattern109* pattern109(int32_t bank, int32_t patt);
    Knob* knob(int32_t k);

    void start(TickOutput& out);
    void stop(TickOutput& out);
    void setTempo(int32_t bpm);
    int64_t tickTimeNs(uint64_t k) const;
    void endNotes(PortMessages& out);
    void sendSync(const MidiMessage& message, TickOutput& out) const;
    bool syncIsSeparate() const;
    // The sequencer port always; the sync port when it is another device.
    bool carriesClock(EnginePort port) const;

    // A port that opens while running: Song Position Pointer and Continue at the next 16th.
    void portJoined(EnginePort port);
    // Joins, unless the sync port carried the clock to that device: then takes its join.
    void openSequencerPort(int device);
    // Stop to each port whose device was connected again since the last tick.
    void stopRejoined(TickOutput& out);

    // Song Position Pointer and Continue to each port that joined since the last 16th began, at
    // clock tick k, which begins one.
    void continueJoined(uint64_t k, TickOutput& out);
    void beginRun(TickOutput& out);
    void announceStep(TickOutput& out);
    void postPatternChanges(const std::array<ModulePlay, kModules>& before, TickOutput& out) const;
    void advance();
    void startBar(bool takeNextBar);
    void renderStep(PortMessages& out);
    void sendPrepared(PortMessages& out);
    void post(uint32_t msg, int32_t wParam, int32_t lParam, TickOutput& out) const;

    // The knob's value, sent at once even when unchanged (a synthesizer reset meanwhile is
    // brought back in line).
    void setController(int32_t k, int32_t value, PortMessages& out);
    void sendKnob(int k, bool always, PortMessages& out);
    void forgetSent(int firstKnob, int lastKnob);
    int knobChannel(int k) const;
    int loopPoint(int m) const;

    std::array<BassModule, 2> bass_{};
    DrumModule drums_{};
    std::array<ModulePlay, kModules> play_{};
    std::array<Knob, kKnobs> knobs_{};
    bool songMode_ = false;
    int songPos_ = 0;

    int seqDevice_ = -1;  // -1 = no port
    int syncDevice_ = -1;
    int delay_ = 0;

    int tempo_ = 120;
    uint64_t anchorTick_ = 0;  // the tick from which the current tempo counts
    int64_t anchorNs_ = 0;

    bool running_ = false;
    uint32_t run_ = 0;
    uint64_t nextTick_ = 0;
    uint64_t clockStart_ = 0;  // first tick of the clock and of the notes, after the delay
    uint64_t noteStart_ = 0;
    int startPos_ = 0;
    bool startFromTop_ = true;      // Start rather than Song Position Pointer and Continue
    std::array<bool, 2> joined_{};  // by EnginePort: waiting for Song Position Pointer and Continue
    std::array<bool, 2> rejoined_{};  // by EnginePort: waiting for Stop
};

}  // namespace kelmora
