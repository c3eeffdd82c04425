/*
 * Checks that the real MIDI system, when neither an ALSA sequencer nor a JACK server can be
 * reached, reports no API and leaves input, output and out ports empty and inert, and that the API
 * choice is read from KELMORA_MIDI_API. ScopedEnvironment sets a variable for one scope and puts
 * the old value back, so the fixture's three variables hold only while each test runs.
 */
#include "midi/rtmidi_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "temp_folder.h"

namespace kelmora {
namespace {

// Sets an environment variable for the length of a test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied, since the string getenv returns may change once setenv runs.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        // A null value means the variable is unset for the scope, not set to an empty string.
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name given must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A machine without MIDI, whatever this one has: ALSA reads an empty configuration, which
// defines no sequencer, and JACK looks for a server that does not run and may not start one.
class NoMidiSystem : public ::testing::Test {
protected:
    test::TempFolder folder;
    // Members start in declaration order, so the folder exists before this file is made in it, and
    // the path exists before `alsa` takes its c_str(); the stream closes as the lambda returns,
    // leaving an empty file.
    std::string emptyConfig = [this] {
        const auto path = folder.path() / "empty.conf";
        const std::ofstream created(path);
        return path.string();
    }();
    ScopedEnvironment alsa{"ALSA_CONFIG_PATH", emptyConfig.c_str()};
    ScopedEnvironment jack{"JACK_DEFAULT_SERVER", "kelmora-test-no-server"};
    ScopedEnvironment noStart{"JACK_NO_START_SERVER", "1"};
};

TEST_F(NoMidiSystem, EveryApiChoiceDegradesToNoDevices) {
    for (std::optional<MidiApi> wanted :
         {std::optional{MidiApi::alsa}, std::optional{MidiApi::jack}, std::optional<MidiApi>{}}) {
        // -1 marks the case where no API is asked for.
        SCOPED_TRACE(wanted ? static_cast<int>(*wanted) : -1);
        RtMidiSystem system(wanted);
        EXPECT_EQ(system.api(), std::nullopt);
        MidiInput input(system);
        MidiOutput output(system);

        EXPECT_EQ(input.devices(), std::nullopt);
        EXPECT_FALSE(input.open("Keys"));
        EXPECT_FALSE(input.isOpen());
        input.startDelivery();
        EXPECT_EQ(input.queueCount(), 0);

        EXPECT_EQ(output.devices(), std::nullopt);
        EXPECT_EQ(output.outputReady(), 0);
        EXPECT_FALSE(output.selectSendDevice("Synth"));
        output.sendShortMessage(0x9F, 1, 0);
        EXPECT_EQ(system.openOutPort("Synth", OutRole::sequencer), nullptr);
        EXPECT_EQ(system.openOutPort("", OutRole::sequencer), nullptr);
    }
}

TEST(MidiApiFromEnvironment, NamesAlsaOrJackElseLeavesTheChoiceOpen) {
    struct Case {
        const char* value;
        std::optional<MidiApi> api;
    };
    const std::vector<Case> cases{
        {"alsa", MidiApi::alsa}, {"jack", MidiApi::jack}, {nullptr, std::nullopt},
        {"", std::nullopt},      {"oss", std::nullopt},   {"JACK ", std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnvironment variable("KELMORA_MIDI_API", c.value);
        EXPECT_EQ(midiApiFromEnvironment(), c.api) << (c.value ? c.value : "unset");
    }
}

}  // namespace
}  // namespace kelmora
