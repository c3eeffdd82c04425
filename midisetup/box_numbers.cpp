/*
 * Reads numbers typed into text boxes and writes limits back into them. numberLength scans a sign,
 * digits, a decimal part and an exponent by hand, and numberValue converts the accepted text in
 * the C locale. The box functions fall back to the text the box opened with, clamp to a range and
 * rewrite the text to the limit reached. roundHalfEven sends exact halves to the even integer.
 */
#include "box_numbers.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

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
    // Digits may stand on either side of the point: "5." and ".5" are numbers, while "." or "-"
    // alone give length 0.
    bool digits = intEnd > pos;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fractionEnd = skipDigits(text, end + 1);
        digits = digits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!digits) return 0;
    // An exponent counts only with digits after it: in "2e" or "2e+" the length stops before the
    // e, so 2 is read.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
        const std::size_t expEnd = skipDigits(text, exp);
        if (expEnd > exp) end = expEnd;
    }
    return end;
}

// The value of a number `numberLength` accepted, whatever its size: beyond a double's range it
// counts as the largest double of its sign, below it as 0.
double numberValue(std::string_view number) {
    // The C locale reads "." as the decimal point whatever the user's locale is.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string text(number);
    const double value = strtod_l(text.c_str(), nullptr, cLocale);
    // An overflow comes back from strtod_l as an infinity, which the clamp turns into the largest
    // finite double of that sign.
    return std::clamp(value, std::numeric_limits<double>::lowest(),
                      std::numeric_limits<double>::max());
}

}  // namespace

std::optional<double> wholeBoxNumber(std::string_view text) {
    text = withoutBlanks(text);
    const std::size_t length = numberLength(text);
    // The whole trimmed text must be the number: "12" gives 12, and "12 bpm" gives nothing.
    if (length == 0 || length != text.size()) return std::nullopt;
    return numberValue(text);
}

std::optional<double> leadingBoxNumber(std::string_view text) {
    text = withoutLeadingBlanks(text);
    const std::size_t length = numberLength(text);
    // Text after the number is ignored here: "12 bpm" gives 12.
    if (length == 0) return std::nullopt;
    return numberValue(text.substr(0, length));
}

double boxValue(std::string& text, const std::string& opened) {
    // When the typed text starts with no number, the box's text is replaced by the text it opened
    // with, and that text's leading number is used, or 0 when it has none.
    if (const std::optional<double> value = leadingBoxNumber(text)) return *value;
    text = opened;
    return leadingBoxNumber(text).value_or(0.0);
}

double limitedBoxValue(std::string& text, const std::string& opened, int low, int high) {
    return clampBox(text, boxValue(text, opened), low, high);
}

int roundHalfEven(double value) {
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction > 0.5) return static_cast<int>(down) + 1;
    if (fraction < 0.5) return static_cast<int>(down);
    // Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2, since
    // floor is -3 and -3 is odd.
    return std::fmod(down, 2.0) == 0.0 ? static_cast<int>(down) : static_cast<int>(down) + 1;
}

int roundedInRange(double value, int low, int high) {
    // Clamping first keeps the conversion to int within range.
    return roundHalfEven(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

double clampBox(std::string& text, double value, int low, int high) {
    // The text changes only when the value lies outside the range; an in-range value keeps what
    // was typed, such as "7.50".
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
    // A value of 0 or above takes a space where a negative has its minus sign: 5 gives " 5" and -5
    // gives "-5".
    return value < 0 ? plainNumber(value) : " " + plainNumber(value);
}

}  // namespace kelmora
