/*
 * Lays out a fixed-size bar-count dialog from a `Design`. The dialog holds a group with the count
 * box and the starting-bar label, one check box per name in `design.boxes`, and the action and
 * Cancel buttons. `showModal` fills the texts and runs the dialog. `act` gathers the ticks in box
 * order and passes them, with the count text, to `action_`, closing the dialog only when that
 * returns true. An event filter reselects the count text whenever the box gains focus.
 */
#include "bar_count_dialog.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "window_placement.h"

BarCountDialog::BarCountDialog(const Design& design, Action action, QWidget* parent)
    : QDialog(parent), action_(std::move(action)) {
    setWindowTitle(design.caption);
    auto* frame1 = new QGroupBox(design.frame, this);
    auto* grid = new QGridLayout(frame1);
    grid->addWidget(new QLabel(QStringLiteral("Number of Bars :"), frame1), 0, 0);
    text1_ = new QLineEdit(frame1);
    text1_->setObjectName(QStringLiteral("Text1"));
    grid->addWidget(text1_, 0, 1);
    label2_ = new QLabel(frame1);
    label2_->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(label2_, 1, 0, 1, 2);
    auto* boxRow = new QHBoxLayout;
    // `design.ticked` needs an entry for every box, because `at` throws when it runs short.
    for (qsizetype i = 0; i < design.boxes.size(); ++i) {
        auto* check = new QCheckBox(design.boxes[i], frame1);
        // The boxes are named by their index: Check1_0, Check1_1 and so on.
        check->setObjectName(QStringLiteral("Check1_%1").arg(i));
        check->setChecked(design.ticked.at(static_cast<std::size_t>(i)));
        boxRow->addWidget(check);
        boxes_.push_back(check);
    }
    grid->addLayout(boxRow, 2, 0, 1, 2);

    command1_ = new QPushButton(design.action, this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);  // Enter anywhere acts
    command2_ = new QPushButton(QStringLiteral("Cancel"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1_);
    buttons->addWidget(command2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame1);
    layout->addLayout(buttons);
    // Each dimension takes the larger of the designed size and the layout's hint; for example a
    // 300 × 120 design with a 280 × 150 hint gives 300 × 150.
    setFixedSize(design.client.expandedTo(sizeHint()));

    connect(command1_, &QPushButton::clicked, this, &BarCountDialog::act);
    connect(command2_, &QPushButton::clicked, this, &QDialog::reject);  // Esc too
    text1_->installEventFilter(this);
}

void BarCountDialog::showModal(const QString& caption, const QString& count,
                               const QString& startingBar) {
    setWindowTitle(caption);
    text1_->setText(count);
    label2_->setText(startingBar);
    text1_->setFocus();
    // Focus is set before the text is selected, so the first key typed replaces the whole count.
    text1_->selectAll();
    centreOnScreen(*this);
    exec();
}

bool BarCountDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_ && event->type() == QEvent::FocusIn) {
        // After the focus change, which would otherwise place the cursor over the selection.
        QTimer::singleShot(0, text1_, [box = text1_] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void BarCountDialog::act() {
    std::vector<bool> ticks;
    for (const QCheckBox* check : boxes_) ticks.push_back(check->isChecked());
    // The ticks follow the order of `design.boxes`; a false answer leaves the dialog open with the
    // text as typed.
    if (action_(text1_->text().toStdString(), ticks)) accept();
}
