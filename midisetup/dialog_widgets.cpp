/*
 * Shared building blocks of the setting dialogs: focus and show overrides that select a box's text
 * and centre a dialog, factories that give widgets their object names, tab-order chaining, a plain
 * message box, and conversions between a box's text and std::string.
 */
#include "dialog_widgets.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void SelectingLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the mouse press that gave the focus, which would place the cursor instead.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void CentredDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred after the base handling, on every show, not only the first.
    centreOnScreen(*this);
}

SelectingLineEdit* numberBox(QWidget* parent, const QString& name) {
    auto* box = new SelectingLineEdit(parent);
    box->setObjectName(name);
    box->setText(QStringLiteral("0"));
    box->setFixedWidth(48);
    return box;
}

QString indexedName(const char* name, int index) {
    return QStringLiteral("%1_%2").arg(QString::fromUtf8(name)).arg(index);
}

QPushButton* dialogButton(QWidget* parent, const char* caption, const char* name) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

void chainTabOrder(const std::vector<QWidget*>& widgets) {
    // Each widget is linked to the one after it; a list of fewer than two widgets does nothing.
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void showPlainMessage(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kelmora500z"),
                    QString::fromStdString(text), QMessageBox::Ok, parent);
    box.exec();
}

std::string boxText(const QLineEdit& box) {
    return box.text().toStdString();
}

void setBoxText(QLineEdit& box, const std::string& text) {
    box.setText(QString::fromStdString(text));
}
