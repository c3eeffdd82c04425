#pragma once

#include <cstdint>

// The key codes the panel's key handlers take: virtual-key codes of a US keyboard, naming the
// key pressed rather than the character it types ("1" whether or not Shift is held).

namespace kelmora {

constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyShift = 16;
constexpr int16_t kKeyCtrl = 17;
constexpr int16_t kKeyAlt = 18;
constexpr int16_t kKeyEscape = 27;
constexpr int16_t kKeySpace = 32;
constexpr int16_t kKeyPageUp = 33;
constexpr int16_t kKeyPageDown = 34;
constexpr int16_t kKeyEnd = 35;
constexpr int16_t kKeyHome = 36;
constexpr int16_t kKeyLeft = 37;
constexpr int16_t kKeyUp = 38;
constexpr int16_t kKeyRight = 39;
constexpr int16_t kKeyDown = 40;
constexpr int16_t kKeyInsert = 45;
constexpr int16_t kKeyDelete = 46;
constexpr int16_t kKey0 = 48;  // "0".."9" are 48..57, "A".."Z" 65..90
constexpr int16_t kKeyZ = 90;
constexpr int16_t kKeyPad0 = 96;  // keypad digits 96..105
constexpr int16_t kKeyPadMultiply = 106;
constexpr int16_t kKeyPadPlus = 107;
constexpr int16_t kKeyPadMinus = 109;
constexpr int16_t kKeyPadPoint = 110;
constexpr int16_t kKeyPadDivide = 111;
constexpr int16_t kKeySemicolon = 186;
constexpr int16_t kKeyEquals = 187;
constexpr int16_t kKeyComma = 188;
constexpr int16_t kKeyMinus = 189;
constexpr int16_t kKeyPeriod = 190;
constexpr int16_t kKeySlash = 191;
constexpr int16_t kKeyBackquote = 192;
constexpr int16_t kKeyOpenBracket = 219;
constexpr int16_t kKeyBackslash = 220;
constexpr int16_t kKeyCloseBracket = 221;
constexpr int16_t kKeyQuote = 222;

}  // namespace kelmora
