#include "midisetup/box_numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelmora {
namespace {

struct ReadCase {
    const char* text;
    std::optional<double> whole;  // as a number as a whole
    double leading;               // its leading number
};

TEST(BoxNumbers, ReadsWholeAndLeadingNumbers) {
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
        {"", std::nullopt, 0},
        {"   ", std::nullopt, 0},
        {"abc", std::nullopt, 0},
        {"12abc", std::nullopt, 12},
        {"1 2", std::nullopt, 1},
        {"-", std::nullopt, 0},
        {".", std::nullopt, 0},
        {"1e", std::nullopt, 1},
        {"0x10", std::nullopt, 0},
        {"nan", std::nullopt, 0},
        {"inf", std::nullopt, 0},
        {"-infinity", std::nullopt, 0},
        {"1e10", std::nullopt, 0},
        {"1e400", std::nullopt, 0},
        {"99999", std::nullopt, 0},
        {"32767", 32767, 32767},
        {"-32768", -32768, -32768},
        {"32768", std::nullopt, 0},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(wholeBoxNumber(c.text), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(leadingBoxNumber(c.text), c.leading) << '"' << c.text << '"';
    }
}

TEST(BoxNumbers, RoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {
        {0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},   {12.5, 12}, {13.5, 14}, {2.49, 2},
        {2.51, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3}, {127, 127}, {-1, -1},
    };
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundHalfEven(value), rounded) << value;
}

TEST(BoxNumbers, ClampShowsTheLimitUsed) {
    std::string text = "200";
    EXPECT_EQ(clampBox(text, 200, -1, 127), 127);
    EXPECT_EQ(text, "127");
    text = "-9";
    EXPECT_EQ(clampBox(text, -9, -4, 4), -4);
    EXPECT_EQ(text, "-4");
    text = "2.5";
    EXPECT_EQ(clampBox(text, 2.5, -4, 4), 2.5);
    EXPECT_EQ(text, "2.5");
}

TEST(BoxNumbers, ShowsNumbersPlainOrWithABlank) {
    EXPECT_EQ(plainNumber(100), "100");
    EXPECT_EQ(plainNumber(-1), "-1");
    EXPECT_EQ(numberWithBlank(1), " 1");
    EXPECT_EQ(numberWithBlank(0), " 0");
    EXPECT_EQ(numberWithBlank(-1), "-1");
}

}  // namespace
}  // namespace kelmora
