#include "client_ports.h"

#include <algorithm>
#include <utility>

namespace kelmora {

std::string clientPortName(std::size_t port) {
    return isInPort(port) ? "in " + std::to_string(port - kFirstInPort + 1)
                          : "out " + std::to_string(port + 1);
}

std::size_t outPortFor(OutRole role, const std::string& device,
                       const std::array<std::string, kOutPorts>& portDevices) {
    const bool sharesSequencer = !device.empty() && portDevices[kSequencerOutPort] == device;
    return role == OutRole::sequencer || sharesSequencer ? kSequencerOutPort : kSyncOutPort;
}

bool mayLeaveGraph(bool portsInUse, bool devicesAwaited, bool anyConnection) {
    return !portsInUse && !devicesAwaited && !anyConnection;
}

std::optional<std::size_t> ClientPorts::openOut(OutRole role, const std::string& device) {
    takeNews();
    const std::size_t port =
        outPortFor(role, device, {news_.served(kSequencerOutPort), news_.served(kSyncOutPort)});
    Port& p = ports_[port];
    if (p.openings > 0) {
        // A port carries its role to one device at a time, and to one that is there.
        if (news_.served(port) != device || !graph_.listed(port, device)) return std::nullopt;
        ++p.openings;
        return port;
    }
    if (!take(port, device)) return std::nullopt;
    return port;
}

std::optional<std::size_t> ClientPorts::openIn(const std::string& device) {
    takeNews();
    for (std::size_t port = kFirstInPort; port < kClientPorts; ++port) {
        if (ports_[port].openings == 0) {
            if (!take(port, device)) return std::nullopt;
            return port;
        }
    }
    return std::nullopt;
}

void ClientPorts::close(std::size_t port) {
    // A patchbay may have taken the program's connection off, and made it again as its own.
    takeNews();
    Port& p = ports_[port];
    if (p.openings == 0 || --p.openings > 0) return;
    // Only the connection the program made: the port's others stay as a patchbay left them, and
    // a device that has gone took its connection with it.
    const std::string served = news_.served(port);
    if (p.made && graph_.listed(port, served)) {
        // The server tells of it too, perhaps only once the port serves the device again.
        news_.disconnecting(port, served);
        if (!graph_.disconnect(port, served)) news_.notDisconnected(port, served);
    }
    serve(port, {});
}

bool ClientPorts::reconnect() {
    takeNews();
    bool all = true;
    for (std::size_t port = 0; port < kClientPorts; ++port) {
        if (inUse(port)) all &= reach(port);
    }
    return all;
}

void ClientPorts::takeNews() {
    // A device's return first: a connection taken off after it stays off.
    const PortNews::Taken taken = news_.take();
    for (const std::string& name : taken.registered) deviceRegistered(name);
    for (const auto& [port, device] : taken.takenOff) connectionTakenOff(port, device);
}

void ClientPorts::deviceRegistered(const std::string& name) {
    for (std::size_t port = 0; port < kClientPorts; ++port) {
        Port& p = ports_[port];
        if (p.openings > 0 && news_.served(port) == name) {
            // Its departure ended the program's connection: one there now is someone else's.
            p.returned = true;
            p.made = false;
        }
    }
}

void ClientPorts::connectionTakenOff(std::size_t port, const std::string& device) {
    Port& p = ports_[port];
    if (news_.served(port) != device) return;
    // Taken off after the device came back, too: it stays off.
    p.made = false;
    p.returned = false;
}

bool ClientPorts::reconnectReturned() {
    takeNews();
    bool waiting = false;
    for (std::size_t port = 0; port < kClientPorts; ++port) {
        if (inUse(port) && ports_[port].returned) waiting |= !reach(port);
    }
    return waiting;
}

bool ClientPorts::mayLeave(bool awaited) {
    takeNews();
    const bool portsInUse =
        std::ranges::any_of(ports_, [](const Port& p) { return p.openings > 0; });
    // Asked of the server only when nothing else keeps the client in the graph.
    const auto connected = [&] {
        for (std::size_t port = 0; port < kClientPorts; ++port) {
            if (!graph_.connections(port).empty()) return true;
        }
        return false;
    };
    return mayLeaveGraph(portsInUse, awaited, !portsInUse && !awaited && connected());
}

bool ClientPorts::take(std::size_t port, const std::string& device) {
    serve(port, device);
    if (!reach(port)) {
        serve(port, {});
        return false;
    }
    ports_[port].openings = 1;
    return true;
}

bool ClientPorts::reach(std::size_t port) {
    Port& p = ports_[port];
    const std::string served = news_.served(port);
    // A device that is not there is not tried: no connection attempt for it.
    const bool there = graph_.listed(port, served);
    if (there && connectedToDevice(port)) {
        // Whoever connected it: the program ends it only where it made it.
        graph_.reached(port, PortGraph::Reach::inForce);
    } else {
        // Whether the server has told of the loss yet or not (the device's port may be gone).
        graph_.reached(port, PortGraph::Reach::off);
        p.made = false;
        const PortGraph::ConnectAnswer answer =
            there ? graph_.connect(port, served) : PortGraph::ConnectAnswer::failed;
        if (answer == PortGraph::ConnectAnswer::failed) return false;
        // Made by someone else between the look and the request: a patchbay's, kept.
        p.made = answer == PortGraph::ConnectAnswer::made;
        graph_.reached(port, PortGraph::Reach::connecting);
    }
    p.returned = false;
    return true;
}

bool ClientPorts::connectedToDevice(std::size_t port) const {
    const std::vector<std::string> connected = graph_.connections(port);
    return std::ranges::find(connected, news_.served(port)) != connected.end();
}

void ClientPorts::serve(std::size_t port, std::string device) {
    Port& p = ports_[port];
    p.made = false;
    p.returned = false;
    graph_.serve(port, device);
    news_.serve(port, std::move(device));
}

}  // namespace kelmora
