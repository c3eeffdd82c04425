/*
 * Holds the learn-mode logic behind the memorizer window. It keeps the current note and channel,
 * plus a PhraseMemorizerShown that the window copies to its widgets. setMidiMessage picks a slot
 * in the session's phrase memory, and ShowCurrMidiMessage derives the texts and enabled states
 * from that slot. A box click previews that module's queued bank and pattern, and Store writes the
 * checked ones into the slot. Edit closes MIDI input and unlocks the boxes; Store and Form_Unload
 * reopen the input.
 */
#include "phrase_memorizer.h"

#include "box_numbers.h"
#include "core/midi_ports.h"
#include "core/module_state.h"

namespace kelmora {
namespace {

constexpr const char* kNone = "NONE";

}  // namespace

std::string bankPattText(int bank, int patt) {
    // Bank and pattern are 0-based and shown 1-based. For example, bank 0 and pattern 4 give the
    // texts of 1 and 5, joined by " - ".
    return numberWithBlank(bank + 1) + " - " + numberWithBlank(patt + 1);
}

void PhraseMemorizer::enterLearnMode() {
    Session& s = core_.session;
    if (s.bPlaying) core_.panel.StopPlay();
    s.perfRecord.learnMode = kTrue;
}

void PhraseMemorizer::Form_Load() {
    currNote_ = -1;
    currChannel_ = core_.session.midiConfig.phraseChannel;
    // The no-note branch of ShowCurrMidiMessage leaves checked untouched, so the boxes are cleared
    // here.
    shown_.checked = {};
    ShowCurrMidiMessage();
}

void PhraseMemorizer::setMidiMessage(int note, int channel) {
    // The note indexes phraseMem directly, so only notes 0..kPhraseSlots-1 on the phrase channel
    // get through.
    if (channel != core_.session.midiConfig.phraseChannel || note < 0 || note >= kPhraseSlots) {
        return;
    }
    currNote_ = note;
    currChannel_ = channel;
    PhraseSlot& slot = core_.session.perfRecord.phraseMem[note];
    // An unused slot gets -1 in every module, the pattern value that ShowCurrMidiMessage reads as
    // not stored.
    if (slot.used == kFalse) {
        slot.bank.fill(-1);
        slot.patt.fill(-1);
    }
    ShowCurrMidiMessage();
}

void PhraseMemorizer::ShowCurrMidiMessage() {
    PhraseMemorizerShown& w = shown_;
    w.moduleText = {kNone, kNone, kNone};
    if (currNote_ < 0) {
        w.noteText = kNone;
        w.boxEnabled = {};
        w.storeEnabled = false;
        w.editEnabled = false;
        return;
    }
    w.noteText = numberWithBlank(currNote_) + "(" + numberWithBlank(currChannel_ + 1) + ")";
    const PhraseSlot& slot = core_.session.perfRecord.phraseMem[currNote_];
    const bool used = slot.used != kFalse;
    // For example, a used slot with patt {2, -1, 0} shows and checks modules 0 and 2 and shows
    // NONE for module 1. All its boxes and Store are disabled and Edit is enabled. An unused slot
    // shows NONE throughout, with boxes and Store enabled.
    for (int m = 0; m < kModules; ++m) {
        const bool stored = used && slot.patt[m] != -1;
        if (stored) w.moduleText[m] = bankPattText(slot.bank[m], slot.patt[m]);
        w.checked[m] = stored;
        w.boxEnabled[m] = !used;
    }
    w.storeEnabled = !used;
    w.editEnabled = used;
}

std::string PhraseMemorizer::queuedText(int m) const {
    const ModuleState state = moduleState(core_.session.perfRecord, m);
    return bankPattText(state.nextBank, state.nextPatt);
}

void PhraseMemorizer::pattMap_Click(int m, bool checked) {
    shown_.checked[m] = checked;
    // The check state is kept even for a disabled box, because keys toggle those too. The preview
    // text changes only for an enabled box with a note.
    if (!shown_.boxEnabled[m] || currNote_ < 0) return;
    shown_.moduleText[m] = checked ? queuedText(m) : kNone;
}

void PhraseMemorizer::toggleBox(int m) {
    pattMap_Click(m, !shown_.checked[m]);
}

void PhraseMemorizer::StoreButton_Click() {
    Session& s = core_.session;
    if (currNote_ >= 0) {
        PhraseSlot& slot = s.perfRecord.phraseMem[currNote_];
        // The slot is rebuilt: checked modules take their queued bank and pattern, and the rest
        // get -1. used turns true only if some box was checked, so storing with none checked
        // empties the slot.
        slot.used = kFalse;
        for (int m = 0; m < kModules; ++m) {
            if (shown_.checked[m]) {
                const ModuleState state = moduleState(s.perfRecord, m);
                slot.bank[m] = state.nextBank;
                slot.patt[m] = state.nextPatt;
                slot.used = kTrue;
            } else {
                slot.bank[m] = -1;
                slot.patt[m] = -1;
            }
        }
        // The phrase memory is saved with the document.
        s.bDirty = true;
    }
    ShowCurrMidiMessage();
    // Input is reopened even without a note, undoing the close done by Edit.
    reopenMidiInput(core_);
}

void PhraseMemorizer::EditButton_Click() {
    // currNote_ and checked stay as they are, so a following Store rewrites the same slot from the
    // current boxes.
    if (core_.midiIn.isOpen()) core_.midiIn.close();
    shown_.noteText = kNone;
    shown_.moduleText = {kNone, kNone, kNone};
    shown_.boxEnabled = {true, true, true};
    shown_.storeEnabled = true;
    shown_.editEnabled = false;
}

void PhraseMemorizer::stopPlayback() {
    if (core_.session.bPlaying) core_.panel.StopPlay();
}

void PhraseMemorizer::Form_Unload() {
    reopenMidiInput(core_);
    core_.session.perfRecord.learnMode = kFalse;
}

}  // namespace kelmora
