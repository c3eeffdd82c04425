#include "rebirth_midi_tracks.h"

#include <gtest/gtest.h>

#include "core/session.h"
#include "midifile/copyright_notice.h"
#include "rebirth_file_builder.h"
#include "rebirth_import.h"
#include "smf_reader.h"

namespace kelmora {
namespace {

using test::RebirthFileBuilder;
using test::SmfEvent;
using test::trackData;
using test::TrackEvent;

constexpr uint8_t kOn = 15;
constexpr uint8_t kPattern = 14;

class RecordedProgress : public ConvertProgress {
public:
    void setProgress(int value) override { values.push_back(value); }
    void setDrumShare(int share) override { shares.push_back(share); }
    std::vector<int> values;
    std::vector<int> shares;
};

// A file of `bars` bars; bytes 153..155 hold the song length.
RebirthFileBuilder songOfBars(int bars) {
    RebirthFileBuilder file;
    file.setByte(153, static_cast<uint8_t>(bars / 256));
    file.setByte(154, static_cast<uint8_t>(bars % 256));
    return file;
}

std::vector<uint8_t> convert(const RebirthFileBuilder& file, const ConverterSettings& settings = {},
                             RecordedProgress* seen = nullptr) {
    const RebirthFile decoded = decodeRebirthFile(file.bytes());
    EXPECT_TRUE(decoded.whole());
    RecordedProgress progress;
    MidiFileWriter writer;
    writer.begin("unused.mid");
    WriteMidiFile(writer, decoded.song, settings, seen != nullptr ? *seen : progress);
    std::optional<std::vector<uint8_t>> bytes = writer.finish();
    EXPECT_TRUE(bytes) << writer.error().value_or("");
    return bytes.value_or(std::vector<uint8_t>{});
}

std::vector<SmfEvent> channelEvents(const RebirthFileBuilder& file, int track,
                                    const ConverterSettings& settings = {}) {
    return test::readSmf(convert(file, settings)).channelEvents(track);
}

void append(std::vector<uint8_t>& out, std::initializer_list<int> bytes) {
    for (const int b : bytes) out.push_back(static_cast<uint8_t>(b));
}

void appendText(std::vector<uint8_t>& out, int type, const std::string& text) {
    append(out, {0, 0xFF, type, static_cast<int>(text.size())});
    out.insert(out.end(), text.begin(), text.end());
}

void appendTrack(std::vector<uint8_t>& out, std::vector<uint8_t> body) {
    append(body, {0, 0xFF, 0x2F, 0});
    append(out, {'M', 'T', 'r', 'k', 0, 0, static_cast<int>(body.size()) >> 8,
                 static_cast<int>(body.size()) & 0xFF});
    out.insert(out.end(), body.begin(), body.end());
}

// One bar: Top 303 plays pattern 0 for 8 song ticks, then pattern 1 for an odd 3, and is switched
// off for the rest.
TEST(RebirthMidiTracks, ASmallSongConvertsToTheExpectedFile) {
    RebirthFileBuilder file = songOfBars(1);
    for (int s = 0; s < 16; ++s) file.setStep(0, 1, s, {2, 0, 0, 0});
    file.setTrack(
        0,
        trackData(
            100, {{0, kPattern, 0}, {0, kOn, 1}, {8, kPattern, 1}, {3, kPattern, 0}, {0, kOn, 0}}));
    std::vector<uint8_t> expected;
    append(expected, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 6, 0, 120});
    std::vector<uint8_t> conductor;
    appendText(conductor, 3, "Kelmora Converter");
    appendText(conductor, 2, copyrightNotice());
    append(conductor, {0, 0xFF, 0x58, 4, 4, 2, 30, 8, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
    appendTrack(expected, conductor);
    std::vector<uint8_t> top;
    appendText(top, 3, "Top 303");
    for (int step = 0; step < 4; ++step) append(top, {0, 0x90, 48, 90, 30, 0x80, 48, 90});
    // The odd stretch's last note ends with it, 15 ticks after its start.
    append(top, {0, 0x90, 50, 90, 30, 0x80, 50, 90, 0, 0x90, 50, 90, 15, 0x80, 50, 90});
    appendTrack(expected, top);
    std::vector<uint8_t> topKnobs;
    appendText(topKnobs, 3, "Top 303 Knobs");
    append(topKnobs, {0, 0xB0, 7, 100});
    appendTrack(expected, topKnobs);
    std::vector<uint8_t> mid;
    appendText(mid, 3, "Mid 303");
    appendTrack(expected, mid);
    std::vector<uint8_t> midKnobs;
    appendText(midKnobs, 3, "Mid 303 Knobs");
    append(midKnobs, {0, 0xB1, 7, 100});
    appendTrack(expected, midKnobs);
    std::vector<uint8_t> drums;
    appendText(drums, 3, "808 ");
    appendTrack(expected, drums);
    EXPECT_EQ(convert(file), expected);
}

TEST(RebirthMidiTracks, TheSongFilesTempoGoesOutUnchangedAndNoTempoMeans120) {
    RebirthFileBuilder file = songOfBars(1);
    file.setTempoMicros(0x0A1B2C);
    const auto tempoOf = [](const RebirthFileBuilder& f) {
        for (const SmfEvent& e : test::readSmf(convert(f)).events) {
            if (e.bytes.size() >= 5 && e.bytes[0] == 0xFF && e.bytes[1] == 0x51) {
                const std::size_t n = e.bytes.size();
                return e.bytes[n - 3] << 16 | e.bytes[n - 2] << 8 | e.bytes[n - 1];
            }
        }
        return -1;
    };
    EXPECT_EQ(tempoOf(file), 0x0A1B2C);
    file.setTempoMicros(0);
    EXPECT_EQ(tempoOf(file), 500000);
}

TEST(RebirthMidiTracks, ASwitchedOffStretchBecomesSilenceBeforeTheNextNote) {
    RebirthFileBuilder file = songOfBars(4);
    file.setTrack(1, trackData(100, {{0, kPattern, 0},
                                     {0, kOn, 1},
                                     {8, kOn, 0},  // off: the 8 ticks before were played
                                     {64, kOn, 1},
                                     {4, kPattern, 0},
                                     {0, kOn, 0}}));
    const std::vector<SmfEvent> events = channelEvents(file, 3);
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(events[7].time, 8 * 15);            // the last note-off before the gap
    EXPECT_EQ(events[8].time, 8 * 15 + 64 * 15);  // 960 ticks after it
    EXPECT_EQ(events[8].bytes, (std::vector<uint8_t>{0x91, 48, 90}));
    EXPECT_EQ(events[11].time, (8 + 64 + 4) * 15);
}

TEST(RebirthMidiTracks, AShortPatternRepeatsFromItsStartWithinAStretch) {
    RebirthFileBuilder file = songOfBars(2);
    for (int s = 0; s < 16; ++s) file.setStep(0, 5, s, {static_cast<uint8_t>(s), 0, 0, 0});
    file.setLength(0, 5, 3);
    file.setTrack(0,
                  trackData(100, {{0, kPattern, 5}, {0, kOn, 1}, {16, kPattern, 0}, {0, kOn, 0}}));
    const std::vector<SmfEvent> events = channelEvents(file, 1);
    ASSERT_EQ(events.size(), 16u);
    const int steps[] = {0, 1, 2, 0, 1, 2, 0, 1};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(events[2 * i].bytes, (std::vector<uint8_t>{0x90, uint8_t(48 + steps[i]), 90}));
        EXPECT_EQ(events[2 * i + 1].time - events[2 * i].time, 30);
    }
}

// Each pattern of the lane plays a note of its own on every step: on Top 303 note 48 + pattern,
// on the 808 one drum per pattern, at the level a song without level events plays (99).
RebirthFileBuilder laneSong(int bars, int track, const std::vector<TrackEvent>& events) {
    RebirthFileBuilder file = songOfBars(bars);
    constexpr int kDrumRowOfPattern[] = {1, 2, 8, 9};  // BD, SD, CB, CY
    for (int p = 0; p < 4; ++p) {
        for (int s = 0; s < 16; ++s) file.setStep(0, p, s, {static_cast<uint8_t>(p), 0, 0, 0});
        file.setDrumRow(p, kDrumRowOfPattern[p], {0x55, 0x55, 0x55, 0x55});
    }
    file.setTrack(track, trackData(100, events));
    return file;
}

// Note-ons of a pattern lane on Top 303 and, for the same lane, on the 808. A run is `count`
// notes of `pattern` a step apart from `start` (MIDI ticks, 15 to a song tick).
TEST(RebirthMidiTracks, StretchesOfThePatternLane) {
    struct Run {
        int64_t start;
        int count;
        int pattern = 0;
    };
    const struct {
        const char* row;
        int bars;
        std::vector<TrackEvent> events;
        std::vector<Run> notes;
    } rows[] = {
        // The track's last event, at tick 72, leaves pattern 0 playing to the song's end.
        {"switched off for 64 ticks",
         4,
         {{0, kPattern, 0},
          {0, kOn, 1},
          {4, kOn, 0},
          {64, kOn, 1},
          {4, kPattern, 0},
          {0, kPattern, 0}},
         {{0, 2}, {68 * 15, 30}}},
        // Stretches of no ticks keep the silence carried before them.
        {"switched on and a pattern change at one tick",
         4,
         {{0, kPattern, 0},
          {0, kOn, 1},
          {4, kOn, 0},
          {64, kOn, 1},
          {0, kPattern, 0},
          {4, kPattern, 0},
          {0, kPattern, 0}},
         {{0, 2}, {68 * 15, 30}}},
        {"a redundant off while switched off",
         4,
         {{0, kPattern, 0},
          {0, kOn, 1},
          {4, kOn, 0},
          {64, kPattern, 0},
          {0, kOn, 0},
          {0, kOn, 1},
          {4, kPattern, 0},
          {0, kPattern, 0}},
         {{0, 2}, {68 * 15, 30}}},
        {"a redundant off after 32 switched-off ticks",
         2,
         {{0, kPattern, 0}, {0, kOn, 1}, {4, kOn, 0}, {32, kOn, 0}, {4, kOn, 1}, {8, kPattern, 0}},
         {{0, 2}, {40 * 15, 12}}},
        // The redundant on ends 8 ticks of pattern 1, which then starts again.
        {"a redundant on after 16 played ticks",
         1,
         {{0, kPattern, 0}, {0, kOn, 1}, {8, kPattern, 1}, {8, kOn, 1}, {16, kPattern, 0}},
         {{0, 4}, {8 * 15, 12, 1}}},
        {"a last pattern change before the song's end",
         2,
         {{0, kPattern, 0}, {0, kOn, 1}, {16, kPattern, 3}},
         {{0, 8}, {16 * 15, 24, 3}}},
        {"a unit with one pattern and no later event",
         1,
         {{0, kPattern, 2}, {0, kOn, 1}},
         {{0, 16, 2}}},
        {"a last switch off before the song's end",
         2,
         {{0, kPattern, 1}, {0, kOn, 1}, {16, kOn, 0}},
         {{0, 8, 1}}},
        {"a last switch on before the song's end",
         1,
         {{0, kPattern, 1}, {0, kOn, 1}, {8, kOn, 0}, {8, kOn, 1}},
         {{0, 4, 1}, {16 * 15, 8, 1}}},
        // An event that neither changes the pattern nor switches does not end the stretch.
        {"a last knob move before the song's end",
         2,
         {{0, kPattern, 0}, {0, kOn, 1}, {8, kPattern, 1}, {13, 7, 5}},
         {{0, 4}, {8 * 15, 28, 1}}},
        // The stretch that crosses the song's end is written whole, and the pass stops there.
        {"a stretch across the end",
         1,
         {{0, kPattern, 0}, {0, kOn, 1}, {16, kPattern, 0}, {32, kPattern, 0}, {32, kPattern, 0}},
         {{0, 24}}},
        {"a stretch of two bars in a song of one",
         1,
         {{0, kPattern, 0}, {0, kOn, 1}, {64, kPattern, 0}, {64, kPattern, 0}},
         {{0, 32}}},
        {"a song of length 0 plays its first stretch",
         0,
         {{0, kPattern, 0}, {0, kOn, 1}, {8, kPattern, 0}, {8, kPattern, 0}},
         {{0, 4}}},
        // The unit starts as the switches at or before its first pattern change's tick have it,
        // in either order at that tick, and its first stretch starts there.
        {"the first pattern change, then switched on",
         2,
         {{0, kPattern, 1}, {0, kOn, 1}, {32, kPattern, 2}},
         {{0, 16, 1}, {32 * 15, 16, 2}}},
        {"switched on, then the first pattern change",
         2,
         {{0, kOn, 1}, {0, kPattern, 1}, {32, kPattern, 2}},
         {{0, 16, 1}, {32 * 15, 16, 2}}},
        {"switched off, the first pattern change, then on at bar 3",
         4,
         {{0, kOn, 0}, {0, kPattern, 1}, {64, kOn, 1}},
         {{64 * 15, 32, 1}}},
        // A knob move after the first pattern change is no switch, whatever its value.
        {"the first pattern change, a knob move, then switched on",
         2,
         {{0, kPattern, 1}, {0, 7, 1}, {16, kOn, 1}},
         {{16 * 15, 24, 1}}},
        {"pattern changes and no switch",
         1,
         {{0, kPattern, 2}, {16, kPattern, 1}},
         {{0, 8, 2}, {16 * 15, 8, 1}}},
        // Before its first switch the unit is in the state that switch ends.
        {"the first pattern change, then a first switch off at bar 4",
         4,
         {{0, kPattern, 1}, {96, kOn, 0}},
         {{0, 48, 1}}},
        // A unit whose first pattern change comes at or after the song's end plays nothing.
        {"the first pattern change at the song's end",
         1,
         {{32, kPattern, 0}, {0, kOn, 1}, {32, kPattern, 0}},
         {}},
        {"the first pattern change after the song's end",
         1,
         {{100, kPattern, 0}, {0, kOn, 1}, {100, kPattern, 0}},
         {}},
        {"the first pattern change after the song's end, and no switch",
         1,
         {{100, kPattern, 0}, {100, kPattern, 0}},
         {}},
        {"the first pattern change after the end of a song of length 0",
         0,
         {{8, kPattern, 0}, {8, kPattern, 0}},
         {}},
    };
    constexpr int kDrumNote[] = {36, 38, 56, 51};
    const struct {
        const char* lane;
        int songTrack;
        int midiTrack;
        int noteOn;
    } lanes[] = {{"Top 303", 0, 1, 0x90}, {"808", 2, 5, 0x99}};
    for (const auto& lane : lanes) {
        SCOPED_TRACE(lane.lane);
        const bool drums = lane.songTrack == 2;
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            std::vector<SmfEvent> expected;
            for (const Run& run : r.notes) {
                const auto note =
                    static_cast<uint8_t>(drums ? kDrumNote[run.pattern] : 48 + run.pattern);
                const uint8_t velocity = drums ? 99 : 90;
                for (int i = 0; i < run.count; ++i) {
                    expected.push_back({lane.midiTrack,
                                        run.start + 30 * i,
                                        {static_cast<uint8_t>(lane.noteOn), note, velocity}});
                }
            }
            std::vector<SmfEvent> noteOns;
            for (const SmfEvent& e :
                 channelEvents(laneSong(r.bars, lane.songTrack, r.events), lane.midiTrack)) {
                if (e.bytes[0] == lane.noteOn) noteOns.push_back(e);
            }
            EXPECT_EQ(noteOns, expected);
        }
    }
}

// A 1-bar song whose lane runs one stretch to tick 40000: it is written to 32767 song ticks past
// the song's end, its last hit ending there, and no further.
TEST(RebirthMidiTracks, TheStretchAcrossTheEndStopsWithin32767TicksOfIt) {
    const std::vector<TrackEvent> events = {
        {0, kPattern, 0}, {0, kOn, 1}, {16000, 7, 1}, {16000, 7, 1}, {8000, kPattern, 0}};
    for (const int track : {0, 2}) {
        SCOPED_TRACE(track);
        const int midiTrack = track == 0 ? 1 : 5;
        const std::vector<SmfEvent> notes = channelEvents(laneSong(1, track, events), midiTrack);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().time, (32 + 32767) * 15);
        EXPECT_EQ(notes.back().bytes[0] & 0xF0, 0x80);
    }
}

