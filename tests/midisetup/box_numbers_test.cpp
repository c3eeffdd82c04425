/*
 * Tests how the text of a setting box becomes a number: read as a whole or by its leading number,
 * replaced by the box's opening text when it holds none, limited to a range before being rounded
 * half to even, and shown back as text.
 */
#include "midisetup/box_numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <tuple>

namespace kelmora {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

struct ReadCase {
    const char* text;
    std::optional<double> whole;    // as a number as a whole
    std::optional<double> leading;  // its leading number
};

TEST(BoxNumbers, ReadsWholeAndLeadingNumbers) {
    // A leading number stops at the first character it cannot use: "0x10" gives 0, and "1e" gives
    // 1 because an exponent needs digits; NaN and infinity are never read, an overflow reads as
    // the largest double and an underflow as 0.
    const ReadCase cases[] = {
        {"12", 12, 12},
        {"  -7  ", -7, -7},
        {"+3", 3, 3},
        {"1e2", 100, 100},
        {"1.5E+1", 15, 15},
        {"2.5", 2.5, 2.5},
        {".5", 0.5, 0.5},
        {"5.", 5, 5},
        {"12.0", 12, 12},
        {"007", 7, 7},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, 12},
        {"1 2", std::nullopt, 1},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"1e", std::nullopt, 1},
        {"0x10", std::nullopt, 0},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-infinity", std::nullopt, std::nullopt},
        // Any size: the box limits it before it is rounded.
        {"1e10", 1e10, 1e10},
        {"99999", 99999, 99999},
        {"-40000", -40000, -40000},
        {"1e5x", std::nullopt, 1e5},
        {"1e400", kLargest, kLargest},
        {"-1e400", -kLargest, -kLargest},
        {"1e-400", 0, 0},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(wholeBoxNumber(c.text), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(leadingBoxNumber(c.text), c.leading) << '"' << c.text << '"';
    }
}

TEST(BoxNumbers, ABoxWithoutALeadingNumberGetsItsOpeningTextBack) {
    const std::tuple<const char*, double, const char*> cases[] = {
        {"", 77, " 77"},
        {"abc", 77, " 77"},
        {"-", 77, " 77"},
        {"+", 77, " 77"},
        {"  ", 77, " 77"},
        {"nan", 77, " 77"},
        {"5", 5, "5"},
        {"5th", 5, "5th"},
        {"-3", -3, "-3"},
        {"0", 0, "0"},
        {"1e400", kLargest, "1e400"},
    };
    for (const auto& [typed, value, shown] : cases) {
        std::string text = typed;
        // With no leading number the opening text " 77" is put in the box and its value used;
        // otherwise the box keeps what was typed, even "5th".
        EXPECT_EQ(boxValue(text, " 77"), value) << '"' << typed << '"';
        EXPECT_EQ(text, shown) << '"' << typed << '"';
    }
    // Limited after it is read, the box showing the limit.
    std::string text = "abc";
    // "abc" has no number, so the opening "200" is read and limited to 127, which the box then
    // shows.
    EXPECT_EQ(limitedBoxValue(text, "200", 0, 127), 127);
    EXPECT_EQ(text, "127");
    text = "-";
    EXPECT_EQ(limitedBoxValue(text, "-1", 0, 127), 0);
    EXPECT_EQ(text, "0");
}

TEST(BoxNumbers, RoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {
        {0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},   {12.5, 12}, {13.5, 14}, {2.49, 2},
        {2.51, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3}, {127, 127}, {-1, -1},
    };
    // Exact halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(BoxNumbers, LimitsBeforeRounding) {
    const std::tuple<double, int, int, int> cases[] = {
        {99999, 0, 127, 127},
        {1e5, 0, 91, 91},
        {40000, 1, 16, 16},
        {-1e300, 1, 16, 1},
        {kLargest, -4, 4, 4},
        {15.5, 1, 16, 16},
        {2.5, 1, 16, 2},
        {1e10, 1, 999, 999},
        {-kLargest, -2147483647 - 1, 2147483647, -2147483647 - 1},
    };
    for (const auto& [value, low, high, rounded] : cases) {
        // Limiting first keeps values outside int's range from being converted: -kLargest reaches
        // rounding as the lowest int, and 15.5 within 1 to 16 rounds to 16.
        EXPECT_EQ(roundedInRange(value, low, high), rounded) << value;
    }
}

TEST(BoxNumbers, ClampShowsTheLimitUsed) {
    std::string text = "200";
    EXPECT_EQ(clampBox(text, 200, -1, 127), 127);
    EXPECT_EQ(text, "127");
    text = "-9";
    EXPECT_EQ(clampBox(text, -9, -4, 4), -4);
    EXPECT_EQ(text, "-4");
    text = "2.5";
    // A value inside the limits comes back unrounded, and the text stays as typed.
    EXPECT_EQ(clampBox(text, 2.5, -4, 4), 2.5);
    EXPECT_EQ(text, "2.5");
}

TEST(BoxNumbers, ShowsNumbersPlainOrWithABlank) {
    EXPECT_EQ(plainNumber(100), "100");
    EXPECT_EQ(plainNumber(-1), "-1");
    // A non-negative number gets a leading blank where a negative one has its sign.
    EXPECT_EQ(numberWithBlank(1), " 1");
    EXPECT_EQ(numberWithBlank(0), " 0");
    EXPECT_EQ(numberWithBlank(-1), "-1");
}

}  // namespace
}  // namespace kelmora
