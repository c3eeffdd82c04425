/*
 * Qt Test cases for AboutWindow: the pixel sizes of its two pictures and child widgets, and how
 * clicks, double-clicks, key releases, a hotspot and focus loss either show the second picture or
 * hide the window. Events are sent with QTest to whichever child lies at the point, as a real
 * click would land. https URLs are routed to an OpenedUrls collector in init and unrouted in
 * cleanup, so a hotspot click records its address instead of reaching the system browser.
 */
#include "about_window.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "about_pictures.h"

namespace {

// QRect's right() and bottom() are inclusive, so the loops cover the box's full width and height.
bool allBlack(const QImage& image, const QRect& box) {
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixelColor(x, y) != Qt::black) return false;
        }
    }
    return true;
}

// Clicks whatever lies on top at `pos` of the window, as the user's click would reach it.
void clickAt(QWidget& window, QPoint pos) {
    QWidget* target = window.childAt(pos);
    // Points on the border, outside every child, go to the window itself.
    if (target == nullptr) target = &window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, pos));
}

void showActive(AboutWindow& about) {
    about.showSplash();
    // Activation is asynchronous; the wait makes the key and focus tests start from an active
    // window.
    about.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&about));
}

const QPoint kOnTitleOnly(60, 60);  // the title picture's upper half
// Image1 sits at (3, 3), so this is (124, 350). That is 100 px right and 8 px down into Label1's
// rectangle (24, 342, 277, 19), and inside Image2's (3, 182, 328, 182), so Image2 covers it once
// shown.
const QPoint kOnHotspot(3 + 21 + 100, 3 + 339 + 8);

}  // namespace

// Collects what the shell would be asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Before each test, QDesktopServices::openUrl on an https URL calls open on this object
    // instead of the system handler.
    void init() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open"); }
    void cleanup() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        opened.urls.clear();
    }

    void picturesKeepTheirPixelSizes();
    void firstClickAddsSecondPictureNextHides();
    void keyReleasesToggleKeyPressesDoNot();
    void doubleClickOnTitleHidesAtOnce();
    void hotspotOpensTheAddressWhenThereIsOne();
    void losingTheFocusHides();
    void helpAboutReturnsWhenHidden();

private:
    OpenedUrls opened;
};

void AboutWindowTest::picturesKeepTheirPixelSizes() {
    const QImage plain = drawTitlePicture(QStringLiteral("1.2.3"), QString());
    QCOMPARE(plain.size(), QSize(328, 361));
    QCOMPARE(drawSecondPicture().size(), QSize(328, 182));
    const QRect address(kAddressLeft, kAddressTop, kAddressWidth, kAddressHeight);
    // With no address the address box stays black; with one, something is drawn there.
    QVERIFY(allBlack(plain, address));
    QVERIFY(
        !allBlack(drawTitlePicture(QStringLiteral("1.2.3"), "https://kelmora.invalid/"), address));

    AboutWindow about(QString{});
    // 6 px larger than the title picture each way: a 3 px border all round.
    QCOMPARE(about.size(), QSize(334, 367));
    QCOMPARE(about.findChild<QLabel*>("Image1")->geometry(), QRect(3, 3, 328, 361));
    QCOMPARE(about.findChild<QLabel*>("Image2")->geometry(), QRect(3, 182, 328, 182));
    QCOMPARE(about.findChild<QWidget*>("Label1")->geometry(), QRect(24, 342, 277, 19));
    QCOMPARE(about.findChild<QLabel*>("Label2")->geometry(), QRect(252, 3, 76, 13));
}

void AboutWindowTest::firstClickAddsSecondPictureNextHides() {
    AboutWindow about(QString{});
    showActive(about);
    auto* image2 = about.findChild<QLabel*>("Image2");
    QVERIFY(!image2->isVisible());

    clickAt(about, kOnTitleOnly);
    QVERIFY(about.isVisible());
    QVERIFY(image2->isVisible());
    QCOMPARE(about.childAt(kOnHotspot), image2);  // it covers the hotspot

    // The second click, with the second picture showing, hides the window.
    clickAt(about, kOnTitleOnly);
    QVERIFY(!about.isVisible());

    // The next showing starts with the title picture alone.
    showActive(about);
    QVERIFY(!image2->isVisible());
    clickAt(about, QPoint(1, 1));  // the border counts as well
    QVERIFY(image2->isVisible());
}

