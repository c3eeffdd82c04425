#include "app/midi_input_notifier.h"

#include <QCoreApplication>
#include <QTest>
#include <thread>

#include "test_core.h"

namespace {

constexpr int kPatience = 60000;  // ms; only keeps a broken wake-up from hanging the suite

// Input "In A" open and delivering, controllers on channel 1 moving knob 0, a notifier
// listening with message events on.
struct ListeningInput {
    ListeningInput() {
        t.midiIn.open("In A");
        t.midiIn.startDelivery();
        t.midiIn.setMessageEvents(true);
    }

    // As the MIDI system's thread would: from a thread of its own.
    void arrive(uint8_t value) {
        std::thread midiThread([this, value] { t.midiSystem->inject(0, {0xB0, 7, value}); });
        midiThread.join();
    }

    kelmora::test::TestCore t;
    MidiInputNotifier notifier{t.core};
};

}  // namespace

class MidiInputNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void aBurstFromTheMidiThreadIsHandledOnTheWindowThread() {
        ListeningInput in;
        for (uint8_t value : {10, 20, 30}) in.arrive(value);
        QTRY_COMPARE_WITH_TIMEOUT(in.t.midiIn.queueCount(), 0, kPatience);
        QCOMPARE(in.t.session->perfRecord.knobValue[0], 30);
        // Handled by the window's event loop, not message by message as they arrived: one
        // redraw, with the last value.
        QCOMPARE(in.t.log.named("refreshKnob").size(), std::size_t{1});

        in.arrive(40);
        QTRY_COMPARE_WITH_TIMEOUT(in.t.session->perfRecord.knobValue[0], 40, kPatience);
    }

    void aWakeUpAfterTheEventsWentOffLeavesTheQueueToTheTick() {
        ListeningInput in;
        in.arrive(10);
        in.t.midiIn.setMessageEvents(false);
        QCoreApplication::processEvents();
        QCOMPARE(in.t.midiIn.queueCount(), 1);
        QCOMPARE(in.t.session->perfRecord.knobValue[0], 0);
    }
};

QTEST_GUILESS_MAIN(MidiInputNotifierTest)
#include "midi_input_notifier_test.moc"
