/*
 * Turns one module's 16th step into MIDI messages pushed onto a port's bounded list, keeping
 * per-module voice state so that notes are ended and programs sent only when needed. A bass note
 * ends through endBassNote with a note-on of velocity 0. A drum hit ends its voice's previous note
 * itself, and step 0 first ends every drum voice still sounding. An accent sets the velocity only
 * when its level is non-zero.
 */
#include "step_renderer.h"

namespace kelmora {
namespace {

// An accent level of 0 means no accent: the note keeps the module's velocity or the voice's level.
int stepVelocity(bool accented, int accentLevel, int ownVelocity) {
    // Accented with level 127 gives 127; accented with level 0, or not accented, keeps
    // ownVelocity, e.g. 100.
    return accented && accentLevel != 0 ? accentLevel : ownVelocity;
}

}  // namespace

int bassPitch(const Step103& step, int baseNote) {
    int pitch = baseNote + step.note;
    // With both up and down set the two cancel: base 36 + note 5 stays 41.
    if (step.up != 0) pitch += 12;
    if (step.down != 0) pitch -= 12;
    return pitch;
}

void endBassNote(BassVoice& voice, const BassOutput& output, PortMessages& out) {
    // No note in flight: nothing is sent, so a second call in a row sends nothing.
    if (!voice.sounding) return;
    out.push(noteOnMessage(output.channel, voice.note, 0));
    voice.sounding = false;
}

bool startBassPattern(const Pattern103& pattern, const BassOutput& output, BassVoice& voice,
                      PortMessages& out) {
    // A negative patch asks for no program, and the program last sent is not repeated.
    if (pattern.patch < 0 || pattern.patch == voice.lastPatch) return false;
    out.push(programChangeMessage(output.channel, pattern.patch));
    voice.lastPatch = pattern.patch;
    return true;
}

bool playBassStep(const Step103& step, const BassOutput& output, int accentLevel, BassVoice& voice,
                  PortMessages& out) {
    // Cleared first, so a rest, a zero velocity or an out-of-range pitch leaves the voice marked
    // silent; a note that still sounded is not ended here.
    voice.sounding = false;
    if (step.noteOn == 0) return true;
    const int velocity = stepVelocity(step.accent != 0, accentLevel, output.velocity);
    if (velocity == 0) return true;
    const int pitch = bassPitch(step, output.baseNote);
    // Base 120 + note 12 with up gives 144: nothing is pushed, false is returned and the voice
    // stays silent.
    if (pitch < 0 || pitch > 127) return false;
    out.push(noteOnMessage(output.channel, pitch, velocity));
    voice.note = static_cast<uint8_t>(pitch);
    voice.sounding = true;
    return true;
}

void playDrumStep(const Pattern109& pattern, int s, int channel,
                  const std::array<uint8_t, kDrumLanes>& levels, DrumVoices& voices,
                  PortMessages& out) {
    if (s == 0) endDrumNotes(voices, channel, out);
    const Step109& step = pattern.step[s];
    // The slot after the last voice holds the step's accent flag.
    const bool accented = step.bOn[kDrumVoices] != 0;
    for (int v = 0; v < kDrumVoices; ++v) {
        if (step.bOn[v] == 0) continue;
        // The previous hit ends whether or not it still sounds, as the export writes it.
        out.push(noteOnMessage(channel, voices.lastNote[v], 0));
        const int note = pattern.drumNote[v];
        out.push(
            noteOnMessage(channel, note, stepVelocity(accented, levels[kDrumVoices], levels[v])));
        // Kept so that the next hit or endDrumNotes ends this note.
        voices.lastNote[v] = static_cast<uint8_t>(note);
        voices.sounding[v] = true;
    }
}

void endDrumNotes(DrumVoices& voices, int channel, PortMessages& out) {
    for (int v = 0; v < kDrumVoices; ++v) {
        // Only a sounding voice gets a note-off, but every flag is cleared.
        if (voices.sounding[v]) out.push(noteOnMessage(channel, voices.lastNote[v], 0));
        voices.sounding[v] = false;
    }
}

}  // namespace kelmora
