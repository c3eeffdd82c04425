#include "rtmidi_system.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input_queue.h"

namespace kelmora {

namespace {

constexpr std::string_view kClientName = "Kelmora";

RtMidi::Api rtMidiApi(MidiApi api) {
    return api == MidiApi::alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// Set on every RtMidi object once it exists: RtMidi then reports a failure here instead of
// throwing or printing, and we see it as a port that did not open, or in `failed` when given.
void noteError(RtMidiError::Type /*type*/, const std::string& /*text*/, void* failed) {
    if (failed != nullptr) {
        *static_cast<bool*>(failed) = true;
    }
}

// An RtMidi object of exactly this API, or nullptr. RtMidi itself would fall back to another
// API when this one is not compiled in, and throws when it cannot start (no /dev/snd/seq).
template <typename Midi>
std::unique_ptr<Midi> makeMidi(MidiApi api) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    if (std::find(compiled.begin(), compiled.end(), rtMidiApi(api)) == compiled.end()) {
        return nullptr;
    }
    try {
        auto midi = std::make_unique<Midi>(rtMidiApi(api), std::string(kClientName));
        midi->setErrorCallback(&noteError);
        return midi;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// A JACK object without a server still constructs; asking it for its ports retries the
// connection, which RtMidi's JACK output leaks memory on, so an unanswered input is enough.
bool answers(RtMidiIn& in) {
    bool failed = false;
    in.setErrorCallback(&noteError, &failed);
    in.getPortCount();
    in.setErrorCallback(&noteError);
    return !failed;
}

// Our own ports join the lists once they are open ("Kelmora:..." under ALSA; "Kelmora:..." or
// "Kelmora-01:..." under JACK). Leaving them out keeps device i the same device before and
// after we open ports, and keeps us from connecting to ourselves.
bool isOwnPort(std::string_view name) {
    return name.size() > kClientName.size() && name.starts_with(kClientName) &&
           (name[kClientName.size()] == ':' || name[kClientName.size()] == '-');
}

// RtMidi's port numbers of the listed devices, in list order.
std::vector<unsigned> listedPorts(RtMidi* midi) {
    std::vector<unsigned> ports;
    const unsigned count = midi == nullptr ? 0 : midi->getPortCount();
    for (unsigned port = 0; port < count; ++port) {
        if (!isOwnPort(midi->getPortName(port))) {
            ports.push_back(port);
        }
    }
    return ports;
}

// RtMidi's JACK backend crashes when it opens a port or sends without a server, so nothing is
// opened that the list does not show.
std::optional<unsigned> listedPort(RtMidi* midi, int device) {
    const std::vector<unsigned> ports = listedPorts(midi);
    if (device < 0 || static_cast<std::size_t>(device) >= ports.size()) {
        return std::nullopt;
    }
    return ports[static_cast<std::size_t>(device)];
}

// RtMidi opens by port number: the port of that name now, and after opening, whether the number
// still names it (a port that registered meanwhile moves the others).
std::optional<unsigned> portNamed(RtMidi* midi, const std::string& name) {
    for (unsigned port : listedPorts(midi)) {
        if (!name.empty() && midi->getPortName(port) == name) return port;
    }
    return std::nullopt;
}

bool stillNamed(RtMidi* midi, unsigned port, const std::string& name) {
    return midi->getPortName(port) == name;
}

int listedCount(RtMidi* midi) {
    return static_cast<int>(listedPorts(midi).size());
}

std::string listedName(RtMidi* midi, int device) {
    const std::optional<unsigned> port = listedPort(midi, device);
    return port ? midi->getPortName(*port) : std::string{};
}

void receive(double /*deltaTime*/, std::vector<unsigned char>* message, void* queue) {
    static_cast<MidiInputQueue*>(queue)->receive(*message);
}

class RtMidiConnection : public MidiInputConnection {
public:
    explicit RtMidiConnection(std::unique_ptr<RtMidiIn> in) : in_(std::move(in)) {}

private:
    std::unique_ptr<RtMidiIn> in_;  // its destructor stops RtMidi's input thread
};

class RtMidiOutPort : public MidiOutPort {
public:
    explicit RtMidiOutPort(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    void send(std::span<const uint8_t> bytes) override {
        out_->sendMessage(bytes.data(), bytes.size());
    }

private:
    std::unique_ptr<RtMidiOut> out_;
};

}  // namespace

std::optional<MidiApi> midiApiFromEnvironment() {
    const char* value = std::getenv("KELMORA_MIDI_API");
    const std::string_view name = value == nullptr ? "" : value;
    if (name == "alsa") {
        return MidiApi::alsa;
    }
    if (name == "jack") {
        return MidiApi::jack;
    }
    return std::nullopt;
}

RtMidiSystem::RtMidiSystem(std::optional<MidiApi> wanted) {
    const std::vector<MidiApi> tries =
        wanted ? std::vector{*wanted} : std::vector{MidiApi::alsa, MidiApi::jack};
    for (MidiApi api : tries) {
        inputList_ = makeMidi<RtMidiIn>(api);
        if (inputList_ == nullptr || !answers(*inputList_)) {
            continue;
        }
        outputList_ = makeMidi<RtMidiOut>(api);
        if (outputList_ != nullptr) {
            api_ = api;
            return;
        }
    }
    inputList_.reset();
}

RtMidiSystem::~RtMidiSystem() = default;

int RtMidiSystem::inputDeviceCount() const {
    return listedCount(inputList_.get());
}

std::string RtMidiSystem::inputDeviceName(int device) const {
    return listedName(inputList_.get(), device);
}

int RtMidiSystem::outputDeviceCount() const {
    return listedCount(outputList_.get());
}

std::string RtMidiSystem::outputDeviceName(int device) const {
    return listedName(outputList_.get(), device);
}

std::unique_ptr<MidiInputConnection> RtMidiSystem::openInput(const std::string& device,
                                                             MidiInputQueue& queue) {
    std::unique_ptr<RtMidiIn> in = api_ ? makeMidi<RtMidiIn>(*api_) : nullptr;
    const std::optional<unsigned> port = portNamed(in.get(), device);
    if (!port) {
        return nullptr;
    }
    in->setCallback(&receive, &queue);
    in->ignoreTypes(false, false, false);  // the queue's filter alone decides
    in->openPort(*port, std::string(kClientName) + " in");
    if (!in->isPortOpen() || !stillNamed(in.get(), *port, device)) {
        return nullptr;
    }
    return std::make_unique<RtMidiConnection>(std::move(in));
}

std::unique_ptr<MidiOutPort> RtMidiSystem::openOutPort(const std::string& device) {
    std::unique_ptr<RtMidiOut> out = api_ ? makeMidi<RtMidiOut>(*api_) : nullptr;
    const std::optional<unsigned> port = portNamed(out.get(), device);
    if (!port) {
        return nullptr;
    }
    out->openPort(*port, std::string(kClientName) + " out");
    if (!out->isPortOpen() || !stillNamed(out.get(), *port, device)) {
        return nullptr;
    }
    return std::make_unique<RtMidiOutPort>(std::move(out));
}

}  // namespace kelmora
