#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi_system.h"
#include "port_news.h"

// The program's own ports under a MIDI system whose ports others connect to by name (JACK's): a
// patchbay stores its routing by port name, so each port keeps one role whatever order the devices
// open in; a connection to a device that someone else made is the device's as much as one the
// program made, and the program ends only those it made; and the program leaves the graph (which
// ends every connection of its ports) only when that ends nothing but its own.

namespace kelmora {

// The client's ports, outputs first.
inline constexpr std::size_t kOutPorts = 2;
inline constexpr std::size_t kInPorts = 2;
inline constexpr std::size_t kClientPorts = kOutPorts + kInPorts;
// "out 1": the Sequencer Out's notes and clock; the Sync Only device's clock too when it is the
// same device.
inline constexpr std::size_t kSequencerOutPort = 0;
// "out 2": the Sync Only device's clock when it is another device.
inline constexpr std::size_t kSyncOutPort = 1;
// "in 1", "in 2": the inputs, the first free one first.
inline constexpr std::size_t kFirstInPort = kOutPorts;

inline bool isInPort(std::size_t port) {
    return port >= kFirstInPort;
}
// "out 1", "out 2", "in 1", "in 2".
std::string clientPortName(std::size_t port);

// The output port that carries `role` to `device`, given the device each port is connected to
// now (empty for none).
std::size_t outPortFor(OutRole role, const std::string& device,
                       const std::array<std::string, kOutPorts>& portDevices);

// Whether the client may leave the graph: nothing of the program's is open or awaited there, and
// none of its ports has a connection left, whoever made it.
bool mayLeaveGraph(bool portsInUse, bool devicesAwaited, bool anyConnection);

// The server's graph as the client's ports meet it: what the bookkeeping asks of it, and its
// answers. A port is named by its number (kClientPorts); a device by the name it is listed under.
class PortGraph {
public:
    // How a request to connect a port of ours to a device ended: the connection was made, it was
    // there already (JACK's EEXIST: made by someone else, perhaps just now), or none is there.
    enum class ConnectAnswer : uint8_t { made, existed, failed };
    // What the bookkeeping found of a port's connection to its device: off, connected by a
    // request just answered (the graph may not have it in force yet), or in force in the graph.
    enum class Reach : uint8_t { off, connecting, inForce };

    virtual ~PortGraph() = default;
    // Whether a device of that name is listed now, of the kind the port connects to.
    virtual bool listed(std::size_t port, const std::string& device) const = 0;
    // What the port is connected to now, whoever connected it; nothing for a port not made yet.
    virtual std::vector<std::string> connections(std::size_t port) const = 0;
    // Makes the port when it is not made yet, and connects it to the device.
    virtual ConnectAnswer connect(std::size_t port, const std::string& device) = 0;
    // Whether the server ended the connection.
    virtual bool disconnect(std::size_t port, const std::string& device) = 0;
    // The port serves `device` from now on (empty: none).
    virtual void serve(std::size_t /*port*/, const std::string& /*device*/) {}
    // What the bookkeeping found of the port's connection to the device it serves.
    virtual void reached(std::size_t /*port*/, Reach /*reach*/) {}
};

// The bookkeeping of the client's ports, on the one thread that opens and closes them: per port
// the device it serves, how many openings use it, whether the program made the device
// connection, and whether the device came back (registered its port again) since it was last
// reached. The server's answers come through `graph`, its notifications through news(), which
// each decision below (an opening, a close, a reconnection, whether the client may leave) takes
// first, in the order the server told them.
class ClientPorts {
public:
    explicit ClientPorts(PortGraph& graph) : graph_(graph) {}
    ClientPorts(const ClientPorts&) = delete;
    ClientPorts& operator=(const ClientPorts&) = delete;

    // An opening for `role` to `device`: the output port that carries it, connected to the device
    // by the program or found connected to it (a patchbay's connection is the device's too);
    // nothing when that port carries its role to another device, or the device is not listed or
    // does not connect.
    std::optional<std::size_t> openOut(OutRole role, const std::string& device);
    // An opening of the input `device` on the first free input port; nothing when none is free,
    // or the device is not listed or does not connect.
    std::optional<std::size_t> openIn(const std::string& device);
    // An opening of the port ends; the last one ends the port's connection to its device where
    // the program made it, and the port serves nothing.
    void close(std::size_t port);

    // Connects again each port in use that is not connected to its device (gone and back, or
    // taken off); false when a device is not listed or does not connect.
    bool reconnect();
    // Connects again only the ports whose device came back since it was last reached: a
    // connection taken off a device that stayed stays off. True while such a device is not
    // reached yet.
    bool reconnectReturned();

    // Whether the client may leave the graph now (mayLeaveGraph), `awaited` devices keeping it.
    bool mayLeave(bool awaited);

    // What the server tells, from its notification thread: the device each port serves is
    // read there.
    PortNews& news() { return news_; }

    // As the last decision left them.
    bool inUse(std::size_t port) const { return ports_[port].openings > 0; }
    std::string device(std::size_t port) const { return news_.served(port); }
    // Whether the program made the port's connection to its device.
    bool made(std::size_t port) const { return ports_[port].made; }

private:
    struct Port {
        int openings = 0;
        bool made = false;
        bool returned = false;
    };

    // What the server told since the last decision.
    void takeNews();
    // Another client's port registered: a device in use of that name came back (its client
    // restarted), without the program's connection.
    void deviceRegistered(const std::string& name);
    // Someone took the port's connection to `device` off: it stays off until the device comes
    // back or the program connects it again, and one there later is not the program's.
    void connectionTakenOff(std::size_t port, const std::string& device);
    // Gives the idle port to `device` and connects it; false, the port idle, when it does not.
    bool take(std::size_t port, const std::string& device);
    // Brings the port in use to its device: found connected, or connected now.
    bool reach(std::size_t port);
    bool connectedToDevice(std::size_t port) const;
    void serve(std::size_t port, std::string device);

    PortGraph& graph_;
    std::array<Port, kClientPorts> ports_{};
    PortNews news_{kClientPorts};
};

}  // namespace kelmora
