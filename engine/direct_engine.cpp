#include "direct_engine.h"

namespace kelmora {

void DirectEngine::tick() {
    TickOutput out;
    core_.tick(out);
    deliver(out);
}

void DirectEngine::send(EngineOp op, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    // A fresh output per call: a notification handler may call back into the engine.
    TickOutput out;
    core_.apply({op, {a0, a1, a2, a3, a4}}, out);
    deliver(out);
}

void DirectEngine::deliver(const TickOutput& out) {
    for (EnginePort port : {EnginePort::Sequencer, EnginePort::Sync}) {
        for (const MidiMessage& message : out.port(port)) midi_.midiMessage(port, message);
    }
    if (messages_ == nullptr) return;
    for (const EngineMessage& message : out.messages) messages_->engineMessage(message);
}

void DirectEngine::StartKelmoraTimer32(int32_t period, int32_t reserved) {
    send(EngineOp::StartKelmoraTimer32, period, reserved);
}
void DirectEngine::SetKelmoraTimerInterval32(int32_t period, int32_t reserved) {
    send(EngineOp::SetKelmoraTimerInterval32, period, reserved);
}
void DirectEngine::StopKelmoraTimer32() {
    send(EngineOp::StopKelmoraTimer32);
}
void DirectEngine::SetKelmoraTempo32(int32_t bpm) {
    send(EngineOp::SetKelmoraTempo32, bpm);
}

uint8_t DirectEngine::OpenMidiPort32(int32_t device) {
    send(EngineOp::OpenMidiPort32, device);
    return device >= 0 ? 1 : 0;
}
uint8_t DirectEngine::OpenSyncPort32(int32_t device) {
    send(EngineOp::OpenSyncPort32, device);
    return 1;
}
void DirectEngine::CloseMidiPort32() {
    send(EngineOp::CloseMidiPort32);
}
void DirectEngine::CloseSyncPort32() {
    send(EngineOp::CloseSyncPort32);
}
void DirectEngine::SetSyncOffset32(int32_t delay) {
    send(EngineOp::SetSyncOffset32, delay);
}

void DirectEngine::DefineController32(int32_t knob, int32_t controller) {
    send(EngineOp::DefineController32, knob, controller);
}
void DirectEngine::SetController32(int32_t knob, int32_t value) {
    send(EngineOp::SetController32, knob, value);
}
void DirectEngine::PrepareController32(int32_t knob, int32_t value) {
    send(EngineOp::PrepareController32, knob, value);
}

void DirectEngine::SetCurrGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetCurrGroup32, m, bank);
}
void DirectEngine::SetCurrPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetCurrPatt32, m, patt);
}
void DirectEngine::SetNextGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetNextGroup32, m, bank);
}
void DirectEngine::SetNextPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetNextPatt32, m, patt);
}
void DirectEngine::SetCurrBarGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetCurrBarGroup32, m, bank);
}
void DirectEngine::SetCurrBarPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetCurrBarPatt32, m, patt);
}
void DirectEngine::SetNextBarGroup32(int32_t m, int32_t bank) {
    send(EngineOp::SetNextBarGroup32, m, bank);
}
void DirectEngine::SetNextBarPatt32(int32_t m, int32_t patt) {
    send(EngineOp::SetNextBarPatt32, m, patt);
}
void DirectEngine::SetSong32(int32_t flag) {
    send(EngineOp::SetSong32, flag);
}
void DirectEngine::SetSongTick32(int32_t position) {
    send(EngineOp::SetSongTick32, position);
}
void DirectEngine::SetModuleTick32(int32_t m, int32_t step) {
    send(EngineOp::SetModuleTick32, m, step);
}

void DirectEngine::Set103Note32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t note) {
    send(EngineOp::Set103Note32, m, bank, patt, step, note);
}
void DirectEngine::Set103NoteOn32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                  int32_t flag) {
    send(EngineOp::Set103NoteOn32, m, bank, patt, step, flag);
}
void DirectEngine::Set103Up32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) {
    send(EngineOp::Set103Up32, m, bank, patt, step, flag);
}
void DirectEngine::Set103Down32(int32_t m, int32_t bank, int32_t patt, int32_t step, int32_t flag) {
    send(EngineOp::Set103Down32, m, bank, patt, step, flag);
}
void DirectEngine::Set103Accent32(int32_t m, int32_t bank, int32_t patt, int32_t step,
                                  int32_t flag) {
    send(EngineOp::Set103Accent32, m, bank, patt, step, flag);
}
void DirectEngine::Set103Loop32(int32_t m, int32_t bank, int32_t patt, int32_t loopPoint) {
    send(EngineOp::Set103Loop32, m, bank, patt, loopPoint);
}
void DirectEngine::Set103Patch32(int32_t m, int32_t bank, int32_t patt, int32_t program) {
    send(EngineOp::Set103Patch32, m, bank, patt, program);
}
void DirectEngine::Set103Chan32(int32_t m, int32_t channel) {
    send(EngineOp::Set103Chan32, m, channel);
}
void DirectEngine::Set103Vel32(int32_t m, int32_t velocity) {
    send(EngineOp::Set103Vel32, m, velocity);
}
void DirectEngine::Set103NoteOffset32(int32_t m, int32_t baseNote) {
    send(EngineOp::Set103NoteOffset32, m, baseNote);
}

void DirectEngine::Set109Chan32(int32_t m, int32_t channel) {
    send(EngineOp::Set109Chan32, m, channel);
}
void DirectEngine::Set109bOn32(int32_t bank, int32_t patt, int32_t step, int32_t voice,
                               int32_t on) {
    send(EngineOp::Set109bOn32, bank, patt, step, voice, on);
}
void DirectEngine::Set109DrumNote32(int32_t bank, int32_t patt, int32_t voice, int32_t note) {
    send(EngineOp::Set109DrumNote32, bank, patt, voice, note);
}
void DirectEngine::Set109Loop32(int32_t bank, int32_t patt, int32_t loopPoint) {
    send(EngineOp::Set109Loop32, bank, patt, loopPoint);
}

}  // namespace kelmora
