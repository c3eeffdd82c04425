#include "rebirth_import.h"

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "rebirth_file_builder.h"
#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;
using test::RebirthFileBuilder;
using test::trackData;
using test::TrackEvent;

RebirthSong decode(const RebirthFileBuilder& file) {
    RebirthFile decoded = decodeRebirthFile(file.bytes());
    EXPECT_TRUE(decoded.whole());
    return decoded.song;
}

class RebirthImportTest : public ::testing::Test {
protected:
    RebirthImportTest() {
        loadPanel(t.core);
        t.log.clear();
    }
    Session& s() { return *t.session; }

    // Imports the song tracks of `file`.
    void importSong(const RebirthFileBuilder& file) {
        const RebirthSong song = decode(file);
        importRebirthSong(s(), song.tracks);
    }
    std::pair<int, int> cell(int m, int bar) {
        const SongCell& c =
            s().song.songTable[static_cast<std::size_t>(m)][static_cast<std::size_t>(bar)];
        return {c.bank, c.patt};
    }
    int knobAt(int32_t step, int k) { return s().automation.knobAutomation.at(step, k); }

    test::TestCore t;
};

TEST_F(RebirthImportTest, PatternsTempoAndKnobs) {
    RebirthFileBuilder file;
    file.setStep(1, 13, 4, {9, 0, 4, 0});  // becomes 103B bank 1 pattern 5
    file.setLength(1, 13, 5);
    file.setStep(0, 0, 0, {2, 0, 2, 1});
    file.setDrumRow(31, 1, {0, 0, 0, 64});  // 808 pattern 31 into 109 bank 3 pattern 7
    file.setLength(2, 31, 12);
    file.setKnobs(0, {10, 20, 30, 40, 50});
    file.setKnobs(1, {60, 70, 80, 90, 200});
    file.setTempoMicros(500000);
    s().perfRecord.knobValue = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99, 1, 2, 3, 4, 5, 6, 33};
    s().perfRecord.m109.selDrum = 3;

    importRebirthPatterns(t.core, decode(file));

    const PerfRecord& r = s().perfRecord;
    const Step103& step = r.m103[1].pattern[patternIndex(1, 5)].step[4];
    EXPECT_EQ(step.note, 9);
    EXPECT_EQ(step.up, kTrue);
    EXPECT_EQ(r.m103[1].pattern[patternIndex(1, 5)].loopPoint, 4);
    EXPECT_EQ(r.m103[0].pattern[0].step[0].noteOn, kFalse);
    EXPECT_EQ(r.m103[0].pattern[0].step[0].accent, kTrue);
    EXPECT_EQ(r.m109.pattern[patternIndex(3, 7)].step[12].bOn[0], 255);
    EXPECT_EQ(r.m109.pattern[patternIndex(3, 7)].loopPoint, 11);
    EXPECT_EQ(r.tempo, 120);
    EXPECT_EQ((std::vector<int16_t>(r.knobValue.begin(), r.knobValue.end())),
              (std::vector<int16_t>{10, 20,  30, 40, 0, 50, 60, 70, 80, 90,
                                    0,  127, 99, 1,  2, 3,  4,  5,  6,  33}));

    std::vector<Call> expected = {{"refreshTempo"}};
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 12; ++k) expected.push_back({"refreshKnob", {k}});
    }
    expected.push_back({"refresh103Patt", {0}});
    expected.push_back({"refresh103Patt", {1}});
    expected.push_back({"refresh109Patt", {3}});
    EXPECT_EQ(t.log.calls(), expected);
}

TEST_F(RebirthImportTest, TempoFromMicrosecondsPerQuarter) {
    const struct {
        uint32_t micros;
        int16_t tempo;
    } rows[] = {
        {500000, 120}, {960000, 62},   // 62.5: half to even
        {1090909, 55}, {2000000, 40},  // 30 held to the panel's range
        {200000, 240}, {1, 240},       // far above any tempo
        {0, 133},                      // no tempo: the tempo stays
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.micros);
        s().perfRecord.tempo = 133;
        RebirthFileBuilder file;
        file.setTempoMicros(r.micros);
        importRebirthPatterns(t.core, decode(file));
        EXPECT_EQ(s().perfRecord.tempo, r.tempo);
    }
}

