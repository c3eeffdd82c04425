#include "kelmora_master.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <algorithm>
#include <iostream>

#include "core/config_files.h"
#include "core/perf_record.h"

KelmoraMaster::KelmoraMaster(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Kelmora 500Z"));

    auto* kelmoraStatus = new QStatusBar(this);
    kelmoraStatus->setObjectName(QStringLiteral("KelmoraStatus"));
    setStatusBar(kelmoraStatus);

    QMenu* mnuEdit = menuBar()->addMenu(tr("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditPaste_ = mnuEdit->addAction(tr("&Paste"));
    mnuEditPaste_->setObjectName(QStringLiteral("mnuEditPaste"));
    mnuEditPaste_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    QMenu* mnuOptions = menuBar()->addMenu(tr("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuStatusBarEnable_ = mnuOptions->addAction(tr("&Status Bar"));
    mnuStatusBarEnable_->setObjectName(QStringLiteral("mnuStatusBarEnable"));
    mnuStatusBarEnable_->setCheckable(true);
    // triggered, not toggled: showStatusBar sets the check mark without touching the setting.
    connect(mnuStatusBarEnable_, &QAction::triggered, this,
            &KelmoraMaster::mnuStatusBarEnable_Click);
}

void KelmoraMaster::showStatusBar(bool on) {
    statusBar()->setVisible(on);
    mnuStatusBarEnable_->setChecked(on);
}

void KelmoraMaster::setPasteEnabled(bool enabled) {
    mnuEditPaste_->setEnabled(enabled);
}

void KelmoraMaster::setCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void KelmoraMaster::showMessageBox(const std::string& text) {
    QMessageBox::warning(this, QCoreApplication::applicationName(), QString::fromStdString(text));
}

void KelmoraMaster::mnuStatusBarEnable_Click(bool checked) {
    statusBar()->setVisible(checked);
    core_->session.midiConfig.statusBarOn = checked ? kelmora::kTrue : kelmora::kFalse;
}

void KelmoraMaster::closeEvent(QCloseEvent* event) {
    if (auto error = kelmora::saveGlobalConfig(*core_)) {
        // One line, though both files may have failed.
        std::ranges::replace(*error, '\n', ' ');
        std::cerr << "kelmora: " << *error << '\n';
    }
    event->accept();
}
