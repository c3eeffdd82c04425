#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "panel_view.h"
#include "performance_panel.h"
#include "pixel_places.h"

class PanelControl;
class QMainWindow;
class Readout;
class StripView;

// The performance panel's window: every control of the panel at its place, drawing what the
// panel's behaviour shows and forwarding the mouse to it. It lies in the main window's client
// area, at the place taken from the main window's size when it is first shown.
class KelmoraPanel : public QWidget, public kelmora::PanelView {
public:
    // Every control at its designed place, showing its first frame and designed text.
    explicit KelmoraPanel(QWidget* area);
    // The panel in a new area that becomes the window's central widget; the area owns it.
    static KelmoraPanel* createIn(QMainWindow& window);

    // Start-up, in this order, before the data is loaded: adapt the layout to the screen, then
    // draw the pictures and hand them out, and let `behaviour` take the mouse and draw the
    // first frames.
    void GraphicModeAdjust();
    void loadKnobs(kelmora::PerformancePanel& behaviour);

    int frame(kelmora::Control c, int index) const override;
    void showFrame(kelmora::Control c, int index, int frame) override;
    std::string text(kelmora::Control c, int index) const override;
    void setText(kelmora::Control c, int index, const std::string& text) override;
    bool lampLit(int step) const override;
    void setLampLit(int step, bool lit) override;
    void setEnabled(kelmora::Control c, int index, bool enabled) override;
    void releaseEvents() override;
    int twipsPerPixelY() const override { return ty_; }
    using QWidget::setEnabled;

    PanelControl* control(kelmora::Control c, int index) const;

protected:
    void showEvent(QShowEvent* event) override;
    // Hidden or no longer in the active window, the panel sees no release of a press.
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Every key pressed or released in the panel's window reaches the panel first, whatever
    // has the focus; the panel acts on it and leaves it to that widget as well. A key that
    // would act on a menu bar left holding the focus after its menu closed goes to the panel
    // alone, and the focus comes back to the panel.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void place(const PixelPlaces& places);
    StripView* strip(kelmora::Control c, int index) const;
    Readout* readout(kelmora::Control c, int index) const;

    int16_t tx_;  // the screen's twips per pixel
    int16_t ty_;
    PixelPlaces places_;
    std::array<std::vector<PanelControl*>, kelmora::kControlKinds> controls_;
    kelmora::PanelEvents* events_ = nullptr;
    bool placed_ = false;
};
