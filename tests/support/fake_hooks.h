#pragma once

#include <array>
#include <string>

#include "call_log.h"
#include "core/hooks.h"
#include "core/perf_record.h"

namespace kelmora::test {

// Records the panel calls; keeps the captions it was given.
class FakePanel : public PanelHooks {
public:
    explicit FakePanel(CallLog& log) : log_(log) {}
    void refreshTempo() override { log_.add("refreshTempo"); }
    void setEditSel(int n) override { log_.add("setEditSel", {n}); }
    void setUserTitle(int k, const std::string& caption) override {
        log_.add("setUserTitle", {k}, caption);
        userTitle.at(static_cast<std::size_t>(k)) = caption;
    }
    void refreshCurrBankPatt(int m) override { log_.add("refreshCurrBankPatt", {m}); }
    void setNextBankPatt(int m, int bank, int patt) override {
        log_.add("setNextBankPatt", {m, bank, patt});
    }
    void refresh109Patt(int v) override { log_.add("refresh109Patt", {v}); }
    void refreshKnob(int k) override { log_.add("refreshKnob", {k}); }
    void refreshKnobGfx(int k) override { log_.add("refreshKnobGfx", {k}); }
    void DisplaySongTime(int bar) override { log_.add("DisplaySongTime", {bar}); }
    void setLEDBarFrame(int m, int frame) override { log_.add("setLEDBarFrame", {m, frame}); }
    void setLoopPt(int m, int length) override { log_.add("setLoopPt", {m, length}); }
    void setMicroDisplay(const std::string& text) override {
        log_.add("setMicroDisplay", {}, text);
    }
    void SongSwitch(bool on) override { log_.add("SongSwitch", {on ? 1 : 0}); }
    void refreshAll() override { log_.add("refreshAll"); }

    std::array<std::string, kKnobs> userTitle{};

private:
    CallLog& log_;
};

// Records the main-window calls; keeps the states they set.
class FakeMainWindow : public MainWindowHooks {
public:
    explicit FakeMainWindow(CallLog& log) : log_(log) {}
    void showStatusBar(bool on) override {
        log_.add("showStatusBar", {on ? 1 : 0});
        statusBarShown = on;
    }
    void setPasteEnabled(bool enabled) override {
        log_.add("setPasteEnabled", {enabled ? 1 : 0});
        pasteEnabled = enabled;
    }
    void setCaption(const std::string& text) override {
        log_.add("setCaption", {}, text);
        caption = text;
    }
    void showMessageBox(const std::string& text) override { log_.add("showMessageBox", {}, text); }

    bool statusBarShown = false;
    bool pasteEnabled = true;
    std::string caption;

private:
    CallLog& log_;
};

}  // namespace kelmora::test
