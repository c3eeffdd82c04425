/*
 * Builds the start-up state: init309 resets the performance record and most of the MIDI
 * configuration to built-in values and mirrors them into the engine and the panel, and loadPanel
 * runs the key map, init309 and the configuration files in that order. Channels, base notes and
 * velocities are kept both in the record and in the configuration, so init309 writes both copies
 * before telling the engine.
 */
#include "defaults.h"

#include "config_files.h"
#include "engine_link.h"
#include "knob_automation.h"

namespace kelmora {
namespace {

constexpr std::array<const char*, kKnobs> kDefaultKnobLabels = {
    "Cutoff", "Res",     "Env.Amt", "Decay",  "Ctrl.1", "Accent", "Cutoff",
    "Res",    "Env.Amt", "Decay",   "Ctrl.1", "Accent", "BDrum",  "Snare",
    "Clap",   "ClHt1",   "ClHt2",   "OpHat",  "Loop",   "Accent",
};
constexpr std::array<uint8_t, kDrumVoices> kDefaultDrumNotes = {36, 38, 39, 42, 44, 46, 48};
constexpr int16_t kDefaultVelocity = 100;
constexpr int16_t kDefaultBaseNote = 36;

// Every bass-line step becomes a note-on at note 0 with no accent, up or down flag, and every drum
// lane of every drum step is switched off; both kinds of pattern loop at step 15, the last of
// steps 0..15.
void resetPatterns(PerfRecord& record, const MidiConfig& config) {
    for (Module103& module : record.m103) {
        for (Pattern103& pattern : module.pattern) {
            for (Step103& step : pattern.step) {
                step.noteOn = kTrue;
                step.note = 0;
                step.accent = kFalse;
                step.up = kFalse;
                step.down = kFalse;
            }
            pattern.loopPoint = 15;
            pattern.patch = -1;
        }
    }
    for (Pattern109& pattern : record.m109.pattern) {
        for (Step109& step : pattern.step) step.bOn.fill(0);
        pattern.loopPoint = 15;
        // The accent lane keeps its note.
        for (int v = 0; v < kDrumVoices; ++v) pattern.drumNote[v] = config.drumNoteDefault[v];
    }
}

}  // namespace

const char* defaultKnobLabel(int k) {
    // at() throws std::out_of_range for any k outside 0..kKnobs-1.
    return kDefaultKnobLabels.at(static_cast<std::size_t>(k));
}

void init309(Core& core) {
    Session& s = core.session;
    PerfRecord& r = s.perfRecord;
    MidiConfig& c = s.midiConfig;
    Engine& engine = core.engine;

    r.tempo = 140;
    core.panel.refreshTempo();

    r.formatMark = 91;
    r.tag.fill(0);
    for (int k = 0; k < kKnobs; ++k) s.knobLabel[k] = defaultKnobLabel(k);

    r.m103[0].channel = 0;
    r.m103[1].channel = 1;
    r.m109.channel = 9;
    c.channel = {0, 1, 9};
    engine.Set103Chan32(0, 0);
    engine.Set103Chan32(1, 1);
    engine.Set109Chan32(2, 9);

    // Deliberately not the module init309 ends on: setEditSel below only redraws on a change.
    s.editSel = 1;

    for (int m = 0; m < 2; ++m) {
        r.m103[m].noteOffset = kDefaultBaseNote;
        r.m103[m].velocity = kDefaultVelocity;
        c.noteOffset[m] = kDefaultBaseNote;
        c.velocity[m] = kDefaultVelocity;
    }
    engine.Set103Vel32(0, kDefaultVelocity);
    engine.Set103Vel32(1, kDefaultVelocity);
    engine.Set103NoteOffset32(0, kDefaultBaseNote);
    engine.Set103NoteOffset32(1, kDefaultBaseNote);

    // Must come before resetPatterns, which copies these notes into every drum pattern.
    c.drumNoteDefault = kDefaultDrumNotes;
    resetPatterns(r, c);

    for (int k = 0; k < kKnobs; ++k) {
        // Knobs 0..5 and 6..11 both get controllers 12..17 (k = 7 gives 12 + 7 % 6 = 13), so the
        // two bass-line modules share numbers; knobs from 12 up send none.
        c.ccNumber[k] = static_cast<int16_t>(k < 12 ? 12 + k % 6 : -1);
        engine.DefineController32(k, c.ccNumber[k]);
    }

    for (PhraseSlot& slot : r.phraseMem) {
        slot.bank.fill(-1);
        slot.patt.fill(-1);
        slot.used = kFalse;
    }

    c.downNote = 59;
    c.upNote = 73;
    c.accentNote = 74;
    c.stepBase = 36;
    c.selectBase = 60;

    c.ccMap.fill(-1);
    // Entry 12 + k names knob k, so entry 12 points at knob 0; every other entry stays -1.
    for (int k = 0; k < kKnobs; ++k) c.ccMap[12 + k] = static_cast<int16_t>(k);
    c.controlChannel = 0;

    for (int k = 0; k < kKnobs; ++k) r.knobValue[k] = defaultKnobValue(k);

    // Pushes every bank and pattern of all three modules, so the engine holds the freshly reset
    // record.
    for (int bank = 0; bank < 4; ++bank) {
        for (int patt = 0; patt < 8; ++patt) {
            sendPattToEngine(core, 2, bank, patt);
            sendPattToEngine(core, 0, bank, patt);
            sendPattToEngine(core, 1, bank, patt);
        }
    }

    core.panel.setEditSel(0);
}

void ClearKeyMap(MidiConfig& config) {
    config.keyMap.fill({-1, -1});
    // Entry = key code - 48: the digit row, then the letter rows of a QWERTY keyboard.
    constexpr std::array<std::array<char, 8>, 3> keys = {{
        {'1', '2', '3', '4', '5', '6', '7', '8'},
        {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I'},
        {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K'},
    }};
    for (int16_t m = 0; m < kModules; ++m) {
        // For example 'Q' - '0' = 33 gets {1, 0}; the highest index used is 'Y' - '0' = 41.
        for (int16_t patt = 0; patt < 8; ++patt) config.keyMap[keys[m][patt] - '0'] = {m, patt};
    }
}

void ClearCopyBuffer(Core& core) {
    core.session.bClipEmpty = true;
    core.session.editSel = 0;
    core.mainWindow.setPasteEnabled(false);
}

void loadPanel(Core& core) {
    Session& s = core.session;
    s.midiConfig.inDevice = -1;
    s.midiConfig.outDevice = -1;
    s.midiConfig.syncDevice = -1;
    // The devices and the key map are set before init309, which leaves them alone, and the files
    // are read after it, so whatever kelmora.cfg holds overrides the built-in values.
    ClearKeyMap(s.midiConfig);
    init309(core);
    loadGlobalConfig(core);
    for (int k = 0; k < kKnobs; ++k) core.panel.setUserTitle(k, s.knobLabel[k]);
    // Automation starts from the built-in knob values, the same ones init309 stored in knobValue.
    std::array<int16_t, kKnobs> start{};
    for (int k = 0; k < kKnobs; ++k) start[k] = defaultKnobValue(k);
    initKnobAutomation(s.automation.knobAutomation, start);
    ClearCopyBuffer(core);
}

}  // namespace kelmora
