#include <algorithm>

#include "engine_fixture.h"

namespace kelmora::test {
namespace {

constexpr int kClock = 0xF8;

// The real-time and song-position messages sent on a port, without the timing clock.
std::vector<Sent> transport(const std::vector<Sent>& port) {
    std::vector<Sent> out;
    for (const Sent& s : port) {
        if (s.bytes[0] >= 0xF0 && s.bytes[0] != kClock) out.push_back(s);
    }
    return out;
}
std::vector<int64_t> clockTicks(const std::vector<Sent>& port) {
    std::vector<int64_t> out;
    for (const Sent& s : port) {
        if (s.bytes[0] == kClock) out.push_back(s.tick);
    }
    return out;
}

using EngineClock = EngineFixture;

TEST_F(EngineClock, ClockOnEveryTickAfterStartThenTheStepsNotes) {
    bassStep(0, 0, 0, 0, 0);
    bassStep(0, 0, 0, 1, 2);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(11);
    EXPECT_EQ(clockTicks(seq), (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ((std::vector<Sent>(seq.begin(), seq.begin() + 3)),
              (std::vector<Sent>{{0, {0xFA}}, {0, {kClock}}, {0, on(0, 36, 100)}}));
    // One per step, none for the first, each at the last tick of the step before.
    EXPECT_EQ(postedNamed(WM_ENGINE_STEP).size(), 1u);
    EXPECT_EQ(postedNamed(WM_ENGINE_STEP).front().tick, 5);
}

struct StartCase {
    bool songMode;
    int position;
    std::vector<Sent> expected;
};

class EngineStart : public EngineFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EngineStart, StartOrSongPositionAndContinue) {
    engine.SetSong32(GetParam().songMode ? -1 : 0);
    engine.SetSongTick32(GetParam().position);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(6);
    engine.StopKelmoraTimer32();
    EXPECT_EQ(transport(seq), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineStart,
    ::testing::Values(
        StartCase{false, 0, {{0, {0xFA}}, {kAtCommand, {0xFC}}}},
        StartCase{false, 48, {{0, {0xFA}}, {kAtCommand, {0xFC}}}},
        StartCase{true, 0, {{0, {0xFA}}, {kAtCommand, {0xFC}}}},
        StartCase{true, 48, {{0, {0xF2, 48, 0}}, {0, {0xFB}}, {kAtCommand, {0xFC}}}},
        StartCase{true, 15984, {{0, {0xF2, 112, 124}}, {0, {0xFB}}, {kAtCommand, {0xFC}}}}));

struct DelayCase {
    int delay;
    int64_t clockStart;  // tick of Start and of the first clock
    int64_t firstNote;
};

class EngineDelay : public EngineFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(EngineDelay, ShiftsTheNotesAgainstTheClock) {
    const DelayCase& c = GetParam();
    bassStep(0, 0, 0, 0, 0);
    bassStep(0, 0, 0, 1, 0);
    engine.SetSyncOffset32(c.delay);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(static_cast<int>(c.firstNote) + 12);
    EXPECT_EQ(transport(seq), (std::vector<Sent>{{c.clockStart, {0xFA}}}));
    ASSERT_FALSE(clockTicks(seq).empty());
    EXPECT_EQ(clockTicks(seq).front(), c.clockStart);
    EXPECT_EQ(notes(), (std::vector<Sent>{{c.firstNote, on(0, 36, 100)},
                                          {c.firstNote + 6, off(0, 36)},
                                          {c.firstNote + 6, on(0, 36, 100)}}));
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().tick, c.firstNote + 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineDelay,
                         ::testing::Values(DelayCase{0, 0, 0}, DelayCase{2, 0, 2},
                                           DelayCase{4, 0, 4}, DelayCase{-3, 3, 0},
                                           DelayCase{-4, 4, 0}, DelayCase{9, 0, 4}));

struct SyncPortCase {
    const char* midiDevice;  // empty: the sequencer port closed
    const char* syncDevice;
    bool syncGetsClock;
};

class EngineSyncPort : public EngineFixture, public ::testing::WithParamInterface<SyncPortCase> {};

TEST_P(EngineSyncPort, ClockGoesToTheSyncPortUnlessItIsTheSameDevice) {
    const SyncPortCase& c = GetParam();
    if (*c.midiDevice == 0) engine.CloseMidiPort32();
    engine.OpenSyncPort32(c.syncDevice);
    bassStep(0, 0, 0, 0, 0);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(7);
    engine.StopKelmoraTimer32();
    EXPECT_EQ(clockTicks(seq).size(), 7u);  // the sequencer port always carries the clock
    if (!c.syncGetsClock) {
        EXPECT_TRUE(sync.empty());
        return;
    }
    std::vector<Sent> expected = {{0, {0xFA}}};
    for (int64_t t = 0; t < 7; ++t) expected.push_back({t, {kClock}});
    expected.push_back({kAtCommand, {0xFC}});
    EXPECT_EQ(sync, expected);  // no notes
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineSyncPort,
                         ::testing::Values(SyncPortCase{"Out 0", "Out 0", false},
                                           SyncPortCase{"Out 0", "Out 1", true},
                                           SyncPortCase{"Out 0", "", false},
                                           SyncPortCase{"", "Out 0", true}));

struct JoinCase {
    bool songMode;
    int position;
    int delay;
    int ticksBefore;  // played before the port opens
    EnginePort port;
    const char* device;
    std::vector<Sent> expected;  // the joining port's messages but the clock, up to 8 ticks on
};

class EngineJoin : public EngineFixture, public ::testing::WithParamInterface<JoinCase> {};

// A device that follows the clock hears where the run is before the clock of the 16th it joins at.
TEST_P(EngineJoin, APortOpenedWhilePlayingContinuesAtTheNext16th) {
    const JoinCase& c = GetParam();
    const bool syncJoins = c.port == EnginePort::Sync;
    if (!syncJoins) engine.OpenSyncPort32("Out 1");
    engine.SetSong32(c.songMode ? -1 : 0);
    engine.SetSongTick32(c.position);
    engine.SetSyncOffset32(c.delay);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(c.ticksBefore);
    clearLogs();
    syncJoins ? engine.OpenSyncPort32(c.device) : engine.OpenMidiPort32(c.device);
    runTicks(8);
    const std::vector<Sent>& joining = syncJoins ? sync : seq;
    EXPECT_EQ(transport(joining), c.expected);
    // The run's start goes to both ports, a join to the joining one only.
    const bool beforeTheClock = c.ticksBefore < -c.delay;
    EXPECT_EQ(transport(syncJoins ? seq : sync), beforeTheClock ? c.expected : std::vector<Sent>{});
    if (c.expected.empty()) return;
    const auto last = std::ranges::find(joining, c.expected.back());
    ASSERT_NE(last, joining.end());
    ASSERT_NE(last + 1, joining.end());
    EXPECT_EQ(*(last + 1), (Sent{c.expected.back().tick, {kClock}}));
}

constexpr EnginePort kSeq = EnginePort::Sequencer;
constexpr EnginePort kSync = EnginePort::Sync;

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineJoin,
    ::testing::Values(
        // At a 16th, and within one; pattern mode counts from 0 whatever the song position.
        JoinCase{false, 0, 0, 24, kSync, "Out 1", {{24, {0xF2, 4, 0}}, {24, {0xFB}}}},
        JoinCase{false, 48, 0, 20, kSync, "Out 1", {{24, {0xF2, 4, 0}}, {24, {0xFB}}}},
        JoinCase{true, 35, 0, 20, kSync, "Out 1", {{24, {0xF2, 39, 0}}, {24, {0xFB}}}},
        JoinCase{true, 15998, 0, 13, kSync, "Out 1", {{18, {0xF2, 1, 0}}, {18, {0xFB}}}},
        JoinCase{false,
                 0,
                 0,
                 6 * 16384 + 1,
                 kSync,
                 "Out 1",
                 {{6 * 16385, {0xF2, 1, 0}}, {6 * 16385, {0xFB}}}},
        // The 16ths of the clock, not of the notes.
        JoinCase{false, 0, -3, 8, kSync, "Out 1", {{9, {0xF2, 1, 0}}, {9, {0xFB}}}},
        JoinCase{false, 0, 2, 8, kSync, "Out 1", {{12, {0xF2, 2, 0}}, {12, {0xFB}}}},
        // Before the first clock: the run's own start.
        JoinCase{false, 0, -3, 1, kSync, "Out 1", {{3, {0xFA}}}},
        JoinCase{true, 35, -3, 1, kSync, "Out 1", {{3, {0xF2, 35, 0}}, {3, {0xFB}}}},
        JoinCase{false, 0, 0, 13, kSeq, "Out 0", {{18, {0xF2, 3, 0}}, {18, {0xFB}}}},
        // The sequencer port's device: it carries no clock of its own.
        JoinCase{false, 0, 0, 13, kSync, "Out 0", {}}));

struct BothPortsCase {
    EnginePort first;  // opens 13 ticks into the run, the other `between` ticks later
    const char* firstDevice;
    int between;
    const char* secondDevice;
    // Each port's messages but the clock, from its opening to 8 ticks after the second opening.
    std::vector<Sent> seq;
    std::vector<Sent> sync;
};

class EngineBothPorts : public EngineFixture,
                        public ::testing::WithParamInterface<BothPortsCase> {};

// After a Play that failed, the ports open one by one while running. A device that is both
// outputs hears the clock through the sync port until the sequencer port takes it over, so it
// joins once; two devices join each.
TEST_P(EngineBothPorts, ADeviceOnBothPortsJoinsOnce) {
    const BothPortsCase& c = GetParam();
    const auto open = [this](EnginePort port, const char* device) {
        port == kSync ? engine.OpenSyncPort32(device) : engine.OpenMidiPort32(device);
    };
    engine.CloseMidiPort32();
    engine.StartKelmoraTimer32(17, 0);
    runTicks(13);
    clearLogs();
    open(c.first, c.firstDevice);
    runTicks(c.between);
    const EnginePort second = c.first == kSync ? kSeq : kSync;
    std::vector<Sent>& secondLog = second == kSeq ? seq : sync;
    secondLog.clear();  // sent while it was closed
    open(second, c.secondDevice);
    runTicks(8);
    EXPECT_EQ(transport(seq), c.seq);
    EXPECT_EQ(transport(sync), c.sync);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineBothPorts,
    ::testing::Values(
        // Across a 16th: the sync port's join is the device's only one.
        BothPortsCase{kSync, "Out 0", 7, "Out 0", {}, {{18, {0xF2, 3, 0}}, {18, {0xFB}}}},
        // Within one: the sequencer port takes the join that is due.
        BothPortsCase{kSync, "Out 0", 2, "Out 0", {{18, {0xF2, 3, 0}}, {18, {0xFB}}}, {}},
        // The other order: the sync port on the sequencer port's device carries no clock.
        BothPortsCase{kSeq, "Out 0", 7, "Out 0", {{18, {0xF2, 3, 0}}, {18, {0xFB}}}, {}},
        // Two devices.
        BothPortsCase{kSync,
                      "Out 1",
                      7,
                      "Out 0",
                      {{24, {0xF2, 4, 0}}, {24, {0xFB}}},
                      {{18, {0xF2, 3, 0}}, {18, {0xFB}}}},
        BothPortsCase{kSeq,
                      "Out 0",
                      7,
                      "Out 1",
                      {{18, {0xF2, 3, 0}}, {18, {0xFB}}},
                      {{24, {0xF2, 4, 0}}, {24, {0xFB}}}}));

struct RejoinCase {
    const char* syncDevice;
    std::vector<EnginePort> rejoined;  // as the ports of one device tell it, each once
    int delay;
    int ticksBefore;        // played before the device is connected again
    std::vector<Sent> seq;  // each port's messages but the clock, up to 8 ticks on
    std::vector<Sent> sync;
};

class EngineRejoin : public EngineFixture, public ::testing::WithParamInterface<RejoinCase> {};

// A device that lost its connection while running missed the Stop: Stop is the first it hears
// once connected again, before any clock, then it joins in step at the next 16th as an opening
// does (a port that opens gets no Stop: APortOpenedWhilePlayingContinuesAtTheNext16th).
TEST_P(EngineRejoin, StopsTheDeviceBeforeTheClockThenContinuesAtTheNext16th) {
    const RejoinCase& c = GetParam();
    engine.OpenSyncPort32(c.syncDevice);
    engine.SetSyncOffset32(c.delay);
    engine.StartKelmoraTimer32(17, 0);
    runTicks(c.ticksBefore);
    clearLogs();
    for (EnginePort port : c.rejoined) engine.portRejoined(port);
    runTicks(8);
    EXPECT_EQ(transport(seq), c.seq);
    EXPECT_EQ(transport(sync), c.sync);
    for (const std::vector<Sent>* port : {&seq, &sync}) {
        const std::vector<Sent>& expected = port == &seq ? c.seq : c.sync;
        if (expected.empty()) continue;
        EXPECT_EQ(port->front(), expected.front()) << "first of all";
        const auto last = std::ranges::find(*port, expected.back());
        ASSERT_NE(last, port->end());
        ASSERT_NE(last + 1, port->end());
        EXPECT_EQ(*(last + 1), (Sent{expected.back().tick, {kClock}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRejoin,
    ::testing::Values(
        RejoinCase{"Out 1", {kSeq}, 0, 13, {{13, {0xFC}}, {18, {0xF2, 3, 0}}, {18, {0xFB}}}, {}},
        RejoinCase{"Out 1", {kSync}, 0, 13, {}, {{13, {0xFC}}, {18, {0xF2, 3, 0}}, {18, {0xFB}}}},
        // At a 16th: all before its clock.
        RejoinCase{"Out 1", {kSeq}, 0, 12, {{12, {0xFC}}, {12, {0xF2, 2, 0}}, {12, {0xFB}}}, {}},
        // One device on both ports: one Stop, one Song Position Pointer and Continue.
        RejoinCase{
            "Out 0", {kSeq, kSync}, 0, 13, {{13, {0xFC}}, {18, {0xF2, 3, 0}}, {18, {0xFB}}}, {}},
        // Before the run's first clock: stopped, then the run's own start.
        RejoinCase{"Out 1", {kSync}, -3, 1, {{3, {0xFA}}}, {{1, {0xFC}}, {3, {0xFA}}}}));

TEST(EngineCoreTiming, TickTimesFollowTheTempoExactly) {
    struct Case {
        int tempo;
        uint64_t tick;
        int64_t ns;
    };
    for (const Case& c :
         {Case{140, 1, 17'857'142}, Case{140, 24 * 140, 60'000'000'000}, Case{120, 6, 125'000'000},
          Case{40, 24, 1'500'000'000}, Case{240, 24 * 1000, 250'000'000'000},
          Case{10, 1, 62'500'000}, Case{300, 1, 10'416'666}}) {
        EngineCore core;
        TickOutput out;
        core.apply({EngineOp::SetKelmoraTempo32, {c.tempo}}, out);
        core.apply({EngineOp::StartKelmoraTimer32, {}}, out);
        EXPECT_EQ(core.nextTickTimeNs(), 0);
        while (core.nextTick() < c.tick) core.tick(out);
        EXPECT_EQ(core.nextTickTimeNs(), c.ns) << "tempo " << c.tempo << " tick " << c.tick;
    }
}

TEST(EngineCoreTiming, ATempoChangeKeepsThePastAndSpacesTheRest) {
    EngineCore core;
    TickOutput out;
    core.apply({EngineOp::SetKelmoraTempo32, {120}}, out);
    core.apply({EngineOp::StartKelmoraTimer32, {}}, out);
    for (int i = 0; i < 10; ++i) core.tick(out);  // ticks 0..9, tick 9 at 187.5 ms
    core.apply({EngineOp::SetKelmoraTempo32, {60}}, out);
    EXPECT_EQ(core.nextTickTimeNs(), 187'500'000 + 41'666'666);
    for (int i = 0; i < 59; ++i) core.tick(out);  // tick 69 is 60 ticks after tick 9
    EXPECT_EQ(core.nextTickTimeNs(), 187'500'000 + 2'500'000'000);   // no rounding piles up
    core.apply({EngineOp::SetKelmoraTimerInterval32, {3, 0}}, out);  // the period is not used
    EXPECT_EQ(core.nextTickTimeNs(), 187'500'000 + 2'500'000'000);

    core.apply({EngineOp::StopKelmoraTimer32, {}}, out);
    core.apply({EngineOp::StartKelmoraTimer32, {}}, out);
    core.tick(out);
    EXPECT_EQ(core.nextTickTimeNs(), 41'666'666);  // a new run counts from its own start
}

}  // namespace
}  // namespace kelmora::test
