/*
 * Qt tests of the panel's widgets, both on their own and inside a window. EventLog stands in for
 * PanelEvents and records each forwarded event as a string. send() delivers synthetic mouse events
 * straight to one widget. The tests check event order and that a disabled control gets none, plus
 * picture sizes and frames, where controls are placed, and the engine calls from the start/stop
 * button, Space and a knob drag.
 */
#include <QCoreApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "kelmora_panel.h"
#include "panel/performance_panel.h"
#include "panel_control.h"
#include "panel_in_window.h"
#include "panel_pictures.h"
#include "pixel_places.h"
#include "strip_geometry.h"
#include "test_core.h"

using kelmora::Control;

namespace {

// Records the events a control forwards, by name.
class EventLog : public kelmora::PanelEvents {
public:
    // The number is whatever PanelMouse carries. The expected list shows the left button as 1 and
    // the right as 2.
    void MouseDown(Control, int, const kelmora::PanelMouse& m) override {
        names.push_back("MouseDown " + std::to_string(m.button));
    }
    void MouseMove(Control, int, const kelmora::PanelMouse&) override {
        names.emplace_back("MouseMove");
    }
    void MouseUp(Control, int, const kelmora::PanelMouse& m) override {
        names.push_back("MouseUp " + std::to_string(m.button));
    }
    void Click(Control, int) override { names.emplace_back("Click"); }
    void DblClick(Control, int) override { names.emplace_back("DblClick"); }
    void Form_MouseDown(const kelmora::PanelMouse&) override {
        names.emplace_back("Form_MouseDown");
    }
    void Form_KeyDown(int16_t keyCode, int16_t shift) override {
        names.push_back("Form_KeyDown " + std::to_string(keyCode) + " " + std::to_string(shift));
    }
    void Form_KeyUp(int16_t keyCode, int16_t shift) override {
        names.push_back("Form_KeyUp " + std::to_string(keyCode) + " " + std::to_string(shift));
    }
    void PressLost() override { names.emplace_back("PressLost"); }

    std::vector<std::string> names;
};

// sendEvent delivers the event at once, without the window system. A release reports no buttons
// held, and any other type holds the given button. The default point (5, 5) lies inside the 20x20
// test areas.
void send(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at = {5, 5}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

using PanelWindow = kelmora::test::PanelInWindow;

}  // namespace

class PanelWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void clicksArriveInTheHandlersOrder();
    void disabledControlTakesNoMouse();
    void everyPictureHasItsSizeAndFrames();
    void panelStandsAtItsPlaceAndSelectsByClick();
    void startStopButtonAndSpaceRunTheEngineClock();
    void draggingAKnobSendsItsController();
};

void PanelWidgetsTest::clicksArriveInTheHandlersOrder() {
    EventLog log;
    ClickArea area(Control::ediSel, 1, nullptr);
    area.resize(20, 20);
    area.setEvents(&log);

    // A double click: the second press reports DblClick, and its release no Click.
    send(area, QEvent::MouseButtonPress, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, Qt::LeftButton);
    send(area, QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, Qt::LeftButton);
    // The right button clicks nothing; a left release away from the control neither.
    send(area, QEvent::MouseButtonPress, Qt::RightButton);
    send(area, QEvent::MouseButtonRelease, Qt::RightButton);
    send(area, QEvent::MouseButtonPress, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, Qt::LeftButton, {40, 5});

    // One press and release give MouseDown, MouseUp and Click. The DblClick takes the place of the
    // second MouseDown. The right button yields its MouseDown and MouseUp with 2 but no Click, and
    // the release at x = 40 lies outside the 20-pixel area.
    const std::vector<std::string> expected = {
        "MouseDown 1", "MouseUp 1", "Click",       "DblClick",  "MouseUp 1",
        "MouseDown 2", "MouseUp 2", "MouseDown 1", "MouseUp 1",
    };
    QCOMPARE(log.names, expected);
}

void PanelWidgetsTest::disabledControlTakesNoMouse() {
    EventLog log;
    ClickArea area(Control::knobSprite, 3, nullptr);
    area.resize(20, 20);
    area.setEvents(&log);
    // Once disabled, not even MouseDown reaches the log.
    area.setEnabled(false);
    send(area, QEvent::MouseButtonPress, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, Qt::LeftButton);
    QVERIFY(log.names.empty());
}

void PanelWidgetsTest::everyPictureHasItsSizeAndFrames() {
    constexpr double kDense = 2;
    const PanelPictures pictures(PixelPlaces(kelmora::designedLayout(), 15, 15), kDense);
    // For every strip and lamp control, each instance's picture must have twice-dense pixels and
    // the size of its strip geometry, with all lamps sharing kStepLampStrip.
    for (int kind = 0; kind < kelmora::kControlKinds; ++kind) {
        const auto c = static_cast<Control>(kind);
        const kelmora::ControlInfo& info = kelmora::controlInfo(c);
        if (info.kind != kelmora::ControlKind::Strip && info.kind != kelmora::ControlKind::Lamp) {
            continue;
        }
        for (int i = 0; i < info.count; ++i) {
            const QPixmap& picture = pictures.forControl(c, i);
            const kelmora::StripGeometry strip = info.kind == kelmora::ControlKind::Lamp
                                                     ? kelmora::kStepLampStrip
                                                     : kelmora::stripGeometry(c, i);
            const QString what = QStringLiteral("%1(%2)").arg(info.name).arg(i);
            QCOMPARE(picture.devicePixelRatio(), kDense);
            QVERIFY2(picture.deviceIndependentSize() == QSizeF(strip.width, strip.height),
                     qPrintable(what));
            // Integer division counts only whole frames, so a partial frame at the end does not
            // make up for a missing one.
            const int length = strip.vertical ? strip.height : strip.width;
            // Every frame in use is whole, the knobs' last one included.
            QVERIFY2(length / strip.frameSize >= strip.frames, qPrintable(what));
        }
    }
    QCOMPARE(pictures.forControl(Control::Image1, 1).deviceIndependentSize(), QSizeF(317, 318));
}

