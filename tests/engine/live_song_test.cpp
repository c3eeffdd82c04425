#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <tuple>
#include <vector>

#include "core/defaults.h"
#include "core/engine_link.h"
#include "core/tick_processing.h"
#include "engine_fixture.h"
#include "test_core.h"

// The program's tick processing driven by the real engine core through a song: every controller
// the automation hands over for a step and every note of that step must come out on that step.

namespace kelmora::test {
namespace {

constexpr int kPlayedSteps = 32;  // from the start position
constexpr int kDrumLevel = 12;
constexpr int kDrumController = 20;
constexpr uint8_t kStartCutoff = 0;  // the knobs when play is pressed
constexpr uint8_t kStartLevel = 100;
constexpr std::array<uint8_t, 4> kBassPatternOfBar{0, 3, 5, 2};
constexpr std::array<uint8_t, 4> kDrumPatternOfBar{0, 1, 1, 0};

struct LiveCase {
    int32_t startTick;  // where the song stands when play is pressed
    int lateTicks;      // how long the window thread takes to answer a step message
};

class LiveSong : public ::testing::TestWithParam<LiveCase>,
                 public EngineMidiSink,
                 public EngineMessageSink {
protected:
    LiveSong() {
        engine.SetKelmoraHwnd32(this);
        engine.OpenMidiPort32("Out 0");
        init309(core);
        engine.DefineController32(kDrumLevel, kDrumController);
        loadSong();
    }

    // 103A plays pattern p of bank 0 as a note p above its base note on every step; the 109 hits
    // voice 0 on steps 0 and 8; 103B is silent.
    void loadSong() {
        PerfRecord& r = session.perfRecord;
        for (int p = 0; p < 8; ++p) {
            Pattern103& bass = r.m103[0].pattern[p];
            Pattern103& silent = r.m103[1].pattern[p];
            Pattern109& drums = r.m109.pattern[p];
            for (int s = 0; s < kelmora::kSteps; ++s) {
                bass.step[s] = {static_cast<int16_t>(p), kTrue, kFalse, kFalse, kFalse, kFalse};
                silent.step[s].noteOn = kFalse;
                drums.step[s].bOn.fill(0);
            }
            drums.drumNote[0] = 36;
            drums.step[0].bOn[0] = 255;
            drums.step[8].bOn[0] = 255;
            for (int m = 0; m < kModules; ++m) sendPattToEngine(core, m, 0, p);
        }
        SongStore& song = session.song;
        for (int bar = 0; bar < 4; ++bar) {
            song.songTable[0][bar] = {kBassPatternOfBar[bar], 0, 0};
            song.songTable[1][bar] = {0, 0, 0};
            song.songTable[2][bar] = {kDrumPatternOfBar[bar], 0, 0};
        }
        // Cutoff of 103A and the level of the 109's first voice, changing inside and at bars.
        KnobTrack& track = session.automation.knobAutomation;
        track.fillLane(0, 0);
        track.fillLane(0, 40, 5);
        track.fillLane(0, 90, 16);
        track.fillLane(0, 10, 23);
        track.fillLane(0, 64, 40);
        track.fillLane(kDrumLevel, 100);
        track.fillLane(kDrumLevel, 50, 16);
        track.fillLane(kDrumLevel, 120, 32);
        session.perfRecord.knobValue[0] = kStartCutoff;
        session.perfRecord.knobValue[kDrumLevel] = kStartLevel;
    }

    // As the play button does in song mode, then the clock tick by tick with the window thread
    // answering each notification `lateTicks` ticks after it was posted.
    void play() {
        session.bSongMode = true;
        engine.SetSong32(-1);
        session.song.songTick = GetParam().startTick;
        // Every knob's value, handed over before the start.
        for (int k = 0; k < kKnobs; ++k)
            engine.PrepareController32(k, session.perfRecord.knobValue[k]);
        session.bPlaying = true;
        session.drawBudget = stepInterval(session.perfRecord.tempo) / 2;
        setPlayTimer(core, stepInterval(session.perfRecord.tempo));
        BeginTicking(core);
        for (int i = 0; i < kPlayedSteps * 6; ++i) {
            now_ = static_cast<int64_t>(engine.core().nextTick());
            while (!waiting_.empty() && waiting_.front().first + GetParam().lateTicks < now_) {
                const EngineMessage message = waiting_.front().second;
                waiting_.pop_front();
                engineWindowProc(core, message);
            }
            engine.tick();
        }
    }

    void midiMessage(EnginePort port, const MidiMessage& m) override {
        if (port == EnginePort::Sequencer && m.bytes[0] < 0xF0) {
            sent.push_back({now_, Bytes(m.bytes.begin(), m.bytes.begin() + m.size)});
        }
    }
    void engineMessage(const EngineMessage& m) override { waiting_.emplace_back(now_, m); }

    int32_t firstStep() const { return GetParam().startTick / 16 * 16; }
    int32_t stepOf(int64_t tick) const { return firstStep() + static_cast<int32_t>(tick / 6); }

    TestCore t;
    Session& session = *t.session;
    DirectEngine engine{*this};
    Core core{session,  engine,    t.panel,     t.mainWindow,   t.pump,
              t.midiIn, t.midiOut, t.midiSetup, t.folder.path()};
    std::vector<Sent> sent;

private:
    int64_t now_ = kAtCommand;
    std::deque<std::pair<int64_t, EngineMessage>> waiting_;
};

using StepMessage = std::tuple<int32_t, Bytes>;  // song step, bytes

TEST_P(LiveSong, ControllersAndNotesSoundOnTheStepTheSongGivesThem) {
    play();
    const KnobTrack& track = session.automation.knobAutomation;
    const int32_t first = firstStep();
    // The knobs as they stood at the start go out first, counted with the first step; then each
    // step sends what the automation changes.
    uint8_t cutoff = kStartCutoff;
    uint8_t level = kStartLevel;
    std::vector<StepMessage> expectedControllers = {{first, cc(0, 12, cutoff)},
                                                    {first, cc(9, kDrumController, level)}};
    std::vector<StepMessage> expectedNotes;
    for (int32_t s = first; s < first + kPlayedSteps; ++s) {
        if (track.at(s, 0) != cutoff) {
            cutoff = track.at(s, 0);
            expectedControllers.emplace_back(s, cc(0, 12, cutoff));
        }
        if (track.at(s, kDrumLevel) != level) {
            level = track.at(s, kDrumLevel);
            expectedControllers.emplace_back(s, cc(9, kDrumController, level));
        }
        if (s % 8 == 0) expectedNotes.emplace_back(s, on(9, 36, track.at(s, kDrumLevel)));
        expectedNotes.emplace_back(s, on(0, 36 + kBassPatternOfBar[s / 16], 100));
    }

    std::vector<StepMessage> controllers;
    std::vector<StepMessage> notes;
    bool ticked = false;
    for (const Sent& m : sent) {
        // The knobs handed over before the start go out at once, ahead of the first step.
        ASSERT_TRUE(m.tick >= 0 || !ticked) << "nothing is sent between ticks once playing";
        ticked = ticked || m.tick >= 0;
        if (m.bytes == cc(0, 12, m.bytes[2]) || m.bytes == cc(9, kDrumController, m.bytes[2])) {
            controllers.emplace_back(stepOf(std::max<int64_t>(m.tick, 0)), m.bytes);
        }
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) {
            EXPECT_EQ(m.tick % 6, 0) << "a note off its step";
            notes.emplace_back(stepOf(m.tick), m.bytes);
        }
    }
    EXPECT_EQ(controllers, expectedControllers);
    if (GetParam().lateTicks == 0) {
        // In time: the drum levels sound with their own step.
        EXPECT_EQ(notes, expectedNotes);
        for (std::size_t i = 1; i < sent.size(); ++i) {
            const bool controller = (sent[i].bytes[0] & 0xF0) == 0xB0;
            EXPECT_FALSE(controller && sent[i].tick == sent[i - 1].tick &&
                         sent[i - 1].bytes[2] > 0 && (sent[i - 1].bytes[0] & 0xF0) == 0x90)
                << "a controller after a note of its step, at tick " << sent[i].tick;
        }
    } else {
        ASSERT_EQ(notes.size(), expectedNotes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(std::get<0>(notes[i]), std::get<0>(expectedNotes[i]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveSong,
                         ::testing::Values(LiveCase{0, 0}, LiveCase{20, 0}, LiveCase{0, 3},
                                           LiveCase{20, 4}));

}  // namespace
}  // namespace kelmora::test
