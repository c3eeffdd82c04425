#include "midi/midi_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "midi/loopback_system.h"
#include "midi/midi_input.h"

namespace kelmora {
namespace {

using Bytes = std::vector<uint8_t>;

struct ShortMessageCase {
    uint8_t status, data1, data2;
    Bytes sent;
};

TEST(MidiOutput, SendsAsManyBytesAsTheStatusCarries) {
    const std::vector<ShortMessageCase> cases{
        {0x9F, 0x01, 0x00, {0x9F, 0x01, 0x00}},  // the probe of a port opening
        {0x80, 60, 0, {0x80, 60, 0}},
        {0xA3, 60, 9, {0xA3, 60, 9}},
        {0xB0, 74, 127, {0xB0, 74, 127}},
        {0xC3, 5, 0, {0xC3, 5}},  // program change: the 0 would be a second program change
        {0xD0, 40, 0, {0xD0, 40}},
        {0xE1, 0, 64, {0xE1, 0, 64}},
        {0xF1, 0x23, 0, {0xF1, 0x23}},
        {0xF2, 1, 2, {0xF2, 1, 2}},
        {0xF3, 4, 0, {0xF3, 4}},
        {0xF6, 1, 1, {0xF6}},
        {0xF8, 0, 0, {0xF8}},
        {0xFA, 0, 0, {0xFA}},
        {0x45, 1, 1, {}},  // not a status byte: nothing goes out
    };
    LoopbackSystem system;
    system.addOutputDevice("Synth");
    MidiOutput output(system);
    ASSERT_TRUE(output.selectSendDevice("Synth"));

    for (const ShortMessageCase& c : cases) {
        const std::size_t before = system.sent(0).size();
        output.sendShortMessage(c.status, c.data1, c.data2);
        const auto sent = system.sent(0);
        EXPECT_EQ(sent.size() > before ? sent.back() : Bytes{}, c.sent)
            << "status " << int{c.status};
    }
}

TEST(MidiOutput, SendsOnlyToTheSelectedDevice) {
    LoopbackSystem system;
    system.addOutputDevice("Synth");
    system.addOutputDevice("Drums");
    MidiOutput output(system);

    output.sendShortMessage(0x90, 1, 1);  // none selected yet
    EXPECT_TRUE(output.selectSendDevice("Drums"));
    output.sendShortMessage(0x90, 2, 2);
    EXPECT_FALSE(output.selectSendDevice("Bass"));  // not listed
    output.sendShortMessage(0x90, 3, 3);
    EXPECT_TRUE(output.selectSendDevice("Synth"));
    EXPECT_FALSE(output.selectSendDevice(""));
    output.sendShortMessage(0x90, 4, 4);

    EXPECT_EQ(system.sent(0), std::vector<Bytes>{});
    EXPECT_EQ(system.sent(1), (std::vector<Bytes>{{0x90, 2, 2}}));
}

TEST(MidiOutput, ReadyValueIsTheOutputDeviceCount) {
    LoopbackSystem system;
    MidiOutput output(system);
    EXPECT_EQ(output.outputReady(), 0);
    EXPECT_EQ(output.devices(), std::vector<std::string>{});

    system.addInputDevice("Keys");
    system.addOutputDevice("Synth");
    system.addOutputDevice("Drums");
    EXPECT_EQ(output.outputReady(), 2);
    // In name order, whatever order they came in.
    EXPECT_EQ(output.devices(), (std::vector<std::string>{"Drums", "Synth"}));
    // A system that does not answer lists nothing, which is not an empty list.
    system.setAnswering(false);
    EXPECT_EQ(output.outputReady(), 0);
    EXPECT_EQ(output.devices(), std::nullopt);
    EXPECT_EQ(output.listedName("Synth", {}, {}), "");
}

// The engine's ports and the output control reach device i by its name, the first device of
// that name, and no longer by a name it has left; a routed output comes back through the input
// control.
TEST(LoopbackSystem, EnginePortsAndControlsReachDevicesByNameAndRoutes) {
    LoopbackSystem system;
    system.addOutputDevice("Synth");
    system.addOutputDevice("Sync");
    system.addOutputDevice("Sync");
    system.addInputDevice("Keys");
    system.route(1, 0);
    MidiOutput output(system);
    MidiInput input(system);
    ASSERT_TRUE(input.open("Keys"));
    input.startDelivery();

    const auto sequencerPort = system.openOutPort("Synth", OutRole::sequencer);
    const auto syncPort = system.openOutPort("Sync", OutRole::sync);
    ASSERT_NE(sequencerPort, nullptr);
    ASSERT_NE(syncPort, nullptr);
    EXPECT_EQ(system.openOutPort("Bass", OutRole::sequencer), nullptr);
    EXPECT_EQ(system.openOutPort("", OutRole::sequencer), nullptr);
    sequencerPort->send(Bytes{0x90, 36, 127});
    syncPort->send(Bytes{0xF8});
    ASSERT_TRUE(output.selectSendDevice("Synth"));
    output.sendShortMessage(0x9F, 1, 0);
    system.renameOutputDevice(0, "away");
    EXPECT_EQ(system.openOutPort("Synth", OutRole::sequencer), nullptr);

    EXPECT_EQ(system.sent(0), (std::vector<Bytes>{{0x90, 36, 127}, {0x9F, 1, 0}}));
    EXPECT_EQ(system.sent(1), (std::vector<Bytes>{{0xF8}}));
    EXPECT_EQ(system.sent(2), std::vector<Bytes>{});
    ASSERT_EQ(input.queueCount(), 1);
    EXPECT_EQ(input.currentMessage(), (MidiShortMessage{0xF8, 0, 0}));
}

using Connections = std::vector<std::string>;

// The loopback keeps its connections as the program's JACK client does: a port per role, the
// Sync Only device on the Sequencer Out's port when it is the same device; a patchbay's connection
// keeps the client in the graph; a device that leaves loses its connections and gets the
// program's back when it returns; a server that goes ends them all.
TEST(LoopbackSystem, KeepsConnectionsAsTheJackClientDoes) {
    LoopbackSystem system;
    system.addOutputDevice("Synth");
    system.addOutputDevice("Drums");
    system.addOutputDevice("Other");
    auto sequencer = system.openOutPort("Synth", OutRole::sequencer);
    auto sync = system.openOutPort("Drums", OutRole::sync);
    EXPECT_EQ(system.connections("out 1"), Connections{"Synth"});
    EXPECT_EQ(system.connections("out 2"), Connections{"Drums"});
    sync = system.openOutPort("Synth", OutRole::sync);
    EXPECT_EQ(system.connections("out 1"), Connections{"Synth"});
    EXPECT_EQ(system.connections("out 2"), Connections{});

    ASSERT_TRUE(system.connect("out 2", "Other"));
    sequencer.reset();
    sync.reset();
    EXPECT_TRUE(system.inGraph()) << "a patchbay's connection keeps the client in";
    EXPECT_EQ(system.connections("out 2"), Connections{"Other"});
    system.awaitDevices(true);
    system.disconnect("out 2", "Other");
    EXPECT_TRUE(system.inGraph()) << "devices awaited";
    system.awaitDevices(false);
    EXPECT_FALSE(system.inGraph());
    EXPECT_FALSE(system.connect("out 1", "Other")) << "out of the graph";

    sequencer = system.openOutPort("Synth", OutRole::sequencer);
    system.removeOutputDevice("Synth");
    EXPECT_EQ(system.connections("out 1"), Connections{});
    EXPECT_EQ(system.addOutputDevice("Synth"), 0) << "back under its number";
    system.reconnectReturnedDevices();
    EXPECT_EQ(system.connections("out 1"), Connections{"Synth"});
    sequencer->send(Bytes{0xF8});
    EXPECT_EQ(system.sent(0), std::vector<Bytes>{{0xF8}});

    system.setAnswering(false);
    system.setAnswering(true);
    EXPECT_EQ(system.connections("out 1"), Connections{});
    EXPECT_FALSE(system.devicesConnected()) << "a port of the server that went is open";
    sequencer = system.openOutPort("Synth", OutRole::sequencer);
    EXPECT_TRUE(system.devicesConnected());
}

}  // namespace
}  // namespace kelmora
