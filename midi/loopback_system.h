#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "client_ports.h"
#include "midi_system.h"

namespace kelmora {

// MIDI devices in memory, for tests, behind a small model of a JACK server's graph whose client
// is the program's own bookkeeping of its ports (ClientPorts, as the JACK client keeps it). Output
// devices record what reaches them and can pass it on to input devices; a test injects what an
// input device receives. Messages are delivered on the thread that sends or injects them. One
// lock guards everything, so unlike the real ports its ports are not free of locks.
//
// The graph has the client's ports "out 1", "out 2", "in 1" and "in 2" and their connections to
// devices, whoever made them (the program through ClientPorts, or a patchbay through connect());
// a message sent through a port reaches every device the port is connected to. It answers a
// connection that is there already as JACK does (existed). The client is in the graph while a
// port is in use or devices are awaited, and leaves when ClientPorts allows it, which ends every
// connection of its ports. A device that leaves loses its connections, and one that comes back
// registers again; a server that goes (setAnswering(false)) ends them all, and what was open then
// reaches nothing. As JACK's notification thread, the graph tells the client of another client's
// port registered and of every connection of its ports that ended, the program's own too, and the
// bookkeeping takes them at its next decision.
class LoopbackSystem : public MidiSystem {
public:
    // The client's ports, as connect() and connections() name them.
    static constexpr std::array<const char*, kClientPorts> kPorts{"out 1", "out 2", "in 1", "in 2"};

    // Each returns the device's number. A name that left (removed) comes back under its number.
    int addInputDevice(std::string name);
    int addOutputDevice(std::string name);
    // The device of that name leaves: it is no longer listed and its connections end.
    void removeInputDevice(const std::string& name);
    void removeOutputDevice(const std::string& name);

    // As if the device's client had restarted under `name`: it keeps its number, its port's
    // connections end, and lists show the new name.
    void renameInputDevice(int device, std::string name);
    void renameOutputDevice(int device, std::string name);

    // From now on, what reaches output device `output` also arrives at input device `input`.
    void route(int output, int input);
    // As if input device `input` received `bytes`: reaches every open connection of that device.
    void inject(int input, const std::vector<uint8_t>& bytes);
    // Every message that reached output device `output`, oldest first.
    std::vector<std::vector<uint8_t>> sent(int output) const;

    // While not answering (as a JACK server that is away), nothing is listed and nothing opens;
    // going away ends every connection.
    void setAnswering(bool answering);
    // As a server that runs but refuses the client (a refusal of its own, counted by refusals()):
    // not answering from now on.
    void refuse();
    // As a JACK server that paused for less than a second: the next `openings` openings are put
    // off (counted by deferrals()), the program's own limit on waiting having run out.
    void putOff(int openings);

    // A patchbay connects a port of the client (kPorts) to a listed device (an output device for
    // "out N", an input device for "in N"); false while the client is not in the graph, or the
    // device is not listed.
    bool connect(const std::string& port, const std::string& device);
    void disconnect(const std::string& port, const std::string& device);
    // The devices the port is connected to now, by name, whoever connected them, in listed order.
    std::vector<std::string> connections(const std::string& port) const;
    bool inGraph() const;

    DeviceListing inputDevices() const override;
    DeviceListing outputDevices() const override;
    uint32_t refusals() const override;
    uint32_t deferrals() const override;

    std::unique_ptr<MidiInputConnection> openInput(const std::string& device,
                                                   MidiInputQueue& queue) override;
    std::unique_ptr<MidiOutPort> openOutPort(const std::string& device, OutRole role) override;

    // Connects each port in use to its device again where it is listed; false when one is not
    // listed, or something opened before the server went is still open.
    bool devicesConnected() override;
    // Connects again the ports whose device registered again since.
    void reconnectReturnedDevices() override;
    void awaitDevices(bool on) override;

private:
    struct Device {
        std::string name;
        bool present = true;
    };
    struct OutputDevice : Device {
        std::vector<std::vector<uint8_t>> sent;
        std::vector<int> routes;
    };
    // A connection of one of the client's ports to a device, whoever made it.
    struct Link {
        std::size_t port;
        int device;
    };
    // The server's graph as the client's bookkeeping meets it, with the lock held.
    class Graph : public PortGraph {
    public:
        explicit Graph(LoopbackSystem& system) : system_(system) {}
        bool listed(std::size_t port, const std::string& device) const override;
        std::vector<std::string> connections(std::size_t port) const override;
        ConnectAnswer connect(std::size_t port, const std::string& device) override;
        bool disconnect(std::size_t port, const std::string& device) override;

    private:
        LoopbackSystem& system_;
    };
    class Connection;
    class OutPort;

    // With the lock held from here on.
    void deliver(int input, std::span<const uint8_t> bytes);
    void reach(int output, std::span<const uint8_t> bytes);
    void send(std::size_t port, uint32_t generation, std::span<const uint8_t> bytes);
    void release(std::size_t port, uint32_t generation);
    // Ends the links `ends` picks, telling the client of each; how many.
    template <typename Ends>
    std::size_t unlink(Ends ends);
    void mayLeave();
    int presentDevice(std::size_t port, const std::string& name) const;
    bool linked(std::size_t port, int device) const;
    const std::string& deviceName(std::size_t port, int device) const;
    template <typename Devices>
    int add(Devices& devices, std::string name);
    template <typename Devices>
    void remove(Devices& devices, const std::string& name, bool inputs);
    template <typename Devices>
    void rename(Devices& devices, int device, std::string name, bool inputs);
    template <typename Devices>
    DeviceListing listing(const Devices& devices) const;
    // Whether this opening is put off (putOff()); under the lock.
    bool puttingOff();

    mutable std::mutex mutex_;
    bool answering_ = true;
    uint32_t refusals_ = 0;
    int putOff_ = 0;  // openings still to put off
    uint32_t deferrals_ = 0;
    bool inGraph_ = false;
    bool awaiting_ = false;
    // Bumped when the server goes: what was opened before reaches nothing.
    uint32_t generation_ = 0;
    int open_ = 0;       // ports and inputs open on the client of this generation
    int staleOpen_ = 0;  // ports and inputs still open from before the server went
    std::vector<Device> inputs_;
    std::vector<OutputDevice> outputs_;
    std::vector<Link> links_;
    // Each input port's queue while an opening uses it.
    std::array<MidiInputQueue*, kInPorts> queues_{};
    Graph graph_{*this};
    // The client of this generation: a new one once the server went, as the program makes.
    std::unique_ptr<ClientPorts> ports_ = std::make_unique<ClientPorts>(graph_);
};

}  // namespace kelmora
