#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QString>

#include "about_state.h"

class QLabel;

// The About window: a borderless black window showing the title picture, used as the splash at
// start-up and by Help > About. A click or key release adds the second picture, the next one
// hides the window; a hotspot over the printed web address opens it.
class AboutWindow : public QDialog {
    Q_OBJECT

public:
    // An empty `webAddress` prints no address and makes the hotspot open nothing.
    AboutWindow(const QString& webAddress, QWidget* parent = nullptr);

    // Shown without waiting, while the program loads.
    void showSplash();
    // Help > About: returns when the window hides itself.
    void showModal();

    const kelmora::AboutState& state() const { return state_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Key presses do nothing here (not even Esc): only releases count.
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Lets pending events run that many times, as the window does before it takes keys.
    static void runPendingEvents(int passes);
    void loadOnce();
    void gotFocus();
    void openWebPage();
    // Shows what the state says.
    void apply();

    kelmora::AboutState state_;
    QString webAddress_;
    bool bLoadedOnce_ = false;
    bool swallowRelease_ = false;  // the release that ends a double-click is no click
    QLabel* image1_;
    QLabel* image2_;
    QLabel* label2_;
};
