/*
 * Shows the help page, loaded from the Qt resource system, in a browser that fills its own
 * top-level window.
 */
#include "help_window.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Kelmora 500Z Help"));
    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("helpText"));
    browser->setSource(QUrl(QStringLiteral("qrc:/help/kelmora_help.html")));
    auto* layout = new QVBoxLayout(this);
    // With no margins, the browser reaches the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(640, 560);
}
