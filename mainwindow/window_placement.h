#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

// Places a window, frame included, in the middle of the screen it is on.
inline void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}