// In a song that states the longest length, a crafted lane whose stretch runs on past it is cut
// where that song ends.
TEST(RebirthMidiTracks, NoStretchRunsPastTheLongestSong) {
    RebirthFileBuilder file;
    for (const std::size_t lengthByte : {153, 154, 155}) file.setByte(lengthByte, 255);
    std::vector<TrackEvent> events = {{0, kPattern, 0}, {0, kOn, 1}};
    constexpr int64_t kLongestSong = int64_t{32} * kLongestRebirthSongBars;
    for (int64_t total = 0; total <= kLongestSong; total += 16000) events.push_back({16000, 17, 1});
    events.push_back({0, kPattern, 0});
    file.setTrack(0, trackData(100, events));
    // Read from the chunk lengths, as the file is large: "Top 303" is the second track.
    const std::vector<uint8_t> bytes = convert(file);
    const auto chunkLength = [&](std::size_t at) {
        return std::size_t{bytes.at(at + 4)} << 24 | std::size_t{bytes.at(at + 5)} << 16 |
               std::size_t{bytes.at(at + 6)} << 8 | bytes.at(at + 7);
    };
    const std::size_t top303 = 14 + 8 + chunkLength(14);
    // Its name, a note-on and a note-off of four bytes each for every step, and its end.
    EXPECT_EQ(chunkLength(top303), 11 + 4 * static_cast<std::size_t>(kLongestSong) + 4);
}

