#include <cstdlib>

#include "core/record_bytes.h"
#include "fuzz_document.h"

// Any file either opens into a document whose values are in range or changes nothing.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kelmora;
    // Each run is judged against what the shared session held before it.
    test::TestCore& t = fuzz::sharedCore();
    const std::vector<uint8_t> before = perfRecordBytes(t.session->perfRecord);
    if (!fuzz::openDocument(data, size)) {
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
