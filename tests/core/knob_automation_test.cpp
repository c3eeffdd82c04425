/*
 * Tests how knob values move between the automation track, the performance record and the engine.
 * updateKnobAutomation plays the track back into the knobs or, while recording and playing, writes
 * a held knob over the track; recordKnob writes a knob at the current step; clearSongRecord ends
 * recording and locateKnobs jumps the knobs to the track. Engine sends show in the log as
 * PrepareController32 and redraws as refreshKnobGfx or refreshKnob. Inside a clock tick, redraws
 * stop once the pump's stopwatch reaches drawBudget, and the knobs not drawn are marked in
 * knobRedrawPending.
 */
#include "core/knob_automation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/defaults.h"
#include "core/export_hooks.h"
#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;

// Every knob on its track at the song position, nothing pending, a budget of 10 ms.
void knobsOnTheirTrack(Session& s) {
    // With each knob equal to its track value, only the differences a test sets up afterwards
    // produce calls.
    for (int k = 0; k < kKnobs; ++k) {
        s.perfRecord.knobValue[k] = s.automation.knobAutomation.at(s.song.songTick, k);
    }
    s.drawBudget = 10;
}

TEST(UpdateKnobAutomation, PlaysBackOrRecordsAKnob) {
    struct Case {
        const char* name;
        bool recording, held, playing, overBudget;
        int16_t value;
        uint8_t track;
        int16_t valueAfter;
        uint8_t trackAfter;
        bool sent, drawn;
    };
    // Knob 3 is the one checked: value and track are its knob and track values at step 300 before
    // the call, the After fields what they must be afterwards.
    const Case cases[] = {
        {"a changed track value is played", false, false, true, false, 40, 90, 90, 90, true, true},
        {"an equal value is neither sent nor drawn", false, false, true, false, 90, 90, 90, 90,
         false, false},
        {"a held knob plays back when not recording", false, true, true, false, 40, 90, 90, 90,
         true, true},
        {"stopped, not recording, plays back", false, false, false, false, 40, 90, 90, 90, true,
         true},
        {"recording plays back a knob not held", true, false, true, false, 40, 90, 90, 90, true,
         true},
        {"recording writes a held knob over the track", true, true, true, false, 70, 40, 70, 70,
         true, true},
        {"a held knob equal to its track", true, true, true, false, 70, 70, 70, 70, false, false},
        {"stopped, a held knob and its track stay", true, true, false, false, 70, 40, 70, 40, false,
         false},
        {"over the budget: sent, not drawn", false, false, true, true, 40, 90, 90, 90, true, false},
        {"over the budget: recorded, not drawn", true, true, true, true, 70, 40, 70, 70, true,
         false},
    };
    for (const Case& c : cases) {
        test::TestCore t;
        Session& s = *t.session;
        s.song.songTick = 300;
        knobsOnTheirTrack(s);
        s.automation.knobAutomation.at(300, 3) = c.track;
        s.perfRecord.knobValue[3] = c.value;
        s.automation.bKnobHeld[3] = c.held;
        // All dirty flags set, to check every case clears them all.
        s.automation.bKnobDirty.fill(true);
        s.bPlaying = c.playing;
        s.bClockUsed = true;  // inside a tick, where the budget counts
        // A redraw needs the elapsed time below the budget: 9 ms of 10 draws, 10 ms does not.
        t.pump.watch.elapsed = c.overBudget ? 10 : 9;

        updateKnobAutomation(t.core, c.recording);

        EXPECT_EQ(s.perfRecord.knobValue[3], c.valueAfter) << c.name;
        EXPECT_EQ(s.automation.knobAutomation.at(300, 3), c.trackAfter) << c.name;
        std::vector<Call> expected;
        if (c.sent) expected.push_back({"PrepareController32", {3, c.valueAfter}});
        if (c.drawn) expected.push_back({"refreshKnobGfx", {3}});
        EXPECT_EQ(t.log.calls(), expected) << c.name;
        EXPECT_EQ(s.automation.bKnobDirty, (std::array<bool, kKnobs>{})) << c.name;
    }
}

TEST(UpdateKnobAutomation, SendsATrackChangeOnceOnTheTickThatReachesIt) {
    test::TestCore t;
    Session& s = *t.session;
    s.automation.knobAutomation.fillLane(3, 40);
    s.automation.knobAutomation.fillLane(3, 90, 200);
    s.song.songTick = 190;
    knobsOnTheirTrack(s);
    // Ticks 191 to 210: the lane holds 40 through 199 and 90 from 200, so the change is sent and
    // drawn once, on tick 200, and later ticks find knob and track equal.
    for (int tick = 0; tick < 20; ++tick) {
        s.song.incSongTick();
        updateKnobAutomation(t.core, false);
        if (s.song.songTick == 199) {
            EXPECT_TRUE(t.log.calls().empty());
        }
    }
    EXPECT_EQ(t.log.calls(),
              (std::vector<Call>{{"PrepareController32", {3, 90}}, {"refreshKnobGfx", {3}}}));
}

