#pragma once

#include <memory>

#include "core/midi_controls.h"
#include "midi_system.h"

namespace kelmora {

// The MIDI output control over the devices of one MIDI system. Its send device is a port of its
// own, apart from the engine's ports.
class MidiOutput : public MidiOutputControl {
public:
    explicit MidiOutput(MidiSystem& system) : system_(system) {}

    DeviceListing devices() const override { return system_.outputDevices(); }
    std::string listedName(const std::string& device, const std::vector<std::string>& kept,
                           const std::vector<std::string>& chosen) const override {
        return system_.listedName(system_.outputDevices(), device, kept, chosen);
    }

    void sortDevices(std::vector<std::string>& names) const override { system_.sortDevices(names); }

    bool selectSendDevice(const std::string& device) override;
    void sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;

    int outputReady() const override;
    bool devicesConnected() override { return system_.devicesConnected(); }
    uint32_t refusals() const override { return system_.refusals(); }
    uint32_t deferrals() const override { return system_.deferrals(); }

private:
    MidiSystem& system_;
    std::unique_ptr<MidiOutPort> port_;
};

}  // namespace kelmora