TEST(RebirthMidiTracks, KnobTracksWriteKnownControllersAndCarryTheTimeOfOthers) {
    RebirthFileBuilder file = songOfBars(4);
    file.setTrack(1, trackData(90, {{2, kPattern, 3},
                                    {4, 18, 50},    // Reso, after the pattern change's time
                                    {0, 18, 51},    // same tick
                                    {3, 16, 64},    // pitch bend
                                    {5, 30, 9},     // unknown: written as nothing
                                    {1, 17, 200},   // Cutoff, its value held to 127
                                    {2, 21, 5},     // Accent, with no controller number
                                    {6, 10, 7}}));  // pan
    ConverterSettings settings;
    settings.bassLine[1].channel = 5;
    settings.bassLine[1].knobController = {40, 41, 42, 43, std::nullopt};
    const std::vector<SmfEvent> events = channelEvents(file, 4, settings);
    const std::vector<SmfEvent> expected = {
        {4, 0, {0xB4, 7, 90}},      {4, 6 * 15, {0xB4, 41, 50}},   {4, 6 * 15, {0xB4, 41, 51}},
        {4, 9 * 15, {0xE4, 0, 64}}, {4, 15 * 15, {0xB4, 40, 127}}, {4, 23 * 15, {0xB4, 10, 7}}};
    EXPECT_EQ(events, expected);
}

