#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

// The song dialogs that act on a number of bars from the current bar on (Copy Pattern, Song
// Randomize): a count box, the starting bar, a row of check boxes, an action and Cancel. The
// dialog is only hidden between uses, so the ticks stay as the user left them.
class BarCountDialog : public QDialog {
    Q_OBJECT

public:
    struct Design {
        QString caption;
        QString frame;
        QString action;  // the action button's text
        QStringList boxes;
        std::vector<bool> ticked;  // at design
        QSize client;
    };
    // `action` gets the count text and the ticks; it returns true when the dialog is to hide,
    // false to keep it open.
    using Action = std::function<bool(const std::string& count, const std::vector<bool>& ticks)>;

    BarCountDialog(const Design& design, Action action, QWidget* parent);

    // Shows the dialog modally with this caption, count and starting-bar text; returns when it
    // is hidden.
    void showModal(const QString& caption, const QString& count, const QString& startingBar);

    QLineEdit* countBox() const { return text1_; }
    QLabel* startingBarLabel() const { return label2_; }
    QCheckBox* box(int i) const { return boxes_.at(static_cast<std::size_t>(i)); }
    QPushButton* actionButton() const { return command1_; }
    QPushButton* cancelButton() const { return command2_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void act();

    Action action_;
    QLineEdit* text1_;
    QLabel* label2_;
    std::vector<QCheckBox*> boxes_;
    QPushButton* command1_;
    QPushButton* command2_;
};
