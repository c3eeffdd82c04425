#include "midi/client_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelmora {
namespace {

// A graph that answers as a test sets it: what a port is connected to, and how the server answers
// a request to connect.
class ScriptedGraph : public PortGraph {
public:
    bool listed(std::size_t /*port*/, const std::string& device) const override {
        return device == "Synth";
    }
    std::vector<std::string> connections(std::size_t port) const override {
        return connected[port];
    }
    ConnectAnswer connect(std::size_t port, const std::string& device) override {
        if (answer != ConnectAnswer::failed) connected[port].push_back(device);
        return answer;
    }
    void disconnect(std::size_t port, const std::string& device) override {
        std::erase(connected[port], device);
        disconnected.push_back(clientPortName(port) + " -> " + device);
    }

    ConnectAnswer answer = ConnectAnswer::made;
    std::array<std::vector<std::string>, kClientPorts> connected{};
    std::vector<std::string> disconnected;
};

struct OpeningCase {
    const char* name;
    bool connectedBefore;  // a patchbay made the connection before the opening
    PortGraph::ConnectAnswer answer;
    bool opens;
    bool endedAtClose;
};

// An opening finds its device's connection there, makes it, or finds it made meanwhile (JACK's
// EEXIST): the port opens in each, and its close ends the connection only where the program
// made it.
TEST(ClientPorts, AConnectionSomeoneElseMadeOpensThePortAndOutlastsIt) {
    using A = PortGraph::ConnectAnswer;
    const OpeningCase cases[] = {
        {"made by the program", false, A::made, true, true},
        {"there before the opening", true, A::failed, true, false},
        {"made meanwhile (EEXIST)", false, A::existed, true, false},
        {"refused", false, A::failed, false, false},
    };
    for (const OpeningCase& c : cases) {
        for (std::size_t port : {kSequencerOutPort, kFirstInPort}) {
            const std::string label = std::string(c.name) + ", " + clientPortName(port);
            ScriptedGraph graph;
            ClientPorts ports(graph);
            if (c.connectedBefore) graph.connected[port] = {"Other", "Synth"};
            graph.answer = c.answer;
            const std::optional<std::size_t> opened =
                isInPort(port) ? ports.openIn("Synth") : ports.openOut(OutRole::sequencer, "Synth");
            ASSERT_EQ(opened.has_value(), c.opens) << label;
            if (!opened) {
                EXPECT_EQ(ports.device(port), "") << label;
                EXPECT_TRUE(ports.mayLeave(false)) << label;
                continue;
            }
            EXPECT_EQ(*opened, port) << label;
            EXPECT_TRUE(ports.reconnect()) << label;
            ports.close(port);
            const std::vector<std::string> ended =
                c.endedAtClose ? std::vector<std::string>{clientPortName(port) + " -> Synth"}
                               : std::vector<std::string>{};
            EXPECT_EQ(graph.disconnected, ended) << label;
            EXPECT_EQ(ports.mayLeave(false), graph.connected[port].empty()) << label;
        }
    }
}

// A device that comes back finds a patchbay's connection there first: the port takes it, and its
// close leaves it; one the program connects again is its own again.
TEST(ClientPorts, ADeviceThatComesBackIsReachedWhoeverConnectsIt) {
    ScriptedGraph graph;
    ClientPorts ports(graph);
    ASSERT_EQ(ports.openOut(OutRole::sequencer, "Synth"), kSequencerOutPort);
    ASSERT_TRUE(ports.made(kSequencerOutPort));
    graph.connected[kSequencerOutPort].clear();      // the synth went
    graph.connected[kSequencerOutPort] = {"Synth"};  // back, and the patchbay was first
    ports.deviceRegistered("Synth");
    EXPECT_FALSE(ports.reconnectReturned());
    EXPECT_FALSE(ports.made(kSequencerOutPort));
    ports.close(kSequencerOutPort);
    EXPECT_TRUE(graph.disconnected.empty());

    ASSERT_EQ(ports.openOut(OutRole::sequencer, "Synth"), kSequencerOutPort);
    graph.connected[kSequencerOutPort].clear();  // taken off: stays off until asked
    EXPECT_FALSE(ports.reconnectReturned());
    EXPECT_TRUE(graph.connected[kSequencerOutPort].empty());
    EXPECT_TRUE(ports.reconnect());
    EXPECT_TRUE(ports.made(kSequencerOutPort));
}

}  // namespace
}  // namespace kelmora
