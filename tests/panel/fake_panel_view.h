/*
 * A PanelView that keeps frames, texts and enabled states in maps keyed by control and index, and
 * the 16 step lamps in an array. Reading a frame never written gives 0, a text gives an empty
 * string and an enabled state gives true, while every setter adds one to writes. twipsPerPixelY is
 * fixed at 15, and releaseEvents does nothing.
 */
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>

#include "panel/panel_view.h"

namespace kelmora::test {

// Keeps what the panel shows and counts every write, so a test can see that a refresh drew
// nothing.
class FakePanelView : public PanelView {
public:
    void releaseEvents() override {}
    int frame(Control c, int index) const override {
        const auto at = frames.find({c, index});
        return at == frames.end() ? 0 : at->second;
    }
    void showFrame(Control c, int index, int frame) override {
        frames[{c, index}] = frame;
        ++writes;
    }
    std::string text(Control c, int index) const override {
        const auto at = texts.find({c, index});
        return at == texts.end() ? std::string() : at->second;
    }
    void setText(Control c, int index, const std::string& text) override {
        texts[{c, index}] = text;
        ++writes;
    }
    // at() throws std::out_of_range for a step outside 0 to 15 rather than reading past the array.
    bool lampLit(int step) const override { return lamps.at(step); }
    void setLampLit(int step, bool lit) override {
        lamps.at(step) = lit;
        ++writes;
    }
    int twipsPerPixelY() const override { return 15; }
    void setEnabled(Control c, int index, bool on) override {
        enabled[{c, index}] = on;
        ++writes;
    }
    bool isEnabled(Control c, int index) const {
        const auto at = enabled.find({c, index});
        // A control never disabled counts as enabled.
        return at == enabled.end() || at->second;
    }

    std::map<std::pair<Control, int>, int> frames;
    std::map<std::pair<Control, int>, std::string> texts;
    std::map<std::pair<Control, int>, bool> enabled;
    std::array<bool, 16> lamps{};
    int writes = 0;
};

}  // namespace kelmora::test
