#pragma once

#include <QString>

#include "panel_control.h"

// A line of text on the panel: a knob caption printed on the panel, or a number in a small
// display window. Grayed while disabled.
class Readout : public PanelControl {
public:
    enum class Look { Caption, Display };

    Readout(kelmora::Control control, int index, Look look, QWidget* parent);

    const QString& text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QString text_;
};
