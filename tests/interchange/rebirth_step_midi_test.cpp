/*
 * Tests for turning bass line and drum patterns into MIDI events. These cover note choice from the
 * base note and the octave flags, clamping to the MIDI range, and note-on/off pairs per step that
 * wrap at the pattern length. They also cover drum rows spread over 16 steps, level scaling with
 * the accent's share, and the pair switches that choose between two voices sharing a row.
 */
#include "rebirth_step_midi.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

// With base 36, flags 4 and 6 give 60, flags 8, 10 and 11 give 36, and every other listed value
// gives 48. The step's first byte is added on top, so 7 with flag 4 gives 36+24+7=67.
TEST(BassLineStepMidi, OctaveFlagsChooseTheOffsetByTheirWholeValue) {
    struct Case {
        uint8_t flags;
        int note;
    };
    const Case cases[] = {{0, 48},  {2, 48},  {3, 48},  {4, 60},  {6, 60},  {8, 36},
                          {10, 36}, {11, 36}, {12, 48}, {14, 48}, {127, 48}};
    for (const Case& c : cases) {
        EXPECT_EQ(MIDI_Step_Note(36, {0, 0, c.flags, 0}), c.note) << int{c.flags};
    }
    EXPECT_EQ(MIDI_Step_Note(36, {7, 0, 4, 0}), 67);
}

TEST(BassLineStepMidi, NotesAndVelocitiesStayWithinMidiRange) {
    // 120+24+12=156, which is clamped to 127. A fourth byte of 1 marks a rest and forces the
    // velocity to 0, while 2 keeps the velocity.
    EXPECT_EQ(MIDI_Step_Note(120, {12, 0, 4, 0}), 127);
    EXPECT_EQ(MIDI_Step_Note(100000, {127, 0, 4, 0}), 127);
    EXPECT_EQ(MIDI_Step_Note(-50, {0, 0, 8, 0}), 0);
    EXPECT_EQ(MIDI_Step_Velocity(300, {0, 0, 0, 0}), 127);
    EXPECT_EQ(MIDI_Step_Velocity(-3, {0, 0, 0, 0}), 0);
    EXPECT_EQ(MIDI_Step_Velocity(90, {0, 0, 0, 1}), 0);  // a rest
    EXPECT_EQ(MIDI_Step_Velocity(90, {0, 0, 0, 2}), 90);
}

// Event e belongs to step (e/2) mod length, and even events are note-ons. Event 8 therefore wraps
// to step 0, note 48. With channel 3 passed in, the statuses are 0x92 and 0x82. Step 2's rest
// zeroes the velocity of both of its events.
TEST(BassLineStepMidi, EventsPairUpPerStepAndWrapAtThePatternLength) {
    RebirthBassLinePattern pattern;
    for (int s = 0; s < 16; ++s) pattern.step[static_cast<std::size_t>(s)] = {uint8_t(s), 0, 0, 0};
    pattern.step[2][3] = 1;  // step 2 rests
    pattern.length = 4;
    const BassLineSteps steps = convertBassLinePattern(pattern, 36, 90);
    const int expectedNote[] = {48, 48, 49, 49, 50, 50, 51, 51, 48};
    for (int e = 0; e <= 8; ++e) {
        const StepMidiEvent event = MIDI_Get_Step(steps, e, 77, 3);
        const bool off = e % 2 == 1;
        EXPECT_EQ(event.status, off ? 0x82 : 0x92) << e;
        EXPECT_EQ(event.data1, expectedNote[e]) << e;
        EXPECT_EQ(event.data2, e / 2 == 2 ? 0 : 90) << e;
        // A note-off always follows its note-on by a 16th note, whatever time was asked for.
        EXPECT_EQ(event.time, off ? 30 : 77) << e;
    }
    // All 16 steps are prepared whatever the length.
    EXPECT_EQ(steps.note[15], 48 + 15);
}

// Byte k of a row covers steps 4k to 4k+3, using bits 6, 4, 2 and 0 in that order. For example,
// 0x10 in byte 1 is bit 4, which is step 5. Row 3 feeds both LC and LT.
TEST(DrumStepMidi, RowsExpandFromTheEvenBitsOfEachByte) {
    RebirthDrumPattern pattern;
    pattern.row[1] = {0x40, 0x10, 0x04, 0x01};  // BD on steps 0, 5, 10, 15
    pattern.row[3] = {0x55, 0, 0, 0};           // LC/LT on steps 0..3
    const DrumSteps steps = convertDrumPattern(pattern);
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(steps.hit[kDrumBD][static_cast<std::size_t>(s)], s % 5 == 0) << s;
        EXPECT_EQ(steps.hit[kDrumLC][static_cast<std::size_t>(s)], s < 4) << s;
        EXPECT_EQ(steps.hit[kDrumLT][static_cast<std::size_t>(s)], s < 4) << s;
    }
}

