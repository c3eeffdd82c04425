#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// kelmoraCalculator: the delay of a number of steps and the pitch shift of a tempo change, from
// the tempo given at opening. It changes nothing outside itself.
class CalculatorWindow : public QDialog {
    Q_OBJECT

public:
    CalculatorWindow(int tempo, QWidget* parent);

    QLineEdit* Text1;
    QLineEdit* Text2;
    QLabel* Label4;
    QPushButton* Command1;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLabel* Label7;
    QPushButton* Command2;
    QPushButton* cmdOK;

private:
    void Command1_Click();
    void Command2_Click();
};
