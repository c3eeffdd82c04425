#include "app/midi_connection_watch.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <thread>

#include "core/midi_ports.h"
#include "test_core.h"

namespace {

constexpr int kPatience = 60000;  // ms; only keeps a broken wake-up from hanging the suite

// The loopback devices chosen and opened, except the input "In A", which was away at the opening;
// a watch listening.
struct Watched {
    Watched() {
        kelmora::MidiConfig& c = t.session->midiConfig;
        c.inDevice = 0;
        c.outDevice = 1;
        c.syncDevice = -1;
        kelmora::loadMidiDeviceLists(t.core);
        t.midiSystem->renameInputDevice(0, "away");
        kelmora::openMidiPorts(t.core);
        t.log.clear();
    }

    // As the MIDI system's thread would: from a thread of its own.
    void tell(const std::function<void(MidiConnectionWatch&)>& what) {
        std::thread midiThread([this, &what] { what(watch); });
        midiThread.join();
    }
    std::size_t boxes() const { return t.log.named("showMessageBox").size(); }

    kelmora::test::TestCore t;
    MidiConnectionWatch watch{t.core, *t.midiSystem};
};

}  // namespace

class MidiConnectionWatchTest : public QObject {
    Q_OBJECT

private slots:
    void aLossIsToldOnceWhateverElseArrives() {
        Watched w;
        w.t.session->bPlaying = true;
        w.t.midiSystem->renameInputDevice(0, "In A");
        w.tell([](MidiConnectionWatch& watch) {
            watch.deviceAppeared();
            watch.connectionLost();
            watch.deviceAppeared();
        });
        QTRY_COMPARE_WITH_TIMEOUT(w.boxes(), std::size_t{1}, kPatience);
        QCoreApplication::processEvents();
        QCOMPARE(w.boxes(), std::size_t{1});
        QCOMPARE(w.t.log.named("StopPlay").size(), std::size_t{1});
        // The loss wins: nothing is opened on the lost system.
        QVERIFY(!w.t.midiIn.isOpen());
        QVERIFY(w.t.log.named("OpenMidiPort32").empty());

        w.tell([](MidiConnectionWatch& watch) { watch.connectionLost(); });
        QTRY_COMPARE_WITH_TIMEOUT(w.boxes(), std::size_t{2}, kPatience);
    }

    void anAppearanceOpensTheChosenDeviceThatWasAway() {
        Watched w;
        w.tell([](MidiConnectionWatch& watch) { watch.deviceAppeared(); });
        QCoreApplication::processEvents();
        QVERIFY(!w.t.midiIn.isOpen());

        w.t.midiSystem->renameInputDevice(0, "In A");
        w.tell([](MidiConnectionWatch& watch) { watch.deviceAppeared(); });
        QTRY_VERIFY_WITH_TIMEOUT(w.t.midiIn.isOpen(), kPatience);
        QCOMPARE(w.boxes(), std::size_t{0});
        // Delivering, with the control channel's controllers let through.
        const auto controller = static_cast<uint8_t>(0xB0 + w.t.session->midiConfig.controlChannel);
        w.t.midiSystem->inject(0, {controller, 7, 1});
        QCOMPARE(w.t.midiIn.queueCount(), 1);
    }

    // A MIDI system that tells of nothing (RtMidi's), or a JACK server that comes back: the
    // chosen device that is away is tried again every second, and opened once it is there.
    void anAwaitedDeviceIsTriedEverySecondUntold() {
        Watched w;
        w.t.midiSystem->renameInputDevice(0, "In A");
        QTRY_VERIFY_WITH_TIMEOUT(w.t.midiIn.isOpen(), kPatience);
        QCOMPARE(w.t.session->midiUnopened, uint8_t{0});
        QCOMPARE(w.boxes(), std::size_t{0});
    }
};

QTEST_GUILESS_MAIN(MidiConnectionWatchTest)
#include "midi_connection_watch_test.moc"
