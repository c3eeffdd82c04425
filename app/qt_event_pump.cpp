/*
 * Runs pending Qt events once, with or without user input.
 */
#include "qt_event_pump.h"

#include <QCoreApplication>

void QtEventPump::yieldExcludingUserInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtEventPump::yield() {
    QCoreApplication::processEvents();
}
