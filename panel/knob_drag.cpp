/*
 * Handles mouse drags on the knobs and the tempo knob, and holds the arithmetic that turns drag
 * travel into a value. A press with the left button stores the control and index in drag_, and the
 * start height and value in perfRecord. Each move recomputes the value from those start figures,
 * so the result depends only on the total travel from the press.
 */
#include "knob_drag.h"

#include <algorithm>

#include "core/knob_automation.h"
#include "performance_panel.h"
#include "rounding.h"

// Turning the knobs and the tempo knob with the mouse.

namespace kelmora {
namespace {

using enum Control;

// 127 / 750, so 750 pixels of travel span the full 0..127 range.
constexpr double kKnobPerPixel = 0.1693333333333;

// Knobs 0–5 select module 0, knobs 6–11 module 1, and any higher index module 2.
int16_t modulesKnob(int k) {
    if (k > 11) return 2;
    return k >= 6 ? 1 : 0;
}

}  // namespace

int16_t knobDragValue(int16_t startValue, int16_t startY, float y) {
    // The travel is taken in single precision, as the mouse reports it.
    const float travel = static_cast<float>(startY) - y;
    // Example: start value 64 pressed at y 300 and moved to y 200 gives a travel of 100 and 16.93,
    // rounded to 17, so the value is 81 before clamping.
    const long value = startValue + nearest(static_cast<double>(travel) * kKnobPerPixel);
    return static_cast<int16_t>(std::clamp<long>(value, 0, 127));
}

int16_t tempoDragValue(int16_t startValue, int16_t startY, float y) {
    // Travel times 200 is rounded, then integer division by 750 truncates toward zero: 100 pixels
    // up from 120 gives 20000 / 750 = 26, so the tempo is 146.
    const auto d = static_cast<int32_t>(nearest((static_cast<double>(startY) - y) * 200));
    return static_cast<int16_t>(std::clamp<int32_t>(startValue + d / 750, kMinTempo, kMaxTempo));
}

void PerformancePanel::startDrag(Control c, int index, const PanelMouse& mouse, int16_t value) {
    drag_ = DragStart{c, index};
    session_.perfRecord.dragStartY = static_cast<int16_t>(nearest(mouse.y));
    session_.perfRecord.dragStartValue = value;
}

bool PerformancePanel::dragging(Control c, int index, const PanelMouse& mouse) const {
    return mouse.button == kLeftButton && drag_ && drag_->control == c && drag_->index == index;
}

void PerformancePanel::knobSprite_MouseDown(int k, const PanelMouse& mouse) {
    const Session& s = session_;
    // A drag starts only outside song mode or while song recording. The edit selection changes
    // with any button.
    if (mouse.button == kLeftButton && (!s.bSongMode || s.song.bSongRec)) {
        startDrag(knobSprite, k, mouse, s.perfRecord.knobValue[k]);
    }
    setEditSel(modulesKnob(k));
}

void PerformancePanel::knobSprite_MouseMove(int k, const PanelMouse& mouse) {
    Session& s = session_;
    if (!dragging(knobSprite, k, mouse)) return;
    if (s.bSongMode && !s.song.bSongRec) return;
    PerfRecord& r = s.perfRecord;
    const int16_t value = knobDragValue(r.dragStartValue, r.dragStartY, mouse.y);
    // An unchanged value skips the redraw and any recording.
    if (value == r.knobValue[k]) return;
    r.knobValue[k] = value;
    refreshKnob(k);
    if (s.song.bSongRec) recordKnob(s, k, static_cast<uint8_t>(value));
}

void PerformancePanel::knobTempo_MouseDown(const PanelMouse& mouse) {
    if (mouse.button == kLeftButton) startDrag(knobTempo, 0, mouse, session_.perfRecord.tempo);
}

void PerformancePanel::knobTempo_MouseMove(const PanelMouse& mouse) {
    if (!dragging(knobTempo, 0, mouse)) return;
    PerfRecord& r = session_.perfRecord;
    r.tempo = tempoDragValue(r.dragStartValue, r.dragStartY, mouse.y);
    refreshTempo();
}

}  // namespace kelmora
