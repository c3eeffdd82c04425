/*
 * Tests the song export to a Standard MIDI File end to end. Each test fills a test session with
 * patterns, song-table entries and knob automation, renders it into a MidiFileWriter with
 * renderSongExport, and then compares either the raw bytes or the events parsed back by readSmf.
 * Positions are song steps, 16 to a bar. In the file each step is 30 ticks at 120 ticks per
 * quarter, and SmfEvent times count ticks from the export's start, so dividing a time by 30 gives
 * a step. Beside the conductor track there are six named tracks: a note track and a control track
 * each for 103A, 103B and 109.
 */
#include "export_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accent_cases.h"
#include "core/knob_automation.h"
#include "export_session.h"
#include "midifile/copyright_notice.h"
#include "smf_reader.h"

namespace kelmora {
namespace {

using Bytes = std::vector<uint8_t>;
using test::SmfEvent;

// The export of song positions [start, end) as bytes; an export that fails gives none.
std::optional<Bytes> exportBytes(const Session& s, int32_t start, int32_t end,
                                 std::vector<int32_t>* barStarts = nullptr) {
    // begin must come before rendering and finish after it; the progress callback receives each
    // bar start reached, and returning true lets the export go on.
    MidiFileWriter writer;
    writer.begin("song.mid");
    const auto error = renderSongExport(s, writer, "", start, end, [&](int32_t reached) {
        if (barStarts != nullptr) barStarts->push_back(reached);
        return true;
    });
    // On an error the partly written file is dropped and never finished.
    if (error) return std::nullopt;
    return writer.finish();
}

test::SmfFile exportFile(const Session& s, int32_t start, int32_t end) {
    const std::optional<Bytes> bytes = exportBytes(s, start, end);
    if (!bytes) throw std::runtime_error("the export failed");
    return test::readSmf(*bytes);
}

// m picks the 103 module: 0 writes to 103A's tracks and 1 to 103B's (channel 1), as the track
// tests show.
Step103& step103(Session& s, int m, int pattern, int step) {
    return s.perfRecord.m103[m].pattern[pattern].step[step];
}

void setNote(Step103& step, int note, bool up = false) {
    step.noteOn = kTrue;
    step.note = static_cast<int16_t>(note);
    step.up = up ? kTrue : kFalse;
}

// Wraps events in an MTrk chunk and appends the end-of-track meta event. The length is written to
// the last byte only, as events + 4, so events must stay under 252 bytes.
Bytes trackChunk(const Bytes& events) {
    Bytes chunk{'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(events.size() + 4)};
    chunk.insert(chunk.end(), events.begin(), events.end());
    chunk.insert(chunk.end(), {0x00, 0xFF, 0x2F, 0x00});
    return chunk;
}

// Puts a track-name meta event (FF 03) at delta 0 in front of the events; the name's length takes
// a single byte.
Bytes named(const std::string& name, const Bytes& events) {
    Bytes b{0x00, 0xFF, 0x03, static_cast<uint8_t>(name.size())};
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), events.begin(), events.end());
    return b;
}

TEST(ExportRendererTest, OneBarAt120BpmGivesTheExpectedFile) {
    auto s = test::exportSession();
    Pattern103& bass = s->perfRecord.m103[0].pattern[0];
    bass.patch = 5;
    setNote(bass.step[0], 0);
    setNote(bass.step[1], 2, true);
    Pattern109& drums = s->perfRecord.m109.pattern[0];
    drums.step[0].bOn[0] = 255;
    drums.step[8].bOn[0] = 255;
    s->midiConfig.ccNumber[0] = 74;
    s->automation.knobAutomation.fillLane(0, 64);

    const std::string notice = copyrightNotice();
    Bytes conductor{0x00, 0xFF, 0x03, 0x00, 0x00, 0xFF, 0x02, static_cast<uint8_t>(notice.size())};
    conductor.insert(conductor.end(), notice.begin(), notice.end());
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x1E, 0x08,  //
                                       0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    // Format 1 header with seven tracks and a division of 0x78, which is 120 ticks per quarter.
    Bytes expected{'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00, 0x78};
    for (const Bytes& track : {
             // In the bass track, step 0 plays 36 + 0 = 0x24 and step 1 plays 36 + 2 + 12 = 50 =
             // 0x32, each at velocity 0x64 = 100 and ended 0x1E = 30 ticks later. In the drum
             // track, 0x81 0x70 is the variable-length delta 240 = 8 steps.
             conductor,
             named("103A Bassline", {0x00, 0xC0, 0x05, 0x00, 0x90, 0x24, 0x64,        // step 0
                                     0x1E, 0x90, 0x24, 0x00, 0x00, 0x90, 0x32, 0x64,  // step 1
                                     0x1E, 0x90, 0x32, 0x00}),                        // step 2
             // The starting value, then again after the program change.
             named("103A Bassline Control", {0x00, 0xB0, 0x4A, 0x40, 0x00, 0xB0, 0x4A, 0x40}),
             named("103B Bassline", {}),
             named("103B Bassline Control", {}),
             // The first hit ends the voice's last note (0) first; the stop ends the second hit.
             named("109 Drummer", {0x00, 0x99, 0x00, 0x00, 0x00, 0x99, 0x24, 0x64,  //
                                   0x81, 0x70, 0x99, 0x24, 0x00, 0x00, 0x99, 0x24,
                                   0x64, 0x81, 0x70, 0x99, 0x24, 0x00}),
             named("109 Drummer Control", {}),
         }) {
        const Bytes chunk = trackChunk(track);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    // The range [0, 16) is exactly the first bar.
    EXPECT_EQ(exportBytes(*s, 0, 16), expected);
}

struct TempoCase {
    int bpm;
    Bytes bytes;
};

class ExportTempo : public ::testing::TestWithParam<TempoCase> {};

// The tempo data is 60,000,000 / bpm as three big-endian bytes: 120 gives 500,000 = 0x07A120, 40
// gives 1,500,000 = 0x16E360, and 240 gives 250,000 = 0x03D090.
TEST_P(ExportTempo, ConductorCarriesMicrosecondsPerQuarter) {
    auto s = test::exportSession();
    s->perfRecord.tempo = static_cast<int16_t>(GetParam().bpm);
    const test::SmfFile file = exportFile(*s, 0, 16);
    // Takes the first event whose second byte is 0x51, the tempo meta type; this relies on every
    // event having at least two bytes.
    const auto tempo = std::find_if(file.events.begin(), file.events.end(),
                                    [](const SmfEvent& e) { return e.bytes[1] == 0x51; });
    ASSERT_NE(tempo, file.events.end());
    EXPECT_EQ(tempo->bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportTempo,
                         ::testing::Values(TempoCase{120, {0xFF, 0x51, 0x07, 0xA1, 0x20}},
                                           TempoCase{40, {0xFF, 0x51, 0x16, 0xE3, 0x60}},
                                           TempoCase{240, {0xFF, 0x51, 0x03, 0xD0, 0x90}},
                                           // 428,571.43 rounds down.
                                           TempoCase{140, {0xFF, 0x51, 0x06, 0x8A, 0x1B}}));

// Bar 8 (steps 112 to 127) is exported. 103B's events fall at 0, 30, 120 and 150 while 103A's
// first is at 60, so each track's timing holds up on its own. Knob lane 6, mapped to CC 74, drives
// 103B's control track.
TEST(ExportRendererTest, EachTrackCountsItsDeltasFromItsOwnLastEvent) {
    auto s = test::exportSession();
    setNote(step103(*s, 1, 0, 0), 0);
    setNote(step103(*s, 0, 0, 2), 0);
    setNote(step103(*s, 1, 0, 4), 1);
    s->midiConfig.ccNumber[6] = 74;
    s->automation.knobAutomation.fillLane(6, 90, 3);
    const test::SmfFile file = exportFile(*s, 16 * 7, 16 * 8);
    EXPECT_EQ(file.channelEvents(kTrack103B),
              (std::vector<SmfEvent>{{kTrack103B, 0, {0x91, 36, 100}},
                                     {kTrack103B, 30, {0x91, 36, 0}},
                                     {kTrack103B, 120, {0x91, 37, 100}},
                                     {kTrack103B, 150, {0x91, 37, 0}}}));
    EXPECT_EQ(file.channelEvents(kTrack103A),
              (std::vector<SmfEvent>{{kTrack103A, 60, {0x90, 36, 100}},
                                     {kTrack103A, 90, {0x90, 36, 0}}}));
    // The automation moves 103B's knob at bar 8's first step, which is where this export began.
    EXPECT_EQ(file.channelEvents(kTrack103BControl),
              (std::vector<SmfEvent>{{kTrack103BControl, 0, {0xB1, 74, 90}}}));
    // The conductor track's name is empty.
    EXPECT_EQ(file.trackNames, (std::vector<std::string>{
                                   "", "103A Bassline", "103A Bassline Control", "103B Bassline",
                                   "103B Bassline Control", "109 Drummer", "109 Drummer Control"}));
}

// With the song ending at step 16000, [15984, 16000) is its last bar, and the callback sees only
// 16000. The 103A note on step 15 and the drum hit on step 12 are both closed at 480 = 16 × 30
// ticks, the bar's end.
TEST(ExportRendererTest, ExportOfTheLastBarEndsAndEndsItsNotesAtTheSongsEnd) {
    auto s = test::exportSession();
    setNote(step103(*s, 0, 0, 15), 0);
    s->perfRecord.m109.pattern[0].step[12].bOn[1] = 255;
    std::vector<int32_t> barStarts;
    const std::optional<Bytes> bytes = exportBytes(*s, 15984, 16000, &barStarts);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(barStarts, std::vector<int32_t>{16000});
    const test::SmfFile file = test::readSmf(*bytes);
    EXPECT_EQ(file.channelEvents(kTrack103A).back(), (SmfEvent{kTrack103A, 480, {0x90, 36, 0}}));
    EXPECT_EQ(file.channelEvents(kTrack109).back(), (SmfEvent{kTrack109, 480, {0x99, 38, 0}}));
}

// The 103A notes of an export, as note numbers at their step positions from the start.
std::vector<std::pair<int64_t, int>> bassNotes(const test::SmfFile& file) {
    std::vector<std::pair<int64_t, int>> notes;
    for (const SmfEvent& e : file.channelEvents(kTrack103A)) {
        // Only note-ons with a nonzero velocity count, and dividing the time by 30 turns ticks
        // into steps.
        if (e.bytes[0] == 0x90 && e.bytes[2] > 0) notes.emplace_back(e.time / 30, e.bytes[1]);
    }
    return notes;
}

// Pattern 0 of 103A, 12 steps long, plays 36 + its step number; pattern 1 plays 60 on step 0.
void loadCountingPatterns(Session& s) {
    Pattern103& counting = s.perfRecord.m103[0].pattern[0];
    // Wrapping after step 11 makes the pattern 12 steps long; pattern 1's note 12 with up plays 36
    // + 12 + 12 = 60.
    counting.loopPoint = 11;
    for (int st = 0; st < 12; ++st) setNote(counting.step[st], st);
    setNote(step103(s, 0, 1, 0), 12, true);
}

TEST(ExportRendererTest, PatternsRunOnAcrossBarLinesUntilTheSongChangesThem) {
    auto s = test::exportSession();
    loadCountingPatterns(*s);
    // Bar index 2 of 103A's song row switches to pattern 1, while bars 0 and 1 keep pattern 0.
    // Step 27 is 27 - 24 = step 3 of the third round, which gives 39.
    s->song.songTable[0][2] = {1, 0, 0};
    const test::SmfFile file = exportFile(*s, 0, 48);
    const auto notes = bassNotes(file);
    // Bar 1 goes on from step 4 of the second round; bar 2 starts pattern 1 at its step 0.
    EXPECT_EQ(notes[16], (std::pair<int64_t, int>{16, 36 + 4}));
    EXPECT_EQ(notes[27], (std::pair<int64_t, int>{27, 36 + 3}));
    EXPECT_EQ(notes.back(), (std::pair<int64_t, int>{32, 60}));
}

TEST(ExportRendererTest, StartsAsSongPlaybackFromTheStartBarWouldWhateverThePanelHolds) {
    auto s = test::exportSession();
    loadCountingPatterns(*s);
    const Bytes clean = *exportBytes(*s, 32, 48);
    // Bar 2 starts at step 32 = 2 × 12 + 8, so the 12-step pattern resumes at its step 8 and plays
    // 36 + 8.
    EXPECT_EQ(bassNotes(test::readSmf(clean)).front(), (std::pair<int64_t, int>{0, 36 + 8}));

    // Another pattern queued, the module halfway through it, the song position mid-bar.
    s->perfRecord.m103[0].currPatt = 1;
    s->perfRecord.m103[0].nextPatt = 3;
    s->moduleStep = {7, 3, 5};
    s->stepLatch = {7, 3, 5};
    s->song.songTick = 32 + 5;
    s->perfRecord.knobValue.fill(0);
    EXPECT_EQ(exportBytes(*s, 32, 48), clean);
    EXPECT_EQ(exportBytes(*s, 32, 48), clean) << "a second export continues nothing of the first";
}

TEST(ExportRendererTest, ProgramChangesOnlyWhereThePatchChanges) {
    auto s = test::exportSession();
    // Patterns 0 and 1 use patch 7, pattern 2 has none and pattern 3 uses 9. Bars 0 to 4 play
    // patterns 0, 0, 1, 2, 3, so program changes appear only at step 0 and at step 64, which is
    // 1920 ticks.
    for (int p : {0, 1}) s->perfRecord.m103[0].pattern[p].patch = 7;
    s->perfRecord.m103[0].pattern[2].patch = -1;
    s->perfRecord.m103[0].pattern[3].patch = 9;
    s->midiConfig.ccNumber[1] = 71;
    s->midiConfig.ccNumber[6] = 71;  // 103B's knob is not re-sent for 103A's program change
    // Bars: pattern 0, 0, 1 (same patch), 2 (none), 3.
    for (auto [bar, patt] : {std::pair{2, 1}, {3, 2}, {4, 3}}) {
        s->song.songTable[0][bar] = {static_cast<uint8_t>(patt), 0, 0};
    }
    const test::SmfFile file = exportFile(*s, 0, 80);
    std::vector<SmfEvent> programs;
    for (const SmfEvent& e : file.channelEvents(kTrack103A)) {
        if (e.bytes[0] == 0xC0) programs.push_back(e);
    }
    EXPECT_EQ(programs, (std::vector<SmfEvent>{{kTrack103A, 0, {0xC0, 7}},
                                               {kTrack103A, 64 * 30, {0xC0, 9}}}));
    // 103A's knob on lane 1 (CC 71) is sent at the start and again after each program change. That
    // puts value 100 at 0 twice and again at 1920, while 103B's track, on the same CC, gets only
    // its starting value.
    EXPECT_EQ(file.channelEvents(kTrack103AControl),
              (std::vector<SmfEvent>{{kTrack103AControl, 0, {0xB0, 71, 100}},
                                     {kTrack103AControl, 0, {0xB0, 71, 100}},
                                     {kTrack103AControl, 64 * 30, {0xB0, 71, 100}}}));
    EXPECT_EQ(file.channelEvents(kTrack103BControl).size(), 1u);
}

TEST(ExportRendererTest, AnAccentKnobAtZeroWritesTheModulesVelocity) {
    for (const test::AccentCase& row : test::kAccentCases) {
        SCOPED_TRACE(testing::Message() << "Accent knob " << int{row.accentKnob});
        auto s = test::exportSession();
        s->midiConfig.velocity[0] = test::kAccentTestVelocity;
        // Lane 5 carries the row's accent value for 103A; step 0 is accented and step 1 is plain.
        s->automation.knobAutomation.fillLane(5, row.accentKnob);
        setNote(step103(*s, 0, 0, 0), 0);
        step103(*s, 0, 0, 0).accent = kTrue;
        setNote(step103(*s, 0, 0, 1), 0);
        std::vector<SmfEvent> notes;
        for (const SmfEvent& e : exportFile(*s, 0, 16).channelEvents(kTrack103A)) {
            if (e.bytes[2] > 0) notes.push_back(e);
        }
        EXPECT_EQ(notes, (std::vector<SmfEvent>{{kTrack103A, 0, {0x90, 36, row.accented}},
                                                {kTrack103A, 30, {0x90, 36, row.plain}}}));
    }
}

TEST(ExportRendererTest, AnAccentLevelAtZeroWritesTheDrumVoicesLevel) {
    for (const test::AccentCase& row : test::kAccentCases) {
        SCOPED_TRACE(testing::Message() << "Accent level " << int{row.accentKnob});
        auto s = test::exportSession();
        // Lane 12 sets drum voice 0's level and lane 19 the accent level, as the expected
        // velocities bear out.
        s->automation.knobAutomation.fillLane(12, test::kAccentTestVelocity);
        s->automation.knobAutomation.fillLane(19, row.accentKnob);
        Pattern109& drums = s->perfRecord.m109.pattern[0];
        drums.step[0].bOn[0] = 255;
        drums.step[0].bOn[kDrumVoices] = 255;
        drums.step[1].bOn[0] = 255;
        std::vector<SmfEvent> hits;
        for (const SmfEvent& e : exportFile(*s, 0, 16).channelEvents(kTrack109)) {
            if (e.bytes[2] > 0) hits.push_back(e);
        }
        EXPECT_EQ(hits, (std::vector<SmfEvent>{{kTrack109, 0, {0x99, 36, row.accented}},
                                               {kTrack109, 30, {0x99, 36, row.plain}}}));
    }
}

TEST(ExportRendererTest, OnlyAPlayedNoteOutsideMidiFailsTheExport) {
    auto s = test::exportSession();
    // With 103B's note offset at 5, a down step on note 0 sits at 0 + 5 - 12 = -7.
    s->midiConfig.noteOffset[1] = 5;
    Step103& rest = step103(*s, 1, 0, 3);
    rest.down = kTrue;  // a rest at pitch -7
    EXPECT_TRUE(exportBytes(*s, 0, 16).has_value());

    // Once that step is played, the export fails and its error names both the file path and the
    // module.
    setNote(rest, 0);
    MidiFileWriter writer;
    writer.begin("/music/song.mid");
    const auto error = renderSongExport(*s, writer, "", 0, 16, {});
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("/music/song.mid"), std::string::npos) << *error;
    EXPECT_NE(error->find("103B"), std::string::npos) << *error;
}

TEST(ExportRendererTest, AStopAtABarStartEndsEverySoundingNote) {
    auto s = test::exportSession();
    test::fillBusySong(*s);
    MidiFileWriter writer;
    writer.begin("song.mid");
    int bars = 0;
    // Stopping from the callback is not an error. The callback returns false on its third call, at
    // the third bar start, step 48, which is 3 × 16 × 30 = 1440 ticks.
    ASSERT_FALSE(renderSongExport(*s, writer, "", 0, 16000, [&](int32_t) { return ++bars < 3; }));
    const test::SmfFile file = test::readSmf(*writer.finish());
    for (int track : {kTrack103A, kTrack103B, kTrack109}) {
        std::vector<int> sounding(128);
        int64_t last = 0;
        for (const SmfEvent& e : file.channelEvents(track)) {
            // Program changes (0xC0 and up) are skipped; what remains are note-ons, where velocity
            // 0 ends the key.
            if (e.bytes[0] >= 0xC0) continue;
            sounding[e.bytes[1]] = e.bytes[2] > 0 ? 1 : 0;
            last = e.time;
        }
        EXPECT_EQ(last, 3 * 16 * 30) << "track " << track;
        EXPECT_EQ(std::count(sounding.begin(), sounding.end(), 1), 0) << "track " << track;
    }
}

}  // namespace
}  // namespace kelmora
