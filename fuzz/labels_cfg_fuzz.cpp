#include <algorithm>
#include <cstdlib>

#include "core/config_files.h"

// At most 20 captions come out of any text, and what is written from them reads back to the same
// file.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kelmora;
    const std::vector<std::string> captions =
        parseLabels({reinterpret_cast<const char*>(data), size});
    if (captions.size() > static_cast<std::size_t>(kKnobs)) std::abort();

    std::array<std::string, kKnobs> labels{};
    std::ranges::copy(captions, labels.begin());
    const std::string written = formatLabels(labels);

    const std::vector<std::string> reread = parseLabels(written);
    if (reread.size() != static_cast<std::size_t>(kKnobs)) std::abort();
    std::array<std::string, kKnobs> rereadLabels{};
    std::ranges::copy(reread, rereadLabels.begin());
    if (formatLabels(rereadLabels) != written) std::abort();
    return 0;
}