// The import puts a knob move on the step the converter writes it in (30 MIDI ticks a step).
TEST(RebirthMidiTracks, TheImportPlacesKnobMovesOnTheConvertersStep) {
    RebirthFileBuilder file = songOfBars(4);
    // Cutoff moves at ticks 1, 2, 5, 8 and 31.
    file.setTrack(
        0, trackData(100, {{1, 17, 10}, {1, 17, 20}, {3, 17, 30}, {3, 17, 40}, {23, 17, 50}}));
    std::vector<int64_t> converted;
    for (const SmfEvent& e : channelEvents(file, 2)) {
        if (e.bytes[1] == 12) converted.push_back(e.time / 30);
    }
    Session session;
    importRebirthSong(session, decodeRebirthFile(file.bytes()).song.tracks);
    const KnobTrack& lane = session.automation.knobAutomation;
    std::vector<int64_t> imported;
    for (int32_t step = 0; step < 32; ++step) {
        const int before = step == 0 ? session.perfRecord.knobValue[0] : lane.at(step - 1, 0);
        if (lane.at(step, 0) != before) imported.push_back(step);
    }
    EXPECT_EQ(converted, (std::vector<int64_t>{0, 1, 2, 4, 15}));
    EXPECT_EQ(imported, converted);
}

// Drum rows set on step 0 only; with 2 steps the pattern repeats every 4 song ticks.
RebirthFileBuilder drumSong(std::vector<TrackEvent> events, int length = 2) {
    RebirthFileBuilder file = songOfBars(4);
    for (int row = 0; row < 12; ++row) file.setDrumRow(2, row, {0x40, 0, 0, 0});
    file.setLength(2, 2, length);
    file.setTrack(2, trackData(100, events));
    return file;
}

