#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelmora {

// What the bookkeeping of the client's ports (ClientPorts) and the server's notifications tell
// each other, under one small lock: the server tells, on a thread of its own and in the order the
// graph changed, of another client's port registered and of a connection of a port of ours ended;
// the bookkeeping takes what was told since at each of its decisions, and tells which device each
// port serves. News keep the latest per device and per connection, however long nobody takes
// them.
//
// The server tells of the program's own disconnections too, possibly only after the request has
// returned, even after the program has connected the pair again: each is noted before it is asked
// for, and the first disconnection of its pair told after that is the program's. One the server
// can no longer tell is forgotten: the device's port registered again (what its old port lost is
// told, or can no longer be named, by then), or the client left the graph (the server tells an
// inactive client nothing).
class PortNews {
public:
    // A connection of one of the client's ports (by its number) to a device, by name.
    using Pair = std::pair<std::size_t, std::string>;

    // What was told since the last taking: the devices that registered, then the connections
    // someone else ended after that.
    struct Taken {
        std::vector<std::string> registered;
        std::vector<Pair> takenOff;
    };

    explicit PortNews(std::size_t ports) : served_(ports) {}

    // The server's notifications.
    // Another client's port of that name registered.
    void registered(const std::string& name);
    // A connection of the port to `device` ended, whoever ended it.
    void disconnected(std::size_t port, const std::string& device);

    // The bookkeeping's.
    Taken take();
    // The program is about to ask the server to end the port's connection to `device`, or
    // (notDisconnected) the server answered that it ended none.
    void disconnecting(std::size_t port, const std::string& device);
    void notDisconnected(std::size_t port, const std::string& device);
    // The client left the graph: no disconnection of the program's will be told any more.
    void leftGraph();
    void serve(std::size_t port, std::string device);
    std::string served(std::size_t port) const;

    // Runs `use` with the device the port serves (empty: none), the lock held: what it finds
    // from the device holds until the port serves another one.
    void withServed(std::size_t port, const std::function<void(const std::string&)>& use) const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> served_;
    std::set<std::string> registered_;
    std::set<Pair> takenOff_;
    // The program's disconnections not told yet, by pair.
    std::map<Pair, int> own_;
};

}  // namespace kelmora
