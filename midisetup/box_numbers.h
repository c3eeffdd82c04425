#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the setting dialogs read, limit and show the numbers typed into their boxes. A number of any
// size is read (beyond a double's range it counts as the largest double of its sign), and each box
// limits it to its range before rounding, so "99999" in a velocity box gives 127 and no conversion
// overflows. The words "nan" and "inf" are not numbers.

namespace kelmora {

// The box text as a whole: optional blanks and sign, digits with an optional decimal part and
// exponent, optional blanks, nothing else. nullopt for any other text, the empty one included.
std::optional<double> wholeBoxNumber(std::string_view text);

// The number at the start of the text, leading blanks skipped; nullopt for a text that does not
// begin with a number.
std::optional<double> leadingBoxNumber(std::string_view text);

// The value of a setting box at OK: its leading number. A text that does not begin with a number
// (an empty box, letters, a lone sign) is no choice, so the box gets back `opened`, the text it
// showed when its dialog opened, and keeps that value.
double boxValue(std::string& text, const std::string& opened);

// boxValue limited to low..high, the box showing the limit used (clampBox).
double limitedBoxValue(std::string& text, const std::string& opened, int low, int high);

// The nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4); `value` lies in
// int's range.
int roundHalfEven(double value);

// `value` limited to low..high while still a double, then rounded as roundHalfEven.
int roundedInRange(double value, int low, int high);

// roundHalfEven as the type of the field that stores it; `value` is in the field's range.
template <class T>
T roundedField(double value) {
    return static_cast<T>(roundHalfEven(value));
}

// `value` limited to low..high. When it was outside, the box text becomes the limit used.
double clampBox(std::string& text, double value, int low, int high);

// "100", "-1".
std::string plainNumber(int value);
// One blank before a number that is not negative: " 1", "-1".
std::string numberWithBlank(int value);

}  // namespace kelmora
