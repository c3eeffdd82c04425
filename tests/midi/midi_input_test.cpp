/*
 * Checks MidiInput against a LoopbackSystem, whose inject calls hand it bytes as if a device with
 * that index had sent them. The OpenInput fixture opens "Keys" and starts delivery, and the tests
 * read the queue through queueCount, currentMessage and discardCurrentMessage. Arrivals queue only
 * between startDelivery and stopDelivery or close. Close empties the queue, and after a reopen
 * nothing is queued until delivery starts again. The status filter and the message-events switch
 * outlast a close.
 */
#include "midi/midi_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "midi/loopback_system.h"

namespace kelmora {
namespace {

// Counts messagesWaiting calls. It is atomic because the threaded test reads it while another
// thread's injections can raise it.
class CountingListener : public MidiInputListener {
public:
    void messagesWaiting() override { ++calls; }
    std::atomic<int> calls{0};
};

// Two loopback input devices; the control has "Keys" (device 0) open and delivering.
struct OpenInput : ::testing::Test {
    // Devices take indices in the order they are added, so inject(0, ...) comes from "Keys" and
    // inject(1, ...) from "Pads".
    OpenInput() {
        system.addInputDevice("Keys");
        system.addInputDevice("Pads");
        input.open("Keys");
        input.startDelivery();
    }

    // Reads and then discards each message, oldest first, until the queue is empty, because
    // reading alone does not consume a message.
    std::vector<MidiShortMessage> drain() {
        std::vector<MidiShortMessage> messages;
        while (input.queueCount() > 0) {
            messages.push_back(input.currentMessage());
            input.discardCurrentMessage();
        }
        return messages;
    }

