/*
 * Tests the commands that clear or initialize the edited pattern, and the song commands built from
 * the edit-mode snapshot: Initialize Song, Initialize Bar and Initialize Song from Edit Mode. The
 * fixture fills every bass-line and drum pattern with non-default values, so the checks show which
 * fields each command resets and which it leaves alone. fillSnapshot puts the session in song mode
 * at tick 37 (bar 2, step 5) with a snapshot of edit-mode patterns and knobs. The tests then
 * compare song rows, knob automation, module steps and the logged panel and engine calls.
 */
#include "initialize_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "core/module_state.h"
#include "song_from_edit_mode.h"
#include "test_core.h"

namespace kelmora {
namespace {

// Module 1 has current bank 2, pattern 3 and a queued pattern 4; the 109 has current pattern 6.
struct Fixture {
    test::TestCore t;
    Session& s = *t.session;
    Fixture() {
        s.perfRecord.m103[1].currBank = 2;
        s.perfRecord.m103[1].currPatt = 3;
        s.perfRecord.m103[1].nextPatt = 4;  // the queued pattern is not touched
        s.perfRecord.m109.currPatt = 6;
        for (Pattern103& p : s.perfRecord.m103[1].pattern) {
            // Every step field gets a non-zero value, so a reset or a kept field shows up in the
            // checks.
            for (Step103& step : p.step) step = {9, kTrue, kTrue, kTrue, 7, kTrue};
            p.loopPoint = 4;
            p.patch = 33;
        }
        for (Pattern109& p : s.perfRecord.m109.pattern) {
            for (Step109& step : p.step) step.bOn.fill(255);
            p.drumNote.fill(50);
            p.loopPoint = 3;
        }
        for (int v = 0; v < kDrumVoices; ++v) {
            // Voice v has the default drum note 36 + v, which Initialize must restore.
            s.midiConfig.drumNoteDefault[v] = static_cast<uint8_t>(36 + v);
        }
    }
};

// Clear leaves every step off and Initialize turns every step on. Both zero the note and the
// accent, up and down flags, keep the spare field and the patch, and set the loop point to 15.
// Only the current pattern is affected.
TEST(InitializeCommands, ClearAndInitializeTheEditedBassLinePattern) {
    for (const bool initialize : {false, true}) {
        Fixture f;
        f.s.editSel = 1;
        initialize ? initializePatternOrSong(f.t.core) : clearPattern(f.t.core);
        EXPECT_TRUE(f.s.bDirty);
        const Pattern103& p = f.s.perfRecord.m103[1].pattern[patternIndex(2, 3)];
        for (const Step103& step : p.step) {
            EXPECT_EQ(step.noteOn, initialize ? kTrue : kFalse);
            EXPECT_EQ(step.note, 0);
            EXPECT_EQ(step.accent | step.up | step.down, kFalse);
            EXPECT_EQ(step.spare, 7);
        }
        EXPECT_EQ(p.loopPoint, 15);
        EXPECT_EQ(p.patch, 33);
        // A neighbouring pattern of the same module keeps its loop point of 4.
        EXPECT_EQ(f.s.perfRecord.m103[1].pattern[patternIndex(2, 4)].loopPoint, 4);
        // The engine's copy follows: 16 steps and the loop point of pattern (2, 3).
        const auto noteOns = f.t.log.named("Set103NoteOn32");
        ASSERT_EQ(noteOns.size(), 16U);
        // The arguments are module, bank, pattern, step and the new note-on value.
        EXPECT_EQ(noteOns[0].args, (std::vector<int32_t>{1, 2, 3, 0, initialize ? kTrue : kFalse}));
        EXPECT_EQ(f.t.log.named("Set103Loop32")[0].args, (std::vector<int32_t>{1, 2, 3, 15}));
        EXPECT_EQ(f.t.log.named("refresh103Patt").size(), 1U);
        // Step-increment mode ends before anything else happens.
        EXPECT_EQ(f.t.log.names().front(), "clearStepInc");
    }
}

// Both commands turn every 109 step off and set the loop point to 15. Only Initialize restores the
// default drum notes of the voices; other patterns are left alone.
TEST(InitializeCommands, ClearAndInitializeThe109Pattern) {
    for (const bool initialize : {false, true}) {
        Fixture f;
        f.s.editSel = 2;
        f.s.perfRecord.m109.selDrum = 5;
        initialize ? initializePatternOrSong(f.t.core) : clearPattern(f.t.core);
        const Pattern109& p = f.s.perfRecord.m109.pattern[6];
        for (const Step109& step : p.step) {
            for (const uint8_t on : step.bOn) EXPECT_EQ(on, 0);
        }
        EXPECT_EQ(p.loopPoint, 15);
        for (int v = 0; v < kDrumVoices; ++v) EXPECT_EQ(p.drumNote[v], initialize ? 36 + v : 50);
        // Index 7 lies past the voices that have defaults, so it keeps 50 in both cases.
        EXPECT_EQ(p.drumNote[7], 50);
        EXPECT_EQ(f.s.perfRecord.m109.pattern[5].loopPoint, 3);
        EXPECT_EQ(f.t.log.named("Set109Loop32")[0].args, (std::vector<int32_t>{0, 6, 15}));
        // The redraw is for the drum selected in the 109, here 5.
        EXPECT_EQ(f.t.log.named("refresh109Patt")[0].args, std::vector<int32_t>{5});
    }
}

// Tick 37 is bar 2, step 5 at 16 steps per bar (2 * 16 + 5). The snapshot knob values are 40 + k,
// and every automation lane holds 9 before the command.
void fillSnapshot(Session& s) {
    s.bSongMode = true;
    s.editSnapshot.m103[0].currBank = 1;
    s.editSnapshot.m103[0].currPatt = 2;
    s.editSnapshot.m103[1].currBank = 3;
    s.editSnapshot.m109.currPatt = 7;
    for (int k = 0; k < kKnobs; ++k) s.editSnapshot.knobValue[k] = static_cast<int16_t>(k + 40);
    for (int k = 0; k < kKnobs; ++k) s.automation.knobAutomation.fillLane(k, 9);
    s.song.songTick = 37;
}

// In song mode, Initialize rebuilds every bar from the snapshot's current patterns and resets
// automation to the defaults. It keeps the song position and does not send one to the engine.
TEST(InitializeCommands, InitializeSongKeepsThePosition) {
    Fixture f;
    fillSnapshot(f.s);
    initializePatternOrSong(f.t.core);
    EXPECT_TRUE(f.s.bDirty);
    EXPECT_EQ(f.s.song.songTick, 37);
    for (const int bar : {0, 500, 999}) {
        EXPECT_EQ(f.s.song.songTable[0][bar].bank, 1);
        EXPECT_EQ(f.s.song.songTable[0][bar].patt, 2);
        EXPECT_EQ(f.s.song.songTable[1][bar].bank, 3);
        EXPECT_EQ(f.s.song.songTable[2][bar].patt, 7);
    }
    for (int k = 0; k < kKnobs; ++k) {
        for (const int32_t step : {0, 37, kSongSteps - 1}) {
            EXPECT_EQ(f.s.automation.knobAutomation.at(step, k), k < 12 ? 0 : 100);
        }
    }
    EXPECT_TRUE(f.t.log.named("SetSongPos32").empty());
    EXPECT_EQ(f.t.log.names().back(), "refreshAll");
}

// Only bar 2, steps 32 to 47, takes the snapshot's knobs and patterns. Steps 31 and 48 keep 9,
// bars 1 and 3 keep their cells, and recording ends.
TEST(InitializeCommands, InitBarFromEditModeRewritesOnlyTheCurrentBar) {
    Fixture f;
    fillSnapshot(f.s);
    f.s.song.bSongRec = true;
    initBarFromEditMode(f.t.core);
    for (int k = 0; k < kKnobs; ++k) {
        EXPECT_EQ(f.s.automation.knobAutomation.at(31, k), 9);
        EXPECT_EQ(f.s.automation.knobAutomation.at(32, k), k + 40);
        EXPECT_EQ(f.s.automation.knobAutomation.at(47, k), k + 40);
        EXPECT_EQ(f.s.automation.knobAutomation.at(48, k), 9);
    }
    EXPECT_EQ(f.s.song.songTable[0][2].bank, 1);
    EXPECT_EQ(f.s.song.songTable[2][2].patt, 7);
    EXPECT_EQ(f.s.song.songTable[0][1].bank, 0);
    EXPECT_EQ(f.s.song.songTable[0][3].bank, 0);
    EXPECT_FALSE(f.s.song.bSongRec);
    // Ended as every recording ends: REC dark, the knobs closed to drags.
    EXPECT_EQ(f.t.log.named("songRecordingEnded").size(), 1U);
    EXPECT_EQ(barOf(f.s.song.songTick), 2);
    EXPECT_EQ(f.t.log.names().back(), "refreshAll");
}

// Both commands leave the panel showing the song they made: each module's pattern digits, its
// step inside its pattern on its step lamps and in the engine, and the knobs at the position,
// before the whole panel is redrawn. While the clock runs the steps stay the engine's.
TEST(InitializeCommands, SongInitializersShowTheNewSongsPatternsAndKnobs) {
    // Worked example at tick 37: module 0's pattern has loop point 15 (16 steps), so 37 mod 16 =
    // 5; module 1 has 5 steps, so 37 mod 5 = 2; the 109 has 4 steps, so 37 mod 4 = 1. While
    // playing, the steps keep the old song's 4, and the edit-mode variant restarts at tick 0.
    const struct {
        const char* name;
        void (*command)(Core&);
        bool playing;
        int32_t tick;  // the position afterwards
        bool recordingEnds;
        int (*knob)(int k);                   // knob k's value afterwards
        std::array<int16_t, kModules> steps;  // each module's step afterwards
    } rows[] = {
        // Bar 2, step 5: patterns of 16, 5 and 4 steps that every bar repeats from bar 0.
        {"Initialize Song",
         initializePatternOrSong,
         false,
         37,
         false,
         [](int k) { return k < 12 ? 0 : 100; },
         {5, 2, 1}},
        {"Initialize Song while playing",
         initializePatternOrSong,
         true,
         37,
         false,
         [](int k) { return k < 12 ? 0 : 100; },
         {4, 4, 4}},
        {"Initialize Song from Edit Mode",
         initSongFromEditMode,
         false,
         0,
         true,
         [](int k) { return k + 40; },
         {0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        fillSnapshot(f.s);
        f.s.perfRecord.m103[0].pattern[patternIndex(1, 2)].loopPoint = 15;
        // The live knobs start at 9, so their new values show that each command set them from the
        // song at the position.
        f.s.perfRecord.knobValue.fill(9);
        f.s.song.bSongRec = true;
        f.s.bPlaying = row.playing;
        f.s.moduleStep = {4, 4, 4};  // where the old song had the modules
        row.command(f.t.core);
        EXPECT_EQ(f.s.song.songTick, row.tick);
        EXPECT_EQ(f.s.song.bSongRec, !row.recordingEnds);
        EXPECT_EQ(f.t.log.named("songRecordingEnded").size(), row.recordingEnds ? 1U : 0U);
        for (int k = 0; k < kKnobs; ++k) {
            EXPECT_EQ(f.s.automation.knobAutomation.at(kSongSteps - 1, k), row.knob(k));
            EXPECT_EQ(f.s.perfRecord.knobValue[k], row.knob(k)) << "knob " << k;
        }
        const Module103& b = f.s.perfRecord.m103[1];
        // Module 1 takes bank 3 from the snapshot and pattern 0, both as current and as next.
        EXPECT_EQ(std::tie(b.currBank, b.currPatt, b.nextBank, b.nextPatt),
                  std::make_tuple(3, 0, 3, 0));
        // The digits show the position's bar as current and the bar after it as next.
        const std::vector<test::Call> expected = {
            {"refreshCurrBankPatt", {0}}, {"setNextBankPatt", {0, 1, 2}},
            {"refreshCurrBankPatt", {1}}, {"setNextBankPatt", {1, 3, 0}},
            {"refreshCurrBankPatt", {2}}, {"setNextBankPatt", {2, 0, 7}},
        };
        std::vector<test::Call> digits;
        for (const test::Call& call : f.t.log.calls()) {
            if (call.name == "refreshCurrBankPatt" || call.name == "setNextBankPatt") {
                digits.push_back(call);
            }
        }
        EXPECT_EQ(digits, expected);
        EXPECT_EQ(f.s.moduleStep, row.steps);
        // The lamps (103A is edited: the strip's second half) and the engine take the steps.
        std::vector<test::Call> lamps;
        std::vector<test::Call> engineSteps;
        if (!row.playing) {
            for (int m = 0; m < kModules; ++m) {
                // The step strip shows the edited 103A in its second half, so its lamp frame is
                // offset by kSteps.
                lamps.push_back({"setLEDBarFrame", {m, row.steps[m] + (m == 0 ? kSteps : 0)}});
                engineSteps.push_back({"SetModuleTick32", {m, row.steps[m]}});
            }
        }
        EXPECT_EQ(f.t.log.named("setLEDBarFrame"), lamps);
        EXPECT_EQ(f.t.log.named("SetModuleTick32"), engineSteps);
        EXPECT_EQ(f.t.log.names().back(), "refreshAll");
    }
}

// Outside song mode, Initialize Bar leaves the automation untouched and makes no call.
TEST(InitializeCommands, InitBarFromEditModeDoesNothingInPatternMode) {
    Fixture f;
    fillSnapshot(f.s);
    f.s.bSongMode = false;
    initBarFromEditMode(f.t.core);
    EXPECT_EQ(f.s.automation.knobAutomation.at(32, 0), 9);
    EXPECT_TRUE(f.t.log.calls().empty());
}

}  // namespace
}  // namespace kelmora
