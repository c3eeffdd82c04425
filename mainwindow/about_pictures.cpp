/*
 * Paints the About window's two fixed-size RGB32 pictures with QPainter. Small helpers give a font
 * sized in pixels and draw text centred in a box. The title picture stacks a gradient band, the
 * title lines, three rows of step lamps and the credits, and adds the web address underlined in
 * the rectangle the header shares with the window's hotspot. The second picture holds the
 * acknowledgements and the legal notice on a dark ground.
 */
#include "about_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor kAmber(255, 170, 40);
const QColor kPale(220, 220, 220);
const QColor kDim(140, 140, 140);

// Sizes are set in pixels rather than points, so the text keeps the same size inside the image
// whatever the screen's resolution.
QFont pixelFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Font and pen are set on every call, so each piece of text is independent of what was drawn
// before it.
void text(QPainter& p, const QRect& box, const QString& s, const QFont& font, const QColor& color,
          int flags = Qt::AlignCenter) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, flags, s);
}

// Three rows of sixteen step lamps, one row per module, with a few lit.
void drawStepLamps(QPainter& p, int top) {
    constexpr int kLamp = 12;
    constexpr int kGap = 5;
    // The row is 16 × 12 + 15 × 5 = 267 pixels wide, so left = (328 − 267) / 2 = 30.
    constexpr int kRowWidth = 16 * kLamp + 15 * kGap;
    const int left = (kTitlePictureWidth - kRowWidth) / 2;
    for (int row = 0; row < 3; ++row) {
        for (int step = 0; step < 16; ++step) {
            // Row 0 lights the steps where step × 3 is a multiple of 5, which are 0, 5, 10 and 15;
            // row 1 needs step × 4 + 1 to be a multiple of 5, which gives 1, 6 and 11.
            const bool lit = (step * (row + 3) + row) % 5 == 0;
            const QRect lamp(left + step * (kLamp + kGap), top + row * (kLamp + kGap), kLamp,
                             kLamp);
            p.setPen(QColor(60, 60, 60));
            p.setBrush(lit ? kAmber : QColor(45, 25, 10));
            p.drawRoundedRect(lamp, 2, 2);
        }
    }
}

}  // namespace

QImage drawTitlePicture(const QString& version, const QString& webAddress) {
    QImage image(kTitlePictureWidth, kTitlePictureHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The gradient runs from dark amber at the top to black at y = 110, the same height as the
    // filled band, so the band fades into the black fill.
    QLinearGradient band(0, 0, 0, 110);
    band.setColorAt(0, QColor(70, 35, 0));
    band.setColorAt(1, Qt::black);
    p.fillRect(QRect(0, 0, kTitlePictureWidth, 110), band);

    const int w = kTitlePictureWidth;
    text(p, QRect(0, 28, w, 48), QStringLiteral("Kelmora 500Z"), pixelFont(38, true), kAmber);
    text(p, QRect(0, 78, w, 20), QStringLiteral("MIDI Performance Sequencer"), pixelFont(14),
         kPale);
    text(p, QRect(0, 100, w, 18), QStringLiteral("Version %1").arg(version), pixelFont(12), kDim);

    // Three rows 17 pixels apart end at 140 + 2 × 17 + 12 = 186, clear of the module line at 212.
    drawStepLamps(p, 140);

    text(p, QRect(0, 212, w, 18), QStringLiteral("103A  \u00b7  103B  \u00b7  109"),
         pixelFont(13, true), kPale);
    text(p, QRect(0, 244, w, 18), QStringLiteral("Written by the Kelmora developers"),
         pixelFont(13), kPale);
    text(p, QRect(0, 264, w, 16), QStringLiteral("Copyright \u00a9 the Kelmora developers"),
         pixelFont(11), kDim);
    text(p, QRect(0, 282, w, 16),
         QStringLiteral("Every picture of this program is drawn by its own code."), pixelFont(10),
         kDim);
    text(p, QRect(0, 308, w, 16), QStringLiteral("Click or press a key to go on"), pixelFont(10),
         kDim);

    // This rectangle is the one the About window covers with its click hotspot, moved by that
    // window's 3-pixel border.
    if (!webAddress.isEmpty()) {
        const QRect address(kAddressLeft, kAddressTop, kAddressWidth, kAddressHeight);
        QFont font = pixelFont(12);
        font.setUnderline(true);
        text(p, address, webAddress, font, kAmber);
    }
    return image;
}

// The picture is as wide as the title picture and 182 pixels high, and is topped by a line in the
// band's amber.
QImage drawSecondPicture() {
    QImage image(kTitlePictureWidth, kSecondPictureHeight, QImage::Format_RGB32);
    image.fill(QColor(12, 12, 12));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(70, 35, 0));
    p.drawLine(0, 0, kTitlePictureWidth, 0);

    const int w = kTitlePictureWidth;
    text(p, QRect(0, 14, w, 18), QStringLiteral("Acknowledgements"), pixelFont(14, true), kAmber);
    // The text boxes are inset 16 pixels on each side, so the wrapped lines stay clear of the
    // edges.
    text(p, QRect(16, 38, w - 32, 52),
         QStringLiteral("Thanks to everyone who played Kelmora early on\n"
                        "and told us what went wrong, and to the people\n"
                        "behind Qt, RtMidi, ALSA and JACK."),
         pixelFont(11), kPale);
    text(p, QRect(0, 100, w, 18), QStringLiteral("Legal notice"), pixelFont(12, true), kAmber);
    text(p, QRect(16, 120, w - 32, 52),
         QStringLiteral("Kelmora is provided as it is, without warranty of\n"
                        "any kind. Names of other products belong to\n"
                        "their owners."),
         pixelFont(10), kDim);
    return image;
}
