#include "export_renderer.h"
#include "fuzz_document.h"

// Any document that opens exports, from its song position's bar to the song's end as the largest
// bar count gives, either into a file that reads back with its conductor and six instrument tracks
// or into a refusal naming the file.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kelmora;
    if (!fuzz::openDocument(data, size)) return 0;
    const Session& s = *fuzz::sharedCore().session;
    const int32_t start = s.song.songTick / kStepsPerBar * kStepsPerBar;
    MidiFileWriter writer;
    writer.begin("fuzz.mid");
    if (renderSongExport(s, writer, "fuzz", start, kBars * kStepsPerBar,
                         [](int32_t) { return true; })) {
        return 0;
    }
    fuzz::checkReadsBack(writer, 7);
    return 0;
}
