#include "midi/alsa_device_names.h"

#include <gtest/gtest.h>

#include <cstddef>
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
        // Alone in the run's list, or not in it: the same answer.
        for (const std::vector<std::string>& kept : {std::vector<std::string>{}, {c.chosen}}) {
            EXPECT_EQ(findAlsaDevice(c.listed, c.chosen, kept), c.found)
                << c.name << ", kept: " << kept.size();
        }
    }
}

constexpr const char* k128 = "Synth:Synth port 128:0";
constexpr const char* k129 = "Synth:Synth port 129:0";
constexpr const char* k130 = "Synth:Synth port 130:0";
constexpr const char* k131 = "Synth:Synth port 131:0";

struct TwinCase {
    const char* name;
    std::vector<std::string> listed;
    std::vector<std::string> kept;
    std::vector<int> found;  // for each device of kept
};

// Two units of one model differ only in their numbers: each finds its own port, never one that
// another kept device is listed under, so the two outputs never open one unit.
TEST(FindAlsaDevice, TwoUnitsOfOneModelAreNeverFoundAsOne) {
    const TwinCase cases[] = {
        {"both listed exactly", {k128, k129}, {k128, k129}, {0, 1}},
        {"one renumbered", {k129, k130}, {k128, k129}, {1, 0}},
        {"both renumbered: by order", {k130, k131}, {k128, k129}, {0, 1}},
        {"both renumbered, kept the other way", {k130, k131}, {k129, k128}, {0, 1}},
        {"one back, the other away: the first kept", {k130}, {k128, k129}, {0, -1}},
        {"renumbered to the number the other had", {k129}, {k128, k129}, {-1, 0}},
        {"another device gone meanwhile takes nothing",
         {k130},
         {"Drums:Drums port 20:0", k128},
         {-1, 0}},
        {"a device of another name keeps its own",
         {"Keys:Keys 1 24:0", k130},
         {"Keys:Keys 1 24:0", k128},
         {0, 1}},
    };
    for (const TwinCase& c : cases) {
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(findAlsaDevice(c.listed, c.kept[i], c.kept), c.found[i])
                << c.name << ": " << c.kept[i];
        }
    }
    // A name not kept comes first among the units that are gone.
    EXPECT_EQ(findAlsaDevice({k129, k130, k131}, "Synth:Synth port 127:0", {k128, k129}), 1);
}

}  // namespace
}  // namespace kelmora
