/*
 * Unit-tests the step renderer, which turns one bass step or one drum step into MIDI messages
 * appended to a PortMessages list. Each test builds the step by hand, calls the renderer and
 * compares the list against the exact expected messages. BassVoice and DrumVoices carry state from
 * call to call, such as the sounding note and the last patch, so tests that play several steps
 * reuse one voice object and check how it changes. Accent behaviour at each knob value comes from
 * the shared kAccentCases table.
 */
#include "engine/step_renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "accent_cases.h"

namespace kelmora {

// gtest calls this to print MidiMessage values in failure output: only the first size bytes, each
// in hex after a space.
void PrintTo(const MidiMessage& m, std::ostream* os) {
    *os << std::hex;
    for (int i = 0; i < m.size; ++i) *os << ' ' << int{m.bytes[i]};
    *os << std::dec;
}

namespace {

// Copies the messages into a vector so EXPECT_EQ can compare them with a vector literal.
std::vector<MidiMessage> list(const PortMessages& out) {
    return {out.begin(), out.end()};
}

// Step103 holds its flags as kTrue/kFalse rather than bool, so each one is converted here.
Step103 step103(int note, bool noteOn, bool up, bool down, bool accent) {
    Step103 s;
    s.note = static_cast<int16_t>(note);
    s.noteOn = noteOn ? kTrue : kFalse;
    s.up = up ? kTrue : kFalse;
    s.down = down ? kTrue : kFalse;
    s.accent = accent ? kTrue : kFalse;
    return s;
}

// One row of the parameterised bass test: the step's inputs, the output velocity, the accent
// level, and the note-on expected back.
struct BassCase {
    int note;
    bool noteOn, up, down, accent;
    int velocity, accentLevel;
    int expectedPitch;  // -1: nothing sounds
    int expectedVelocity;
};

class BassStep : public ::testing::TestWithParam<BassCase> {};

TEST_P(BassStep, PlaysPitchAndVelocity) {
    const BassCase& c = GetParam();
    // Channel 3, base note 36: note 5 gives 36 + 5 = 41, up adds 12 (53), down takes 12 away (29),
    // and both together cancel (41).
    const BassOutput output{3, static_cast<uint8_t>(c.velocity), 36};
    BassVoice voice;
    PortMessages out;
    EXPECT_TRUE(playBassStep(step103(c.note, c.noteOn, c.up, c.down, c.accent), output,
                             c.accentLevel, voice, out));
    // A rest, or an output velocity of 0, writes nothing and leaves the voice silent.
    if (c.expectedPitch < 0) {
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(voice.sounding);
        return;
    }
    // A fresh voice has nothing sounding, so the note-on is the only message and no note-off comes
    // before it.
    EXPECT_EQ(list(out), (std::vector{noteOnMessage(3, c.expectedPitch, c.expectedVelocity)}));
    EXPECT_TRUE(voice.sounding);
    EXPECT_EQ(voice.note, c.expectedPitch);
}

// In the accented row, accent level 127 replaces the output's velocity of 100, so note 12 plays 48
// at 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, BassStep,
    ::testing::Values(BassCase{5, true, false, false, false, 100, 127, 41, 100},
                      BassCase{5, true, true, false, false, 100, 127, 53, 100},
                      BassCase{5, true, false, true, false, 100, 127, 29, 100},
                      BassCase{5, true, true, true, false, 100, 127, 41, 100},
                      BassCase{12, true, false, false, true, 100, 127, 48, 127},
                      BassCase{5, false, false, false, true, 100, 127, -1, 0},
                      BassCase{5, true, false, false, false, 0, 127, -1, 0}));

// Each row is played both accented and plain with note 0 on base 36 at kAccentTestVelocity, so the
// velocity is the only thing that varies.
TEST(BassStepTest, AnAccentKnobAtZeroMeansNoAccent) {
    for (const test::AccentCase& row : test::kAccentCases) {
        SCOPED_TRACE(testing::Message() << "Accent knob " << int{row.accentKnob});
        for (const bool accent : {true, false}) {
            BassVoice voice;
            PortMessages out;
            playBassStep(step103(0, true, false, false, accent),
                         BassOutput{0, test::kAccentTestVelocity, 36}, row.accentKnob, voice, out);
            EXPECT_EQ(list(out),
                      (std::vector{noteOnMessage(0, 36, accent ? row.accented : row.plain)}));
        }
    }
}

// The voice starts out sounding 41 so the test can see it cleared: 0 + 5 - 12 = -7 and 12 + 110 +
// 12 = 134 both fall outside 0..127, so each call returns false.
TEST(BassStepTest, PitchOutsideMidiPlaysNothingAndIsReported) {
    BassVoice voice{true, 41, -1};
    PortMessages out;
    EXPECT_FALSE(
        playBassStep(step103(0, true, false, true, false), BassOutput{0, 100, 5}, 127, voice, out));
    EXPECT_FALSE(playBassStep(step103(12, true, true, false, false), BassOutput{0, 100, 110}, 127,
                              voice, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(voice.sounding);
    // bassPitch returns the raw pitch without clamping it.
    EXPECT_EQ(bassPitch(step103(0, true, false, true, false), 5), -7);
    // A rest's pitch does not matter.
    EXPECT_TRUE(playBassStep(step103(0, false, false, true, false), BassOutput{0, 100, 5}, 127,
                             voice, out));
}

// The first call ends note 41 with a velocity-0 note-on on channel 2; the second finds the voice
// already ended and writes nothing.
TEST(BassStepTest, NoteEndsOnceOnItsChannel) {
    BassVoice voice{true, 41, -1};
    PortMessages out;
    endBassNote(voice, BassOutput{2, 100, 36}, out);
    endBassNote(voice, BassOutput{2, 100, 36}, out);
    EXPECT_EQ(list(out), (std::vector{noteOnMessage(2, 41, 0)}));
}

// startBassPattern returns true only when it sends a program change: patch 7 the first time, the
// same 7 again is skipped, and -1 sends nothing; lastPatch keeps the last patch sent.
TEST(BassStepTest, ProgramChangeOnlyWhenNewAndNotNone) {
    Pattern103 pattern;
    BassVoice voice;
    PortMessages out;
    pattern.patch = 7;
    EXPECT_TRUE(startBassPattern(pattern, BassOutput{1, 100, 36}, voice, out));
    EXPECT_FALSE(startBassPattern(pattern, BassOutput{1, 100, 36}, voice, out));
    pattern.patch = -1;
    EXPECT_FALSE(startBassPattern(pattern, BassOutput{1, 100, 36}, voice, out));
    EXPECT_EQ(voice.lastPatch, 7);
    EXPECT_EQ(list(out), (std::vector{programChangeMessage(1, 7)}));
}

// A fresh DrumVoices has last note 0, so a voice's first hit is preceded by a note-off for key 0.
// Step 0 plays 36 at lane 0's level 10. Step 1 ends 36 and replays it at the accent lane's 127,
// while voice 3 ends key 0 and hits 42 at 127. Step 2 has no hits, so nothing ends.
TEST(DrumStepTest, HitsEndTheVoiceFirstAndAccentReplacesTheLevel) {
    Pattern109 pattern;
    pattern.drumNote = {36, 38, 39, 42, 44, 46, 48, 0};
    pattern.step[0].bOn[0] = 255;
    pattern.step[1].bOn[0] = 255;
    pattern.step[1].bOn[3] = 255;
    pattern.step[1].bOn[7] = 255;  // accent lane: both hits at the accent level
    const std::array<uint8_t, kDrumLanes> levels = {10, 20, 30, 40, 50, 60, 70, 127};
    DrumVoices voices;
    PortMessages out;
    playDrumStep(pattern, 0, 9, levels, voices, out);
    playDrumStep(pattern, 1, 9, levels, voices, out);
    playDrumStep(pattern, 2, 9, levels, voices, out);  // no hit: nothing
    EXPECT_EQ(list(out), (std::vector{
                             noteOnMessage(9, 0, 0),
                             noteOnMessage(9, 36, 10),  // step 0
                             noteOnMessage(9, 36, 0),
                             noteOnMessage(9, 36, 127),  // step 1
                             noteOnMessage(9, 0, 0),
                             noteOnMessage(9, 42, 127),
                         }));
}

// Only lane 0 and the accent lane have levels; each pass sets or clears the accent hit on step 1.
TEST(DrumStepTest, AnAccentLevelAtZeroMeansNoAccent) {
    for (const test::AccentCase& row : test::kAccentCases) {
        SCOPED_TRACE(testing::Message() << "Accent level " << int{row.accentKnob});
        for (const bool accent : {true, false}) {
            Pattern109 pattern;
            pattern.drumNote = {36, 38, 39, 42, 44, 46, 48, 0};
            pattern.step[1].bOn[0] = 255;
            pattern.step[1].bOn[kDrumVoices] = accent ? 255 : 0;
            std::array<uint8_t, kDrumLanes> levels{};
            levels[0] = test::kAccentTestVelocity;
            levels[kDrumVoices] = row.accentKnob;
            DrumVoices voices;
            PortMessages out;
            playDrumStep(pattern, 1, 9, levels, voices, out);
            EXPECT_EQ(list(out),
                      (std::vector{noteOnMessage(9, 0, 0),
                                   noteOnMessage(9, 36, accent ? row.accented : row.plain)}));
        }
    }
}

// Step 0 counts as a restart. With the levels all zero, the hit itself goes out as note 38 at
// velocity 0 (the fourth message), and voice 1 is still marked sounding afterwards while voice 4
// is not.
TEST(DrumStepTest, PatternRestartEndsEverySoundingVoiceBeforeItsHits) {
    Pattern109 pattern;
    pattern.drumNote = {36, 38, 39, 42, 44, 46, 48, 0};
    pattern.step[0].bOn[1] = 255;
    DrumVoices voices;
    voices.sounding[1] = true;
    voices.lastNote[1] = 38;
    voices.sounding[4] = true;
    voices.lastNote[4] = 44;
    PortMessages out;
    playDrumStep(pattern, 0, 9, {}, voices, out);
    // Voice 1 gets two note-offs: one for the restart, one before its own hit.
    EXPECT_EQ(list(out), (std::vector{noteOnMessage(9, 38, 0), noteOnMessage(9, 44, 0),
                                      noteOnMessage(9, 38, 0), noteOnMessage(9, 38, 0)}));
    EXPECT_TRUE(voices.sounding[1]);
    EXPECT_FALSE(voices.sounding[4]);
}

}  // namespace
}  // namespace kelmora
