/*
 * Tests the three clipboards. The pattern clipboard copies the current pattern and knobs of the
 * selected module, the song clipboard copies a run of song bars with or without their knob
 * automation, and the knob clipboard copies one bar of automation. editSel picks the module (0 for
 * 103A, 1 for 103B, 2 for 109), and a paste writes only between modules of the same kind, so the
 * two 103 modules exchange data but never with the 109. Each case builds its own TestCore and
 * checks the session contents and the logged core calls.
 */
#include <gtest/gtest.h>

#include "core/module_state.h"
#include "knob_clipboard.h"
#include "pattern_clipboard.h"
#include "song_clipboard.h"
#include "test_core.h"

namespace kelmora {
namespace {

// The pattern chosen by the module's current bank and pattern, which is where copy and paste act.
Pattern103& current103(Session& s, int m) {
    const Module103& module = s.perfRecord.m103[m];
    return s.perfRecord.m103[m].pattern[patternIndex(module.currBank, module.currPatt)];
}
Pattern109& current109(Session& s) {
    return s.perfRecord.m109
        .pattern[patternIndex(s.perfRecord.m109.currBank, s.perfRecord.m109.currPatt)];
}

TEST(PatternClipboard, CopyOffersPasteInPatternModeAndLeavesSongModeToTheDialog) {
    for (const bool songMode : {false, true}) {
        test::TestCore t;
        t.session->bClipEmpty = true;
        t.session->bSongMode = songMode;
        // beginCopy returns true in song mode, where a dialog must choose the bars.
        EXPECT_EQ(beginCopy(t.core), songMode);
        // The dialog copies bars, never a pattern.
        EXPECT_EQ(t.session->bClipEmpty, songMode);
        // Song mode's Paste waits for bars copied by the dialog, which may yet be cancelled.
        EXPECT_FALSE(t.session->song.bCopyFull);
        EXPECT_FALSE(t.session->bDirty);
        std::vector<std::string> calls = {"clearStepInc"};
        if (!songMode) calls.emplace_back("setPasteEnabled");
        // Pattern mode enables Paste at once; song mode leaves that to a copy of bars.
        EXPECT_EQ(t.log.names(), calls);
    }
}

TEST(PatternClipboard, PastesOnlyIntoAModuleOfTheSameKind) {
    const struct {
        int from;
        int to;
        bool pasted;
    } rows[] = {{0, 1, true},  {1, 0, true},  {0, 0, true}, {2, 2, true},
                {2, 0, false}, {2, 1, false}, {0, 2, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        test::TestCore t;
        Session& s = *t.session;
        // Current bank and pattern differ between modules, so a paste into pattern 0 instead of
        // the current one would fail the checks.
        s.perfRecord.m103[0].currBank = 1;
        s.perfRecord.m103[1].currPatt = 6;
        s.perfRecord.m109.currBank = 3;
        // The index is 0 or 1; for the 109 source this fills 103A, so 103 data exists in every
        // row.
        current103(s, row.from % 2).step[4] = {7, kTrue, kTrue, kFalse, 0, kTrue};
        current103(s, row.from % 2).loopPoint = 11;
        current103(s, row.from % 2).patch = -1;
        current109(s).drumNote[3] = 42;
        current109(s).step[2].bOn[5] = 255;
        // Knob k holds k + 100, so each pasted knob shows which source knob it came from.
        for (int k = 0; k < kKnobs; ++k) s.perfRecord.knobValue[k] = static_cast<int16_t>(k + 100);
        s.editSel = static_cast<int16_t>(row.from);
        EXPECT_EQ(copyPattern(t.core),
                  row.from == 2 ? "COPY: Module 109 ( current pattern and knobs )."
                                : std::string("COPY: Module 103") + (row.from == 0 ? "A" : "B") +
                                      " ( current pattern and knobs ).");
        // Taken after the copy, to show that a refused paste leaves 103B's current pattern as it
        // was.
        const Pattern103 before103 = current103(s, 1);
        s.editSel = static_cast<int16_t>(row.to);
        t.log.clear();
        pasteClipboard(t.core);
        EXPECT_EQ(s.bDirty, row.pasted);
        if (!row.pasted) {
            EXPECT_EQ(t.log.names(), std::vector<std::string>{"clearStepInc"});
            EXPECT_EQ(current103(s, 1).loopPoint, before103.loopPoint);
            continue;
        }
        const ModuleKnobs from = moduleKnobs(row.from);
        const ModuleKnobs to = moduleKnobs(row.to);
        for (int i = 0; i < to.count; ++i) {
            // Knobs map by position within each module's range: target knob to.first + i gets
            // from.first + i + 100.
            EXPECT_EQ(s.perfRecord.knobValue[to.first + i], from.first + i + 100);
        }
        EXPECT_EQ(t.log.named("refreshKnob").size(), static_cast<std::size_t>(to.count));
        if (row.to == 2) {
            EXPECT_EQ(current109(s).drumNote[3], 42);
            EXPECT_EQ(current109(s).step[2].bOn[5], 255);
            EXPECT_EQ(t.log.named("refresh109Patt").size(), 1U);
        } else {
            EXPECT_EQ(current103(s, row.to).step[4].note, 7);
            EXPECT_EQ(current103(s, row.to).step[4].up, kTrue);
            EXPECT_EQ(current103(s, row.to).loopPoint, 11);
            EXPECT_EQ(current103(s, row.to).patch, -1);
            EXPECT_EQ(t.log.named("refresh103Patt")[0].args, std::vector<int32_t>{row.to});
        }
    }
}

TEST(PatternClipboard, NothingIsPastedBeforeAPatternCopy) {
    test::TestCore t;
    Session& s = *t.session;
    s.bClipEmpty = true;
    s.bSongMode = true;
    beginCopy(t.core);  // the Copy Pattern dialog was cancelled
    s.bSongMode = false;
    current103(s, 0).step[0].noteOn = kTrue;
    current103(s, 0).loopPoint = 15;
    s.perfRecord.knobValue[3] = 90;
    t.log.clear();
    pasteClipboard(t.core);
    // The paste changes none of these and leaves the document clean.
    EXPECT_EQ(current103(s, 0).step[0].noteOn, kTrue);
    EXPECT_EQ(current103(s, 0).loopPoint, 15);
    EXPECT_EQ(s.perfRecord.knobValue[3], 90);
    EXPECT_FALSE(s.bDirty);
    EXPECT_EQ(t.log.names(), std::vector<std::string>{"clearStepInc"});
}

struct SongFixture {
    test::TestCore t;
    Session& s = *t.session;
    SongFixture() {
        s.bSongMode = true;
        for (int m = 0; m < kModules; ++m) {
            for (int b = 0; b < kBars; ++b) {
                // Each bar gets the value b % 8 and the module index, with spare 9, so pasted
                // cells differ from the ones they replace.
                s.song.songTable[m][b] = {static_cast<uint8_t>(b % 8), static_cast<uint8_t>(m), 9};
            }
        }
        for (int k = 0; k < kKnobs; ++k) {
            for (int32_t step = 0; step < kSongSteps; ++step) {
                // (step + k) % 128 gives each knob a value at each step that tells a copy apart
                // from its source position.
                s.automation.knobAutomation.at(step, k) = static_cast<uint8_t>((step + k) % 128);
            }
        }
    }
    // The + 3 puts songTick inside the bar, so copies must start at the bar's beginning.
    void atBar(int bar) { s.song.songTick = kStepsPerBar * bar + 3; }
};

TEST(SongClipboard, CountsAreRoundedAndKeptWithinTheSong) {
    const struct {
        const char* text;
        int bar;  // 0-based
        std::optional<int32_t> bars;
    } rows[] = {
        {"5", 997, 3},     {"0", 10, 1},   {"-4", 10, 1},     {"2.5", 10, 2},
        {"3.5", 10, 4},    {" 7 ", 0, 7},  {"1000", 0, 1000}, {"1000", 999, 1},
        {"", 0, {}},       {"abc", 0, {}}, {"1e10", 10, 990}, {"99999", 999, 1},
        {"-1e400", 10, 1}, {"nan", 0, {}}, {"inf", 0, {}},    {"4x", 0, {}},
    };
    // Counts below 1 become 1, halves go to the even count (2.5 gives 2, 3.5 gives 4), and the
    // count stops at the song's last bar. From bar 997, "5" gives 3; from bar 10, "1e10" gives
    // 990. Non-numbers, nan, inf and trailing text are refused.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        SongFixture f;
        f.atBar(row.bar);
        f.s.song.copyBars = 9;
        const auto status = copySongBars(f.t.core, row.text, false);
        ASSERT_EQ(status.has_value(), row.bars.has_value());
        // A refused count keeps copyBars at the preset 9.
        EXPECT_EQ(f.s.song.copyBars, row.bars.value_or(9));
        if (row.bars) {
            EXPECT_EQ(f.s.songClip.copyStartBar, row.bar);
        }
    }
}

TEST(SongClipboard, OnlyBarsCopiedOfferSongModesPaste) {
    for (const char* text : {"abc", "2"}) {
        SCOPED_TRACE(text);
        SongFixture f;
        beginCopy(f.t.core);
        const bool copied = copySongBars(f.t.core, text, false).has_value();
        // Only an accepted copy marks the song clipboard full and enables Paste, once.
        EXPECT_EQ(f.s.song.bCopyFull, copied);
        EXPECT_EQ(f.t.log.named("setPasteEnabled").size(), copied ? 1U : 0U);
    }
}

TEST(SongClipboard, StatusLineNamesModuleKnobsAndBars) {
    SongFixture f;
    f.atBar(997);
    // Bars are shown 1-based and the end is clipped: 0-based bar 997 with 5 bars shows 998 thru
    // 1000.
    EXPECT_EQ(copySongBars(f.t.core, "5", false),
              "SONG COPY: ( 103A Patterns ) from BAR  998 thru  1000 .");
    f.s.editSel = 2;
    f.atBar(0);
    EXPECT_EQ(copySongBars(f.t.core, "2", true),
              "SONG COPY: ( 109 Patterns and knobs ) from BAR  1 thru  2 .");
    EXPECT_EQ(f.s.songClip.copyKnobLast, 31);
    EXPECT_EQ(copyPatternCaption(1), "Copy Pattern [103B]");
    // Step 37 lies in the third 16-step bar.
    EXPECT_EQ(startingAtBarText(37), "[ Starting at Bar: 3  ]");
}

TEST(SongClipboard, PastesBarsAndAutomationWithinOneKind) {
    const struct {
        int from;
        int to;
        bool knobs;
    } rows[] = {{0, 1, true}, {1, 0, false}, {2, 2, true}, {2, 0, true}, {0, 2, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to << " " << row.knobs);
        SongFixture f;
        f.s.editSel = static_cast<int16_t>(row.from);
        f.atBar(2);
        // Three bars from bar 2 (steps 32..79), pasted at bar 10 (steps 160..207).
        ASSERT_TRUE(copySongBars(f.t.core, "3", row.knobs));
        f.s.editSel = static_cast<int16_t>(row.to);
        f.atBar(10);
        const SongStore songBefore = f.s.song;
        const KnobTrack trackBefore = f.s.automation.knobAutomation;
        f.t.log.clear();
        pasteClipboard(f.t.core);
        // The paste dirties the document even when the kinds differ and nothing is written.
        EXPECT_TRUE(f.s.bDirty);
        const bool same = sameModuleKind(row.from, row.to);
        for (int i = 0; i < 3; ++i) {
            const SongCell cell = f.s.song.songTable[row.to][10 + i];
            const SongCell expected =
                same ? songBefore.songTable[row.from][2 + i] : songBefore.songTable[row.to][10 + i];
            EXPECT_EQ(cell.bank, expected.bank);
            EXPECT_EQ(cell.patt, expected.patt);
            EXPECT_EQ(cell.spare, 9);
        }
        // Bar 13, just past the three pasted bars, keeps its cell.
        EXPECT_EQ(f.s.song.songTable[row.to][13], songBefore.songTable[row.to][13]);
        EXPECT_EQ(f.t.log.named("refreshCurrBankPatt").size(), same ? 1U : 0U);
        if (same) {
            // The module's current bank follows the first pasted bar.
            EXPECT_EQ(currentChoice(f.s.perfRecord, row.to).bank,
                      songBefore.songTable[row.from][2].bank);
        }
        const ModuleKnobs from = moduleKnobs(row.from);
        const ModuleKnobs to = moduleKnobs(row.to);
        for (int k = 0; k < kKnobs; ++k) {
            const bool written = row.knobs && same && k >= to.first && k < to.first + to.count;
            // Target knob k takes the source knob at the same position in its module's range.
            const int source = from.first + k - to.first;
            for (int step = 0; step < 48; ++step) {
                EXPECT_EQ(
                    f.s.automation.knobAutomation.at(160 + step, k),
                    written ? trackBefore.at(32 + step, source) : trackBefore.at(160 + step, k))
                    << "knob " << k << " step " << step;
            }
        }
    }
}

TEST(SongClipboard, APasteAtTheEndStopsAtTheLastBarAndStep) {
    SongFixture f;
    f.atBar(5);
    ASSERT_TRUE(copySongBars(f.t.core, "10", true));
    const KnobTrack trackBefore = f.s.automation.knobAutomation;
    f.atBar(995);
    pasteClipboard(f.t.core);
    // From bar 995 only five of the ten copied bars fit, ending at bar 999.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f.s.song.songTable[0][995 + i].patt, (5 + i) % 8);
    }
    // Steps 15920..15999 take the first 80 copied steps; step 15999 is not overwritten by
    // the steps that would lie beyond the song.
    for (int step = 0; step < 80; ++step) {
        EXPECT_EQ(f.s.automation.knobAutomation.at(15920 + step, 2), trackBefore.at(80 + step, 2));
    }
}

TEST(SongClipboard, WithoutKnobsPasteLeavesAutomationAndKnobsAlone) {
    SongFixture f;
    ASSERT_TRUE(copySongBars(f.t.core, "2", false));
    const KnobTrack trackBefore = f.s.automation.knobAutomation;
    const auto knobsBefore = f.s.perfRecord.knobValue;
    f.atBar(40);
    pasteClipboard(f.t.core);
    EXPECT_EQ(f.s.automation.knobAutomation, trackBefore);
    EXPECT_EQ(f.s.perfRecord.knobValue, knobsBefore);
    EXPECT_TRUE(f.t.log.named("refreshKnob").empty());
}

TEST(KnobClipboard, CopiesOneBarBetweenModulesOfOneKind) {
    SongFixture f;
    f.s.editSel = 1;
    f.atBar(2);
    copyBarKnobs(f.t.core);
    EXPECT_FALSE(f.s.bDirty);
    // Copying dirties nothing; it only enables Paste Knobs, with argument 1.
    EXPECT_EQ(f.t.log.calls(), (std::vector<test::Call>{{"setPasteKnobsEnabled", {1}}}));
    const KnobTrack trackBefore = f.s.automation.knobAutomation;
    f.s.editSel = 0;
    f.atBar(6);
    pasteBarKnobs(f.t.core);
    EXPECT_TRUE(f.s.bDirty);
    for (int k = 0; k < kKnobs; ++k) {
        for (int step = 80; step < 128; ++step) {
            // Knobs 0..5 receive the bar copied from knobs 6..11: bar 2's steps 32..47 land in bar
            // 6's steps 96..111, hence the offset of 64 steps.
            const bool written = k < 6 && step >= 96 && step < 112;
            EXPECT_EQ(f.s.automation.knobAutomation.at(step, k),
                      written ? trackBefore.at(step - 64, k + 6) : trackBefore.at(step, k));
        }
    }
}

TEST(KnobClipboard, OtherKindOrTheFreshBufferPastesNothing) {
    SongFixture f;
    copyBarKnobs(f.t.core);  // 103A
    f.s.editSel = 2;
    const KnobTrack trackBefore = f.s.automation.knobAutomation;
    // A bar copied from 103A and pasted into the 109 changes nothing.
    pasteBarKnobs(f.t.core);
    EXPECT_FALSE(f.s.bDirty);
    EXPECT_EQ(f.s.automation.knobAutomation, trackBefore);

    for (const int m : {0, 2}) {
        SCOPED_TRACE(m);
        SongFixture fresh;
        fresh.s.editSel = static_cast<int16_t>(m);
        fresh.atBar(4);
        const KnobTrack freshBefore = fresh.s.automation.knobAutomation;
        // Nothing was copied in the fresh fixture, so nothing is written and no call is made.
        pasteBarKnobs(fresh.t.core);
        EXPECT_FALSE(fresh.s.bDirty);
        EXPECT_EQ(fresh.s.automation.knobAutomation, freshBefore);
        EXPECT_TRUE(fresh.t.log.calls().empty());
    }
}

TEST(KnobClipboard, ThePasteAtTheLastBarEndsWithTheSong) {
    SongFixture f;
    f.s.editSel = 2;
    copyBarKnobs(f.t.core);
    const KnobTrack trackBefore = f.s.automation.knobAutomation;
    f.atBar(kBars - 1);
    // The 109's knobs from 12 on take the bar copied from steps 0..15 into steps 15984..15999, the
    // song's last bar; step 15983 just before it stays as it was.
    pasteBarKnobs(f.t.core);
    for (int k = 12; k < kKnobs; ++k) {
        for (int32_t step = 15984; step < kSongSteps; ++step) {
            EXPECT_EQ(f.s.automation.knobAutomation.at(step, k), trackBefore.at(step - 15984, k));
        }
        EXPECT_EQ(f.s.automation.knobAutomation.at(15983, k), trackBefore.at(15983, k));
    }
}

}  // namespace
}  // namespace kelmora
