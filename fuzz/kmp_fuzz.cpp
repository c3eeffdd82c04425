#include <cstdlib>
#include <fstream>

#include "core/pattern_file.h"
#include "core/record_bytes.h"
#include "test_core.h"

// Any file either opens into a document whose values are in range or changes nothing.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kelmora;
    // One session for every run: making one costs more than the run itself. Each run is judged
    // against what the session held before it.
    static test::TestCore t;
    static const auto path = t.folder.path() / "fuzz.kmp";
    t.log.clear();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::vector<uint8_t> before = perfRecordBytes(t.session->perfRecord);
    if (!loadPatternFile(t.core, path)) {
        if (perfRecordBytes(t.session->perfRecord) != before) std::abort();
        return 0;
    }
    const PerfRecord& r = t.session->perfRecord;
    if (r.tempo < 40 || r.tempo > 240) std::abort();
    for (const Module103& m : r.m103) {
        if (m.currBank > 3 || m.currPatt > 7 || m.editStep > 15) std::abort();
        for (const Pattern103& p : m.pattern) {
            if (p.loopPoint < 0 || p.loopPoint > 15 || p.patch < -1 || p.patch > 127) std::abort();
        }
    }
    return 0;
}
