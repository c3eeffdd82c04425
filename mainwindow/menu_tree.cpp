/*
 * Holds the menu bar as constant tables: each menu's items in display order, with object name,
 * caption, shortcut and their start-up visibility, enablement and checkability. A last table lists
 * the menus from left to right. menuTree hands out that table. modeMenuStates lists the items
 * whose visibility, enablement or caption change between song and pattern mode, keyed by the same
 * object names. A name there must therefore match a name here exactly.
 */
#include "menu_tree.h"

#include <array>

namespace kelmora {
namespace {

// These are readable names for the visible and enabled initializer fields of MenuItemDesign. Both
// are false, so an item given kHidden starts hidden and one given kDisabled starts disabled.
constexpr bool kHidden = false;
constexpr bool kDisabled = false;

// Separators carry names too, because modeMenuStates hides some of them by name (mnuEditSep2,
// mnuEditSep3).
constexpr std::array<MenuItemDesign, 13> kFile = {{
    {"mnuFileNew", "&New", ""},
    {"mnuFileSep1", "-", ""},
    {"mnuFileOpenPatt", "&Open", "Ctrl+O"},
    {"mnuFileSavePatt", "&Save", "Ctrl+S"},
    {"mnuSaveAs", "Save &As", "Ctrl+A"},
    {"mnuFileSep5", "-", ""},
    {"mnuFileImportRebPatt", "Import ReBirth Patterns", ""},
    {"mnuFileRebirthImport", "Import ReBirth Song", ""},
    {"mnuFileExport", "Export to .MID", ""},
    {"mnuFileSep3", "-", ""},
    {"mnuFileConvert", "Convert Rebirth to .MID", ""},
    {"mnuFileSep4", "-", ""},
    {"mnuFileExit", "E&xit", "Ctrl+X"},
}};

// Item names are used as they stand by modeMenuStates: mnuEditCut is captioned Copy, and
// mnuEditCopyPattern and mnuEditPastePattern carry Copy Knobs and Paste Knobs. Paste starts
// visible but disabled. Both knob items start hidden and disabled until song mode shows them.
constexpr std::array<MenuItemDesign, 16> kEdit = {{
    {"mnuEditCut", "&Copy", "Ctrl+C"},
    {"mnuEditPaste", "&Paste", "Ctrl+V", true, kDisabled},
    {"mnuEditCopyPattern", "Cop&y Knobs", "Ctrl+D", kHidden, kDisabled},
    {"mnuEditPastePattern", "Paste Knobs", "Ctrl+F", kHidden, kDisabled},
    {"mnuEditSel1", "-", ""},
    {"mnuEditTransposeDown", "T&ranspose  -1 [ < ]", ""},
    {"mnuEditTransposeUp", "&Transpose +1 [ > ]", ""},
    {"mnuEditSep2", "-", ""},
    {"mnuEditMoveLeft", "&Move Left   [ N ]", ""},
    {"mnuEditMoveRight", "M&ove Right [ M ]", ""},
    {"mnuEditSep3", "-", ""},
    {"mnuEditLoopPt2", "Loop Poi&nt  -1 [ Z ]", ""},
    {"mnuEditLoop1", "&Loop Point +1 [ X ]", ""},
    {"mnuEditSep5", "-", ""},
    {"mnuPatchDec", "Patch -1 [ ; ]", ""},
    {"mnuPatchInc", "Patch +1 [ ' ]", ""},
}};

// Randomize Song starts disabled, and the two Initialize items marked kHidden start hidden.
// modeMenuStates turns them on for song mode.
constexpr std::array<MenuItemDesign, 14> kTools = {{
    {"mnuToolsRNotes", "Randomize &Pitch", "Ctrl+W"},
    {"mnuToolsRandRest", "Randomize Not&es/Rests", "Ctrl+E"},
    {"mnuToolsROctave", "Randomize &Octaves", "Ctrl+R"},
    {"mnuToolsRAccents", "Randomize &Accents", "Ctrl+T"},
    {"mnuToolsSongRandom", "Radomize &Song", "", true, kDisabled},
    {"mnuToolsSep1", "-", ""},
    {"mnuToolsInit", "Intialize Pattern", "Ctrl+Y"},
    {"mnuToolsInitBarfromPatt", "Initalize Bar from Edit Mode", "", kHidden},
    {"mnuToolsInitSongfromPatt", "Initialize Song from Edit Mode", "", kHidden},
    {"mnuToolsClear", "Clear Pattern", "Ctrl+U"},
    {"mnuToolsSep3", "-", ""},
    {"mnuToolsLearn", "Phrase Memorizer [ L ]", ""},
    {"mnuToolsSep2", "-", ""},
    {"mnuToolsCalc", "&Calculator", ""},
}};

// Status Bar is the only checkable item in the whole tree.
constexpr std::array<MenuItemDesign, 8> kOptions = {{
    {"mnuOptionsMidiSetup", "&Midi Setup", "Ctrl+M"},
    {"mnuOptionsSep1", "-", ""},
    {"mnuOptionsMidiInput", "Midi &Input", "Ctrl+I"},
    {"mnuOptionsMidiControl", "Midi &Output", "Ctrl+P"},
    {"mnuOptionsSep4", "-", ""},
    {"mnuOtpionsCustomize", "&Customize Labels", ""},
    {"mnuOptionsSep3", "-", ""},
    {"mnuStatusBarEnable", "Status Bar", "", true, true, true},
}};

constexpr std::array<MenuItemDesign, 3> kHelp = {{
    {"mnuHelpContents", "Contents", "F1"},
    {"mnuHelpSep1", "-", ""},
    {"mnuHelpAbout", "&About Kelmora 500Z...", ""},
}};

// Each std::array converts to the std::span field of MenuDesign. The tables have static storage,
// so the spans stay valid for the program's lifetime.
constexpr std::array<MenuDesign, 5> kMenus = {{
    {"mnuFile", "&File", kFile},
    {"mnuEdit", "&Edit", kEdit},
    {"mnuTools", "&Tools", kTools},
    {"mnuOptions", "&Options", kOptions},
    {"mnuHelp", "&Help", kHelp},
}};

}  // namespace

std::span<const MenuDesign> menuTree() {
    return kMenus;
}

// For example, songMode true, pasteEnabled true and pasteKnobsEnabled false give Copy captioned
// Copy Pattern and Paste Pattern enabled. Copy Knobs is visible and enabled, while Paste Knobs is
// visible but disabled. The transpose and move items and their separators are hidden, and the
// patch and per-pattern randomizer items stay visible but disabled.
std::vector<MenuItemState> modeMenuStates(bool songMode, bool pasteEnabled,
                                          bool pasteKnobsEnabled) {
    const bool song = songMode;
    const bool pattern = !songMode;
    return {
        // Pattern operations that have no song counterpart disappear in song mode.
        {"mnuEditTransposeDown", pattern, true, nullptr},
        {"mnuEditTransposeUp", pattern, true, nullptr},
        {"mnuEditSep2", pattern, true, nullptr},
        {"mnuEditMoveLeft", pattern, true, nullptr},
        {"mnuEditMoveRight", pattern, true, nullptr},
        {"mnuEditSep3", pattern, true, nullptr},
        {"mnuEditCut", true, true, song ? "Copy Pattern" : "Copy"},
        {"mnuEditPaste", true, pasteEnabled, song ? "Paste Pattern" : "Paste"},
        {"mnuEditCopyPattern", song, song, nullptr},
        {"mnuEditPastePattern", song, song && pasteKnobsEnabled, nullptr},
        {"mnuPatchDec", true, pattern, nullptr},
        {"mnuPatchInc", true, pattern, nullptr},
        {"mnuToolsRNotes", true, pattern, nullptr},
        {"mnuToolsRandRest", true, pattern, nullptr},
        {"mnuToolsROctave", true, pattern, nullptr},
        {"mnuToolsRAccents", true, pattern, nullptr},
        {"mnuToolsClear", true, pattern, nullptr},
        {"mnuToolsSongRandom", true, song, nullptr},
        {"mnuToolsInit", true, true, song ? "Initialize Song" : "Initialize Pattern"},
        {"mnuToolsInitBarfromPatt", song, true, nullptr},
        {"mnuToolsInitSongfromPatt", song, true, nullptr},
    };
}

}  // namespace kelmora
