#include <string_view>

#include "fuzz_document.h"
#include "rebirth_converter.h"
#include "rebirth_midi_tracks.h"
#include "rebirth_song.h"

// The converter's dialog fields, one a line, then a ReBirth song: fields that pass the check and
// a song that decodes whole convert either into a file that reads back with its conductor and five
// tracks or into the writer's refusal.

namespace {

using namespace kelmora;

class NoProgress : public ConvertProgress {
public:
    void setProgress(int) override {}
    void setDrumShare(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ConverterTexts texts;
    for (std::string& text : texts) {
        const std::size_t end = input.find('\n');
        if (end == std::string_view::npos) return 0;
        text = input.substr(0, end);
        input.remove_prefix(end + 1);
    }
    const ConverterFieldCheck check = CheckSettings(texts);
    if (!check.settings) return 0;
    // As the converter: nothing is written from a file with any damaged part.
    const RebirthFile file =
        decodeRebirthFile({reinterpret_cast<const uint8_t*>(input.data()), input.size()});
    if (!file.whole()) return 0;
    MidiFileWriter writer;
    writer.begin("fuzz.mid");
    NoProgress progress;
    WriteMidiFile(writer, file.song, *check.settings, progress);
    if (writer.error()) return 0;
    fuzz::checkReadsBack(writer, 6);
    return 0;
}
