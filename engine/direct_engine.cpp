/*
 * Applies each command and each clock tick to the engine core on the caller's thread, each with
 * its own TickOutput, and hands the result out through deliver before returning: sequencer-port
 * MIDI, then sync-port MIDI, then notifications.
 */
#include "direct_engine.h"

namespace kelmora {

void DirectEngine::tick() {
    TickOutput out;
    core_.tick(out);
    deliver(out);
}

void DirectEngine::submit(const EngineCommand& command) {
    // A fresh output per call: a notification handler may call back into the engine.
    TickOutput out;
    core_.apply(command, out);
    deliver(out);
}

void DirectEngine::deliver(const TickOutput& out) {
    for (EnginePort port : {EnginePort::Sequencer, EnginePort::Sync}) {
        for (const MidiMessage& message : out.port(port)) midi_.midiMessage(port, message);
    }
    // Without a notification sink the notifications are dropped.
    if (messages_ == nullptr) return;
    for (const EngineMessage& message : out.messages) messages_->engineMessage(message);
}

uint8_t DirectEngine::OpenMidiPort32(const std::string& device) {
    submit({EngineOp::OpenMidiPort32, {deviceNumber(device)}});
    // An empty name sends device -1, no sequencer device, and reports 0.
    return device.empty() ? 0 : 1;
}
uint8_t DirectEngine::OpenSyncPort32(const std::string& device) {
    submit({EngineOp::OpenSyncPort32, {deviceNumber(device)}});
    return 1;
}
void DirectEngine::CloseMidiPort32() {
    submit({EngineOp::CloseMidiPort32, {}});
}
void DirectEngine::CloseSyncPort32() {
    submit({EngineOp::CloseSyncPort32, {}});
}

}  // namespace kelmora
