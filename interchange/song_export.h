#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/core.h"
#include "document_commands.h"
#include "user_dialogs.h"

// File > Export to .MID: the bar count, the file name and the export with its progress.

namespace kelmora {

inline constexpr const char* kMidiFileFilter = "MIDI File (*.mid)|*.mid";
inline constexpr const char* kBarCountMessage = "Enter the number of Bars to export (1 to 1000)";

// The export's progress window: the bars done and a Cancel button. While it shows it is the only
// window that takes the user's input.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void showProgress(int minimum, int maximum, int value) = 0;
    virtual void setProgress(int value) = 0;
    // Cancel was pressed since the window was shown.
    virtual bool cancelled() const = 0;
    virtual void hideProgress() = 0;
};

// Song positions [start, end) in 16th steps.
struct ExportRange {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const ExportRange&) const = default;
};

// The bar count as typed: a decimal number, blanks around it allowed; nothing for any other text.
std::optional<double> readBarCount(std::string_view text);

// "[ Starting at Bar:" with the 1-based bar of the song position.
std::string startingBarLabel(int32_t songTick);

class SongExport {
public:
    SongExport(Core& core, UserDialogs& dialogs, CommonDialog& dialog, DocumentCommands& documents,
               ExportProgress& progress)
        : core_(core),
          dialogs_(dialogs),
          dialog_(dialog),
          documents_(documents),
          progress_(progress) {}

    // Before the bar-count dialog shows: playback stops.
    void mnuFileExport_Click();
    // Save in the bar-count dialog: nothing when the text is no number (the dialog shows
    // kBarCountMessage and stays open); else the bars from the song position's bar on, at least
    // one and not beyond the song's end, kept as the next export's count.
    std::optional<ExportRange> acceptBarCount(std::string_view text);
    // Asks for the file and writes the range into it. A failure shows a message naming the file
    // and leaves any file that was there as it was.
    void ExportToMID(const std::string& trackName, ExportRange range);

private:
    // The file to write, asked for until the replace question is answered OK; empty when the
    // dialog was cancelled.
    std::string askFileName();

    Core& core_;
    UserDialogs& dialogs_;
    CommonDialog& dialog_;
    DocumentCommands& documents_;
    ExportProgress& progress_;
};

}  // namespace kelmora
