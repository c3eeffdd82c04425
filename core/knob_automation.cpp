/*
 * Plays the song's knob automation back and records into it at the song position (songTick).
 * Playback copies each track value into knobValue, sends it to the engine and redraws the knob. A
 * knob that recordKnob has marked held has its value written over the track instead, until
 * clearSongRecord releases every hold.
 */
#include "knob_automation.h"

#include <algorithm>

#include "core.h"
#include "draw_budget.h"
#include "export_hooks.h"

namespace kelmora {

void KnobTrack::fillLane(int k, uint8_t value, int32_t from) {
    // `from` must lie within 0..kSongSteps, the lane's length, for the subspan to be valid.
    std::ranges::fill(lane(k).subspan(static_cast<std::size_t>(from)), value);
}

void initKnobAutomation(KnobTrack& track, const std::array<int16_t, kKnobs>& start) {
    for (int k = 0; k < kKnobs; ++k) track.fillLane(k, static_cast<uint8_t>(start[k]));
}

void recordKnob(Session& s, int k, uint8_t v) {
    // A songTick outside 0..15999 writes the first or last step, because at() clamps positions.
    s.automation.knobAutomation.at(s.song.songTick, k) = v;
    s.automation.bKnobHeld[k] = true;
}

void updateKnobAutomation(Core& core, bool recording) {
    Session& s = core.session;
    KnobAutomation& automation = s.automation;
    const int32_t tick = s.song.songTick;
    for (int k = 0; k < kKnobs; ++k) {
        int16_t& value = s.perfRecord.knobValue[k];
        uint8_t& a = automation.knobAutomation.at(tick, k);
        const bool held = recording && automation.bKnobHeld[k];
        // A held knob is left alone while stopped: neither written nor replaced. For example, held
        // at 64 with the track at 40 and not playing, both stay as they are.
        if (value != a && (!held || s.bPlaying)) {
            if (held) {
                a = static_cast<uint8_t>(value);
            } else {
                value = a;
            }
            core.engine.PrepareController32(k, value);
            drawKnob(core, k);
        }
        automation.bKnobDirty[k] = false;
    }
}

void updateKnobAutomationMIDExp(Session& s, MidiExportHooks& exporter, bool recording) {
    if (recording) return;
    for (int k = 0; k < kKnobs; ++k) {
        const uint8_t a = s.automation.knobAutomation.at(s.song.songTick, k);
        if (s.perfRecord.knobValue[k] != a) {
            s.perfRecord.knobValue[k] = a;
            exporter.midiKnobUpdateMIDExp(k);
        }
        s.automation.bKnobDirty[k] = false;
    }
}

void locateKnobs(Core& core) {
    Session& s = core.session;
    for (int k = 0; k < kKnobs; ++k) {
        const uint8_t a = s.automation.knobAutomation.at(s.song.songTick, k);
        if (s.perfRecord.knobValue[k] != a) {
            s.perfRecord.knobValue[k] = a;
            core.panel.refreshKnob(k);
        }
    }
}

void clearSongRecord(Session& s) {
    s.song.bSongRec = false;
    s.automation.bKnobHeld.fill(false);
    s.song.bBarChanged.fill(false);
}

}  // namespace kelmora
