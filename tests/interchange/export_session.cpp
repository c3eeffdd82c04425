/*
 * Builds the sessions the export tests start from: `exportSession` makes a neutral session, and
 * `fillBusySong` then loads it so every step, bar and knob lane carries data. `fillBusySong` only
 * writes into a session it is given, so it is meant to run after `exportSession`. It relies on the
 * default controller numbers and knob automation that `exportSession` set up.
 */
#include "export_session.h"

#include "core/knob_automation.h"

namespace kelmora::test {

std::unique_ptr<Session> exportSession() {
    auto s = std::make_unique<Session>();
    s->perfRecord.tempo = 120;
    MidiConfig& c = s->midiConfig;
    // Channels are stored from 0, so 0, 1 and 9 are channels 1, 2 and 10.
    c.channel = {0, 1, 9};
    c.velocity = {100, 100};
    c.noteOffset = {36, 36};
    c.ccNumber.fill(-1);
    for (Module103& m : s->perfRecord.m103) {
        for (Pattern103& p : m.pattern) {
            p.loopPoint = 15;
            p.patch = -1;
        }
    }
    for (Pattern109& p : s->perfRecord.m109.pattern) {
        p.loopPoint = 15;
        p.drumNote = {36, 38, 39, 42, 44, 46, 49, 0};
    }
    s->perfRecord.knobValue.fill(100);
    // Runs after the knob values are filled, because the automation is built from those values.
    initKnobAutomation(s->automation.knobAutomation, s->perfRecord.knobValue);
    return s;
}

void fillBusySong(Session& s) {
    for (int k = 0; k < kKnobs; ++k) s.midiConfig.ccNumber[k] = static_cast<int16_t>(20 + k);
    for (int m = 0; m < 2; ++m) {
        for (int i = 0; i < kPatterns; ++i) {
            Pattern103& p = s.perfRecord.m103[m].pattern[i];
            p.patch = static_cast<int16_t>(i);
            for (int st = 0; st < kSteps; ++st) {
                Step103& step = p.step[st];
                step.noteOn = kTrue;
                // Note numbers stay in 0..12; step 3 of pattern 2 gives (15 + 2) % 13 = 4.
                step.note = static_cast<int16_t>((st * 5 + i) % 13);
                // Accent falls on steps 0, 3, 6, 9, 12 and 15, and up on steps 1, 5, 9 and 13.
                step.accent = st % 3 == 0 ? kTrue : kFalse;
                step.up = st % 4 == 1 ? kTrue : kFalse;
            }
        }
    }
    for (Pattern109& p : s.perfRecord.m109.pattern) {
        // The first seven lanes hit on every step; lane 7 stays at 0.
        for (Step109& step : p.step) step.bOn = {255, 255, 255, 255, 255, 255, 255, 0};
    }
    for (int m = 0; m < kModules; ++m) {
        for (int bar = 0; bar < 1000; ++bar) {
            // The first field is the pattern and the second the bank, so the song walks through
            // all 32 patterns every 32 bars; bar 19 gives pattern 3 of bank 2.
            s.song.songTable[m][bar] = {static_cast<uint8_t>(bar % 8),
                                        static_cast<uint8_t>(bar / 8 % 4), 0};
        }
    }
    for (int k = 0; k < kKnobs; ++k) {
        std::span<uint8_t> lane = s.automation.knobAutomation.lane(k);
        for (std::size_t step = 0; step < lane.size(); ++step) {
            // Values wrap at 128 to stay in controller range; knob 3 at step 200 gives 203 % 128 =
            // 75.
            lane[step] = static_cast<uint8_t>((step + static_cast<std::size_t>(k)) % 128);
        }
    }
}

}  // namespace kelmora::test
