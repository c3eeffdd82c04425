#pragma once

#include <memory>
#include <optional>

#include "midi_system.h"

class RtMidiIn;
class RtMidiOut;

namespace kelmora {

enum class MidiApi { alsa, jack };

// KELMORA_MIDI_API: "alsa" for the ALSA sequencer, "jack" for JACK; unset or anything else
// leaves the choice to RtMidiSystem.
std::optional<MidiApi> midiApiFromEnvironment();

// The MIDI devices of one RtMidi API. A system that cannot be reached has no devices and opens
// nothing; nothing here throws. Messages arrive on RtMidi's input thread (for JACK, the JACK
// process thread).
class RtMidiSystem : public MidiSystem {
public:
    // No API given: the ALSA sequencer when it opens, else JACK.
    explicit RtMidiSystem(std::optional<MidiApi> wanted);
    ~RtMidiSystem() override;

    // The API in use; none when the wanted one (with none wanted: either) did not answer, for
    // want of an ALSA sequencer or a running JACK server.
    std::optional<MidiApi> api() const { return api_; }

    DeviceListing inputDevices() const override;
    DeviceListing outputDevices() const override;
    // Under ALSA by the name without its client and port numbers, then by those numbers
    // (sortAlsaDevices), so that the order does not depend on the order the clients started in.
    void sortDevices(std::vector<std::string>& names) const override;
    // Under ALSA a device that came back under other client numbers is the same device.
    int findDevice(const std::vector<std::string>& listed, const std::string& name,
                   const std::vector<std::string>& kept,
                   const std::vector<std::string>& chosen) const override;

    std::unique_ptr<MidiInputConnection> openInput(const std::string& device,
                                                   MidiInputQueue& queue) override;
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override;

private:
    // In an order that depends only on the devices present.
    DeviceListing sorted(DeviceListing listing) const;

    std::optional<MidiApi> api_;
    // For the device lists only; every opened device gets an RtMidi object of its own.
    std::unique_ptr<RtMidiIn> inputList_;
    std::unique_ptr<RtMidiOut> outputList_;
};

}  // namespace kelmora
