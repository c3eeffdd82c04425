#include "rtmidi_system.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alsa_device_names.h"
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

// The listed devices from one count of RtMidi's ports: their port numbers and names.
struct Listed {
    std::vector<unsigned> ports;
    std::vector<std::string> names;
};

Listed listed(RtMidi& midi) {
    Listed devices;
    const unsigned count = midi.getPortCount();
    for (unsigned port = 0; port < count; ++port) {
        std::string name = midi.getPortName(port);
        // A port that went since the count has no name.
        if (name.empty() || isOwnPort(name)) continue;
        devices.ports.push_back(port);
        devices.names.push_back(std::move(name));
    }
    return devices;
}

DeviceListing listing(RtMidi* midi, std::optional<MidiApi> api) {
    if (midi == nullptr || !api) return std::nullopt;
    const auto names = [midi] { return listed(*midi).names; };
    // JACK's is read once: each read without a server retries the connection, which leaks
    // (answers).
    return *api == MidiApi::jack ? names() : readAlsaDevicesSteadily(names);
}

// RtMidi opens by port number, so nothing is opened that the list does not show (RtMidi's JACK
// backend crashes when it opens a port without a server).
struct ListedPort {
    unsigned number = 0;
    std::string name;
};

std::optional<ListedPort> portOf(RtMidi* midi, const std::string& name) {
    if (midi == nullptr) return std::nullopt;
    Listed devices = listed(*midi);
    const int found = MidiSystem::position(devices.names, name);
    if (found < 0) return std::nullopt;
    const auto i = static_cast<std::size_t>(found);
    return ListedPort{devices.ports[i], std::move(devices.names[i])};
}

// After opening: whether the number still names the port (one that registered meanwhile moves
// the others).
bool stillNamed(RtMidi& midi, const ListedPort& port) {
    return midi.getPortName(port.number) == port.name;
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

DeviceListing RtMidiSystem::inputDevices() const {
    return sorted(listing(inputList_.get(), api_));
}

DeviceListing RtMidiSystem::outputDevices() const {
    return sorted(listing(outputList_.get(), api_));
}

DeviceListing RtMidiSystem::sorted(DeviceListing listing) const {
    if (listing) sortDevices(*listing);
    return listing;
}

void RtMidiSystem::sortDevices(std::vector<std::string>& names) const {
    if (api_ == MidiApi::alsa) {
        sortAlsaDevices(names);
    } else {
        MidiSystem::sortDevices(names);
    }
}

int RtMidiSystem::findDevice(const std::vector<std::string>& listed, const std::string& name,
                             const std::vector<std::string>& kept,
                             const std::vector<std::string>& chosen) const {
    return api_ == MidiApi::alsa ? findAlsaDevice(listed, name, kept, chosen)
                                 : MidiSystem::findDevice(listed, name, kept, chosen);
}

std::unique_ptr<MidiInputConnection> RtMidiSystem::openInput(const std::string& device,
                                                             MidiInputQueue& queue) {
    std::unique_ptr<RtMidiIn> in = api_ ? makeMidi<RtMidiIn>(*api_) : nullptr;
    const std::optional<ListedPort> port = portOf(in.get(), device);
    if (!port) {
        return nullptr;
    }
    in->setCallback(&receive, &queue);
    in->ignoreTypes(false, false, false);  // the queue's filter alone decides
    in->openPort(port->number, std::string(kClientName) + " in");
    if (!in->isPortOpen() || !stillNamed(*in, *port)) {
        return nullptr;
    }
    return std::make_unique<RtMidiConnection>(std::move(in));
}

std::unique_ptr<MidiOutPort> RtMidiSystem::openOutPort(const std::string& device,
                                                       OutRole /*role*/) {
    std::unique_ptr<RtMidiOut> out = api_ ? makeMidi<RtMidiOut>(*api_) : nullptr;
    const std::optional<ListedPort> port = portOf(out.get(), device);
    if (!port) {
        return nullptr;
    }
    out->openPort(port->number, std::string(kClientName) + " out");
    if (!out->isPortOpen() || !stillNamed(*out, *port)) {
        return nullptr;
    }
    return std::make_unique<RtMidiOutPort>(std::move(out));
}

}  // namespace kelmora