TEST(UpdateKnobAutomation, AHeldKnobOverwritesTheTrackUntilRecordingEnds) {
    test::TestCore t;
    Session& s = *t.session;
    KnobTrack& track = s.automation.knobAutomation;
    track.fillLane(3, 40);
    // Knob 3's lane is 40 except 70 over steps 103 to 105; knob 4's lane goes from 10 to 20 at
    // step 105.
    track.fillLane(3, 70, 103);
    track.fillLane(3, 40, 106);
    track.fillLane(4, 10);
    track.fillLane(4, 20, 105);
    s.song.songTick = 100;
    knobsOnTheirTrack(s);
    s.song.bSongRec = true;
    s.bPlaying = true;

    // The user drags knob 3 to 70 at step 100.
    s.perfRecord.knobValue[3] = 70;
    // Writes 70 at step 100; each of steps 101 to 110 is then overwritten by the held knob.
    recordKnob(s, 3, 70);
    for (int32_t step = 101; step <= 110; ++step) {
        s.song.incSongTick();
        updateKnobAutomation(t.core, s.song.bSongRec);
    }
    for (int32_t step = 99; step <= 111; ++step) {
        EXPECT_EQ(track.at(step, 3), step >= 100 && step <= 110 ? 70 : 40) << step;
    }
    std::vector<Call> sent = t.log.named("PrepareController32");
    // A held knob is sent each time it overwrites a different track value: steps 101, 102 and 106
    // to 110 held 40, seven sends, while 103 to 105 already held 70.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Call{"PrepareController32", {3, 70}}), 7);
    // Knob 4 is not held and plays its lane change at 105 once, making eight sends in all.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Call{"PrepareController32", {4, 20}}), 1);
    EXPECT_EQ(sent.size(), 8u);

    // Ending recording releases the held knob, so at step 111 it plays its lane's 40 back.
    clearSongRecord(s);
    t.log.clear();
    s.song.incSongTick();
    updateKnobAutomation(t.core, s.song.bSongRec);
    EXPECT_EQ(s.perfRecord.knobValue[3], 40);
    EXPECT_EQ(t.log.named("PrepareController32"),
              (std::vector<Call>{{"PrepareController32", {3, 40}}}));
}

TEST(UpdateKnobAutomation, StoppedRecordingWritesOnlyTheCurrentStepAndKeepsTheHeldKnob) {
    test::TestCore t;
    Session& s = *t.session;
    KnobTrack& track = s.automation.knobAutomation;
    track.fillLane(3, 40);
    s.song.songTick = 50;
    knobsOnTheirTrack(s);
    s.song.bSongRec = true;

    s.perfRecord.knobValue[3] = 70;
    // With the clock stopped, only step 50 is written and nothing is sent.
    recordKnob(s, 3, 70);
    EXPECT_EQ(track.at(49, 3), 40);
    EXPECT_EQ(track.at(50, 3), 70);
    EXPECT_EQ(track.at(51, 3), 40);
    EXPECT_TRUE(t.log.calls().empty());

    // A paste writes other values at the position; the automation update that follows it.
    track.at(50, 3) = 20;
    track.at(50, 5) = 33;
    // Stopped, the held knob 3 keeps 70 and leaves the pasted 20 on the track, while knob 5, not
    // held, plays 33 back.
    updateKnobAutomation(t.core, s.song.bSongRec);
    EXPECT_EQ(s.perfRecord.knobValue[3], 70);
    EXPECT_EQ(track.at(50, 3), 20);
    EXPECT_EQ(s.perfRecord.knobValue[5], 33);
    EXPECT_EQ(t.log.named("PrepareController32"),
              (std::vector<Call>{{"PrepareController32", {5, 33}}}));
}

TEST(UpdateKnobAutomation, TestsTheBudgetBeforeEachRedraw) {
    test::TestCore t;
    Session& s = *t.session;
    s.automation.knobAutomation.fillLane(0, 0);
    knobsOnTheirTrack(s);
    s.drawBudget = 5;
    // Every knob differs from its lane's 0, so all are sent; sending is not limited by the budget.
    s.perfRecord.knobValue.fill(1);
    s.bClockUsed = true;
    t.pump.watch.advancePerRead = 1;  // each reading finds one more millisecond gone

    updateKnobAutomation(t.core, false);

    EXPECT_EQ(t.log.named("PrepareController32").size(), 20u);
    // The budget is read before each redraw; with each reading a millisecond later, the 5 ms
    // budget draws knobs 0 to 4 and leaves the rest pending.
    EXPECT_EQ(t.log.named("refreshKnobGfx"), (std::vector<Call>{{"refreshKnobGfx", {0}},
                                                                {"refreshKnobGfx", {1}},
                                                                {"refreshKnobGfx", {2}},
                                                                {"refreshKnobGfx", {3}},
                                                                {"refreshKnobGfx", {4}}}));
    for (int k = 0; k < kKnobs; ++k) EXPECT_EQ(s.knobRedrawPending[k], k >= 5) << k;
}