    LoopbackSystem system;
    // Declared after system, so system is already constructed when input is handed it.
    MidiInput input{system};
};

TEST_F(OpenInput, QueuesOldestFirstAsThreeBytes) {
    system.inject(0, {0x90, 60, 100});
    system.inject(0, {0xC2, 5});                       // two bytes: data 2 reads 0
    system.inject(0, {0xF0, 0x43, 0x10, 0x4C, 0xF7});  // longer: its first three
    system.inject(0, {0x3C, 0x40});                    // no status byte
    // An empty injection queues nothing.
    system.inject(0, {});
    system.inject(1, {0x90, 1, 1});  // device not open

    // Only the first three injections are queued; the status-less, empty and not-open-device ones
    // are not.
    EXPECT_EQ(input.queueCount(), 3);
    EXPECT_EQ(input.currentMessage(), (MidiShortMessage{0x90, 60, 100}));
    EXPECT_EQ(input.queueCount(), 3) << "reading the current message does not consume it";
    EXPECT_EQ(drain(),
              (std::vector<MidiShortMessage>{{0x90, 60, 100}, {0xC2, 5, 0}, {0xF0, 0x43, 0x10}}));

    // With the queue empty, the current message reads as a default MidiShortMessage, and a discard
    // leaves the count at 0.
    EXPECT_EQ(input.currentMessage(), MidiShortMessage{});
    input.discardCurrentMessage();
    EXPECT_EQ(input.queueCount(), 0);
}

TEST_F(OpenInput, DropsArrivalsWhileStoppedAndEmptiesOnClose) {
    system.inject(0, {0x90, 1, 1});
    // Stopping keeps what is already queued but drops later arrivals, so {2, 2} never appears.
    input.stopDelivery();
    system.inject(0, {0x90, 2, 2});
    EXPECT_EQ(drain(), (std::vector<MidiShortMessage>{{0x90, 1, 1}}));

    input.startDelivery();
    system.inject(0, {0x90, 3, 3});
    // Close drops {3, 3}, which was still queued.
    input.close();
    EXPECT_FALSE(input.isOpen());
    EXPECT_EQ(input.queueCount(), 0);

    ASSERT_TRUE(input.open("Keys"));
    system.inject(0, {0x90, 4, 4});
    EXPECT_EQ(input.queueCount(), 0) << "a reopened device delivers only after a start";
    input.startDelivery();
    system.inject(0, {0x90, 5, 5});
    EXPECT_EQ(drain(), (std::vector<MidiShortMessage>{{0x90, 5, 5}}));
}

TEST_F(OpenInput, OpeningAnotherDeviceClosesTheFirst) {
    // Opening "Pads" closes "Keys", so device 0's message is not queued.
    ASSERT_TRUE(input.open("Pads"));
    input.startDelivery();
    system.inject(0, {0x90, 1, 1});
    system.inject(1, {0x90, 2, 2});
    EXPECT_EQ(drain(), (std::vector<MidiShortMessage>{{0x90, 2, 2}}));

    EXPECT_FALSE(input.open("Drums"));  // not listed
    EXPECT_FALSE(input.open(""));
    // After the two failed opens nothing is open, so "Pads" no longer is either.
    EXPECT_FALSE(input.isOpen());
    EXPECT_EQ(input.devices(), (std::vector<std::string>{"Keys", "Pads"}));
    // Returns the name when the device is listed and an empty string otherwise.
    EXPECT_EQ(input.listedName("Pads", {}, {}), "Pads");
    EXPECT_EQ(input.listedName("Drums", {}, {}), "");
}

TEST_F(OpenInput, FullQueueKeepsTheOldestMessages) {
    // Each message is made distinct by splitting i over two 7-bit data bytes; for example, i = 130
    // gives {0x90, 2, 1}.
    for (uint32_t i = 0; i < MidiInputQueue::kCapacity + 5; ++i) {
        system.inject(0, {0x90, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>(i >> 7)});
    }
    // The five arrivals beyond capacity are dropped, so the head is still i = 0.
    EXPECT_EQ(input.queueCount(), static_cast<int>(MidiInputQueue::kCapacity));
    EXPECT_EQ(input.currentMessage(), (MidiShortMessage{0x90, 0, 0}));
    input.discardCurrentMessage();
    system.inject(0, {0xB0, 7, 7});  // room again: queued last
    EXPECT_EQ(drain().back(), (MidiShortMessage{0xB0, 7, 7}));
}

// The filter as the port opening leaves it: every status dropped, then real-time clock and
// active sensing, note-ons on four channels and controllers on one channel passed.
TEST_F(OpenInput, FilterLetsOnlyPassedStatusesIntoTheQueue) {
    // Passing true drops a status. The kinds plus the channel offsets cover every status from 0x80
    // to 0xFF.
    for (int c = 0; c < 16; ++c) {
        for (int kind : {0x90, 0x80, 0xB0, 0xA0, 0xC0, 0xE0, 0xF0, 0xD0}) {
            input.setStatusFilter(static_cast<uint8_t>(kind + c), true);
        }
    }
    input.setStatusFilter(0xFE, false);
    input.setStatusFilter(0xF8, false);
    for (int status : {0x90, 0x91, 0x99, 0x9F, 0xB9}) {
        input.setStatusFilter(static_cast<uint8_t>(status), false);
    }
    input.setStatusFilter(0x10, false);  // not a status: ignored

    input.close();  // the filter outlives a reopen
    ASSERT_TRUE(input.open("Keys"));
    input.startDelivery();
    // One message per status, in ascending order, so the expected list also shows that queue order
    // follows arrival order.
    for (int status = 0x80; status <= 0xFF; ++status) {
        system.inject(0, {static_cast<uint8_t>(status), 1, 2});
    }

    std::vector<int> passed;
    for (const MidiShortMessage& m : drain()) {
        passed.push_back(m.status);
    }
    EXPECT_EQ(passed, (std::vector<int>{0x90, 0x91, 0x99, 0x9F, 0xB9, 0xF8, 0xFE}));

    // Only the injection made while 0xB9 is passed gets queued.
    input.setStatusFilter(0xB9, true);  // as around each step's poll while playing
    system.inject(0, {0xB9, 7, 1});
    input.setStatusFilter(0xB9, false);
    system.inject(0, {0xB9, 7, 2});
    EXPECT_EQ(drain(), (std::vector<MidiShortMessage>{{0xB9, 7, 2}}));
}

TEST_F(OpenInput, MessageEventsCallTheListenerOncePerQueuedMessage) {
    CountingListener listener;
    input.setMessageListener(&listener);
    system.inject(0, {0x90, 1, 1});
    EXPECT_EQ(listener.calls, 0) << "events start off";

    // Switching on, as when playback stops: stop, discard what waits, events on, start.
    input.stopDelivery();
    drain();
    input.setMessageEvents(true);
    input.startDelivery();
    EXPECT_EQ(listener.calls, 0);

    // The filtered note-off is never queued and raises no call, so the count matches queued
    // messages only.
    input.setStatusFilter(0x80, true);
    system.inject(0, {0x90, 2, 2});
    system.inject(0, {0x80, 2, 0});  // filtered: no event
    system.inject(0, {0x90, 3, 3});
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(input.queueCount(), 2);

    input.setMessageEvents(false);
    system.inject(0, {0x90, 4, 4});
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(input.queueCount(), 3) << "with events off, messages wait to be polled";

    input.close();
    input.setMessageListener(nullptr);
    // With the listener cleared, the message still queues but calls no one.
    input.setMessageEvents(true);
    ASSERT_TRUE(input.open("Keys"));
    input.startDelivery();
    system.inject(0, {0x90, 5, 5});
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(input.queueCount(), 1);
}

TEST_F(OpenInput, MessagesFromAnotherThreadArriveWholeAndInOrder) {
    constexpr int kMessages =
        1000;  // below the capacity, so none is dropped however they interleave
    CountingListener listener;
    input.setMessageListener(&listener);
    input.setMessageEvents(true);

    // Injects from a second thread while this thread polls, using the same two-byte encoding of i.
    std::thread sender([this] {
        for (int i = 0; i < kMessages; ++i) {
            system.inject(0, {0x90, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>(i >> 7)});
        }
    });
    int received = 0;
    bool inOrder = true;
    // Spins with a yield until each message arrives; the i-th one received must be the i-th one
    // sent.
    while (received < kMessages) {
        if (input.queueCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        const MidiShortMessage m = input.currentMessage();
        input.discardCurrentMessage();
        inOrder = inOrder && m == MidiShortMessage{0x90, static_cast<uint8_t>(received & 0x7F),
                                                   static_cast<uint8_t>(received >> 7)};
        ++received;
    }
    sender.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(listener.calls, kMessages);
    EXPECT_EQ(input.queueCount(), 0);
}

}  // namespace
}  // namespace kelmora
