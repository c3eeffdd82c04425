#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <string>
#include <vector>

#include "mainwindow/window_placement.h"

class QWidget;
class QLabel;
class QPushButton;

// Widgets and helpers the setting dialogs share.

// A one-line box whose whole text is selected whenever it takes the focus, so typing replaces it.
class SelectingLineEdit : public QLineEdit {
public:
    explicit SelectingLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A dialog that places itself in the centre of the screen each time it is shown.
class CentredDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;
};

// A number box of a setting dialog: narrow, showing "0" until the dialog fills it.
SelectingLineEdit* numberBox(QWidget* parent, const QString& name);

// "name_index", the object name of entry `index` of a control array.
QString indexedName(const char* name, int index);

QPushButton* dialogButton(QWidget* parent, const char* caption, const char* name);

// Tab goes from each widget to the next, in this order.
void chainTabOrder(const std::vector<QWidget*>& widgets);

// The message box of the program's title with only an OK button and no icon.
void showPlainMessage(QWidget* parent, const std::string& text);

std::string boxText(const QLineEdit& box);
void setBoxText(QLineEdit& box, const std::string& text);
