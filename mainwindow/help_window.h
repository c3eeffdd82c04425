#pragma once

#include <QWidget>

// Help > Contents: the program's help page, shipped inside the program.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
};
