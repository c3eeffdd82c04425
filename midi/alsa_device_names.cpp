#include "alsa_device_names.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace kelmora {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The name without its trailing " C:P"; nothing for a name that does not end so.
std::optional<std::string_view> withoutNumbers(std::string_view name) {
    const std::size_t blank = name.rfind(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view numbers = name.substr(blank + 1);
    const std::size_t colon = numbers.find(':');
    if (colon == std::string_view::npos || !allDigits(numbers.substr(0, colon)) ||
        !allDigits(numbers.substr(colon + 1))) {
        return std::nullopt;
    }
    return name.substr(0, blank);
}

}  // namespace

int findAlsaDevice(const std::vector<std::string>& listed, const std::string& name) {
    if (name.empty()) return -1;
    const auto index = [&](auto found) {
        return found == listed.end() ? -1 : static_cast<int>(found - listed.begin());
    };
    if (const int exact = index(std::ranges::find(listed, name)); exact >= 0) return exact;
    const std::optional<std::string_view> device = withoutNumbers(name);
    if (!device) return -1;
    return index(std::ranges::find_if(
        listed, [&](const std::string& other) { return withoutNumbers(other) == device; }));
}

}  // namespace kelmora
