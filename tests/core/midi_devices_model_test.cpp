// The README's rules for MIDI devices, checked over seeded random sequences of what happens to a
// running program: devices and the server come and go, starts, Play and Stop, MIDI Setup shown
// and left, the connection watch, a patchbay's connections made, taken off and made again. The
// program is the real core and the JACK client's own bookkeeping of its ports (ClientPorts) over a
// loopback graph that lists in name order and tells the bookkeeping what changed as JACK does,
// heard at its next decision. KELMORA_MODEL_WALKS and KELMORA_MODEL_STEPS raise the number of
// walks and their length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/midi_ports.h"
#include "midi/loopback_system.h"
#include "midisetup/midi_setup.h"
#include "test_core.h"

namespace kelmora {
namespace {

// Opens the loopback's ports by role, as RealtimeEngine::openPort does: the new port before the
// old one goes, none for no device.
class PortEngine : public test::RecordingEngine {
public:
    PortEngine(test::CallLog& log, MidiSystem& midi) : RecordingEngine(log), midi_(midi) {}

    uint8_t OpenMidiPort32(const std::string& device) override {
        return open(sequencer_, device, OutRole::sequencer) ? 1 : 0;
    }
    uint8_t OpenSyncPort32(const std::string& device) override {
        return open(sync_, device, OutRole::sync) || device.empty() ? 1 : 0;
    }
    void CloseMidiPort32() override { sequencer_.reset(); }
    void CloseSyncPort32() override { sync_.reset(); }

    // The device each port was last opened on, "" when it is closed.
    std::string sequencerDevice() const { return sequencer_ ? sequencerName_ : std::string{}; }
    std::string syncDevice() const { return sync_ ? syncName_ : std::string{}; }

private:
    bool open(std::unique_ptr<MidiOutPort>& port, const std::string& device, OutRole role) {
        std::unique_ptr<MidiOutPort> opened =
            device.empty() ? nullptr : midi_.openOutPort(device, role);
        port = std::move(opened);
        (role == OutRole::sequencer ? sequencerName_ : syncName_) = device;
        return port != nullptr;
    }

    MidiSystem& midi_;
    std::unique_ptr<MidiOutPort> sequencer_;
    std::unique_ptr<MidiOutPort> sync_;
    std::string sequencerName_;
    std::string syncName_;
};

// One run of the program on `midi`, started with kelmora.cfg's devices `stored`.
struct Program {
    Program(LoopbackSystem& midi, const std::filesystem::path& folder, MidiDeviceNumbers stored)
        : engine(log, midi), in(midi), out(midi), core{*session,   engine,    panel,
                                                       mainWindow, pump,      in,
                                                       out,        midiSetup, folder} {
        session->storedMidiDevices = stored;
        setDeviceNumbers(session->midiConfig, stored);
        loadMidiDeviceLists(core);
        MidiInit(core);
    }

    test::CallLog log;
    std::unique_ptr<Session> session = std::make_unique<Session>();
    PortEngine engine;
    test::FakePanel panel{log};
    test::FakeMainWindow mainWindow{log};
    test::ScriptedPump pump{log};
    MidiInput in;
    MidiOutput out;
    test::FakeMidiSetup midiSetup{log};
    Core core;
};

const std::vector<std::string> kOutputs{"alpha", "beta", "krec", "zeta"};
const std::vector<std::string> kInputs{"kdev", "pads"};
const std::vector<std::string> kNone;

enum class Step : uint8_t {
    outputAppears,
    outputLeaves,
    outputRestarts,
    inputAppears,
    inputLeaves,
    serverGoes,
    serverComes,
    start,
    play,
    stop,
    setupUntouched,
    setupChooses,
    setupCancelled,
    watch,
    patchbayConnects,
    patchbayDisconnects,
    patchbayRemakes,
    count,
};

// How often each step comes, against 1 for every other: a patchbay that puts back a connection it
// took off, the program's or its own, makes it its own.
constexpr int kRemakeWeight = 5;

// A patchbay's connection: one of the client's ports to a device.
using Connection = std::pair<std::string, std::string>;

class Walk {
public:
    // kelmora.cfg is written to `folder`; the walk carries its devices from run to run itself.
    Walk(uint32_t seed, const std::filesystem::path& folder) : random_(seed), folder_(folder) {}