void AboutWindowTest::keyReleasesToggleKeyPressesDoNot() {
    AboutWindow about(QString{});
    showActive(about);
    QVERIFY(about.state().bLoaded);
    // Presses of Escape and Return change nothing; only releases act.
    QTest::keyPress(&about, Qt::Key_Escape);
    QTest::keyPress(&about, Qt::Key_Return);
    QVERIFY(about.isVisible());
    QVERIFY(!about.findChild<QLabel*>("Image2")->isVisible());

    QTest::keyRelease(&about, Qt::Key_Return);
    QVERIFY(about.findChild<QLabel*>("Image2")->isVisible());
    // The second release, with the second picture showing, hides the window.
    QTest::keyRelease(&about, Qt::Key_Space);
    QVERIFY(!about.isVisible());
}

// A double-click as the platform delivers it: a click, then the double-click event.
void doubleClick(QWidget* target, QPoint pos) {
    // The click comes first, as the platform sends it, so the window sees a click followed by the
    // double-click.
    QTest::mouseClick(target, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(target, Qt::LeftButton, {}, pos);
}

void AboutWindowTest::doubleClickOnTitleHidesAtOnce() {
    AboutWindow about(QString{});
    showActive(about);
    doubleClick(about.findChild<QLabel*>("Image1"), kOnTitleOnly);
    QVERIFY(!about.isVisible());

    // On the border it counts once.
    showActive(about);
    // On the border at (1, 1), the pair shows the second picture but does not hide the window.
    doubleClick(&about, QPoint(1, 1));
    QVERIFY(about.isVisible());
    QVERIFY(about.findChild<QLabel*>("Image2")->isVisible());
}

void AboutWindowTest::hotspotOpensTheAddressWhenThereIsOne() {
    {
        AboutWindow about(QStringLiteral("https://kelmora.invalid/"));
        showActive(about);
        clickAt(about, kOnHotspot);
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://kelmora.invalid/"))});
        QVERIFY(!about.isVisible());

        // Covered by the second picture, the hotspot is out of reach.
        showActive(about);
        clickAt(about, kOnTitleOnly);
        clickAt(about, kOnHotspot);
        // The click landed on Image2 and hid the window without opening the address again.
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY(!about.isVisible());
    }
    AboutWindow unnamed(QString{});
    showActive(unnamed);
    clickAt(unnamed, kOnHotspot);
    // Without an address the hotspot opens nothing, but the click still hides the window.
    QVERIFY(opened.urls.size() == 1);
    QVERIFY(!unnamed.isVisible());
}

void AboutWindowTest::losingTheFocusHides() {
    AboutWindow about(QString{});
    showActive(about);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Deactivation arrives later through the event loop, so QTRY_VERIFY polls until it holds or
    // times out.
    QTRY_VERIFY(!about.isVisible());
}

void AboutWindowTest::helpAboutReturnsWhenHidden() {
    AboutWindow about(QString{});
    // The user's two clicks, once the window shows.
    QTimer user;
    // showModal runs its own loop, so the clicks must come from a timer inside it. The lambda
    // waits until the window is visible, stops the timer so it acts once, then clicks twice to
    // hide the window.
    connect(&user, &QTimer::timeout, &about, [&] {
        if (!about.isVisible()) return;
        user.stop();
        clickAt(about, kOnTitleOnly);
        clickAt(about, kOnTitleOnly);
    });
    user.start(10);
    // Returns only once the window hides, which the check after it confirms.
    about.showModal();
    QVERIFY(!about.isVisible());
}

// The test classes use Q_OBJECT in this .cpp, hence the moc include below.
QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
