#pragma once

#include "command_engine.h"
#include "engine_core.h"

// The engine core behind the kelmora::Engine interface, driven directly on the caller's thread:
// each call is applied at once and each tick() is one clock tick. For tests and offline rendering;
// live playback uses RealtimeEngine. Output goes to a MIDI sink, notifications to the sink given
// by SetKelmoraHwnd32, both before the call returns (MIDI first).

namespace kelmora {

class EngineMidiSink {
public:
    virtual ~EngineMidiSink() = default;
    virtual void midiMessage(EnginePort port, const MidiMessage& message) = 0;
};

class DirectEngine : public CommandEngine {
public:
    explicit DirectEngine(EngineMidiSink& midi) : midi_(midi) {}

    void tick();
    // The device of `port` was connected again, as a port of the clock thread tells it.
    void portRejoined(EnginePort port) { core_.portRejoined(port); }
    const EngineCore& core() const { return core_; }

    void SetKelmoraHwnd32(EngineMessageSink* sink) override { messages_ = sink; }

    // No device is opened here: the MIDI port opens for any name and fails for none; the sync
    // port always succeeds, no name meaning no sync port.
    uint8_t OpenMidiPort32(const std::string& device) override;
    uint8_t OpenSyncPort32(const std::string& device) override;
    void CloseMidiPort32() override;
    void CloseSyncPort32() override;

protected:
    void submit(const EngineCommand& command) override;

private:
    void deliver(const TickOutput& out);

    EngineCore core_;
    EngineMidiSink& midi_;
    EngineMessageSink* messages_ = nullptr;
};

}  // namespace kelmora
