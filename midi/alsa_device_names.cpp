#include "alsa_device_names.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace kelmora {

namespace {

constexpr int kSteadyReadTries = 8;

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A name split at its trailing " C:P".
struct Numbered {
    std::string_view device;
    std::string_view client;
    std::string_view port;
};

// Nothing for a name that does not end in " C:P".
std::optional<Numbered> splitNumbers(std::string_view name) {
    const std::size_t blank = name.rfind(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view numbers = name.substr(blank + 1);
    const std::size_t colon = numbers.find(':');
    if (colon == std::string_view::npos || !allDigits(numbers.substr(0, colon)) ||
        !allDigits(numbers.substr(colon + 1))) {
        return std::nullopt;
    }
    return Numbered{name.substr(0, blank), numbers.substr(0, colon), numbers.substr(colon + 1)};
}

// Digits in numeric order, however many: fewer significant digits come first.
std::pair<std::size_t, std::string_view> numeric(std::string_view digits) {
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    return {digits.size(), digits};
}

// The whole name last, so that names that differ only in leading zeros still have an order.
auto orderKey(const std::string& name) {
    const std::optional<Numbered> numbered = splitNumbers(name);
    const std::string_view device = numbered ? numbered->device : std::string_view(name);
    return std::tuple(device, numbered.has_value(), numeric(numbered ? numbered->client : ""),
                      numeric(numbered ? numbered->port : ""), std::string_view(name));
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

}  // namespace

int findAlsaDevice(const std::vector<std::string>& listed, const std::string& name,
                   const std::vector<std::string>& kept, const std::vector<std::string>& chosen) {
    if (name.empty()) return -1;
    if (const auto exact = std::ranges::find(listed, name); exact != listed.end()) {
        return static_cast<int>(exact - listed.begin());
    }
    const std::optional<Numbered> numbered = splitNumbers(name);
    if (!numbered) return -1;
    const auto sameDevice = [&](const std::string& other) {
        const std::optional<Numbered> o = splitNumbers(other);
        return o && o->device == numbered->device;
    };
    // Its place among the chosen units of this name that are not listed exactly.
    const auto keptAt = std::ranges::find(kept, name);
    auto gone = keptAt == kept.end() ? 0 : std::count_if(kept.begin(), keptAt, [&](const auto& k) {
        return sameDevice(k) && contains(chosen, k) && !contains(listed, k);
    });
    // The ports of this name that no kept unit is listed under, in listed order.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (sameDevice(listed[i]) && !contains(kept, listed[i]) && gone-- == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void sortAlsaDevices(std::vector<std::string>& names) {
    std::ranges::sort(names, {}, orderKey);
}

std::vector<std::string> readAlsaDevicesSteadily(
    const std::function<std::vector<std::string>()>& read) {
    std::vector<std::string> last = read();
    for (int tries = 1; tries < kSteadyReadTries; ++tries) {
        std::vector<std::string> again = read();
        if (again == last) break;
        last = std::move(again);
    }
    return last;
}

}  // namespace kelmora
