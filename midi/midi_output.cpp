#include "midi_output.h"

#include <array>
#include <cstddef>

namespace kelmora {

namespace {

// How many bytes the message that starts with `status` has. A backend that parses the bytes
// (the ALSA sequencer does) would read a surplus byte as a second message.
std::size_t shortMessageLength(uint8_t status) {
    switch (status & 0xF0) {
        case 0xC0:
        case 0xD0:
            return 2;
        case 0xF0:
            return status == 0xF2 ? 3 : status == 0xF1 || status == 0xF3 ? 2 : 1;
        default:
            return 3;
    }
}

}  // namespace

int MidiOutput::outputReady() const {
    return static_cast<int>(devices().value_or(std::vector<std::string>{}).size());
}

bool MidiOutput::selectSendDevice(const std::string& device) {
    port_.reset();
    if (!device.empty()) {
        port_ = system_.openOutPort(device, OutRole::sequencer);
    }
    return port_ != nullptr;
}

void MidiOutput::sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    if (port_ == nullptr || status < 0x80) {
        return;
    }
    const std::array<uint8_t, 3> bytes{status, data1, data2};
    port_->send(std::span(bytes).first(shortMessageLength(status)));
}

}  // namespace kelmora