    // Before or after the server, with some devices there, kelmora.cfg holding some positions.
    void begin() {
        serverUp_ = pick(2) == 0;
        midi_.setAnswering(serverUp_);
        for (const std::string& name : kOutputs) {
            if (pick(2) == 0) appear(name, false);
        }
        if (pick(2) == 0) appear(pickOf(kInputs), true);
        start(MidiDeviceNumbers{.inDevice = static_cast<int16_t>(pick(3) - 1),
                                .outDevice = static_cast<int16_t>(pick(4)),
                                .syncDevice = static_cast<int16_t>(pick(5) - 1)});
    }

    // Runs `steps` random steps, checking the rules after each; false at the first broken one.
    bool run(int steps) {
        for (int i = 0; i < steps && failure_.empty(); ++i) {
            const Step step = pickStep();
            take(step);
            check(step);
        }
        return failure_.empty();
    }
    std::string story() const { return story_.str() + "BROKEN: " + failure_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    Step pickStep() {
        const int picked = pick(static_cast<int>(Step::count) - 1 + kRemakeWeight);
        return picked < static_cast<int>(Step::patchbayRemakes) ? static_cast<Step>(picked)
                                                                : Step::patchbayRemakes;
    }
    const std::string& pickOf(const std::vector<std::string>& names) {
        return names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
    }
    Session& session() { return *program_->session; }
    Core& core() { return program_->core; }

    void take(Step step) {
        switch (step) {
            case Step::outputAppears:
                appear(pickOf(kOutputs), false);
                break;
            case Step::outputLeaves:
                leave(pickOf(kOutputs), false);
                break;
            case Step::outputRestarts: {
                // Often the device playing: a synth restarted.
                const Session& s = session();
                std::string name = chosen(s.midiOutNames, s.midiConfig.outDevice);
                if (name.empty() || pick(2) == 0) name = pickOf(kOutputs);
                if (!present_.contains({false, name})) return;
                leave(name, false);
                appear(name, false);
                break;
            }
            case Step::inputAppears:
                appear(pickOf(kInputs), true);
                break;
            case Step::inputLeaves:
                leave(pickOf(kInputs), true);
                break;
            case Step::serverGoes:
                if (!serverUp_) return;
                story_ << "server goes\n";
                serverUp_ = false;
                midi_.setAnswering(false);
                patchbay_.clear();
                takenOff_.clear();
                midiConnectionLost(core());
                session().bPlaying = false;
                break;
            case Step::serverComes:
                story_ << "server comes\n";
                serverUp_ = true;
                midi_.setAnswering(true);
                break;
            case Step::start:
                start(session().storedMidiDevices);
                break;
            case Step::play:
                story_ << "Play\n";
                takenOff_.clear();
                reopenMidiPortsForPlay(core());
                session().bPlaying = true;
                break;
            case Step::stop:
                story_ << "Stop\n";
                session().bPlaying = false;
                break;
            case Step::setupUntouched:
                setup(std::nullopt);
                break;
            case Step::setupChooses:
                setup(static_cast<MidiSetupList>(pick(3)));
                break;
            case Step::setupCancelled:
                story_ << "MIDI Setup cancelled\n";
                if (mnuOptionsMidiSetup_Click(core())) activateMidiSetup(core());
                session().bPlaying = false;
                break;
            case Step::watch:
                watch();
                break;
            case Step::patchbayConnects:
                patchbayConnects();
                break;
            case Step::patchbayDisconnects:
                patchbayDisconnects();
                break;
            case Step::patchbayRemakes:
                patchbayRemakes();
                break;
            case Step::count:
                break;
        }
    }

    void appear(const std::string& name, bool input) {
        story_ << (input ? "input " : "output ") << name << " appears\n";
        // One device of a name, as JACK's port names are.
        if (!present_.insert({input, name}).second) return;
        if (input) {
            midi_.addInputDevice(name);
        } else {
            midi_.addOutputDevice(name);
        }
    }

    void leave(const std::string& name, bool input) {
        story_ << (input ? "input " : "output ") << name << " leaves\n";
        present_.erase({input, name});
        if (input) {
            midi_.removeInputDevice(name);
        } else {
            midi_.removeOutputDevice(name);
        }
        const auto itsOwn = [&](const Connection& c) {
            return c.second == name && isInput(c.first) == input;
        };
        std::erase_if(patchbay_, itsOwn);
        std::erase_if(takenOff_, itsOwn);
    }

    static bool isInput(const std::string& port) { return port.starts_with("in "); }

    bool deviceListed(const std::string& name, bool input) const {
        const std::vector<std::string> listed =
            (input ? midi_.inputDevices() : midi_.outputDevices()).value_or(kNone);
        return std::ranges::find(listed, name) != listed.end();
    }

    // The program quits (its client, and every connection of it, goes with it) and starts again
    // with kelmora.cfg as the last run left it.
    void start(MidiDeviceNumbers stored) {
        story_ << "start with in " << stored.inDevice << ", out " << stored.outDevice << ", sync "
               << stored.syncDevice << "\n";
        if (program_) {
            midi_.awaitDevices(false);
            program_.reset();
            if (serverUp_) {
                midi_.setAnswering(false);
                midi_.setAnswering(true);
            }
        }
        patchbay_.clear();
        takenOff_.clear();
        program_ = std::make_unique<Program>(midi_, folder_, stored);
    }

    // MIDI Setup shown and left with OK: untouched, or with an entry of `list` chosen.
    void setup(std::optional<MidiSetupList> list) {
        if (!mnuOptionsMidiSetup_Click(core())) return;
        session().bPlaying = false;
        takenOff_.clear();
        MidiSetupChoice choice = activateMidiSetup(core());
        std::string name;
        if (list) {
            const bool input = *list == MidiSetupList::ComboMidiIn;
            const std::vector<std::string>& shown = input ? choice.inNames : choice.outNames;
            const int entry = pick(static_cast<int>(shown.size()) + 1) - 1;
            name = entry < 0 ? std::string{} : shown[static_cast<std::size_t>(entry)];
            (input                                  ? choice.inDevice
             : *list == MidiSetupList::ComboMidiOut ? choice.outDevice
                                                    : choice.syncDevice) = entry;
            choice.chosen.at(static_cast<std::size_t>(*list)) = true;
            story_ << "MIDI Setup OK with \"" << name << "\" chosen in list "
                   << static_cast<int>(*list) << "\n";
        } else {
            story_ << "MIDI Setup OK untouched\n";
        }
        const std::vector<std::string> before = midiBoxes();
        const auto told = session().midiUnopened;
        midiSetupOk(core(), choice, [] {});
        if (list && !name.empty()) checkAStartOpens(*list, name);
        // (g) An OK that changes nothing says nothing again of a device already told of.
        if (!list && midiBoxes() != before && (session().midiUnopened & ~told) == 0)
            fail("an untouched OK showed \"" + midiBoxes().back() + "\" again");
    }

    // The boxes shown so far but those of kelmora.cfg's writes, which fail at once here.
    std::vector<std::string> midiBoxes() const {
        std::vector<std::string> texts;
        for (const test::Call& box : program_->log.named("showMessageBox")) {
            if (!box.text.starts_with("Could not write")) texts.push_back(box.text);
        }
        return texts;
    }

    // As the connection watch: told of a change, or its second's look.
    void watch() {
        story_ << "watch\n";
        const Session& s = session();
        midi_.awaitDevices(s.midiUnopened != 0 && s.midiConfig.outDevice >= 0);
        midi_.reconnectReturnedDevices();
        if (s.midiUnopened != 0 && s.midiConfig.outDevice >= 0) openAppearedMidiDevices(core());
    }

    void patchbayConnects() {
        const int port = pick(static_cast<int>(LoopbackSystem::kPorts.size()));
        const std::string portName = LoopbackSystem::kPorts[static_cast<std::size_t>(port)];
        const bool input = isInput(portName);
        const std::string& device = pickOf(input ? kInputs : kOutputs);
        story_ << "patchbay connects " << portName << " -> " << device << "\n";
        patchbayMakes({portName, device});
    }

    // The patchbay puts back the connection it took off last.
    void patchbayRemakes() {
        if (!tookOff_) return;
        story_ << "patchbay makes again " << tookOff_->first << " -> " << tookOff_->second << "\n";
        patchbayMakes(*tookOff_);
    }

    void patchbayMakes(const Connection& c) {
        const std::vector<std::string> before = midi_.connections(c.first);
        if (std::ranges::find(before, c.second) != before.end()) return;
        if (midi_.connect(c.first, c.second)) {
            patchbay_.insert(c);
            takenOff_.erase(c);
        }
    }

    // The patchbay, or the user, takes off any connection of the client's ports: its own or the
    // program's.
    void patchbayDisconnects() {
        std::vector<Connection> all;
        for (const char* port : LoopbackSystem::kPorts) {
            for (const std::string& device : midi_.connections(port))
                all.emplace_back(port, device);
        }
        if (all.empty()) return;
        const Connection c = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        story_ << "patchbay takes off " << c.first << " -> " << c.second << "\n";
        midi_.disconnect(c.first, c.second);
        tookOff_ = c;
        patchbay_.erase(c);
        // A device the port does not serve yet is connected at its opening.
        if (serves(c.first, c.second)) takenOff_.insert(c);
    }

    // Whether an opening of the program's uses the port for the device.
    bool serves(const std::string& port, const std::string& device) {
        const PortEngine& engine = program_->engine;
        const Session& s = session();
        if (isInput(port)) {
            return program_->in.isOpen() && chosen(s.midiInNames, s.midiConfig.inDevice) == device;
        }
        const bool sequencer = engine.sequencerDevice() == device;
        return port == "out 1" ? sequencer : engine.syncDevice() == device && !sequencer;
    }

    // (c) A start with the devices there now opens what this OK chose.
    void checkAStartOpens(MidiSetupList list, const std::string& name) {
        const bool input = list == MidiSetupList::ComboMidiIn;
        if (!serverUp_ || !deviceListed(name, input)) return;
        LoopbackSystem same;
        const std::vector<std::string> outputs = midi_.outputDevices().value_or(kNone);
        const std::vector<std::string> inputs = midi_.inputDevices().value_or(kNone);
        for (const std::string& n : outputs) same.addOutputDevice(n);
        for (const std::string& n : inputs) same.addInputDevice(n);
        const Program next(same, folder_, session().storedMidiDevices);
        const std::string opened =
            input ? (same.connections("in 1").empty() ? std::string{}
                                                      : same.connections("in 1").front())
            : list == MidiSetupList::ComboMidiOut ? next.engine.sequencerDevice()
                                                  : next.engine.syncDevice();
        if (opened != name) fail("a start with these devices opens \"" + opened + "\"");
    }

    // The name the run's choice gives a device of a list; "" while it names none.
    std::string chosen(const std::vector<std::string>& kept, int16_t device) {
        const Session& s = session();
        const bool named =
            s.midiListsKept && device >= 0 && static_cast<std::size_t>(device) < kept.size();
        return named ? kept[static_cast<std::size_t>(device)] : std::string{};
    }

    // The port's connections the program made: all of them but the patchbay's.
    std::vector<std::string> programConnections(const std::string& port) const {
        std::vector<std::string> made = midi_.connections(port);
        std::erase_if(made, [&](const std::string& d) { return patchbay_.contains({port, d}); });
        return made;
    }

    void check(Step step) {
        const Session& s = session();
        const MidiConfig& c = s.midiConfig;
        const std::string sequencer = chosen(s.midiOutNames, c.outDevice);
        const std::string sync = chosen(s.midiOutNames, c.syncDevice);
        const std::string input = chosen(s.midiInNames, c.inDevice);
        // (f) With the same devices present a position names the same device whatever order
        // they came in: while the run's lists hold the devices listed now, a position that is
        // kelmora.cfg's names what it names at a start with them.
        const auto sameAsAStart = [&](const std::vector<std::string>& kept, bool isInput,
                                      int16_t run, int16_t stored, const std::string& name) {
            std::vector<std::string> listed =
                (isInput ? midi_.inputDevices() : midi_.outputDevices()).value_or(kNone);
            std::vector<std::string> held = kept;
            std::ranges::sort(held);
            if (!s.midiListsKept || held != listed || run != stored || name.empty()) return;
            if (listed[static_cast<std::size_t>(stored)] != name)
                fail("position " + std::to_string(stored) + " names \"" + name + "\", a start \"" +
                     listed[static_cast<std::size_t>(stored)] + "\"");
        };
        const MidiDeviceNumbers& file = s.storedMidiDevices;
        sameAsAStart(s.midiOutNames, false, c.outDevice, file.outDevice, sequencer);
        sameAsAStart(s.midiOutNames, false, c.syncDevice, file.syncDevice, sync);
        sameAsAStart(s.midiInNames, true, c.inDevice, file.inDevice, input);
        // (b) A device is opened only where the run's choice names it; (e) the Sequencer Out
        // only on out 1.
        const auto onlyTo = [&](const char* port, const std::vector<std::string>& allowed) {
            for (const std::string& d : programConnections(port)) {
                if (std::ranges::find(allowed, d) == allowed.end())
                    fail(std::string(port) + " connected to \"" + d + "\"");
            }
        };
        // A device that is both Sequencer Out and Sync Only is reached once, from out 1 once the
        // Sequencer Out is open, so that it joins once.
        const bool oneDevice = sync == sequencer && program_->engine.sequencerDevice() == sequencer;
        onlyTo("out 1", {sequencer, sequencer == sync ? sync : std::string{}});
        onlyTo("out 2", {oneDevice ? std::string{} : sync});
        onlyTo("in 1", {input});
        onlyTo("in 2", {input});
        // (d) A patchbay's connection stays until it is taken off or its device leaves.
        for (const auto& [port, device] : patchbay_) {
            const std::vector<std::string> now = midi_.connections(port);
            if (std::ranges::find(now, device) == now.end())
                fail("the patchbay's " + port + " -> " + device + " ended");
        }
        // A connection taken off a device that stayed stays off until the next Play, MIDI Setup
        // OK, or the device's return.
        for (const auto& [port, device] : takenOff_) {
            const std::vector<std::string> now = midi_.connections(port);
            if (std::ranges::find(now, device) != now.end())
                fail(port + " -> " + device + " was taken off and is back");
        }
        // (a) While playing, after Play or the watch's look, a chosen device whose position is
        // resolved and that is listed is open on its port (whoever made the connection), unless
        // its connection was taken off since.
        if (!s.bPlaying || c.outDevice < 0 || (step != Step::play && step != Step::watch)) return;
        const auto open = [&](const std::string& port, const std::string& device, bool isInput,
                              bool opened) {
            if (device.empty() || !deviceListed(device, isInput) ||
                takenOff_.contains({port, device}))
                return;
            const std::vector<std::string> now = midi_.connections(port);
            if (!opened || std::ranges::find(now, device) == now.end())
                fail("\"" + device + "\" listed and chosen but not open on " + port);
        };
        const PortEngine& engine = program_->engine;
        open("out 1", sequencer, false, engine.sequencerDevice() == sequencer);
        open(sync == sequencer ? "out 1" : "out 2", sync, false, engine.syncDevice() == sync);
        open("in 1", input, true, program_->in.isOpen());
    }

    void fail(const std::string& what) {
        if (failure_.empty()) failure_ = what;
    }

    std::mt19937 random_;
    LoopbackSystem midi_;
    std::filesystem::path folder_;
    bool serverUp_ = true;
    std::set<Connection> patchbay_;
    // Connections taken off a device that stayed, since the last Play, OK or start.
    std::set<Connection> takenOff_;
    std::optional<Connection> tookOff_;               // the patchbay's last taking off
    std::set<std::pair<bool, std::string>> present_;  // devices there: input?, name
    std::unique_ptr<Program> program_;
    std::ostringstream story_;
    std::string failure_;
};

// Thousands of short sequences, each from its own seed: a broken rule names the seed and the
// steps that led to it.
uint32_t fromEnvironment(const char* name, uint32_t otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : otherwise;
}

TEST(MidiDevicesModel, EveryRuleHoldsOverRandomSequences) {
    const uint32_t kSequences = fromEnvironment("KELMORA_MODEL_WALKS", 3000);
    const int kSteps = static_cast<int>(fromEnvironment("KELMORA_MODEL_STEPS", 24));
    const test::TempFolder folder;
    // Missing: every write of kelmora.cfg fails at once, which changes nothing the walk checks,
    // instead of waiting for the disk thousands of times.
    const std::filesystem::path unwritable = folder.path() / "missing";
    for (uint32_t seed = 1; seed <= kSequences; ++seed) {
        Walk walk(seed, unwritable);
        walk.begin();
        if (!walk.run(kSteps)) {
            ADD_FAILURE() << "seed " << seed << ":\n" << walk.story();
            return;
        }
    }
}

}  // namespace
}  // namespace kelmora