TEST(RebirthMidiTracks, DrumHitsFollowTheSongsLevelsAndSwitches) {
    const RebirthFileBuilder file = drumSong({{0, 16, 80},   // accent level
                                              {0, 17, 100},  // BD
                                              {0, 23, 64},   // LT and LC
                                              {0, 25, 1},    // LC sounds
                                              {0, kPattern, 2},
                                              {0, kOn, 1},
                                              {4, kPattern, 2},
                                              {0, 25, 0},  // LT in the stretch this is part of
                                              {4, kPattern, 2},
                                              {0, kOn, 0}});
    const std::vector<SmfEvent> events = channelEvents(file, 5);
    // Stretch 1 (4 ticks): BD and LC with the accent; the levels no event sets are 127.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], (SmfEvent{5, 0, {0x99, 36, 96}}));
    EXPECT_EQ(events[1], (SmfEvent{5, 0, {0x99, 38, 117}}));  // SD: 99 plus the accent
    EXPECT_EQ(events[2], (SmfEvent{5, 0, {0x99, 64, 68}}));   // LC: 50 + 18
    std::vector<int> lcNotes;
    std::vector<int> ltNotes;
    for (const SmfEvent& e : events) {
        if (e.bytes[0] != 0x99) continue;
        if (e.bytes[1] == 64) lcNotes.push_back(static_cast<int>(e.time));
        if (e.bytes[1] == 36 && e.bytes[2] == 68) ltNotes.push_back(static_cast<int>(e.time));
    }
    EXPECT_EQ(lcNotes, (std::vector<int>{0}));
    EXPECT_EQ(ltNotes, (std::vector<int>{4 * 15}));
    // Events of one tick come in instrument order: BD, SD, LC, MT.., each note-off 15 later.
    for (const SmfEvent& e : events) {
        if (e.bytes[0] == 0x89) {
            EXPECT_EQ(e.time % 60, 15) << e.bytes[1];
        }
    }
}