TEST(DrumStepMidi, LevelsScaleDownAndTheAccentAddsItsShare) {
    // The scale is close to level·99/127, rounded: 100 gives 77.95, which rounds to 78.
    EXPECT_EQ(MIDI_Scale_Level(127), 99);
    EXPECT_EQ(MIDI_Scale_Level(100), 78);
    EXPECT_EQ(MIDI_Scale_Level(64), 50);
    DrumLevels levels;
    levels.velocity[kDrumAC] = 80;
    levels.velocity[kDrumBD] = 100;
    // BD 100 scales to 78. AC 80 adds 18 for 96, while AC 48 adds 10.5, which rounds to 10.
    EXPECT_EQ(MIDI_808_Velocity(levels, kDrumBD, true), 96);
    EXPECT_EQ(MIDI_808_Velocity(levels, kDrumBD, false), 78);
    levels.velocity[kDrumAC] = 48;  // 10.5 rounds to the even 10
    EXPECT_EQ(MIDI_808_Velocity(levels, kDrumBD, true), 88);
    levels.velocity[kDrumAC] = 255;  // levels beyond MIDI range count as 127
    levels.velocity[kDrumBD] = 255;
    EXPECT_EQ(MIDI_808_Velocity(levels, kDrumBD, true), 127);
}

// Row 3 is shared, and the LC switch decides which voice speaks for it. With channel 10, the
// status is 0x99, and LC's level 100 scales to 78. With the switch off, LT answers at event 1 with
// its note-off, carrying velocity 50 from level 64.
TEST(DrumStepMidi, PairSwitchesChooseTheVoice) {
    RebirthDrumPattern pattern;
    pattern.row[3] = {0x40, 0, 0, 0};  // step 0
    const DrumSteps steps = convertDrumPattern(pattern);
    DrumLevels levels;
    levels.velocity[kDrumLC] = 100;
    levels.velocity[kDrumLT] = 64;
    levels.on[kSwitchLC] = true;
    const auto lc = MIDI_808_Get_Step(steps, levels, 0, kDrumLC, 10);
    ASSERT_TRUE(lc);
    EXPECT_EQ(*lc, (StepMidiEvent{0, 0x99, 64, 78}));
    EXPECT_FALSE(MIDI_808_Get_Step(steps, levels, 0, kDrumLT, 10));
    levels.on[kSwitchLC] = false;
    EXPECT_FALSE(MIDI_808_Get_Step(steps, levels, 0, kDrumLC, 10));
    const auto ltOff = MIDI_808_Get_Step(steps, levels, 1, kDrumLT, 10);
    ASSERT_TRUE(ltOff);
    EXPECT_EQ(*ltOff, (StepMidiEvent{0, 0x89, 36, 50}));
}

TEST(DrumStepMidi, EveryVoiceHasItsNote) {
    RebirthDrumPattern pattern;
    for (auto& row : pattern.row) row = {0x40, 0, 0, 0};
    pattern.length = 2;
    const DrumSteps steps = convertDrumPattern(pattern);
    DrumLevels levels;
    levels.velocity.fill(127);
    // A −1 marks a voice that stays silent in that switch state. Each pair's entries sit next to
    // each other, and exactly one of them sounds in each state.
    const int whenOn[kDrumInstruments] = {-1, 36, 38, 64, -1, 63, -1, 62, -1,
                                          75, -1, 44, -1, 56, 51, 46, 42};
    const int whenOff[kDrumInstruments] = {-1, 36, 38, -1, 36, -1, 47, -1, 50,
                                           -1, 37, -1, 75, 56, 51, 46, 42};
    for (bool on : {true, false}) {
        levels.on.fill(on);
        for (int i = 0; i < kDrumInstruments; ++i) {
            const int expected = (on ? whenOn : whenOff)[i];
            // Event 4 wraps to step 0 of the 2-step pattern.
            const auto event = MIDI_808_Get_Step(steps, levels, 4, i, 1);
            ASSERT_EQ(event.has_value(), expected >= 0) << i << on;
            if (event) {
                EXPECT_EQ(event->data1, expected) << i;
                EXPECT_EQ(event->data2, 127) << i;  // 99 plus the accent's 28
            }
        }
    }
    // Steps without a hit report nothing.
    EXPECT_FALSE(MIDI_808_Get_Step(steps, levels, 2, kDrumBD, 1));
}

}  // namespace
}  // namespace kelmora
