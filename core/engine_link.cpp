#include "engine_link.h"

namespace kelmora {

void sendPattToEngine(Core& core, int m, int bank, int patt) {
    const PerfRecord& record = core.session.perfRecord;
    Engine& engine = core.engine;
    if (m == 0 || m == 1) {
        const Pattern103& p = record.m103[m].pattern[patternIndex(bank, patt)];
        for (int s = 0; s < kSteps; ++s) {
            const Step103& step = p.step[s];
            engine.Set103Note32(m, bank, patt, s, step.note);
            engine.Set103NoteOn32(m, bank, patt, s, step.noteOn);
            engine.Set103Up32(m, bank, patt, s, step.up);
            engine.Set103Down32(m, bank, patt, s, step.down);
            engine.Set103Accent32(m, bank, patt, s, step.accent);
        }
        engine.Set103Loop32(m, bank, patt, p.loopPoint);
        engine.Set103Patch32(m, bank, patt, p.patch);
        return;
    }
    const Pattern109& p = record.m109.pattern[patternIndex(bank, patt)];
    for (int s = 0; s < kSteps; ++s) {
        for (int v = 0; v < kDrumLanes; ++v) {
            engine.Set109bOn32(bank, patt, s, v, p.step[s].bOn[v] != 0 ? 1 : 0);
        }
    }
    for (int v = 0; v < kDrumLanes; ++v) engine.Set109DrumNote32(bank, patt, v, p.drumNote[v]);
    engine.Set109Loop32(bank, patt, p.loopPoint);
}

}  // namespace kelmora