// A level no song event sets plays at 127: 99, and an accent share of 28.
TEST(RebirthMidiTracks, DrumLevelsTheSongNeverSetsPlayAtFullLevel) {
    const RebirthFileBuilder file =
        drumSong({{0, 17, 100}, {0, kPattern, 2}, {0, kOn, 1}, {4, kOn, 0}});
    const std::vector<SmfEvent> events = channelEvents(file, 5);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], (SmfEvent{5, 0, {0x99, 36, 78 + 28}}));  // BD at the level set
    EXPECT_EQ(events[1], (SmfEvent{5, 0, {0x99, 38, 99 + 28}}));  // SD at none
}

TEST(RebirthMidiTracks, DrumSilenceCarriesAcrossStretchesAndOddStretchesEndTheirHits) {
    const auto bassDrum = [](int length) {
        const RebirthFileBuilder file = drumSong({{0, 17, 127},
                                                  {0, 25, 1},  // LC, not LT, on note 36's row
                                                  {0, kPattern, 2},
                                                  {0, kOn, 1},
                                                  {3, kPattern, 2},
                                                  {3, kPattern, 2},
                                                  {4, kPattern, 2},
                                                  {0, kOn, 0}},
                                                 length);
        std::vector<std::pair<int, int>> bd;  // time, status
        for (const SmfEvent& e : channelEvents(file, 5)) {
            if (e.bytes[1] == 36) bd.emplace_back(static_cast<int>(e.time), e.bytes[0]);
        }
        return bd;
    };
    // Two steps: each stretch ends on silent ticks, which the next stretch's first hit carries.
    EXPECT_EQ(bassDrum(2),
              (std::vector<std::pair<int, int>>{
                  {0, 0x99}, {15, 0x89}, {45, 0x99}, {60, 0x89}, {90, 0x99}, {105, 0x89}}));
    // One step: the 3-tick stretches end on a hit, which ends with the stretch.
    EXPECT_EQ(bassDrum(1), (std::vector<std::pair<int, int>>{{0, 0x99},
                                                             {15, 0x89},
                                                             {30, 0x99},
                                                             {45, 0x89},
                                                             {45, 0x99},
                                                             {60, 0x89},
                                                             {75, 0x99},
                                                             {90, 0x89},
                                                             {90, 0x99},
                                                             {105, 0x89},
                                                             {120, 0x99},
                                                             {135, 0x89}}));
}

TEST(RebirthMidiTracks, ProgressClimbsThroughThePasses) {
    RebirthFileBuilder file = songOfBars(4);
    for (int t = 0; t < 3; ++t) {
        file.setTrack(t, trackData(100, {{0, kPattern, 0},
                                         {0, kOn, 1},
                                         {32, kPattern, 0},
                                         {32, kPattern, 0},
                                         {32, kPattern, 0}}));
    }
    RecordedProgress progress;
    convert(file, {}, &progress);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_EQ(progress.shares.back(), 34);
}

TEST(RebirthMidiTracks, ATrackWithoutAPatternWritesNoNotes) {
    RebirthFileBuilder file = songOfBars(4);
    file.setTrack(0, trackData(100, {{4, kOn, 1}, {4, 17, 3}}));
    const std::vector<SmfEvent> notes = channelEvents(file, 1);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(channelEvents(file, 2).size(), 2u);  // the level and the Cutoff move
}

}  // namespace
}  // namespace kelmora
