#include "calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "midisetup/box_numbers.h"

namespace kelmora {
namespace {

// The delay's tempo is a 32-bit integer: a larger number gives the limit.
constexpr int kLowestTempo = std::numeric_limits<int32_t>::min();
constexpr int kHighestTempo = std::numeric_limits<int32_t>::max();

// "2.67", "12", ".5": at most two decimals, no trailing zeros, no zero before the point.
std::string hundredthsText(int hundredths) {
    const int whole = hundredths / 100;
    const int fraction = hundredths % 100;
    if (fraction == 0) return std::to_string(whole);
    std::string text = (whole == 0 ? std::string() : std::to_string(whole)) + ".";
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    return text;
}

}  // namespace

double BpmToMs(int32_t tempo, double steps) {
    if (steps <= 0 || tempo <= 0) return 0;
    // The clock runs at the exact tempo: a 16th step lasts 15000 / tempo ms, fraction and all.
    return 15000.0 * steps / tempo;
}

double bpmConvert(double tempo, double newTempo) {
    if (tempo <= 0 || newTempo <= 0) return 0;
    return 12.0 * (std::log2(tempo) - std::log2(newTempo));
}

std::optional<std::string> delayText(std::string_view tempo, std::string_view steps) {
    const std::optional<double> t = wholeBoxNumber(tempo);
    const std::optional<double> n = wholeBoxNumber(steps);
    if (!t || !n) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%.15g",
                  BpmToMs(roundedInRange(*t, kLowestTempo, kHighestTempo), *n));
    return text;
}

std::optional<std::string> transposeText(std::string_view tempo, std::string_view newTempo) {
    const std::optional<double> a = wholeBoxNumber(tempo);
    const std::optional<double> b = wholeBoxNumber(newTempo);
    if (!a || !b) return std::nullopt;
    if (*a == *b) return "0";
    const int hundredths = std::abs(roundHalfEven(bpmConvert(*a, *b) * 100));
    return std::string(*a < *b ? "+ " : "- ") + hundredthsText(hundredths);
}

}  // namespace kelmora