void PanelWidgetsTest::panelStandsAtItsPlaceAndSelectsByClick() {
    {
        PanelWindow small(QSize(300, 200));
        QCOMPARE(small.kelmoraPanel->pos(), QPoint(0, 0));  // pinned, not pushed off the top left
    }
    PanelWindow p(QSize(800, 600));
    KelmoraPanel& panel = *p.kelmoraPanel;
    // The panel keeps 651x399 in an 800x600 window, so any extra room goes into centring, not into
    // scaling.
    QCOMPARE(panel.size(), QSize(651, 399));
    // Centred across the window's outer width.
    QVERIFY(std::abs(2 * panel.pos().x() + 651 - p.window.frameGeometry().width()) <= 2);
    // Geometries are relative to the panel and belong to index 0 of each control.
    const std::pair<Control, QRect> places[] = {
        {Control::SelEditPicture, QRect(73, 32, 69, 24)},
        {Control::Check1, QRect(178, 11, 36, 44)},
        {Control::knobSprite, QRect(22, 79, 36, 32)},
        {Control::LEDBar, QRect(175, 264, 298, 14)},
        {Control::knobTempo, QRect(345, 345, 36, 32)},
    };
    for (const auto& [control, rect] : places)
        QCOMPARE(panel.control(control, 0)->geometry(), rect);

    QCOMPARE(panel.frame(Control::SelEditPicture, 2), 0);  // the pictures' first selection
    // Clicking ediSel 1 selects module 1, and the edit pictures move their selected frame from
    // picture 2 to picture 1.
    QTest::mouseClick(panel.control(Control::ediSel, 1), Qt::LeftButton);
    QCOMPARE(p.t.session->editSel, int16_t{1});
    QCOMPARE(panel.frame(Control::SelEditPicture, 1), 0);
    QCOMPARE(panel.frame(Control::SelEditPicture, 2), 1);
}

void PanelWidgetsTest::startStopButtonAndSpaceRunTheEngineClock() {
    PanelWindow p(QSize(800, 600));
    KelmoraPanel& panel = *p.kelmoraPanel;
    const kelmora::Session& s = *p.t.session;
    p.t.session->perfRecord.tempo = 120;
    const auto calls = [&p](const char* name) { return p.t.log.named(name).size(); };

    // The first click starts playback and shows the button lit (frame 1).
    QTest::mouseClick(panel.control(Control::startStopButton, 0), Qt::LeftButton);
    QVERIFY(s.bPlaying);
    QCOMPARE(p.t.log.named("StartKelmoraTimer32"),
             (std::vector<kelmora::test::Call>{{"StartKelmoraTimer32", {20, 0}}}));
    QCOMPARE(panel.frame(Control::startStopButton, 0), 1);

    // Space typed into the window: the panel holds its focus and toggles.
    QVERIFY(QTest::qWaitForWindowActive(&p.window));
    QTest::keyClick(p.window.windowHandle(), Qt::Key_Space);
    QVERIFY(!s.bPlaying);
    QCOMPARE(calls("StopKelmoraTimer32"), std::size_t{1});
    QCOMPARE(panel.frame(Control::startStopButton, 0), 0);
    QTest::keyClick(p.window.windowHandle(), Qt::Key_Space);
    QVERIFY(s.bPlaying);
    QCOMPARE(calls("StartKelmoraTimer32"), std::size_t{2});
    // With Shift held, Space does nothing.
    QTest::keyClick(p.window.windowHandle(), Qt::Key_Space, Qt::ShiftModifier);
    QVERIFY(s.bPlaying);
}

void PanelWidgetsTest::draggingAKnobSendsItsController() {
    PanelWindow p(QSize(800, 600));
    PanelControl& cutoff = *p.kelmoraPanel->control(Control::knobSprite, 0);
    p.t.session->perfRecord.knobValue[0] = 64;
    // The press at y = 20 sets the drag's starting point, and each later move is measured from it.
    send(cutoff, QEvent::MouseButtonPress, Qt::LeftButton, {18, 20});
    send(cutoff, QEvent::MouseMove, Qt::LeftButton, {18, 14});   // 6 px up: 65
    // Only the vertical rise is shown to matter. This move also shifts x by 12 and leaves the
    // control, and the value still follows the 60-pixel rise.
    send(cutoff, QEvent::MouseMove, Qt::LeftButton, {30, -40});  // 60 px up: 74
    send(cutoff, QEvent::MouseButtonRelease, Qt::LeftButton, {30, -40});
    // The release at the last point adds no call, so exactly the two moves reach the engine.
    QCOMPARE(p.t.log.named("SetController32"),
             (std::vector<kelmora::test::Call>{{"SetController32", {0, 65}},
                                               {"SetController32", {0, 74}}}));
    QCOMPARE(p.kelmoraPanel->frame(Control::knobSprite, 0), kelmora::knobFrame(74));
}

QTEST_MAIN(PanelWidgetsTest)
#include "panel_widgets_test.moc"
