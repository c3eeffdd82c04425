#include "midi/alsa_device_names.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            EXPECT_EQ(findAlsaDevice(c.listed, c.chosen, kept, kept), c.found)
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
    std::vector<int> found;                // for each device of chosen
    std::vector<std::string> chosen = {};  // the run's choices among kept; empty: all of kept
};

// Two units of one model differ only in their numbers: each finds its own port, never one that
// another kept device is listed under, so the two outputs never open one unit; a unit nobody
// chose takes no port from a chosen one.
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
        {"the chosen one renumbered, the other one away", {k130}, {k128, k129}, {0}, {k129}},
        {"the chosen one renumbered, the other one listed",
         {k128, k130},
         {k128, k129},
         {1},
         {k129}},
    };
    for (const TwinCase& c : cases) {
        const std::vector<std::string>& chosen = c.chosen.empty() ? c.kept : c.chosen;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            EXPECT_EQ(findAlsaDevice(c.listed, chosen[i], c.kept, chosen), c.found[i])
                << c.name << ": " << chosen[i];
        }
    }
    // A name not kept comes first among the units that are gone.
    EXPECT_EQ(
        findAlsaDevice({k129, k130, k131}, "Synth:Synth port 127:0", {k128, k129}, {k128, k129}),
        1);
}

// The order the clients started in (their numbers) decides nothing but the order of units of one
// name; numbers compare as numbers.
TEST(SortAlsaDevices, ByNameWithoutNumbersThenClientThenPort) {
    struct SortCase {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    const SortCase cases[] = {
        {"by name, not by client",
         {"Synth:Synth port 128:0", "Keys:Keys 1 129:0", "Drums:Drums port 24:0"},
         {"Drums:Drums port 24:0", "Keys:Keys 1 129:0", "Synth:Synth port 128:0"}},
        {"one name: client, then port, as numbers",
         {"Synth:Synth port 130:0", "Synth:Synth port 128:10", "Synth:Synth port 128:9",
          "Synth:Synth port 24:0"},
         {"Synth:Synth port 24:0", "Synth:Synth port 128:9", "Synth:Synth port 128:10",
          "Synth:Synth port 130:0"}},
        {"the numbers are not part of the name",
         {"Synth:Synth 2 10:0", "Synth:Synth 9:0"},
         {"Synth:Synth 9:0", "Synth:Synth 2 10:0"}},
        {"a name without numbers by the whole name",
         {"Synth port 1a:0", "Synth 20:0", "Synth", "Midi Through"},
         {"Midi Through", "Synth", "Synth 20:0", "Synth port 1a:0"}},
        {"numbers alike but for leading zeros: by the whole name",
         {"Synth 10:0", "Synth 9:0", "Synth 010:0"},
         {"Synth 9:0", "Synth 010:0", "Synth 10:0"}},
    };
    for (const SortCase& c : cases) {
        std::vector<std::string> names = c.names;
        sortAlsaDevices(names);
        EXPECT_EQ(names, c.sorted) << c.name;
        // The same whatever order they came in.
        std::ranges::reverse(names);
        sortAlsaDevices(names);
        EXPECT_EQ(names, c.sorted) << c.name << ", reversed";
    }
}

// Reads scripted one after another; the last one again once they run out.
std::vector<std::string> readEach(const std::vector<std::vector<std::string>>& reads, int& count) {
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(count), reads.size() - 1);
    ++count;
    return reads[i];
}

TEST(ReadAlsaDevicesSteadily, TakesTheListTwoReadsInARowAgreeOn) {
    struct ReadCase {
        const char* name;
        std::vector<std::vector<std::string>> reads;
        std::vector<std::string> list;
        int readsTaken;
    };
    const std::vector<std::string> both = {"Keys 24:0", "Synth 128:0"};
    const ReadCase cases[] = {
        {"steady", {both}, both, 2},
        {"a name doubled while a port came", {{"Keys 24:0", "Keys 24:0"}, both}, both, 3},
        {"a port went, then came back", {{"Keys 24:0"}, both}, both, 3},
        {"an empty read is a read", {{}, {}}, {}, 2},
    };
    for (const ReadCase& c : cases) {
        int count = 0;
        EXPECT_EQ(readAlsaDevicesSteadily([&] { return readEach(c.reads, count); }), c.list)
            << c.name;
        EXPECT_EQ(count, c.readsTaken) << c.name;
    }
    // A device that keeps coming and going: a bounded number of reads, the last taken.
    int count = 0;
    const std::vector<std::string> last = readAlsaDevicesSteadily([&] {
        ++count;
        return count % 2 == 0 ? both : std::vector<std::string>{"Keys 24:0"};
    });
    EXPECT_LT(count, 100);
    EXPECT_EQ(last, count % 2 == 0 ? both : std::vector<std::string>{"Keys 24:0"});
}

}  // namespace
}  // namespace kelmora
