#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "corrupt_file_notice.h"
#include "rebirth_midi_tracks.h"
#include "user_dialogs.h"

// File > Convert Rebirth to .MID: a ReBirth song into a six-track MIDI file, without touching
// the document. The dialog's fields are read and checked here; the dialog only shows them.

namespace kelmora {

inline constexpr const char* kConvertSongTitle = "Select ReBirth Song for conversion";
inline constexpr const char* kConvertSongFilter = "ReBirth Song (*.RBS *.rbs)|*.RBS;*.rbs";
inline constexpr const char* kConvertOutputTitle = "Output MIDI File to ";
inline constexpr const char* kConvertOutputFilter = "MIDI song (*.mid)|*.mid";

// The dialog's text boxes, in the order of its frames.
enum ConverterField {
    TOP_303_MIDI_Channel,
    TOP_303_Base_Note,
    TOP_303_Note_Velocity,
    TOP_303_Cutoff,
    TOP_303_Reso,
    TOP_303_EnvMod,
    TOP_303_Decay,
    TOP_303_Accent,
    MID_303_MIDI_Channel,
    MID_303_Base_Note,
    MID_303_Note_Velocity,
    MID_303_Cutoff,
    MID_303_Reso,
    MID_303_EnvMod,
    MID_303_Decay,
    MID_303_Accent,
    DRUMS_MIDI_Channel,
    kConverterFields
};

struct ConverterFieldInfo {
    const char* control;     // the text box's name
    const char* label;       // its label in the dialog
    const char* designText;  // its text when the dialog opens
};

const ConverterFieldInfo& converterField(int field);

using ConverterTexts = std::array<std::string, kConverterFields>;

// The design texts of all fields.
ConverterTexts converterDesignTexts();

// The fields read into settings, or the first refused field with a message naming it: a channel
// outside 1..16, a base note, velocity or controller number outside 0..127, or an empty
// channel, base note or velocity. An empty knob field writes no events for that knob.
struct ConverterFieldCheck {
    std::optional<ConverterSettings> settings;
    int field = -1;
    std::string message;
};
ConverterFieldCheck CheckSettings(const ConverterTexts& texts);

// A field's number: blanks around digits; nothing for an empty or other text. Numbers too
// large for an int come back as the largest int, so they are refused as out of range.
std::optional<int> readFieldNumber(std::string_view text);

class RebirthConverter {
public:
    RebirthConverter(UserDialogs& dialogs, CorruptFileNotice& notice)
        : dialogs_(dialogs), notice_(notice) {}

    // Asks for the song to convert; false when the user cancelled.
    bool chooseSong();
    const std::string& songPath() const { return songPath_; }
    // OK: the refused field when a field was refused (its message has been shown and the
    // dialog stays open); otherwise asks for the output file and converts, and nothing comes
    // back: the dialog closes.
    std::optional<int> OK_Button_Click(const ConverterTexts& texts, ConvertProgress& progress);

private:
    // The output file, asked for until it is new or may be replaced; empty when cancelled. The
    // dialog proposes the song's name, then the name last chosen.
    std::string askMidiPath();
    // Reads the song and writes the file; a song that does not decode shows the corrupt-file
    // window and a failed write a message, and neither leaves a file behind.
    void ConvertSong(const ConverterSettings& settings, const std::string& midiPath,
                     ConvertProgress& progress);

    UserDialogs& dialogs_;
    CorruptFileNotice& notice_;
    std::string songPath_;
};

}  // namespace kelmora
