#include "midi/alsa_device_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmora {
namespace {

struct NameCase {
    const char* name;
    std::vector<std::string> listed;
    std::string chosen;
    int found;
};

// A synth that restarts may come back under another client number: it is the same device, but
// only a whole name that differs in those numbers alone is.
TEST(FindAlsaDevice, ExactNameElseTheSameNameUnderOtherNumbers) {
    const NameCase cases[] = {
        {"exact", {"Keys:Keys 1 24:0", "Synth:Synth port 128:0"}, "Synth:Synth port 128:0", 1},
        {"numbers changed", {"Keys 24:0", "Synth:Synth port 130:0"}, "Synth:Synth port 128:0", 1},
        {"two of one name: the exact one",
         {"Synth:Synth port 129:0", "Synth:Synth port 128:0"},
         "Synth:Synth port 128:0",
         1},
        {"two of one name, neither exact: the first",
         {"Synth:Synth port 129:0", "Synth:Synth port 130:0"},
         "Synth:Synth port 128:0",
         0},
        {"a name that is a prefix of another",
         {"Synth:Synth port 2 131:0"},
         "Synth:Synth port 128:0",
         -1},
        {"another that is a prefix of the name",
         {"Synth:Synth 131:0"},
         "Synth:Synth port 128:0",
         -1},
        {"the port number changed too", {"Synth:Synth port 130:1"}, "Synth:Synth port 128:0", 0},
        {"no numbers to match without", {"Synth 130:0"}, "Synth", -1},
        {"not numbers", {"Synth:Synth port 1a:0"}, "Synth:Synth port 128:0", -1},
        {"gone", {"Keys:Keys 1 24:0"}, "Synth:Synth port 128:0", -1},
        {"none chosen", {"Keys:Keys 1 24:0"}, "", -1},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(findAlsaDevice(c.listed, c.chosen), c.found) << c.name;
    }
}

}  // namespace
}  // namespace kelmora
