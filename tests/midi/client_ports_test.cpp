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
    bool disconnect(std::size_t port, const std::string& device) override {
        disconnected.push_back(clientPortName(port) + " -> " + device);
        return std::erase(connected[port], device) > 0;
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
    ports.news().registered("Synth");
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

// What happens to a port's connection to its device between the program's opening and its
// close, the news taken at each decision.
enum class Happening : uint8_t {
    open,
    close,
    // A patchbay takes the connection off and makes it again: its own now.
    patchbayRemakes,
    // The server tells of the program's own ending of it, late.
    ownEndingTold,
    // The device's port registers again (its client restarted): the server can no longer tell
    // of what its old port lost.
    deviceBack,
};

struct CloseCase {
    const char* name;
    std::vector<Happening> happenings;
    std::size_t programsEndings;  // the program's endings of the connection in all
};

// A close ends the device's connection only where the program made it: news taken at the close
// itself tell it of a patchbay that made it again, and the program's own endings told late, or
// never, are no patchbay's.
TEST(ClientPorts, ACloseEndsOnlyTheConnectionTheProgramMadeAsTheNewsTellIt) {
    using enum Happening;
    const CloseCase cases[] = {
        {"made again by a patchbay", {open, patchbayRemakes, close}, 0},
        {"the program's ending told after it connected again",
         {open, close, open, ownEndingTold, close},
         2},
        {"the program's ending never told, the device back, then a patchbay's",
         {open, close, deviceBack, open, patchbayRemakes, close},
         1},
    };
    for (const CloseCase& c : cases) {
        for (std::size_t port : {kSequencerOutPort, kFirstInPort}) {
            const std::string label = std::string(c.name) + ", " + clientPortName(port);
            ScriptedGraph graph;
            ClientPorts ports(graph);
            for (const Happening h : c.happenings) {
                switch (h) {
                    case open:
                        ASSERT_EQ(isInPort(port) ? ports.openIn("Synth")
                                                 : ports.openOut(OutRole::sequencer, "Synth"),
                                  port)
                            << label;
                        break;
                    case close:
                        ports.close(port);
                        break;
                    case patchbayRemakes:
                    case ownEndingTold:
                        ports.news().disconnected(port, "Synth");
                        break;
                    case deviceBack:
                        ports.news().registered("Synth");
                        break;
                }
            }
            EXPECT_EQ(graph.disconnected.size(), c.programsEndings) << label;
        }
    }
}

}  // namespace
}  // namespace kelmora
