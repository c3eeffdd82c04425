/*
 * Checks the calculator's two text conversions, delayText and transposeText, against tables of
 * typed inputs and the exact strings shown, and checks that texts which are not numbers give no
 * result.
 */
#include "calculator.h"

#include <gtest/gtest.h>

namespace kelmora {
namespace {

TEST(Calculator, DelayOfStepsAtATempo) {
    const struct {
        const char* tempo;
        const char* steps;
        const char* shown;
    } rows[] = {
        // N steps at T BPM last N x 15000 / T ms, as the clock plays them.
        {"120", "16", "2000"},
        {"128", "16", "1875"},
        {"135", "16", "1777.77777777778"},
        {"140", "16", "1714.28571428571"},
        {"140", "1", "107.142857142857"},
        {"128", "1.5", "175.78125"},
        {"120.5", "1", "125"},
        {"121.5", "1", "122.950819672131"},
        {"15001", "16", "15.9989334044397"},
        {"0", "16", "0"},
        {"-120", "16", "0"},
        {"0.4", "16", "0"},
        {"140", "0", "0"},
        {"140", "-3", "0"},
        {" 140 ", "32767", "3510750"},
        // Beyond 16 bits: read, the tempo limited to 32 bits before it is rounded.
        {"120", "99999", "12499875"},
        {"1e10", "0", "0"},
        {"-1e400", "16", "0"},
    };
    // The tempo is rounded to a whole number with halves to even (120.5 gives 120 and 15000 / 120
    // = 125; 121.5 gives 122), but steps are not (1.5 x 15000 / 128 = 175.78125). A tempo or step
    // count at or below zero shows 0, and results carry at most 15 significant digits.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.tempo << " / " << row.steps);
        EXPECT_EQ(delayText(row.tempo, row.steps), row.shown);
    }
}

TEST(Calculator, TempoChangeAsASignedShiftInHundredths) {
    const struct {
        const char* from;
        const char* to;
        const char* shown;
    } rows[] = {
        {"120", "140", "+ 2.67"},  {"140", "120", "- 2.67"}, {"120", "240", "+ 12"},
        {"120", "60", "- 12"},     {"120", "120", "0"},      {"0", "120", "+ 0"},
        {"120", "0", "- 0"},       {"120", "120.01", "+ 0"}, {"120", "123.5", "+ .5"},
        {"1", "32767", "+ 180"},   {"-5", "-5", "0"},        {"120", "1e10", "+ 315.75"},
        {"1", "1e400", "+ 12288"},
    };
    // The shift is 12 x log2(to / from) in hundredths, with no leading zero. 120 to 140 gives
    // 2.669, shown as "+ 2.67"; 120 to 123.5 gives 0.498, shown as "+ .5". Equal tempos show "0"
    // with no sign, while a zero tempo shows a signed 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        EXPECT_EQ(transposeText(row.from, row.to), row.shown);
    }
}

TEST(Calculator, TextsThatAreNoNumbersLeaveTheResultAlone) {
    for (const char* text : {"", "abc", "12a", "nan", "inf", "-inf", "1e5x"}) {
        SCOPED_TRACE(text);
        // Such a text on either side gives no value.
        EXPECT_FALSE(delayText(text, "16"));
        EXPECT_FALSE(delayText("140", text));
        EXPECT_FALSE(transposeText(text, "120"));
        EXPECT_FALSE(transposeText("120", text));
    }
}

}  // namespace
}  // namespace kelmora
