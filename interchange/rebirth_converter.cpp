/*
 * Reads and checks the converter dialog's fields and runs the conversion. kFields gives each
 * field, in ConverterField order, its names, design text and kind, and the kind sets its accepted
 * range. OK_Button_Click checks the fields with CheckSettings and asks for an output path.
 * ConvertSong then reads the song at songPath_, which chooseSong sets, and writes the MIDI file.
 */
#include "rebirth_converter.h"

#include <limits>

#include "core/blank_text.h"
#include "file_names.h"
#include "overwrite_question.h"
#include "rebirth_song.h"

namespace kelmora {
namespace {

enum class FieldKind { kChannel, kNote, kVelocity, kController };

struct FieldRule {
    ConverterFieldInfo info;
    FieldKind kind;
};

// Indexed by ConverterField, so the entries must keep that enum's order and count.
constexpr FieldRule kFields[kConverterFields] = {
    {{"TOP_303_MIDI_Channel", "Top 303 MIDI Channel", "1"}, FieldKind::kChannel},
    {{"TOP_303_Base_Note", "Top 303 Base Note Offset", "36"}, FieldKind::kNote},
    {{"TOP_303_Note_Velocity", "Top 303 Note Velocity", "90"}, FieldKind::kVelocity},
    {{"TOP_303_Cutoff", "Top 303 Cutoff", "12"}, FieldKind::kController},
    {{"TOP_303_Reso", "Top 303 Reso", "13"}, FieldKind::kController},
    {{"TOP_303_EnvMod", "Top 303 Env.Mod", "14"}, FieldKind::kController},
    {{"TOP_303_Decay", "Top 303 Decay", "15"}, FieldKind::kController},
    {{"TOP_303_Accent", "Top 303 Accent", "16"}, FieldKind::kController},
    {{"MID_303_MIDI_Channel", "Mid 303 MIDI Channel", "2"}, FieldKind::kChannel},
    {{"MID_303_Base_Note", "Mid 303 Base Note Offset", "36"}, FieldKind::kNote},
    {{"MID_303_Note_Velocity", "Mid 303 Note Velocity", "90"}, FieldKind::kVelocity},
    {{"MID_303_Cutoff", "Mid 303 Cutoff", "12"}, FieldKind::kController},
    {{"MID_303_Reso", "Mid 303 Reso", "13"}, FieldKind::kController},
    {{"MID_303_EnvMod", "Mid 303 Env.Mod", "14"}, FieldKind::kController},
    {{"MID_303_Decay", "Mid 303 Decay", "15"}, FieldKind::kController},
    {{"MID_303_Accent", "Mid 303 Accent", "16"}, FieldKind::kController},
    {{"DRUMS_MIDI_Channel", "808 MIDI Channel", "10"}, FieldKind::kChannel},
};

// The distance from one bass-line group of fields to the other, 8, used to reach the mid group's
// fields.
constexpr int kBassLineFields = MID_303_MIDI_Channel - TOP_303_MIDI_Channel;

}  // namespace

const ConverterFieldInfo& converterField(int field) {
    return kFields[field].info;
}

ConverterTexts converterDesignTexts() {
    ConverterTexts texts;
    for (int f = 0; f < kConverterFields; ++f) {
        texts[static_cast<std::size_t>(f)] = kFields[f].info.designText;
    }
    return texts;
}

std::optional<int> readFieldNumber(std::string_view text) {
    // Once the blanks are gone, only digits pass: " 12 " gives 12, while "-1" and "+5" give
    // nothing.
    text = withoutBlanks(text);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Saturates instead of overflowing, so "99999999999" gives the largest int.
        value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(value);
}

ConverterFieldCheck CheckSettings(const ConverterTexts& texts) {
    ConverterFieldCheck check;
    std::array<std::optional<int>, kConverterFields> number;
    for (int f = 0; f < kConverterFields; ++f) {
        const FieldRule& rule = kFields[f];
        const std::string& text = texts[static_cast<std::size_t>(f)];
        const bool channel = rule.kind == FieldKind::kChannel;
        // Channels take 1..16, and every other kind takes 0..127.
        const int low = channel ? 1 : 0;
        const int high = channel ? 16 : 127;
        number[static_cast<std::size_t>(f)] = readFieldNumber(text);
        const std::optional<int> n = number[static_cast<std::size_t>(f)];
        // A controller field holding only spaces and tabs passes with no number, which leaves that
        // knob without a controller.
        const bool emptyKnob = rule.kind == FieldKind::kController &&
                               text.find_first_not_of(" \t") == std::string::npos;
        if (emptyKnob || (n && *n >= low && *n <= high)) continue;
        // The first refused field in field order ends the check with no settings, with a message
        // such as "Top 303 MIDI Channel: enter a number from 1 to 16."
        check.field = f;
        check.message = std::string(rule.info.label) + ": enter a number from " +
                        std::to_string(low) + " to " + std::to_string(high) + ".";
        return check;
    }
    // Every non-knob number here is present, because the loop above returned on any field that
    // failed to read. Knob numbers stay optional.
    const auto at = [&](int f) { return number[static_cast<std::size_t>(f)]; };
    ConverterSettings settings;
    for (int unit = 0; unit < 2; ++unit) {
        // first is 0 for the top unit and 8 for the mid one. Its channel, base note and velocity
        // follow, then the five knob controllers.
        const int first = TOP_303_MIDI_Channel + unit * kBassLineFields;
        BassLineMidiSettings& s = settings.bassLine[static_cast<std::size_t>(unit)];
        s.channel = *at(first);
        s.baseNote = *at(first + 1);
        s.velocity = *at(first + 2);
        for (int k = 0; k < 5; ++k)
            s.knobController[static_cast<std::size_t>(k)] = at(first + 3 + k);
    }
    settings.drumChannel = *at(DRUMS_MIDI_Channel);
    check.settings = settings;
    return check;
}

bool RebirthConverter::chooseSong() {
    // songPath_ is replaced on each call and is left empty after a cancel.
    songPath_ = dialogs_.getOpenFileName({.fileName = "",
                                          .filter = kConvertSongFilter,
                                          .defaultSuffix = "rbs",
                                          .title = kConvertSongTitle});
    return !songPath_.empty();
}

std::optional<int> RebirthConverter::OK_Button_Click(const ConverterTexts& texts,
                                                     ConvertProgress& progress) {
    const ConverterFieldCheck check = CheckSettings(texts);
    // The message is shown and the field is returned, so the dialog can stay open at that field.
    if (!check.settings) {
        dialogs_.showExclamation(check.message);
        return check.field;
    }
    const std::string midiPath = askMidiPath();
    // Cancelling the save dialog returns nothing without converting.
    if (midiPath.empty()) return std::nullopt;
    progress.setProgress(0);
    ConvertSong(*check.settings, midiPath, progress);
    return std::nullopt;
}

std::string RebirthConverter::askMidiPath() {
    // Proposes withoutLastFour of the song path first, then of each refused choice.
    std::string proposed = withoutLastFour(songPath_);
    for (;;) {
        const std::string path = dialogs_.getSaveFileName({.fileName = proposed,
                                                           .filter = kConvertOutputFilter,
                                                           .defaultSuffix = "mid",
                                                           .title = kConvertOutputTitle});
        // A result of 1 from wannaOverwrite ends the loop with that path, and any other result
        // asks again.
        if (path.empty() || wannaOverwrite(dialogs_, path) == 1) return path;
        proposed = withoutLastFour(path);
    }
}

void RebirthConverter::ConvertSong(const ConverterSettings& settings, const std::string& midiPath,
                                   ConvertProgress& progress) {
    // Unlike the import, the converter writes nothing from a file with any damaged part.
    const RebirthFile file = readRebirthFile(songPath_);
    // A damaged song stops here, before any writer is begun.
    if (!file.whole()) {
        notice_.showCorruptFile();
        return;
    }
    MidiFileWriter writer;
    writer.begin(midiPath);
    WriteMidiFile(writer, file.song, settings, progress);
    // finishAndClose reports a failed write, which is shown as a message.
    if (const std::optional<std::string> error = writer.finishAndClose()) {
        dialogs_.showExclamation(*error);
    }
}

}  // namespace kelmora
