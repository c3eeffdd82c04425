#include "box_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/blank_text.h"

namespace kelmora {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    return pos;
}

// The length of the number at the start of `text` (sign, digits, decimal part, exponent); 0 when
// it holds no digit before the exponent.
std::size_t numberLength(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t intEnd = skipDigits(text, pos);
    std::size_t end = intEnd;
    bool digits = intEnd > pos;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = skipDigits(text, end + 1);
        digits = digits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!digits) return 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        const std::size_t expEnd = skipDigits(text, exp);
        if (expEnd > exp) end = expEnd;
    }
    return end;
}

// The value of a number `numberLength` accepted, when it lies in the 16-bit range.
std::optional<double> fieldValue(std::string_view number) {
    // from_chars takes no plus sign, and reads the same whatever the program's locale.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    if (value < std::numeric_limits<int16_t>::min() ||
        value > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> wholeBoxNumber(std::string_view text) {
    text = withoutBlanks(text);
    const std::size_t length = numberLength(text);
    if (length == 0 || length != text.size()) return std::nullopt;
    return fieldValue(text);
}

double leadingBoxNumber(std::string_view text) {
    text = withoutLeadingBlanks(text);
    return fieldValue(text.substr(0, numberLength(text))).value_or(0.0);
}

int roundHalfEven(double value) {
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction > 0.5) return static_cast<int>(down) + 1;
    if (fraction < 0.5) return static_cast<int>(down);
    return std::fmod(down, 2.0) == 0.0 ? static_cast<int>(down) : static_cast<int>(down) + 1;
}

double clampBox(std::string& text, double value, int low, int high) {
    if (value < low) {
        text = plainNumber(low);
        return low;
    }
    if (value > high) {
        text = plainNumber(high);
        return high;
    }
    return value;
}

std::string plainNumber(int value) {
    return std::to_string(value);
}

std::string numberWithBlank(int value) {
    return value < 0 ? plainNumber(value) : " " + plainNumber(value);
}

}  // namespace kelmora
