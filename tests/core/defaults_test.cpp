/*
 * Tests the built-in defaults and the panel start-up against a TestCore whose log records each
 * engine and panel call. init309 is checked for the exact number and order of its calls and the
 * values it writes to the performance record and MIDI configuration. It is also checked for the
 * positions, spare bytes and configuration bytes it must leave alone. ClearKeyMap, ClearCopyBuffer
 * and loadPanel are checked on their own; loadPanel is run once without config files and once with
 * a stored record.
 */
#include "core/defaults.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/config_files.h"
#include "core/file_write.h"
#include "core/record_bytes.h"
#include "test_core.h"

namespace kelmora {
namespace {

using test::Call;

// The (module, bank, pattern) that a pattern call addresses.
std::tuple<int, int, int> patternOf(const Call& call) {
    // Calls to the 109 address module 2 and carry bank and pattern first; other pattern calls
    // carry module, bank and pattern in their first three arguments.
    if (call.name.starts_with("Set109")) return {2, call.args[0], call.args[1]};
    return {call.args[0], call.args[1], call.args[2]};
}

TEST(Init309, CallsEngineAndPanelInOrder) {
    test::TestCore t;
    init309(t.core);

    const auto& calls = t.log.calls();
    // One refreshTempo, 9659 engine calls, and a final setEditSel.
    ASSERT_EQ(calls.size(), 1u + 9659u + 1u);
    EXPECT_EQ(calls.front(), (Call{"refreshTempo"}));
    EXPECT_EQ(calls.back(), (Call{"setEditSel", {0}}));

    // Calls 1..27 are the 7 channel, velocity and offset settings plus 20 DefineController32
    // calls.
    const std::vector<Call> settings(calls.begin() + 1, calls.begin() + 28);
    std::vector<Call> expected = {
        {"Set103Chan32", {0, 0}},        {"Set103Chan32", {1, 1}},  {"Set109Chan32", {2, 9}},
        {"Set103Vel32", {0, 100}},       {"Set103Vel32", {1, 100}}, {"Set103NoteOffset32", {0, 36}},
        {"Set103NoteOffset32", {1, 36}},
    };
    for (int k = 0; k < 20; ++k)
        expected.push_back({"DefineController32", {k, k < 12 ? 12 + k % 6 : -1}});
    EXPECT_EQ(settings, expected);

    // The patterns follow: per bank and pattern the 109's first, then 103A's and 103B's.
    std::vector<std::tuple<int, int, int>> sent;
    // Runs of calls to the same pattern collapse into one entry; the final setEditSel is excluded.
    for (auto it = calls.begin() + 28; it != calls.end() - 1; ++it) {
        auto where = patternOf(*it);
        if (sent.empty() || sent.back() != where) sent.push_back(where);
    }
    std::vector<std::tuple<int, int, int>> order;
    // 4 banks × 8 patterns × 3 modules gives 96 entries, with module 2 (the 109) before modules 0
    // and 1 in each slot.
    for (int bank = 0; bank < 4; ++bank) {
        for (int patt = 0; patt < 8; ++patt) {
            for (int m : {2, 0, 1}) order.emplace_back(m, bank, patt);
        }
    }
    EXPECT_EQ(sent, order);
}

TEST(Init309, SetsTheBuiltInDefaults) {
    test::TestCore t;
    init309(t.core);
    const Session& s = *t.session;
    const PerfRecord& r = s.perfRecord;
    const MidiConfig& c = s.midiConfig;

    EXPECT_EQ(r.tempo, 140);
    EXPECT_EQ(r.formatMark, 91);
    EXPECT_EQ(s.knobLabel[0], "Cutoff");
    EXPECT_EQ(s.knobLabel[11], "Accent");
    EXPECT_EQ(s.knobLabel[12], "BDrum");
    EXPECT_EQ(s.knobLabel[18], "Loop");
    EXPECT_EQ(r.m103[1].channel, 1);
    EXPECT_EQ(r.m109.channel, 9);
    EXPECT_EQ(r.m103[0].velocity, 100);
    EXPECT_EQ(c.noteOffset[1], 36);
    EXPECT_EQ(s.editSel, 1);  // the panel's setEditSel(0) moves it; the fake does not

    for (const Module103& m : r.m103) {
        for (const Pattern103& p : m.pattern) {
            EXPECT_EQ(p.loopPoint, 15);
            EXPECT_EQ(p.patch, -1);
            for (const Step103& step : p.step) {
                EXPECT_EQ(std::tie(step.note, step.noteOn, step.up, step.down, step.accent),
                          std::make_tuple(0, kTrue, kFalse, kFalse, kFalse));
            }
        }
    }
    for (const Pattern109& p : r.m109.pattern) {
        EXPECT_EQ(p.loopPoint, 15);
        EXPECT_EQ(p.drumNote[0], 36);
        EXPECT_EQ(p.drumNote[6], 48);
        for (const Step109& step : p.step) EXPECT_EQ(step.bOn, (std::array<uint8_t, 8>{}));
    }
    EXPECT_EQ(c.drumNoteDefault, (std::array<uint8_t, 7>{36, 38, 39, 42, 44, 46, 48}));
    // ccMap maps controllers 12..31 to knobs 0..19, and the controllers just outside that range
    // map to nothing.
    EXPECT_EQ(c.ccMap[11], -1);
    EXPECT_EQ(c.ccMap[12], 0);
    EXPECT_EQ(c.ccMap[31], 19);
    EXPECT_EQ(c.ccMap[32], -1);
    EXPECT_EQ(std::tie(c.selectBase, c.stepBase, c.accentNote, c.downNote, c.upNote),
              std::make_tuple(60, 36, 74, 59, 73));
    EXPECT_EQ(r.knobValue[11], 0);
    EXPECT_EQ(r.knobValue[12], 100);
    EXPECT_EQ(r.phraseMem[60].bank, (std::array<int16_t, 3>{-1, -1, -1}));
    EXPECT_EQ(r.phraseMem[60].used, kFalse);
}

// Each value set here must survive init309 unchanged.
TEST(Init309, LeavesPositionsSpareBytesAndDeviceSettingsAlone) {
    test::TestCore t;
    Session& s = *t.session;
    s.perfRecord.m103[0].currBank = 2;
    s.perfRecord.m103[0].nextPatt = 5;
    s.perfRecord.m103[1].editStep = 9;
    s.perfRecord.m109.selDrum = 6;
    s.perfRecord.m109.pattern[4].drumNote[7] = 81;
    s.perfRecord.m103[0].pattern[3].step[2].spare = 1234;
    s.perfRecord.spare1[36] = 0xAB;
    s.perfRecord.learnMode = kTrue;
    s.midiConfig.phraseChannel = 4;
    s.midiConfig.syncOffset = -3;
    s.midiConfig.statusBarOn = kTrue;
    s.midiConfig.keyMap[0] = {2, 7};
    const auto configBefore = midiConfigBytes(s.midiConfig);

    init309(t.core);

    EXPECT_EQ(s.perfRecord.m103[0].currBank, 2);
    EXPECT_EQ(s.perfRecord.m103[0].nextPatt, 5);
    EXPECT_EQ(s.perfRecord.m103[1].editStep, 9);
    EXPECT_EQ(s.perfRecord.m109.selDrum, 6);
    EXPECT_EQ(s.perfRecord.m109.pattern[4].drumNote[7], 81);
    EXPECT_EQ(s.perfRecord.m103[0].pattern[3].step[2].spare, 1234);
    EXPECT_EQ(s.perfRecord.spare1[36], 0xAB);
    EXPECT_EQ(s.perfRecord.learnMode, kTrue);
    // Of the configuration, only these bytes may change: the drum notes and bases (0..16),
    // ccMap to ccNumber and the channels to base notes (189..493).
    const auto configAfter = midiConfigBytes(s.midiConfig);
    // Bytes 17..188 hold the key map, and bytes 494 on hold devices, drum sounding flags, the
    // status bar flag, the sync device and the sync offset.
    for (std::size_t i = 17; i < 189; ++i) EXPECT_EQ(configAfter[i], configBefore[i]) << i;
    for (std::size_t i = 494; i < kMidiConfigBytes; ++i)
        EXPECT_EQ(configAfter[i], configBefore[i]) << i;
    // phraseChannel sits at byte 446 inside the range that may change, yet init309 still must keep
    // it.
    EXPECT_EQ(s.midiConfig.phraseChannel, 4);
}

// Entries are indexed by key - '0'. Keys '1'..'8' pick module 0, 'Q'..'I' module 1 and 'A'..'K'
// module 2, with the column giving patterns 0..7.
TEST(ClearKeyMap, AssignsTheThreeKeyRows) {
    MidiConfig c;
    c.keyMap[42] = {1, 1};
    ClearKeyMap(c);
    auto entry = [&](char key) {
        return std::tie(c.keyMap[key - '0'].module, c.keyMap[key - '0'].patt);
    };
    EXPECT_EQ(entry('1'), std::make_tuple(0, 0));
    EXPECT_EQ(entry('8'), std::make_tuple(0, 7));
    EXPECT_EQ(entry('Q'), std::make_tuple(1, 0));
    EXPECT_EQ(entry('I'), std::make_tuple(1, 7));
    EXPECT_EQ(entry('A'), std::make_tuple(2, 0));
    EXPECT_EQ(entry('K'), std::make_tuple(2, 7));
    EXPECT_EQ(entry('0'), std::make_tuple(-1, -1));
    // 'Z' is index 42, set beforehand, so clearing resets entries outside the three rows too.
    EXPECT_EQ(entry('Z'), std::make_tuple(-1, -1));
    int assigned = 0;
    for (const KeyMapEntry& e : c.keyMap) assigned += e.module >= 0 ? 1 : 0;
    // Exactly 3 rows × 8 keys are assigned.
    EXPECT_EQ(assigned, 24);
}

TEST(ClearCopyBuffer, EmptiesTheBufferLogicallyOnly) {
    test::TestCore t;
    t.session->editSel = 2;
    t.session->clip103.loopPoint = 9;
    ClearCopyBuffer(t.core);
    EXPECT_TRUE(t.session->bClipEmpty);
    EXPECT_EQ(t.session->editSel, 0);
    // The clip contents stay; only the empty flag, editSel and the paste command change.
    EXPECT_EQ(t.session->clip103.loopPoint, 9);
    EXPECT_FALSE(t.mainWindow.pasteEnabled);
}

TEST(LoadPanel, WithoutConfigFilesKeepsDefaultsAndShowsStatusBar) {
    test::TestCore t;
    t.session->midiConfig.inDevice = 3;
    t.session->midiConfig.syncDevice = 0;
    loadPanel(t.core);
    const Session& s = *t.session;
    // A first start chooses no device at all.
    EXPECT_EQ(s.midiConfig.inDevice, -1);
    EXPECT_EQ(s.midiConfig.outDevice, -1);
    EXPECT_EQ(s.midiConfig.syncDevice, -1);
    EXPECT_EQ(s.midiConfig.keyMap['Q' - '0'].module, 1);
    EXPECT_TRUE(t.mainWindow.statusBarShown);
    EXPECT_EQ(t.panel.userTitle[13], "Snare");
    EXPECT_TRUE(s.bClipEmpty);
    EXPECT_EQ(s.editSel, 0);
    // Disabling paste is the last call loadPanel makes.
    EXPECT_EQ(t.log.calls().back(), (Call{"setPasteEnabled", {0}}));
}

TEST(LoadPanel, StoredConfigurationReplacesDefaultsButNotThePatternDrumNotes) {
    test::TestCore t;
    MidiConfig stored;
    ClearKeyMap(stored);
    stored.keyMap['1' - '0'] = {2, 3};
    stored.drumNoteDefault = {50, 51, 52, 53, 54, 55, 56};
    stored.ccMap.fill(-1);
    stored.ccNumber.fill(-1);
    stored.ccNumber[0] = 74;
    stored.channel = {3, 4, 5};
    stored.velocity = {90, 91};
    stored.noteOffset = {24, 48};
    stored.selectBase = 60;
    stored.stepBase = 36;
    stored.statusBarOn = kFalse;
    // writeFileReplacing returns a false value on success.
    ASSERT_FALSE(writeFileReplacing(t.folder.path() / kConfigFileName, midiConfigBytes(stored)));

    loadPanel(t.core);

    const Session& s = *t.session;
    EXPECT_EQ(s.midiConfig.keyMap['1' - '0'].module, 2);
    EXPECT_EQ(s.midiConfig.drumNoteDefault[0], 50);
    // Stored drum note defaults do not rewrite the patterns' drum notes, which keep the built-in
    // 36.
    EXPECT_EQ(s.perfRecord.m109.pattern[0].drumNote[0], 36);
    EXPECT_FALSE(t.mainWindow.statusBarShown);
    // The built-in controller goes out first, the stored one after it.
    const auto defines = t.log.named("DefineController32");
    // 20 defines from the built-in defaults, then 20 from the stored record.
    ASSERT_EQ(defines.size(), 40u);
    EXPECT_EQ(defines[0], (Call{"DefineController32", {0, 12}}));
    EXPECT_EQ(defines[20], (Call{"DefineController32", {0, 74}}));
    // The last channel call for module 1 carries the stored channel 4, not the built-in 1.
    EXPECT_EQ(t.log.named("Set103Chan32").back(), (Call{"Set103Chan32", {1, 4}}));
}

}  // namespace
}  // namespace kelmora
