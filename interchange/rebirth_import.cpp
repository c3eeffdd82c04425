#include "rebirth_import.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "rebirth_conversion.h"

namespace kelmora {
namespace {

constexpr int kMaxKnobValue = 127;
constexpr int kTicksPerBar = 32;
constexpr int kTicksPerStep = 2;
constexpr int kNoKnob = -1;
constexpr int kDrum1Level = 18;  // no song-track controller moves it
constexpr int16_t kMinTempo = 40;
constexpr int16_t kMaxTempo = 240;

uint8_t knobByte(int value) {
    return static_cast<uint8_t>(std::min(value, kMaxKnobValue));
}

void convertRebirthPatterns(PerfRecord& r, const RebirthSong& song) {
    for (int bank = 0; bank < 4; ++bank) {
        for (int patt = 0; patt < 8; ++patt) {
            const auto p = static_cast<std::size_t>(patternIndex(bank, patt));
            convertPatternToKelmora(song.bassLine[0].pattern[p], r.m103[0].pattern[p]);
            convertPatternToKelmora(song.bassLine[1].pattern[p], r.m103[1].pattern[p]);
            convertPatternToKelmora(song.drums[p], r.m109.pattern[p]);
        }
    }
}

// 60,000,000 / T rounded half to even, held to the panel's range.
void setTempo(PerfRecord& r, uint32_t tempoMicros) {
    if (tempoMicros == 0) return;
    const double bpm = std::nearbyint(60'000'000.0 / tempoMicros);
    r.tempo = static_cast<int16_t>(std::clamp<double>(bpm, kMinTempo, kMaxTempo));
}

// The six knobs of module `unit`; Ctrl.1 has no setting in the file. Then knobs 0..11 are
// redrawn and sent, those of the other module as they stand.
void getInit303knobVals(Core& core, const RebirthKnobs& knobs, int unit) {
    const std::array<int, 6> values = {knobs.cutoff, knobs.res, knobs.envMod,
                                       knobs.decay,  0,         knobs.accent};
    for (std::size_t i = 0; i < values.size(); ++i) {
        core.session.perfRecord.knobValue[6 * static_cast<std::size_t>(unit) + i] =
            knobByte(values[i]);
    }
    for (int k = 0; k < 12; ++k) core.panel.refreshKnob(k);
}

// The knob that controller c moves in song track t, or kNoKnob.
int knobOf(std::size_t t, uint8_t c) {
    if (t < 2) {
        const int base = 6 * static_cast<int>(t);
        switch (c) {
            case 7:
                return base + 4;  // Ctrl.1
            case 17:
            case 18:
            case 19:
            case 20:
                return base + (c - 17);  // Cutoff, Res, Env.Amt, Decay
            case 21:
                return base + 5;  // Accent
            default:
                return kNoKnob;
        }
    }
    switch (c) {
        case 16:
            return 19;  // accent level
        case 17:
            return 12;  // Bass
        case 20:
            return 13;  // Snare
        case 32:
            return 16;  // CHat2
        case 34:
            return 14;  // Clap
        case 40:
            return 17;  // OHat
        case 42:
            return 15;  // CHat1
        default:
            return kNoKnob;
    }
}

// Marks what the song's events have not set; every value they set lies below it.
constexpr uint8_t kNotImported = 255;

using ModuleBars = std::array<std::array<uint8_t, kBars>, kModules>;  // pattern index per bar

// The pattern changes and knob moves of track t into module t's bars and the knob lanes. A later
// event at the same bar or step wins; events outside the song, and pattern indexes beyond a
// module's 32 patterns, are dropped.
void placeEvents(std::size_t t, const SongTrack& track, std::array<uint8_t, kBars>& bars,
                 KnobTrack& automation) {
    for (const SongEvent& e : track.events) {
        if (e.controller == kPatternChange && e.value < kPatterns &&
            e.time < kBars * kTicksPerBar) {
            bars[static_cast<std::size_t>(e.time / kTicksPerBar)] = e.value;
        }
        const int k = knobOf(t, e.controller);
        // The step the tick falls in, where the converter and playback place the move too.
        const int32_t step = e.time / kTicksPerStep;
        if (k != kNoKnob && step < kSongSteps) automation.at(step, k) = knobByte(e.value);
    }
}

// Each bar without a change repeats the one before; bars before the first change play A1.
void fillBars(const std::array<uint8_t, kBars>& bars, SongBars& cells) {
    uint8_t current = 0;
    for (std::size_t bar = 0; bar < kBars; ++bar) {
        if (bars[bar] != kNotImported) current = bars[bar];
        cells[bar].bank = current / 8;
        cells[bar].patt = current % 8;
    }
}

// Each step without a move keeps the value before; steps before the first move keep `start`.
void fillLane(std::span<uint8_t> lane, uint8_t start) {
    uint8_t current = start;
    for (uint8_t& v : lane) {
        if (v != kNotImported) current = v;
        v = current;
    }
}

}  // namespace

void importRebirthPatterns(Core& core, const RebirthSong& song) {
    PerfRecord& r = core.session.perfRecord;
    convertRebirthPatterns(r, song);
    setTempo(r, song.tempoMicros);
    core.panel.refreshTempo();
    getInit303knobVals(core, song.bassLine[0].knobs, 0);
    getInit303knobVals(core, song.bassLine[1].knobs, 1);
    core.panel.refresh103Patt(0);
    core.panel.refresh103Patt(1);
    core.panel.refresh109Patt(r.m109.selDrum);
}

void importRebirthSong(Session& s, const std::array<SongTrack, kRebirthTracks>& tracks) {
    ModuleBars bars;
    for (auto& module : bars) module.fill(kNotImported);
    KnobTrack automation;
    for (int k = 0; k < kKnobs; ++k) automation.fillLane(k, kNotImported);
    for (std::size_t t = 0; t < kModules; ++t) placeEvents(t, tracks[t], bars[t], automation);

    SongTable table = s.song.songTable;
    for (std::size_t m = 0; m < kModules; ++m) fillBars(bars[m], table[m]);
    for (int k = 0; k < kKnobs; ++k) {
        const auto value = static_cast<uint8_t>(
            std::clamp<int>(s.perfRecord.knobValue[static_cast<std::size_t>(k)], 0, kMaxKnobValue));
        fillLane(automation.lane(k), value);
    }
    automation.fillLane(kDrum1Level, 0);

    s.song.songTable = table;
    s.automation.knobAutomation = std::move(automation);
}

}  // namespace kelmora
