#include "config_files.h"

#include <algorithm>

#include "blank_text.h"
#include "file_write.h"
#include "record_bytes.h"

namespace kelmora {
namespace {

// A hand-edited captions file is small; anything past this is not read.
constexpr std::size_t kLabelsReadLimit = 64 * 1024;

template <class T>
void keepIfOutside(T& value, T current, int low, int high) {
    if (value < low || value > high) value = current;
}

template <class T, std::size_t N>
void keepIfOutside(std::array<T, N>& values, const std::array<T, N>& current, int low, int high) {
    for (std::size_t i = 0; i < N; ++i) keepIfOutside(values[i], current[i], low, high);
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The fields of one line: quoted captions are taken as they stand up to the closing quote,
// unquoted ones up to the next comma, trimmed. A blank line holds no field.
void addLineFields(std::string_view line, std::vector<std::string>& captions) {
    if (withoutBlanks(line).empty()) return;
    std::size_t pos = 0;
    while (captions.size() < static_cast<std::size_t>(kKnobs)) {
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        std::size_t comma;
        if (pos < line.size() && line[pos] == '"') {
            std::size_t close = std::min(line.find('"', pos + 1), line.size());
            captions.emplace_back(line.substr(pos + 1, close - pos - 1));
            comma = line.find(',', close);
        } else {
            comma = line.find(',', pos);
            captions.emplace_back(withoutBlanks(line.substr(pos, comma - pos)));
        }
        if (comma == std::string_view::npos) return;
        pos = comma + 1;
    }
}

void readLabels(Core& core) {
    auto bytes = readFileStart(core.configFolder / kLabelsFileName, kLabelsReadLimit);
    if (!bytes) return;
    std::string text(bytes->begin(), bytes->end());
    std::vector<std::string> captions = parseLabels(text);
    std::ranges::move(captions, core.session.knobLabel.begin());
}

void sendConfigToEngine(Engine& engine, const MidiConfig& c) {
    engine.Set103Vel32(0, c.velocity[0]);
    engine.Set103Vel32(1, c.velocity[1]);
    engine.Set103NoteOffset32(0, c.noteOffset[0]);
    engine.Set103NoteOffset32(1, c.noteOffset[1]);
    engine.Set103Chan32(0, c.channel[0]);
    engine.Set103Chan32(1, c.channel[1]);
    engine.Set109Chan32(2, c.channel[2]);
    for (int k = 0; k < kKnobs; ++k) engine.DefineController32(k, c.ccNumber[k]);
}

}  // namespace

MidiConfig midiConfigFromFile(const MidiConfig& current, std::span<const uint8_t> bytes) {
    std::vector<uint8_t> record = midiConfigBytes(current);
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
    MidiConfig c = *midiConfigFromBytes(record);

    for (int16_t& knob : c.ccMap) {
        if (knob < -1 || knob >= kKnobs) knob = -1;
    }
    for (KeyMapEntry& entry : c.keyMap) {
        if (entry.module < -1 || entry.module >= kModules || entry.patt < 0 || entry.patt > 7) {
            entry = {.module = -1, .patt = -1};
        }
    }
    keepIfOutside(c.channel, current.channel, 0, 15);
    keepIfOutside(c.controlChannel, current.controlChannel, 0, 15);
    keepIfOutside(c.phraseChannel, current.phraseChannel, 0, 15);
    keepIfOutside(c.drumNoteDefault, current.drumNoteDefault, 0, 127);
    keepIfOutside(c.noteOffset, current.noteOffset, 0, 127);
    // A base note above the highest plays as the highest: hold it there, so that an export writes
    // what playback sounds.
    for (uint8_t& note : c.noteOffset) note = std::min<uint8_t>(note, kHighestBaseNote);
    keepIfOutside(c.velocity, current.velocity, 0, 127);
    keepIfOutside(c.accentNote, current.accentNote, 0, 127);
    keepIfOutside(c.downNote, current.downNote, 0, 127);
    keepIfOutside(c.upNote, current.upNote, 0, 127);
    keepIfOutside(c.ccNumber, current.ccNumber, -1, 127);
    keepIfOutside(c.selectBase, current.selectBase, 1, 115);
    keepIfOutside(c.stepBase, current.stepBase, 0, 111);
    keepIfOutside(c.syncOffset, current.syncOffset, -4, 4);
    return c;
}

std::vector<std::string> parseLabels(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> captions;
    while (!text.empty() && captions.size() < static_cast<std::size_t>(kKnobs)) {
        std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        addLineFields(text.substr(0, end), captions);
        text.remove_prefix(end);
        while (!text.empty() && isLineEnd(text.front())) text.remove_prefix(1);
    }
    return captions;
}

std::string formatLabels(const std::array<std::string, kKnobs>& labels) {
    std::string text;
    for (const std::string& label : labels) {
        text += '"';
        // The file has no escapes: a quote would end the caption early, a line end split it.
        for (char c : label) {
            if (c == '"') {
                text += '\'';
            } else if (!isLineEnd(c)) {
                text += c;
            }
        }
        text += "\"\r\n";
    }
    return text;
}

void loadGlobalConfig(Core& core) {
    MidiConfig& config = core.session.midiConfig;
    auto bytes = readFileStart(core.configFolder / kConfigFileName, kMidiConfigBytes);
    if (!bytes) {
        // First start: the defaults already sent stay in force. The captions are still read, so
        // the next save does not replace them with the defaults.
        config.statusBarOn = kTrue;
        core.mainWindow.showStatusBar(true);
        readLabels(core);
        return;
    }
    if (!bytes->empty()) config = midiConfigFromFile(config, *bytes);
    core.session.storedMidiDevices = deviceNumbers(config);
    sendConfigToEngine(core.engine, config);
    core.mainWindow.showStatusBar(config.statusBarOn != 0);
    readLabels(core);
    core.engine.SetSyncOffset32(config.syncOffset);
}

std::optional<std::string> saveGlobalConfig(const Core& core) {
    // Both files are tried, so one failing does not cost the other.
    MidiConfig stored = core.session.midiConfig;
    setDeviceNumbers(stored, core.session.storedMidiDevices);
    std::optional<std::string> configError =
        writeFileReplacing(core.configFolder / kConfigFileName, midiConfigBytes(stored));
    std::string labels = formatLabels(core.session.knobLabel);
    std::optional<std::string> labelsError = writeFileReplacing(
        core.configFolder / kLabelsFileName, std::vector<uint8_t>(labels.begin(), labels.end()));
    if (configError && labelsError) return *configError + "\n" + *labelsError;
    return configError ? configError : labelsError;
}

}  // namespace kelmora