TEST(UpdateKnobAutomation, OutsideATickTheBudgetDoesNotApply) {
    test::TestCore t;
    Session& s = *t.session;
    knobsOnTheirTrack(s);
    s.automation.knobAutomation.at(0, 6) = 50;
    // bClockUsed is left unset, so the 5000 ms elapsed does not hold back the redraw.
    t.pump.watch.elapsed = 5000;  // the last tick started long ago

    updateKnobAutomation(t.core, false);  // as Edit > Paste calls it

    EXPECT_EQ(t.log.calls(),
              (std::vector<Call>{{"PrepareController32", {6, 50}}, {"refreshKnobGfx", {6}}}));
    EXPECT_FALSE(s.knobRedrawPending[6]);
}

class RecordingExport : public MidiExportHooks {
public:
    // Logs each export call into the core's log, in order with any other call.
    explicit RecordingExport(test::CallLog& log) : log_(log) {}
    void midiKnobUpdateMIDExp(int k) override { log_.add("midiKnobUpdateMIDExp", {k}); }

private:
    test::CallLog& log_;
};

TEST(UpdateKnobAutomationMIDExp, WritesChangesIntoTheExportOnlyWhenNotRecording) {
    for (bool recording : {false, true}) {
        test::TestCore t;
        Session& s = *t.session;
        RecordingExport exporter(t.log);
        s.song.songTick = 40;
        knobsOnTheirTrack(s);
        s.automation.knobAutomation.at(40, 2) = 99;
        s.automation.knobAutomation.at(40, 19) = 98;
        s.automation.bKnobDirty.fill(true);

        // The export sees changes only when not recording, in knob order; recording leaves the
        // values and dirty flags as they were.
        updateKnobAutomationMIDExp(s, exporter, recording);

        if (recording) {
            EXPECT_TRUE(t.log.calls().empty());
            // Knob 2 keeps the value read from its track before 99 was written.
            EXPECT_EQ(s.perfRecord.knobValue[2], 0);
            EXPECT_TRUE(s.automation.bKnobDirty[2]);
        } else {
            EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"midiKnobUpdateMIDExp", {2}},
                                                        {"midiKnobUpdateMIDExp", {19}}}));
            EXPECT_EQ(s.perfRecord.knobValue[19], 98);
            EXPECT_EQ(s.automation.bKnobDirty, (std::array<bool, kKnobs>{}));
        }
    }
}

TEST(LocateKnobs, SetsAndRefreshesOnlyTheKnobsThatDiffer) {
    test::TestCore t;
    Session& s = *t.session;
    s.song.songTick = 8000;
    knobsOnTheirTrack(s);
    // Knob 6 becomes 12 from step 8000 on and knob 13 becomes 101 from 7000, both covering song
    // tick 8000.
    s.automation.knobAutomation.fillLane(6, 12, 8000);
    s.automation.knobAutomation.fillLane(13, 101, 7000);

    locateKnobs(t.core);
    EXPECT_EQ(t.log.calls(), (std::vector<Call>{{"refreshKnob", {6}}, {"refreshKnob", {13}}}));
    EXPECT_EQ(s.perfRecord.knobValue[6], 12);
    EXPECT_EQ(s.perfRecord.knobValue[13], 101);

    t.log.clear();
    // The knobs now match the track, so nothing is refreshed.
    locateKnobs(t.core);
    EXPECT_TRUE(t.log.calls().empty());
}

TEST(ClearSongRecord, EndsRecordingAndKeepsTheTrackAndTheKnobs) {
    test::TestCore t;
    Session& s = *t.session;
    s.automation.knobAutomation.fillLane(4, 77);
    s.perfRecord.knobValue[4] = 12;
    s.song.bSongRec = true;
    s.song.bBarChanged = {true, true, true};
    s.automation.bKnobHeld.fill(true);
    const KnobTrack trackBefore = s.automation.knobAutomation;

    clearSongRecord(s);

    EXPECT_FALSE(s.song.bSongRec);
    EXPECT_EQ(s.song.bBarChanged, (std::array<bool, kModules>{}));
    EXPECT_EQ(s.automation.bKnobHeld, (std::array<bool, kKnobs>{}));
    EXPECT_EQ(s.automation.knobAutomation, trackBefore);
    EXPECT_EQ(s.perfRecord.knobValue[4], 12);
}

TEST(KnobAutomation, StartUpFillsEveryStepWithTheDefaultKnobValues) {
    test::TestCore t;
    // Knobs below 12 start at 0 and the rest at 100, checked at step 0, a middle step and step
    // 15999.
    loadPanel(t.core);
    for (int k = 0; k < kKnobs; ++k) {
        for (int32_t step : {0, 1234, 15999}) {
            EXPECT_EQ(t.session->automation.knobAutomation.at(step, k), k < 12 ? 0 : 100) << k;
        }
    }
}

}  // namespace
}  // namespace kelmora
