/*
 * Drives the MIDI setup, MIDI output, MIDI input, caption and phrase memorizer windows through the
 * main window's menu, as a user would, and checks what each leaves behind: the session's MIDI
 * config, the log of core calls, the message list and the files in the test folder. Each test
 * builds a Windows fixture, which wires one kelmora::Core over a TestCore's fakes to the main
 * window and the setup windows, then runs start-up's loading. whileOpen then triggers a menu item
 * and runs checks inside the modal dialog it opens. Widgets are found by object name, combo
 * entries are picked by keys, and Tab order is read from the focus chain.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/config_files.h"
#include "core/defaults.h"
#include "core/midi_ports.h"
#include "kelmora_master.h"
#include "midi_setup_windows.h"
#include "scripted_dialogs.h"
#include "test_core.h"

namespace {

using kelmora::test::TestCore;

// The main window and the MIDI setup windows over a fresh test session after start-up's load,
// over the test core's MIDI devices or the given ones.
struct Windows {
    // Core is a member, so it already exists when this body runs. The body hands core to both
    // windows, hooks the setup windows to the menus, and runs the main window's load and the panel
    // load. It then clears the log, so each test sees only the calls it causes.
    explicit Windows(kelmora::test::Devices* devices = nullptr) : devices_(devices) {
        window.setCore(core);
        setup.setCore(core);
        setup.connectMenus();
        window.setCentralWidget(new QWidget);
        window.MDIForm_Load();
        kelmora::loadPanel(core);
        test.log.clear();
    }
    kelmora::MidiConfig& config() { return test.session->midiConfig; }
    void fillLists() { kelmora::loadMidiDeviceLists(core); }
    // Start-up's reading of a kelmora.cfg that holds these devices, then of the device lists.
    void startUpWith(const kelmora::MidiDeviceNumbers& stored) {
        test.session->storedMidiDevices = stored;
        kelmora::setDeviceNumbers(config(), stored);
        fillLists();
    }
    // Runs `inside` on the modal window that menu item `name` opens, while it is open.
    void whileOpen(const char* name, const std::function<void(QWidget&)>& inside) {
        bool ran = false;
        // The timer is queued before the trigger because the menu item opens its window modally.
        // The zero-delay callback then runs inside that window's own event loop, while the window
        // is open. A menu item that returns without such a loop leaves the callback unrun, and
        // QVERIFY(ran) below fails.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal != nullptr);
            ran = true;
            inside(*modal);
            // Closing a window the checks left open ends its event loop, so trigger() can return.
            if (modal->isVisible()) modal->close();
        });
        window.menuItem(name)->trigger();
        QVERIFY(ran);
    }

    // Members are built in declaration order: devices_ must stay above core, whose initializer
    // reads it, and so must test, window and setup, from which core is built.
    TestCore test;
    kelmora::test::Devices* devices_;
    kelmora::test::ScriptedDialogs dialogs;
    KelmoraMaster window{dialogs};
    MidiSetupWindows setup{window};
    kelmora::Core core{*test.session,
                       test.engine,
                       test.panel,
                       window,
                       test.pump,
                       devices_ != nullptr ? devices_->in : test.midiIn,
                       devices_ != nullptr ? devices_->out : test.midiOut,
                       setup,
                       test.folder.path()};
};

// The object names of the widgets that Tab reaches from `first`, in order, `count` of them.
QStringList tabChain(QWidget& first, int count) {
    QStringList names;
    QWidget* w = &first;
    while (names.size() < count) {
        // Only widgets that take Tab focus and would show with their window are counted, so hidden
        // or click-only widgets are skipped. First is itself counted when it qualifies.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(w->window())) {
            names << w->objectName();
        }
        w = w->nextInFocusChain();
        // A chain shorter than count stops at the wrap back to first and returns fewer names,
        // which fails the caller's comparison.
        if (w == &first) break;
    }
    return names;
}

template <class T>
T* child(QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    // A missing widget aborts the whole test run, not just one test, so callers can use the result
    // without a null check.
    if (found == nullptr) qFatal("no child %s", qPrintable(name));
    return found;
}

QString text(QWidget& parent, const QString& box) {
    return child<QLineEdit>(parent, box)->text();
}

// Picks the entry with the keys, as a user does: that chooses it.
void choose(QComboBox* list, const QString& entry) {
    // Keys move one step at a time from the current index to the wanted one, so the list reacts as
    // to a user's choice rather than to setCurrentIndex. An entry not in the list fails the
    // QVERIFY, which returns from this helper only.
    const int wanted = list->findText(entry);
    QVERIFY(wanted >= 0);
    while (list->currentIndex() < wanted) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > wanted) QTest::keyClick(list, Qt::Key_Up);
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    // A file that does not exist reads as an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class MidiSetupWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Each list puts "(none)" at index 0, so device n shows at index n + 1: inDevice 1 shows "In
    // B", outDevice 2 "Out C", and syncDevice 0 "Out A".
    void midiSetupListsDevicesByNameAndStoresTheChoice() {
        Windows w;
        w.config().inDevice = 1;
        w.config().outDevice = 2;
        w.config().syncDevice = 0;
        w.config().syncOffset = -2;
        w.fillLists();
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("MIDI Setup"));
            auto* in = child<QComboBox>(dialog, "ComboMidiIn");
            auto* out = child<QComboBox>(dialog, "ComboMidiOut");
            QCOMPARE(in->count(), 3);  // "(none)", then the two devices
            QCOMPARE(in->currentText(), QStringLiteral("In B"));
            QCOMPARE(out->currentText(), QStringLiteral("Out C"));
            QCOMPARE(child<QComboBox>(dialog, "ComboSyncOut")->currentText(),
                     QStringLiteral("Out A"));
            QCOMPARE(text(dialog, "syncOffsetCheck"), QStringLiteral("-2"));
            QCOMPARE(tabChain(*child<QPushButton>(dialog, "cmdOK"), 6),
                     (QStringList{"cmdOK", "cmdCancel", "ComboMidiIn", "ComboMidiOut",
                                  "ComboSyncOut", "syncOffsetCheck"}));
            // "Out B" sits at index 2, so OK stores outDevice 2 − 1 = 1.
            choose(out, QStringLiteral("Out B"));
            child<QLineEdit>(dialog, "syncOffsetCheck")->setText("7");
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        });
        QCOMPARE(w.config().outDevice, int16_t{1});
        QCOMPARE(w.config().syncOffset, int16_t{4});
        const std::vector<uint8_t> written =
            fileBytes(w.test.folder.path() / kelmora::kConfigFileName);
        // OK writes kelmora.cfg as 518 bytes, and byte 496 holds outDevice, here 1. OK also leaves
        // the input port open.
        QCOMPARE(written.size(), std::size_t{518});
        QCOMPARE(int{written[496]}, 1);
        QVERIFY(w.test.midiIn.isOpen());
    }

    // A first start: every list offers "(none)" and shows it; an output alone is a working set-up.
    void midiSetupOffersNoneAndWarnsOnlyWithoutAnOutput() {
        Windows w;
        w.fillLists();
        const QStringList lists{"ComboMidiIn", "ComboMidiOut", "ComboSyncOut"};
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            for (const QString& name : lists) {
                auto* list = child<QComboBox>(dialog, name);
                QCOMPARE(list->itemText(0), QStringLiteral("(none)"));
                QCOMPARE(list->currentText(), QStringLiteral("(none)"));
            }
            auto* out = child<QComboBox>(dialog, "ComboMidiOut");
            choose(out, QStringLiteral("Out A"));
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        // The unchosen lists store −1 for "(none)", and "Out A", the first output, is device 0.
        // Because an output is set, no message is shown.
        QCOMPARE(w.config().inDevice, int16_t{-1});
        QCOMPARE(w.config().outDevice, int16_t{0});
        QCOMPARE(w.config().syncDevice, int16_t{-1});
        QVERIFY(w.dialogs.messages.empty());

        // "(none)" chosen as the output: MIDI is disabled, and the user is told.
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            QCOMPARE(child<QComboBox>(dialog, "ComboMidiOut")->currentText(),
                     QStringLiteral("Out A"));
            choose(child<QComboBox>(dialog, "ComboMidiOut"), QStringLiteral("(none)"));
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        QCOMPARE(w.config().outDevice, int16_t{-1});
        QCOMPARE(w.dialogs.messages.size(), std::size_t{1});
        QVERIFY(w.dialogs.messages[0].find("MIDI has been disabled.") != std::string::npos);
    }

    // Outputs but no input device: the dialog opens, its input list offering only "(none)", and
    // an output chosen there is a working set-up.
    void midiSetupOpensWithoutAnInputDevice() {
        kelmora::test::Devices devices(0, 2);
        Windows w(&devices);
        w.fillLists();
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("MIDI Setup"));
            auto* in = child<QComboBox>(dialog, "ComboMidiIn");
            QCOMPARE(in->count(), 1);
            QCOMPARE(in->currentText(), QStringLiteral("(none)"));
            auto* out = child<QComboBox>(dialog, "ComboMidiOut");
            choose(out, QStringLiteral("Out 1"));
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        QCOMPARE(w.config().inDevice, int16_t{-1});
        QCOMPARE(w.config().outDevice, int16_t{1});
        QVERIFY(w.dialogs.messages.empty());
        // The output port is opened by the device's name, so the last OpenMidiPort32 entry reads
        // "Out 1".
        QCOMPARE(w.test.log.named("OpenMidiPort32").back().text, std::string("Out 1"));
    }

    // Started before any device was listed: once devices are present, the dialog shows the stored
    // positions, and an OK without a change keeps them, stored and for the run; Play then reaches
    // the devices.
    void midiSetupAfterAStartWithoutDevicesShowsTheStoredChoice() {
        kelmora::test::Devices devices(0, 0);
        Windows w(&devices);
        const kelmora::MidiDeviceNumbers stored{.inDevice = 1, .outDevice = 3, .syncDevice = 2};
        w.startUpWith(stored);
        // Start-up's port opening finds no devices and shows the one message counted at the end of
        // this test.
        kelmora::MidiInit(w.core);
        // The devices appear only after start-up. The dialog opened afterwards can show positions
        // In 1, Out 3 and Out 2, which did not exist at start-up.
        for (int i = 0; i < 2; ++i) devices.system.addInputDevice("In " + std::to_string(i));
        for (int i = 0; i < 4; ++i) devices.system.addOutputDevice("Out " + std::to_string(i));
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            QCOMPARE(child<QComboBox>(dialog, "ComboMidiIn")->currentText(),
                     QStringLiteral("In 1"));
            QCOMPARE(child<QComboBox>(dialog, "ComboMidiOut")->currentText(),
                     QStringLiteral("Out 3"));
            QCOMPARE(child<QComboBox>(dialog, "ComboSyncOut")->currentText(),
                     QStringLiteral("Out 2"));
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        // An OK with no change leaves the run's numbers and the stored numbers at the start-up
        // values.
        QVERIFY(kelmora::deviceNumbers(w.config()) == stored);
        QVERIFY(w.test.session->storedMidiDevices == stored);

        // Play now opens by name the output and sync ports that start-up could not open, and the
        // input as well.
        kelmora::reopenMidiPortsForPlay(w.core);
        QCOMPARE(w.test.log.named("OpenMidiPort32").back().text, std::string("Out 3"));
        QCOMPARE(w.test.log.named("OpenSyncPort32").back().text, std::string("Out 2"));
        QVERIFY(devices.in.isOpen());
        QVERIFY(!devices.system.sent(3).empty());             // the probe
        QCOMPARE(w.dialogs.messages.size(), std::size_t{1});  // start-up's, without devices
    }

    // A start with fewer devices: the dialog shows each list's last device, the run takes what it
    // shows, and kelmora.cfg keeps the stored device of every list the user did not choose in.
    void midiSetupOkStoresOnlyTheListsChosenIn() {
        kelmora::test::Devices devices(1, 2);
        Windows w(&devices);
        const kelmora::MidiDeviceNumbers stored{.inDevice = 1, .outDevice = 3, .syncDevice = 2};
        w.startUpWith(stored);
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            // The stored in 1 and out 3 lie beyond the one input and two outputs, so each list
            // falls back to its last device, In 0 and Out 1. The sync list is then set to Out 0 by
            // keys.
            QCOMPARE(child<QComboBox>(dialog, "ComboMidiIn")->currentText(),
                     QStringLiteral("In 0"));
            QCOMPARE(child<QComboBox>(dialog, "ComboMidiOut")->currentText(),
                     QStringLiteral("Out 1"));
            choose(child<QComboBox>(dialog, "ComboSyncOut"), QStringLiteral("Out 0"));
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        // The run takes what each list shows, giving {0, 1, 0}.
        const kelmora::MidiDeviceNumbers run{.inDevice = 0, .outDevice = 1, .syncDevice = 0};
        QVERIFY(kelmora::deviceNumbers(w.config()) == run);
        const std::vector<uint8_t> written =
            fileBytes(w.test.folder.path() / kelmora::kConfigFileName);
        QCOMPARE(written.size(), std::size_t{518});
        // The file keeps the stored 1 and 3 for the two lists left alone, and writes 0 only for
        // the sync list that was chosen in.
        QCOMPARE(int{written[494]}, 1);  // inDevice
        QCOMPARE(int{written[496]}, 3);  // outDevice
        QCOMPARE(int{written[514]}, 0);  // syncDevice
        QCOMPARE(w.test.log.named("OpenMidiPort32").back().text, std::string("Out 1"));
    }

    void midiSetupCancelStoresNothing() {
        Windows w;
        w.config().outDevice = 2;
        w.fillLists();
        w.whileOpen("mnuOptionsMidiSetup", [&](QWidget& dialog) {
            // setCurrentIndex is a programmatic change, not a key choice. Cancel must still
            // discard it.
            child<QComboBox>(dialog, "ComboMidiOut")->setCurrentIndex(0);
            QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        });
        QCOMPARE(w.config().outDevice, int16_t{2});
        // Cancel neither writes kelmora.cfg nor closes a port.
        QVERIFY(!std::filesystem::exists(w.test.folder.path() / kelmora::kConfigFileName));
        QVERIFY(w.test.log.named("CloseMidiPort32").empty());
    }

    void midiOutputOpensOnTheStoredValues() {
        Windows w;
        w.whileOpen("mnuOptionsMidiControl", [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Midi Output (Sequencer)"));
            // Values load as the boxes show them, some with a leading space, such as chan_2's "
            // 10".
            QCOMPARE(text(dialog, "newMapping_0"), QStringLiteral("12"));
            QCOMPARE(text(dialog, "newMapping_19"), QStringLiteral("-1"));
            QCOMPARE(text(dialog, "chan_2"), QStringLiteral(" 10"));
            QCOMPARE(text(dialog, "noteNum_6"), QStringLiteral("48"));
            QStringList expected;
            for (int k = 0; k < 6; ++k) expected << QStringLiteral("newMapping_%1").arg(k);
            expected << "chan_0"
                     << "offset_0"
                     << "vel_0";
            for (int k = 6; k < 12; ++k) expected << QStringLiteral("newMapping_%1").arg(k);
            expected << "chan_1"
                     << "offset_1"
                     << "vel_1";
            for (int k = 12; k < 20; ++k) expected << QStringLiteral("newMapping_%1").arg(k);
            for (int v = 0; v < 7; ++v) expected << QStringLiteral("noteNum_%1").arg(v);
            expected << "chan_2"
                     << "cmdOK"
                     << "cmdCancel";
            // expected holds 6 + 3 + 6 + 3 + 8 + 7 + 3 = 36 names, which are also passed to
            // tabChain as its count.
            QCOMPARE(tabChain(*child<QLineEdit>(dialog, "newMapping_0"), expected.size()),
                     expected);
            // 200 is beyond the MIDI data range, and the config ends with 127, the highest MIDI
            // data value.
            child<QLineEdit>(dialog, "vel_0")->setText("200");
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        QCOMPARE(int{w.config().velocity[0]}, 127);
        // This OK logs two Set103Vel32 calls and writes kelmora.cfg.
        QCOMPARE(w.test.log.named("Set103Vel32").size(), std::size_t{2});
        QVERIFY(std::filesystem::exists(w.test.folder.path() / kelmora::kConfigFileName));
    }

    void midiOutputCancelStoresNothing() {
        Windows w;
        w.whileOpen("mnuOptionsMidiControl", [&](QWidget& dialog) {
            child<QLineEdit>(dialog, "vel_0")->setText("20");
            QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        });
        QCOMPARE(int{w.config().velocity[0]}, 100);
        // Opening and cancelling log only clearStepInc, and the velocity stays at 100.
        QCOMPARE(w.test.log.names(), std::vector<std::string>{"clearStepInc"});
        QVERIFY(!std::filesystem::exists(w.test.folder.path() / kelmora::kConfigFileName));
    }

    void midiInputOpensOnTheStoredValuesAndStores() {
        Windows w;
        w.whileOpen("mnuOptionsMidiInput", [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Midi Input (Control)"));
            QCOMPARE(text(dialog, "newMapping_0"), QStringLiteral("12"));
            QCOMPARE(text(dialog, "newMapping_19"), QStringLiteral("31"));
            QCOMPARE(text(dialog, "chan"), QStringLiteral(" 1"));
            QCOMPARE(text(dialog, "pOff_0"), QStringLiteral(" 60"));
            QCOMPARE(text(dialog, "pOff_1"), QStringLiteral(" 36"));
            QStringList expected;
            for (int k = 0; k < 20; ++k) expected << QStringLiteral("newMapping_%1").arg(k);
            // In the Tab order, pOff_1 comes before pOff_0.
            expected << "chan"
                     << "pOff_1"
                     << "pOff_0"
                     << "pTriggChan"
                     << "cmdOK"
                     << "cmdCancel";
            QCOMPARE(tabChain(*child<QLineEdit>(dialog, "newMapping_0"), expected.size()),
                     expected);
            child<QLineEdit>(dialog, "newMapping_0")->setText("74");
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        });
        // ccMap is indexed by controller number and holds the mapping slot. Controller 74 now
        // leads to slot 0, and 12, which slot 0 held before, leads to −1.
        QCOMPARE(w.config().ccMap[74], int16_t{0});
        QCOMPARE(w.config().ccMap[12], int16_t{-1});
    }

    void captionEditorOpensOnTheCaptionsAndShowsTheNewOnes() {
        Windows w;
        w.test.session->knobLabel[3] = "Mine";
        w.whileOpen("mnuOtpionsCustomize", [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Label Customize"));
            QCOMPARE(text(dialog, "Text1_3"), QStringLiteral("Mine"));
            QCOMPARE(text(dialog, "Text1_2"), QStringLiteral("Env.Amt"));
            QStringList expected;
            for (int k = 0; k < 20; ++k) expected << QStringLiteral("Text1_%1").arg(k);
            expected << "cmdOK"
                     << "cmdCancel"
                     << "Command1";
            QCOMPARE(tabChain(*child<QLineEdit>(dialog, "Text1_0"), expected.size()), expected);
            auto* box = child<QLineEdit>(dialog, "Text1_0");
            box->clear();
            // The double quote is refused as it is typed, so typing a"b leaves "ab".
            QTest::keyClicks(box, "a\"b");
            QCOMPARE(box->text(), QStringLiteral("ab"));
            // Command1 replaces the shown captions, turning box 3 from "Mine" into "Decay".
            QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
            QCOMPARE(text(dialog, "Text1_3"), QStringLiteral("Decay"));
            child<QLineEdit>(dialog, "Text1_5")->setText("Acc");
            QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        });
        // OK stores box 3's caption in the session's knobLabel and box 5's in the panel's
        // userTitle, and it writes the labels file.
        QCOMPARE(w.test.session->knobLabel[3], std::string("Decay"));
        QCOMPARE(w.test.panel.userTitle[5], std::string("Acc"));
        QVERIFY(std::filesystem::exists(w.test.folder.path() / kelmora::kLabelsFileName));
    }

    void phraseMemorizerTakesNotesWhileOpenAndEndsLearnMode() {
        Windows w;
        w.test.session->bPlaying = true;
        w.whileOpen("mnuToolsLearn", [&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("1039K Memorizer"));
            // Learn mode is on for as long as the window is open.
            QVERIFY(w.test.session->perfRecord.learnMode != kelmora::kFalse);
            QCOMPARE(child<QLabel>(dialog, "currMidiMessageText")->text(), QStringLiteral("NONE"));
            QVERIFY(!child<QPushButton>(dialog, "StoreButton")->isEnabled());
            // Note 60 on channel 0 reaches the window, whose text shows the channel 1-based, as "(
            // 1)". Until a note arrives, Store stays disabled.
            w.setup.setMidiMessage(60, 0);
            QCOMPARE(child<QLabel>(dialog, "currMidiMessageText")->text(),
                     QStringLiteral(" 60( 1)"));
            QVERIFY(child<QCheckBox>(dialog, "pattMap_0")->isEnabled());
            // Key 1 checks the first module box, S stores and enables EditButton, and Escape
            // closes the window.
            QTest::keyClick(&dialog, Qt::Key_1);
            QVERIFY(child<QCheckBox>(dialog, "pattMap_0")->isChecked());
            QTest::keyClick(&dialog, Qt::Key_S);
            QVERIFY(child<QPushButton>(dialog, "EditButton")->isEnabled());
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        });
        // Opening the window first stopped playback. Closing it ended learn mode, and the stored
        // slot marked the session dirty.
        QCOMPARE(w.test.log.names().front(), std::string("StopPlay"));
        QCOMPARE(w.test.session->perfRecord.learnMode, kelmora::kFalse);
        QCOMPARE(w.test.session->perfRecord.phraseMem[60].used, kelmora::kTrue);
        QVERIFY(w.test.session->bDirty);
    }
};

// QTEST_MAIN supplies main, which creates the QApplication the widgets need and runs each private
// slot as a test. The moc include supplies the Q_OBJECT code for this class, which is declared in
// a .cpp file.
QTEST_MAIN(MidiSetupWindowsTest)
#include "midisetup_windows_test.moc"
