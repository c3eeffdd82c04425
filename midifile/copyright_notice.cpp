/*
 * Joins the literal and KELMORA_VERSION as adjacent string literals at compile time.
 */
#include "copyright_notice.h"

namespace kelmora {

std::string copyrightNotice() {
    return "Written by Kelmora 500Z version " KELMORA_VERSION;
}

}  // namespace kelmora
