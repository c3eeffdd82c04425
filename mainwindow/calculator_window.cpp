/*
 * Builds the Calculator dialog from two groups, a delay calculator and a tempo converter. Each
 * group has two input boxes, a bold result label and a Calculate button that fills the label
 * through `kelmora::delayText` or `kelmora::transposeText`. Whenever those return nothing, the
 * label keeps its earlier text. Both tempo boxes start at the given tempo and the step box at 16.
 * The delay is worked out once in the constructor, and the transpose field starts at "0" because
 * its two tempos start out equal.
 */
#include "calculator_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "calculator.h"
#include "window_placement.h"

namespace {

QLabel* resultField(QWidget* parent) {
    auto* field = new QLabel(parent);
    QFont bold = field->font();
    bold.setBold(true);
    field->setFont(bold);
    // The minimum width keeps the result column from narrowing when a short result such as "0" is
    // shown.
    field->setMinimumWidth(70);
    return field;
}

QLabel* equalsSign(QWidget* parent) {
    auto* sign = new QLabel(QStringLiteral("="), parent);
    QFont large = sign->font();
    large.setPointSize(large.pointSize() * 2);
    sign->setFont(large);
    return sign;
}

// No button is the default: Enter and Esc do nothing special.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

// One group: two labelled boxes, "=", the result field and its "Calculate".
QGroupBox* group(const QString& title, const QString& first, QLineEdit* a, const QString& second,
                 QLineEdit* b, const QString& result, QLabel* field, QPushButton* calculate,
                 QWidget* parent) {
    // Row 0 holds the captions and row 1 the boxes, the "=" sign, the result field and the button;
    // the button's column 4 has no caption.
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(first, box), 0, 0);
    grid->addWidget(a, 1, 0);
    grid->addWidget(new QLabel(second, box), 0, 1);
    grid->addWidget(b, 1, 1);
    grid->addWidget(equalsSign(box), 1, 2);
    grid->addWidget(new QLabel(result, box), 0, 3);
    grid->addWidget(field, 1, 3);
    grid->addWidget(calculate, 1, 4);
    return box;
}

}  // namespace

CalculatorWindow::CalculatorWindow(int tempo, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("kelmoraCalculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    const QString tempoText = QString::number(tempo);
    Text1 = new QLineEdit(tempoText, this);
    Text2 = new QLineEdit(QStringLiteral("16"), this);
    Label4 = resultField(this);
    Command1 = button(QStringLiteral("Calculate"), this);
    Text3 = new QLineEdit(tempoText, this);
    Text4 = new QLineEdit(tempoText, this);
    Label7 = resultField(this);
    Label7->setText(QStringLiteral("0"));
    Command2 = button(QStringLiteral("Calculate"), this);
    cmdOK = button(QStringLiteral("OK"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group(QStringLiteral("Delay Calculator"), QStringLiteral("Tempo (BPM)"),
                            Text1, QStringLiteral("Duration (1/16 steps)"), Text2,
                            QStringLiteral("Delay (in ms)"), Label4, Command1, this));
    layout->addWidget(group(QStringLiteral("Tempo Converter"), QStringLiteral("Tempo (BPM)"), Text3,
                            QStringLiteral("New Tempo (BPM)"), Text4,
                            QStringLiteral("Transpose (semitone/cts)"), Label7, Command2, this));
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(cmdOK);
    layout->addLayout(okRow);
    // The window starts at 369 × 186 unless the layout needs more room.
    resize(QSize(369, 186).expandedTo(sizeHint()));

    // The tab order follows the reading order: the delay boxes and their button, then the tempo
    // boxes and their button, then OK.
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Command2);
    setTabOrder(Command2, cmdOK);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &CalculatorWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CalculatorWindow::Command2_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // For example, a tempo of 120 with 16 steps gives 15000 × 16 / 120 = 2000, so the delay field
    // opens showing "2000".
    Command1_Click();
}

void CalculatorWindow::Command1_Click() {
    if (const auto shown =
            kelmora::delayText(Text1->text().toStdString(), Text2->text().toStdString())) {
        Label4->setText(QString::fromStdString(*shown));
    }
}

void CalculatorWindow::Command2_Click() {
    if (const auto shown =
            kelmora::transposeText(Text3->text().toStdString(), Text4->text().toStdString())) {
        Label7->setText(QString::fromStdString(*shown));
    }
}
