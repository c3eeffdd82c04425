#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "midi_system.h"

namespace kelmora {

// MIDI devices in memory, for tests: output devices record what is sent to them and can pass it
// on to input devices; a test injects what an input device receives. Messages are delivered on
// the thread that sends or injects them. One lock guards everything, so unlike the real ports
// its ports are not free of locks.
class LoopbackSystem : public MidiSystem {
public:
    // Each returns the new device's number.
    int addInputDevice(std::string name);
    int addOutputDevice(std::string name);

    // As if the device's client had restarted under `name`: it keeps its number, and lists show
    // the new name.
    void renameInputDevice(int device, std::string name);
    void renameOutputDevice(int device, std::string name);

    // From now on, what is sent to output device `output` also arrives at input device `input`.
    void route(int output, int input);
    // As if input device `input` received `bytes`: reaches every open connection of that device.
    void inject(int input, const std::vector<uint8_t>& bytes);
    // Every message sent to output device `output`, oldest first.
    std::vector<std::vector<uint8_t>> sent(int output) const;

    // While not answering (as a JACK server that is away), nothing is listed and nothing opens.
    void setAnswering(bool answering);

    DeviceListing inputDevices() const override;
    DeviceListing outputDevices() const override;

    std::unique_ptr<MidiInputConnection> openInput(const std::string& device,
                                                   MidiInputQueue& queue) override;
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override;

private:
    struct InputDevice {
        std::string name;
        std::vector<MidiInputQueue*> connections;
    };
    struct OutputDevice {
        std::string name;
        std::vector<std::vector<uint8_t>> sent;
        std::vector<int> routes;
    };
    class Connection;
    class OutPort;

    void deliver(int input, std::span<const uint8_t> bytes);  // with the lock held
    void send(int output, std::span<const uint8_t> bytes);
    void disconnect(int input, MidiInputQueue* queue);

    template <typename Device>
    DeviceListing listing(const std::vector<Device>& devices) const;  // with the lock held

    mutable std::mutex mutex_;
    bool answering_ = true;
    std::vector<InputDevice> inputs_;
    std::vector<OutputDevice> outputs_;
};

}  // namespace kelmora