TEST_F(RebirthImportTest, PatternChangesBecomeBars) {
    RebirthFileBuilder file;
    // 103A: pattern 10 at tick 64 (bar 2), pattern 3 at bar 5, then a later change in bar 5.
    file.setTrack(0, trackData(100, {{64, 14, 10}, {96, 14, 3}, {10, 14, 4}}));
    // 103B: a change to pattern 32 is no pattern; the change at bar 1000 has no bar.
    file.setTrack(
        1,
        trackData(100, {{32, 14, 31}, {32, 14, 32}, {16000, 14, 1}, {15999, 14, 2}, {1, 14, 5}}));
    // 109: its first change at bar 4.
    file.setTrack(2, trackData(100, {{128, 14, 0}, {0, 15, 1}, {4 * 32, 14, 9}}));
    importSong(file);

    const std::vector<std::pair<int, std::pair<int, int>>> a = {
        {0, {0, 0}}, {1, {0, 0}}, {2, {1, 2}}, {4, {1, 2}}, {5, {0, 4}}, {999, {0, 4}}};
    for (const auto& [bar, bankPatt] : a) EXPECT_EQ(cell(0, bar), bankPatt) << "103A bar " << bar;
    // Ticks 32, 64, 16064 (bar 502) and 32063 (bar 1001, dropped).
    EXPECT_EQ(cell(1, 0), std::make_pair(0, 0));
    EXPECT_EQ(cell(1, 1), std::make_pair(3, 7));
    EXPECT_EQ(cell(1, 2), std::make_pair(3, 7));
    EXPECT_EQ(cell(1, 501), std::make_pair(3, 7));
    EXPECT_EQ(cell(1, 502), std::make_pair(0, 1));
    EXPECT_EQ(cell(1, 999), std::make_pair(0, 1));
    EXPECT_EQ(cell(2, 3), std::make_pair(0, 0));
    EXPECT_EQ(cell(2, 4), std::make_pair(0, 0));
    EXPECT_EQ(cell(2, 8), std::make_pair(1, 1));
    EXPECT_EQ(cell(2, 999), std::make_pair(1, 1));
}

TEST_F(RebirthImportTest, KnobMovesBecomeAutomation) {
    s().perfRecord.knobValue = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    RebirthFileBuilder file;
    // 103A: Cutoff at ticks 2 and 3 (both step 1), Res at tick 1 (step 0), a value above the
    // knob range, a controller no knob follows, and a move past the song's last step.
    file.setTrack(0, trackData(90, {{1, 18, 50},
                                    {1, 17, 60},
                                    {1, 17, 61},
                                    {1, 21, 200},
                                    {0, 22, 9},
                                    {0, 15, 0},
                                    {16000, 22, 0},
                                    {15994, 20, 44},
                                    {1, 20, 45},
                                    {2, 19, 33}}));
    // 103B: Ctrl.1 from its opening level; Decay and Accent.
    file.setTrack(1, trackData(64, {{6, 20, 70}, {0, 21, 71}}));
    // 109: the opening level moves nothing; accent level, Bass, Snare, CHat2, Clap, OHat, CHat1,
    // and a Res controller, which the drums do not have.
    file.setTrack(2, trackData(90, {{4, 16, 80},
                                    {0, 17, 81},
                                    {0, 20, 82},
                                    {0, 32, 83},
                                    {0, 34, 84},
                                    {0, 40, 85},
                                    {0, 42, 86},
                                    {0, 18, 87}}));
    importSong(file);

    // Knob k: the values at steps 0..4.
    const struct {
        int knob;
        std::array<int, 5> steps;
    } rows[] = {
        {0, {1, 61, 61, 61, 61}},    // ticks 2 and 3 -> step 1, the later move kept
        {1, {50, 50, 50, 50, 50}},   // tick 1 -> step 0
        {4, {90, 90, 90, 90, 90}},   // the opening event is Ctrl.1 at step 0
        {5, {6, 6, 127, 127, 127}},  // tick 4 -> step 2; 200 held to 127
        {2, {3, 3, 3, 3, 3}},        // its move lies past the song
        {9, {10, 10, 10, 70, 70}},   // tick 6 -> step 3
        {11, {12, 12, 12, 71, 71}},
        {10, {64, 64, 64, 64, 64}},
        {6, {7, 7, 7, 7, 7}},  // never moved: keeps the knob's value
        {19, {20, 20, 80, 80, 80}},
        {12, {13, 13, 81, 81, 81}},
        {13, {14, 14, 82, 82, 82}},
        {16, {17, 17, 83, 83, 83}},
        {14, {15, 15, 84, 84, 84}},
        {17, {18, 18, 85, 85, 85}},
        {15, {16, 16, 86, 86, 86}},
        {18, {0, 0, 0, 0, 0}},  // Drum 1 has no controller: 0 all through
    };
    for (const auto& r : rows) {
        for (int step = 0; step < 5; ++step) {
            EXPECT_EQ(knobAt(step, r.knob), r.steps[static_cast<std::size_t>(step)])
                << "knob " << r.knob << " step " << step;
        }
    }
    // Ticks 31998 and 31999 fall on step 15999, the later move kept; tick 32001 falls on step
    // 16000 and is dropped.
    EXPECT_EQ(knobAt(15998, 3), 4);
    EXPECT_EQ(knobAt(15999, 3), 45);
    EXPECT_EQ(knobAt(15999, 0), 61);
    EXPECT_EQ(knobAt(15999, 18), 0);
}

TEST_F(RebirthImportTest, OpeningLevelsOfTheBassLineTracksOnly) {
    RebirthFileBuilder file;
    file.setTrack(0, trackData(11, {}));
    file.setTrack(1, trackData(22, {}));
    file.setTrack(2, trackData(33, {}));
    s().perfRecord.knobValue.fill(5);
    importSong(file);
    EXPECT_EQ(knobAt(0, 4), 11);
    EXPECT_EQ(knobAt(15999, 10), 22);
    for (int k = 12; k < kKnobs; ++k) {
        if (k == 18) continue;
        EXPECT_EQ(knobAt(0, k), 5) << k;
    }
    EXPECT_EQ(t.log.calls(), std::vector<Call>{});
}

}  // namespace
}  // namespace kelmora
