/*
 * Turns each Engine call into one EngineCommand: the op of the same name and up to five arguments
 * in call order, passed through send to the derived engine's submit at once, so commands reach it
 * in the order the calls were made. Nothing here checks or clamps an argument; ranges are enforced
 * where a command is applied. deviceNumber gives the port commands the numbers by which devices
 * are told apart.
 */
#include "command_engine.h"

#include <algorithm>

namespace kelmora {

// Both arguments travel in the command, but EngineCore's apply reads neither of them when it
// starts the clock.
void CommandEngine::StartKelmoraTimer32(int32_t period, int32_t reserved) {
    send(EngineOp::StartKelmoraTimer32, period, reserved);
}
void CommandEngine::SetKelmoraTimerInterval32(int32_t period, int32_t reserved) {
    send(EngineOp::SetKelmoraTimerInterval32, period, reserved);
}
// Calls with fewer than five arguments leave the remaining slots at send's default of 0, so a
// command with no arguments carries five zeros.
void CommandEngine::StopKelmoraTimer32() {
    send(EngineOp::StopKelmoraTimer32);
}
void CommandEngine::SetKelmoraTempo32(int32_t bpm) {
    send(EngineOp::SetKelmoraTempo32, bpm);
}
void CommandEngine::SetSyncOffset32(int32_t delay) {
    send(EngineOp::SetSyncOffset32, delay);
}
void CommandEngine::DefineController32(int32_t knob, int32_t controller) {
    send(EngineOp::DefineController32, knob, controller);
}
void CommandEngine::SetController32(int32_t knob, int32_t value) {
    send(EngineOp::SetController32, knob, value);
}
void CommandEngine::PrepareController32(int32_t knob, int32_t value) {
    send(EngineOp::PrepareController32, knob, value);
}
void CommandEngine::SetCurrGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetCurrGroup32, m, bank);
}
void CommandEngine::SetCurrPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetCurrPatt32, m, patt);
}
void CommandEngine::SetNextGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetNextGroup32, m, bank);
}
void CommandEngine::SetNextPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetNextPatt32, m, patt);
}
void CommandEngine::SetCurrBarGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetCurrBarGroup32, m, bank);
}
void CommandEngine::SetCurrBarPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetCurrBarPatt32, m, patt);
}
void CommandEngine::SetNextBarGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetNextBarGroup32, m, bank);
}
void CommandEngine::SetNextBarPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetNextBarPatt32, m, patt);
}
void CommandEngine::SetSong32(int32_t flag) {
    send(EngineOp::SetSong32, flag);
}
void CommandEngine::SetSongTick32(int32_t position) {
    send(EngineOp::SetSongTick32, position);
}
void CommandEngine::SetModuleTick32(int32_t m, int32_t step) {
    send(EngineOp::SetModuleTick32, m, step);
}
// The widest calls fill all five argument slots: module, bank, pattern, step, then the value.
void CommandEngine::Set103Note32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                 int32_t note) {
    send(EngineOp::Set103Note32, m, bank, patt, step, note);
}
void CommandEngine::Set103NoteOn32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                   int32_t flag) {
    send(EngineOp::Set103NoteOn32, m, bank, patt, step, flag);
}
void CommandEngine::Set103Up32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) {
    send(EngineOp::Set103Up32, m, bank, patt, step, flag);
}
void CommandEngine::Set103Down32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                 int32_t flag) {
    send(EngineOp::Set103Down32, m, bank, patt, step, flag);
}
void CommandEngine::Set103Accent32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                   int32_t flag) {
    send(EngineOp::Set103Accent32, m, bank, patt, step, flag);
}
void CommandEngine::Set103Loop32(int32_t m, int32_t bank, int32_t patt, int32_t loopPoint) {
    send(EngineOp::Set103Loop32, m, bank, patt, loopPoint);
}
void CommandEngine::Set103Patch32(int32_t m, int32_t bank, int32_t patt, int32_t program) {
    send(EngineOp::Set103Patch32, m, bank, patt, program);
}
void CommandEngine::Set103Chan32(int32_t m, int32_t channel) {
    send(EngineOp::Set103Chan32, m, channel);
}
void CommandEngine::Set103Vel32(int32_t m, int32_t velocity) {
    send(EngineOp::Set103Vel32, m, velocity);
}
void CommandEngine::Set103NoteOffset32(int32_t m, int32_t baseNote) {
    send(EngineOp::Set103NoteOffset32, m, baseNote);
}
void CommandEngine::Set109Chan32(int32_t m, int32_t channel) {
    send(EngineOp::Set109Chan32, m, channel);
}
// The drum calls carry no module number, so their arguments begin at the bank.
void CommandEngine::Set109bOn32(int32_t bank, int32_t patt, int32_t step, int32_t voice,
                                int32_t on) {
    send(EngineOp::Set109bOn32, bank, patt, step, voice, on);
}
void CommandEngine::Set109DrumNote32(int32_t bank, int32_t patt, int32_t voice, int32_t note) {
    send(EngineOp::Set109DrumNote32, bank, patt, voice, note);
}
void CommandEngine::Set109Loop32(int32_t bank, int32_t patt, int32_t loopPoint) {
    send(EngineOp::Set109Loop32, bank, patt, loopPoint);
}

// Names are matched in first-seen order and an unseen name is appended; the list never shrinks, so
// a name keeps its number for the engine's life. Example: "A" gives 0, "B" gives 1, "A" again
// gives 0.
int32_t CommandEngine::deviceNumber(const std::string& name) {
    if (name.empty()) return -1;
    auto known = std::ranges::find(deviceNames_, name);
    // known equals end() here, so the insert appends and the returned iterator points at the new
    // last element.
    if (known == deviceNames_.end()) known = deviceNames_.insert(known, name);
    // The number is the name's place in the list; an empty name returns before the lookup and
    // never takes a place.
    return static_cast<int32_t>(known - deviceNames_.begin());
}

}  // namespace kelmora
