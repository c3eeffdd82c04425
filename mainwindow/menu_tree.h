#pragma once

#include <span>
#include <vector>

// The main window's menu bar: the tree as designed and the states that the mode switch sets.

namespace kelmora {

struct MenuItemDesign {
    const char* name;      // the item's object name
    const char* caption;   // "&" marks the access letter; "-" makes a separator
    const char* shortcut;  // portable key text ("Ctrl+O", "F1"); "" for none
    bool visible = true;   // at start
    bool enabled = true;   // at start
    bool checkable = false;
};

struct MenuDesign {
    const char* name;
    const char* caption;
    std::span<const MenuItemDesign> items;
};

// The menus from left to right, each with its items from top to bottom.
std::span<const MenuDesign> menuTree();

struct MenuItemState {
    const char* name;
    bool visible;
    bool enabled;
    const char* caption;  // nullptr keeps the caption
};

// What entering song mode (true) or pattern mode sets. Edit > Paste takes `pasteEnabled`: the
// pattern copy buffer holds a pattern (pattern mode), or a copy was made since the last song
// reset (song mode). Song mode's Paste Knobs takes `pasteKnobsEnabled`: a bar of knobs was
// copied. Items not listed keep their state.
std::vector<MenuItemState> modeMenuStates(bool songMode, bool pasteEnabled, bool pasteKnobsEnabled);

}  // namespace kelmora
