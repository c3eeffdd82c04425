#include "midi/port_news.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kelmora {
namespace {

using Pair = PortNews::Pair;

// News hold the latest of each device and connection, however many were told between two
// takings, and a taking empties them.
TEST(PortNews, KeepTheLatestOfEachHoweverManyWereTold) {
    PortNews news(4);
    for (int i = 0; i < 1000; ++i) {
        news.registered("synth " + std::to_string(i % 300));
        news.disconnected(i % 4, "device " + std::to_string(i % 400));
    }
    news.disconnected(2, "last");
    const PortNews::Taken taken = news.take();
    EXPECT_EQ(taken.registered.size(), 300u);
    EXPECT_EQ(taken.takenOff.size(), 401u);
    EXPECT_NE(std::ranges::find(taken.takenOff, Pair{2, "last"}), taken.takenOff.end());
    const PortNews::Taken again = news.take();
    EXPECT_TRUE(again.registered.empty());
    EXPECT_TRUE(again.takenOff.empty());
}

// What the server tells, in its order, and what the bookkeeping does meanwhile.
enum class Op : uint8_t {
    registered,       // the device's port registered
    disconnected,     // a connection of the port to the device ended, as the server tells
    disconnecting,    // the program asks the server to end it
    notDisconnected,  // the server answered that it ended none
    leftGraph,
};

struct Told {
    Op op;
    std::size_t port = 0;
    std::string device = "synth";
};

struct NewsCase {
    const char* name;
    std::vector<Told> told;
    std::vector<std::string> registered;
    std::vector<Pair> takenOff;
};

// The program's own ending of a connection is no taking-off: it is matched by the first ending
// of its pair the server tells, however late, and forgotten once the server can no longer tell it
// (the device's port registered again, the client left the graph). A device that registers again
// after a connection ended came back; one ended after that stays a taking-off.
TEST(PortNews, TellTakingsOffFromTheProgramsOwnEndings) {
    using enum Op;
    const NewsCase cases[] = {
        {"someone else's", {{disconnected}}, {}, {{0, "synth"}}},
        {"the program's own", {{disconnecting}, {disconnected}}, {}, {}},
        {"the program's own, then someone else's",
         {{disconnecting}, {disconnected}, {disconnected}},
         {},
         {{0, "synth"}}},
        {"two of the program's, told once both were asked for",
         {{disconnecting}, {disconnecting}, {disconnected}, {disconnected}},
         {},
         {}},
        {"the program's own on another port",
         {{disconnecting, 1}, {disconnected}},
         {},
         {{0, "synth"}}},
        {"one the server did not end",
         {{disconnecting}, {notDisconnected}, {disconnected}},
         {},
         {{0, "synth"}}},
        {"the program's own never told, the device back",
         {{disconnecting}, {registered}, {disconnected}},
         {"synth"},
         {{0, "synth"}}},
        {"the program's own never told, the client out of the graph",
         {{disconnecting}, {leftGraph}, {disconnected}},
         {},
         {{0, "synth"}}},
        {"ended as the device left, and back", {{disconnected}, {registered}}, {"synth"}, {}},
        {"back, then taken off", {{registered}, {disconnected}}, {"synth"}, {{0, "synth"}}},
    };
    for (const NewsCase& c : cases) {
        PortNews news(4);
        for (const Told& t : c.told) {
            switch (t.op) {
                case Op::registered:
                    news.registered(t.device);
                    break;
                case Op::disconnected:
                    news.disconnected(t.port, t.device);
                    break;
                case Op::disconnecting:
                    news.disconnecting(t.port, t.device);
                    break;
                case Op::notDisconnected:
                    news.notDisconnected(t.port, t.device);
                    break;
                case Op::leftGraph:
                    news.leftGraph();
                    break;
            }
        }
        const PortNews::Taken taken = news.take();
        EXPECT_EQ(taken.registered, c.registered) << c.name;
        EXPECT_EQ(taken.takenOff, c.takenOff) << c.name;
    }
}

}  // namespace
}  // namespace kelmora
