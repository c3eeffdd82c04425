/*
 * Turns a typed bar count into a song range and writes that range to a MIDI file with a
 * cancellable progress window. `readBarCount` parses the text, and `acceptBarCount` turns it into
 * a range that starts at the bar holding the song position, storing the count in the song for the
 * next export. `mnuFileExport_Click` stops playback before the count is asked for. `ExportToMID`
 * then asks for the file name, renders the range through `renderSongExport` and either finishes or
 * abandons the file.
 */
#include "song_export.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/blank_text.h"
#include "core/song_position.h"
#include "export_renderer.h"
#include "file_names.h"
#include "midifile/midi_file_writer.h"

namespace kelmora {
namespace {}  // namespace

// The sign is taken off by hand so that both "+" and "-" are accepted, and `from_chars` then sees
// only the unsigned digits; for example " -2.5 " gives negative and 2.5, which returns -2.5.
std::optional<double> readBarCount(std::string_view text) {
    text = withoutBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits and a decimal point, optionally an exponent: no "inf", "nan" or hexadecimal.
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) != 0 || text.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be consumed, so "12abc" gives nullopt rather than 12.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large to hold counts as huge, too small as zero.
        const bool tiny =
            text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        // The sign of the exponent decides which end the value fell off: "1e999" becomes HUGE_VAL
        // and "1e-999" becomes 0.
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Integer division truncates, so a tick of 2 * kStepsPerBar + 3 lies in 0-based bar 2 and is
// labelled bar 3.
std::string startingBarLabel(int32_t songTick) {
    return "[ Starting at Bar:" + std::to_string(songTick / kStepsPerBar + 1) + "  ]";
}

void SongExport::mnuFileExport_Click() {
    if (core_.session.bPlaying) core_.panel.StopPlay();
}

std::optional<ExportRange> SongExport::acceptBarCount(std::string_view text) {
    const std::optional<double> count = readBarCount(text);
    if (!count) return std::nullopt;
    SongStore& song = core_.session.song;
    // The tick is rounded down to the start of its bar, so the range always begins on a bar line.
    const int32_t startBar = song.songTick / kStepsPerBar;
    // Rounded halves to even; clipped while still a double, so no count can overflow.
    const double bars =
        std::clamp(std::nearbyint(*count), 1.0, static_cast<double>(kBars - startBar));
    song.exportBars = static_cast<int32_t>(bars);
    return ExportRange{startBar * kStepsPerBar, (startBar + song.exportBars) * kStepsPerBar};
}

std::string SongExport::askFileName() {
    // Each round reopens the save dialog at the last name chosen; any answer to the replace
    // question other than 1 asks for a name again.
    for (;;) {
        const std::string name = dialogs_.getSaveFileName(
            {.fileName = dialog_.fileName, .filter = kMidiFileFilter, .defaultSuffix = "mid"});
        core_.pump.yieldExcludingUserInput();
        if (name.empty()) return name;
        dialog_.fileName = withoutLastFour(name);
        if (documents_.wannaOverwrite(name) == 1) return name;
    }
}

void SongExport::ExportToMID(const std::string& trackName, ExportRange range) {
    const std::string name = askFileName();
    if (name.empty()) return;
    Session& s = core_.session;
    endSongRecording(core_);
    MidiFileWriter writer;
    writer.begin(name);
    // The progress window counts in bars, from the start bar to two bars past the end bar; for
    // example [0, 4 * kStepsPerBar) shows 0 to 6, starting at 0.
    progress_.showProgress(range.start / kStepsPerBar, range.end / kStepsPerBar + 2,
                           range.start / kStepsPerBar);
    std::optional<std::string> error =
        renderSongExport(s, writer, trackName, range.start, range.end, [this](int32_t reached) {
            progress_.setProgress(reached / kStepsPerBar);
            core_.pump.yield();
            return !progress_.cancelled();
        });
    // A render error abandons the file. Otherwise the error from finishing the file, if any, takes
    // the place of the empty result, and the message shows only after the progress window has
    // gone.
    if (error) {
        writer.closeUnfinished();
    } else {
        error = writer.finishAndClose();
    }
    progress_.hideProgress();
    if (error) dialogs_.showExclamation(*error);
}

}  // namespace kelmora
