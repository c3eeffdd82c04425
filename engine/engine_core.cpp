/*
 * Holds the whole playback state: stored patterns, knobs, each module's current and queued
 * patterns and step, the song position and the two ports. apply and tick are the only entry
 * points; each clears the TickOutput and fills it with the MIDI and notifications that call
 * produced. apply range-checks every command, dropping or clamping bad arguments. tick is one MIDI
 * clock tick, six per step: it sends clock and start messages to the ports that carry them,
 * renders a step on a step's first note tick, and on its last advances steps and song position and
 * posts the changes, tagged with the run number.
 */
#include "engine_core.h"

#include <algorithm>
#include <utility>

#include "core/midi_config.h"

namespace kelmora {
namespace {

// Six clock ticks per 16th step, since MIDI clock runs at 24 per quarter note.
constexpr int kTicksPerStep = 6;
constexpr int kStepsPerBar = 16;
constexpr int kSongSteps = 16000;
// Song Position Pointer has 14 bits; a whole number of bars, so a wrapped position keeps the bar.
constexpr int kSongPositions = 16384;
constexpr int64_t kTickNsAtOneBpm = 2'500'000'000;  // a 24th of a quarter note at 1 BPM

int byteArg(int32_t v) {
    // Keeps the low byte: 300 becomes 44 and -1 becomes 255, so a negative bank, pattern or value
    // is rejected or capped, never read as negative.
    return v & 0xFF;
}
bool inRange(int32_t v, int lo, int hi) {
    return v >= lo && v <= hi;
}
int16_t flagArg(int32_t v) {
    return v != 0 ? kTrue : kFalse;
}

void setBank(auto& choice, int32_t v) {
    // An out-of-range value leaves the choice unchanged; after masking, 257 is taken as bank 1.
    if (byteArg(v) < 4) choice.bank = static_cast<uint8_t>(byteArg(v));
}
void setPatt(auto& choice, int32_t v) {
    if (byteArg(v) < 8) choice.patt = static_cast<uint8_t>(byteArg(v));
}

}  // namespace

EngineCore::EngineCore() {
    // Every stored pattern starts with loop point 15 and program -1, no program to send; the
    // second bass line defaults to channel 1.
    for (BassModule& module : bass_) {
        for (Pattern103& p : module.pattern) {
            p.loopPoint = 15;
            p.patch = -1;
        }
    }
    bass_[1].output.channel = 1;
    for (Pattern109& p : drums_.pattern) p.loopPoint = 15;
}

void EngineCore::apply(const EngineCommand& command, TickOutput& out) {
    // Every command starts from an empty output, so the caller sees only what this command
    // produced.
    out.clear();
    const auto& a = command.arg;
    PortMessages& seq = out.port(EnginePort::Sequencer);
    switch (command.op) {
        case EngineOp::StartKelmoraTimer32:
            start(out);
            break;
        case EngineOp::SetKelmoraTimerInterval32:
            break;  // the clock follows the tempo
        case EngineOp::StopKelmoraTimer32:
            stop(out);
            break;
        case EngineOp::SetKelmoraTempo32:
            setTempo(a[0]);
            break;
        case EngineOp::OpenMidiPort32:
            // Notes sounding on the old port end first; after the switch every knob's sent value
            // is forgotten, so the next send reaches the new device even when the value is
            // unchanged.
            endNotes(seq);
            // Any negative device becomes -1, no device.
            openSequencerPort(std::max(a[0], -1));
            forgetSent(0, kKnobs - 1);
            break;
        case EngineOp::OpenSyncPort32:
            syncDevice_ = std::max(a[0], -1);
            // A sync device is marked joined; if it is separate from the sequencer's device, its
            // next step boundary while running sends it the song position and Continue.
            if (syncDevice_ >= 0) portJoined(EnginePort::Sync);
            break;
        case EngineOp::CloseMidiPort32:
            endNotes(seq);
            seqDevice_ = -1;
            break;
        case EngineOp::CloseSyncPort32:
            syncDevice_ = -1;
            break;
        case EngineOp::SetSyncOffset32:
            // The offset is in clock ticks: positive delays the notes behind the clock, negative
            // the clock behind the notes; start turns it into the two start ticks.
            delay_ = std::clamp(a[0], -4, 4);
            break;
        case EngineOp::DefineController32:
            if (Knob* k = knob(a[0])) {
                // Controller 0 and -1 both silence the knob, because sendKnob sends only for
                // numbers from 1 up; sent is cleared so the next send goes out.
                k->controller = static_cast<int16_t>(std::clamp(a[1], -1, 127));
                k->sent = -1;
            }
            break;
        case EngineOp::SetController32:
            setController(a[0], a[1], seq);
            break;
        case EngineOp::PrepareController32:
            if (!running_) {
                // No step to wait for: the value is heard now.
                setController(a[0], a[1], seq);
            } else if (Knob* k = knob(a[0])) {
                // While running the value waits in prepared; sendPrepared sends it on the next
                // tick that plays notes, whichever tick of the step that is.
                k->prepared = static_cast<int16_t>(std::min(byteArg(a[1]), 127));
            }
            break;
        case EngineOp::SetCurrGroup32:
            if (ModulePlay* p = modulePlay(a[0])) setBank(p->curr, a[1]);
            break;
        case EngineOp::SetCurrPatt32:
            if (ModulePlay* p = modulePlay(a[0])) setPatt(p->curr, a[1]);
            break;
        case EngineOp::SetNextGroup32:
            if (ModulePlay* p = modulePlay(a[0])) setBank(p->next, a[1]);
            break;
        case EngineOp::SetNextPatt32:
            if (ModulePlay* p = modulePlay(a[0])) setPatt(p->next, a[1]);
            break;
        case EngineOp::SetCurrBarGroup32:
            if (ModulePlay* p = modulePlay(a[0])) setBank(p->currBar, a[1]);
            break;
        case EngineOp::SetCurrBarPatt32:
            if (ModulePlay* p = modulePlay(a[0])) setPatt(p->currBar, a[1]);
            break;
        case EngineOp::SetNextBarGroup32:
            if (ModulePlay* p = modulePlay(a[0])) setBank(p->nextBar, a[1]);
            break;
        case EngineOp::SetNextBarPatt32:
            if (ModulePlay* p = modulePlay(a[0])) setPatt(p->nextBar, a[1]);
            break;
        case EngineOp::SetSong32:
            songMode_ = a[0] != 0;
            break;
        case EngineOp::SetSongTick32:
            // The position is clamped, not wrapped, into 0..15999.
            songPos_ = std::clamp(a[0], 0, kSongSteps - 1);
            break;
        case EngineOp::SetModuleTick32:
            if (ModulePlay* p = modulePlay(a[0])) p->step = std::clamp(a[1], 0, kSteps - 1);
            break;
        case EngineOp::Set103Note32:
            if (Step103* s = step103(command))
                s->note = static_cast<int16_t>(std::min(byteArg(a[4]), 12));
            break;
        case EngineOp::Set103NoteOn32:
            if (Step103* s = step103(command)) s->noteOn = flagArg(a[4]);
            break;
        case EngineOp::Set103Up32:
            if (Step103* s = step103(command)) s->up = flagArg(a[4]);
            break;
        case EngineOp::Set103Down32:
            if (Step103* s = step103(command)) s->down = flagArg(a[4]);
            break;
        case EngineOp::Set103Accent32:
            if (Step103* s = step103(command)) s->accent = flagArg(a[4]);
            break;
        case EngineOp::Set103Loop32:
            if (Pattern103* p = pattern103(a[0], a[1], a[2])) {
                p->loopPoint = static_cast<int16_t>(std::min(byteArg(a[3]), kSteps - 1));
            }
            break;
        case EngineOp::Set103Patch32:
            if (Pattern103* p = pattern103(a[0], a[1], a[2])) {
                p->patch = static_cast<int16_t>(std::clamp(a[3], -1, 127));
            }
            break;
        case EngineOp::Set103Chan32:
            if (BassModule* b = bassModule(a[0])) {
                // The sounding note must end on the channel it started on.
                endBassNote(b->voice, b->output, seq);
                b->output.channel = static_cast<uint8_t>(std::min(byteArg(a[1]), 15));
                // The module's six knobs, 6m to 6m+5, lose their sent value so they are sent again
                // on the new channel.
                forgetSent(6 * a[0], 6 * a[0] + 5);
            }
            break;
        case EngineOp::Set103Vel32:
            if (BassModule* b = bassModule(a[0])) {
                b->output.velocity = static_cast<uint8_t>(std::min(byteArg(a[1]), 127));
            }
            break;
        case EngineOp::Set103NoteOffset32:
            if (BassModule* b = bassModule(a[0])) {
                b->output.baseNote =
                    static_cast<uint8_t>(std::min(byteArg(a[1]), kHighestBaseNote));
            }
            break;
        case EngineOp::Set109Chan32:
            // Only module 2 has the drum channel; any other module number is ignored.
            if (a[0] == 2) {
                endDrumNotes(drums_.voices, drums_.channel, seq);
                drums_.channel = static_cast<uint8_t>(std::min(byteArg(a[1]), 15));
                forgetSent(12, kKnobs - 1);
            }
            break;
        case EngineOp::Set109bOn32:
            if (Pattern109* p = pattern109(a[0], a[1]);
                p != nullptr && inRange(a[2], 0, kSteps - 1) && inRange(a[3], 0, kDrumLanes - 1)) {
                // A lane is stored as 255 when on and 0 when off, whatever non-zero value came in.
                p->step[a[2]].bOn[a[3]] = a[4] != 0 ? 255 : 0;
            }
            break;
        case EngineOp::Set109DrumNote32:
            if (Pattern109* p = pattern109(a[0], a[1]);
                p != nullptr && inRange(a[2], 0, kDrumLanes - 1)) {
                p->drumNote[a[2]] = static_cast<int16_t>(std::min(byteArg(a[3]), 127));
            }
            break;
        case EngineOp::Set109Loop32:
            if (Pattern109* p = pattern109(a[0], a[1])) {
                p->loopPoint = static_cast<int16_t>(std::min(byteArg(a[2]), kSteps - 1));
            }
            break;
    }
}

void EngineCore::tick(TickOutput& out) {
    out.clear();
    if (!running_) return;
    stopRejoined(out);
    const uint64_t k = nextTick_++;
    if (k == clockStart_) {
        // Every port starts here, also one that joined before: with Start, or from the song
        // position as a port that joins later does.
        if (startFromTop_) sendSync(realTimeMessage(kMidiStart), out);
        // fill overwrites any earlier join, so each port is served once here: nothing more after
        // Start, or the position and Continue from continueJoined on this same tick.
        joined_.fill(!startFromTop_);
    }
    if (k >= clockStart_ && (k - clockStart_) % kTicksPerStep == 0) continueJoined(k, out);
    if (k >= clockStart_) sendSync(realTimeMessage(kMidiClock), out);
    if (k < noteStart_) return;
    PortMessages& seq = out.port(EnginePort::Sequencer);
    // Example with offset 2: notes start at tick 2, steps render on ticks 2, 8, 14 and
    // announceStep runs on ticks 7 and 13.
    const uint64_t tickOfStep = (k - noteStart_) % kTicksPerStep;
    // beginRun precedes the first render, so in song mode a run starting on a bar boundary plays
    // that bar's pattern from its first step.
    if (k == noteStart_) beginRun(out);
    if (tickOfStep == 0) {
        renderStep(seq);
    } else {
        // Handed over late for this step: out now rather than a step later.
        sendPrepared(seq);
    }
    if (tickOfStep == kTicksPerStep - 1) announceStep(out);
}

void EngineCore::portRejoined(EnginePort port) {
    // On the next tick while running the device first gets Stop, then its next step boundary sends
    // the position and Continue.
    rejoined_[static_cast<std::size_t>(port)] = true;
    portJoined(port);
}

void EngineCore::portJoined(EnginePort port) {
    joined_[static_cast<std::size_t>(port)] = true;
}

void EngineCore::openSequencerPort(int device) {
    const bool syncHadTheClock = syncIsSeparate() && device == syncDevice_;
    seqDevice_ = device;
    if (syncHadTheClock) {
        // The device hears the clock already: it moves over without a gap, and only a join
        // still due goes with it, so the device joins once.
        joined_[static_cast<std::size_t>(EnginePort::Sequencer)] =
            std::exchange(joined_[static_cast<std::size_t>(EnginePort::Sync)], false);
    } else if (device >= 0) {
        portJoined(EnginePort::Sequencer);
    }
}

void EngineCore::start(TickOutput& out) {
    if (running_) stop(out);
    running_ = true;
    ++run_;
    nextTick_ = 0;
    anchorTick_ = 0;
    anchorNs_ = 0;
    // Example: offset 3 gives clock from tick 0 and notes from tick 3; offset -2 gives clock from
    // tick 2 and notes from tick 0.
    clockStart_ = static_cast<uint64_t>(std::max(-delay_, 0));
    noteStart_ = static_cast<uint64_t>(std::max(delay_, 0));
    startPos_ = songPos_;
    // Outside song mode, or at position 0, the run begins with Start; otherwise the ports join at
    // startPos_ with a song position and Continue.
    startFromTop_ = !songMode_ || songPos_ == 0;
    for (BassModule& b : bass_) b.voice.lastPatch = -1;
    if (!songMode_) {
        // Outside song mode every module restarts at step 0; in song mode the steps stay as set,
        // for example by SetModuleTick32.
        for (ModulePlay& p : play_) p.step = 0;
    }
}

void EngineCore::stop(TickOutput& out) {
    if (!running_) return;
    running_ = false;
    // What was handed over for the step that will not play now still reaches the synthesizer.
    sendPrepared(out.port(EnginePort::Sequencer));
    sendSync(realTimeMessage(kMidiStop), out);
    endNotes(out.port(EnginePort::Sequencer));
}

void EngineCore::setTempo(int32_t bpm) {
    if (running_ && nextTick_ > 0) {
        // Ticks already sent keep their time; the next ones are spaced by the new tempo.
        anchorNs_ = tickTimeNs(nextTick_ - 1);
        anchorTick_ = nextTick_ - 1;
    }
    tempo_ = std::clamp(bpm, 40, 240);
}

int64_t EngineCore::tickTimeNs(uint64_t k) const {
    // Split so that the product cannot overflow however long the run.
    const auto ticks = static_cast<int64_t>(k - anchorTick_);
    // Example: 250 ticks at 120 BPM give 2 × 2.5e9 plus 10 × 2.5e9 / 120, that is 5,208,333,333
    // ns, the same as 250 × 2.5e9 / 120.
    return anchorNs_ + ticks / tempo_ * kTickNsAtOneBpm + ticks % tempo_ * kTickNsAtOneBpm / tempo_;
}

void EngineCore::endNotes(PortMessages& out) {
    for (BassModule& b : bass_) endBassNote(b.voice, b.output, out);
    endDrumNotes(drums_.voices, drums_.channel, out);
}

bool EngineCore::syncIsSeparate() const {
    // A sync port on the sequencer's own device is not separate, so that device gets one clock
    // stream, not two.
    return syncDevice_ >= 0 && syncDevice_ != seqDevice_;
}

void EngineCore::sendSync(const MidiMessage& message, TickOutput& out) const {
    for (EnginePort port : {EnginePort::Sequencer, EnginePort::Sync}) {
        if (carriesClock(port)) out.port(port).push(message);
    }
}

bool EngineCore::carriesClock(EnginePort port) const {
    return port == EnginePort::Sequencer || syncIsSeparate();
}

void EngineCore::stopRejoined(TickOutput& out) {
    for (EnginePort port : {EnginePort::Sequencer, EnginePort::Sync}) {
        const bool rejoined = std::exchange(rejoined_[static_cast<std::size_t>(port)], false);
        if (rejoined && carriesClock(port)) out.port(port).push(realTimeMessage(kMidiStop));
    }
}

void EngineCore::continueJoined(uint64_t k, TickOutput& out) {
    // Position in 16ths since clock start, plus the start position when not from the top; e.g.
    // starting at 32, 12 ticks in gives 34.
    const uint64_t sixteenths = (k - clockStart_) / kTicksPerStep + (startFromTop_ ? 0 : startPos_);
    // In song mode it wraps at the song's end, otherwise at the pointer's range.
    const auto position = static_cast<int>(sixteenths % (songMode_ ? kSongSteps : kSongPositions));
    for (EnginePort port : {EnginePort::Sequencer, EnginePort::Sync}) {
        const bool joined = std::exchange(joined_[static_cast<std::size_t>(port)], false);
        if (!joined || !carriesClock(port)) continue;
        out.port(port).push(songPositionMessage(position));
        out.port(port).push(realTimeMessage(kMidiContinue));
    }
}

void EngineCore::beginRun(TickOutput& out) {
    const std::array<ModulePlay, kModules> before = play_;
    // When the run starts on a bar boundary, its first step takes the current bar's cell, not the
    // next bar's.
    if (songMode_ && songPos_ % kStepsPerBar == 0) startBar(false);
    postPatternChanges(before, out);
}

void EngineCore::announceStep(TickOutput& out) {
    const std::array<ModulePlay, kModules> before = play_;
    const int previousPos = songPos_;
    advance();
    if (songMode_ && songPos_ % kStepsPerBar == 0) startBar(true);
    postPatternChanges(before, out);
    // Steps are packed four bits each, module 0 lowest: steps 3, 15 and 0 give 3 + 240 = 243; the
    // position sent is that of the step just played.
    post(WM_ENGINE_STEP, previousPos, play_[0].step | play_[1].step << 4 | play_[2].step << 8, out);
}

void EngineCore::postPatternChanges(const std::array<ModulePlay, kModules>& before,
                                    TickOutput& out) const {
    for (int m = 0; m < kModules; ++m) {
        const ModulePlay& p = play_[m];
        if (p.curr != before[m].curr)
            post(WM_ENGINE_CURRPATT_103A + m, p.curr.bank, p.curr.patt, out);
        if (p.next != before[m].next)
            post(WM_ENGINE_NEXTPATT_103A + m, p.next.bank, p.next.patt, out);
    }
}

void EngineCore::advance() {
    if (songMode_) songPos_ = (songPos_ + 1) % kSongSteps;
    for (int m = 0; m < kModules; ++m) {
        ModulePlay& p = play_[m];
        // The loop point is read while the ending pattern is still current; e.g. loop point 7
        // wraps step 8 to 0 and the queued pattern becomes current.
        if (++p.step > loopPoint(m)) {
            p.step = 0;
            p.curr = p.next;
        }
    }
}

void EngineCore::startBar(bool takeNextBar) {
    for (ModulePlay& p : play_) {
        // On entering a bar the queued bar becomes current; next is set to the bar's pattern, so a
        // pattern end inside the bar keeps that pattern.
        if (takeNextBar) p.currBar = p.nextBar;
        p.next = p.currBar;
        // A module already on the bar's pattern keeps its step, so a pattern held across bars runs
        // on.
        if (p.curr != p.currBar) {
            p.curr = p.currBar;
            p.step = 0;
        }
    }
}

// In the order the song export writes a step.
void EngineCore::renderStep(PortMessages& out) {
    for (BassModule& b : bass_) endBassNote(b.voice, b.output, out);
    // Prepared knob values go out after the old bass notes end and before this step's notes.
    sendPrepared(out);
    std::array<uint8_t, kDrumLanes> levels{};
    for (int v = 0; v < kDrumLanes; ++v) levels[v] = knobs_[12 + v].value;
    playDrumStep(drums_.pattern[play_[2].curr.index()], play_[2].step, drums_.channel, levels,
                 drums_.voices, out);
    for (int m = 0; m < 2; ++m) {
        BassModule& b = bass_[m];
        const Pattern103& pattern = b.pattern[play_[m].curr.index()];
        if (play_[m].step == 0 && startBassPattern(pattern, b.output, b.voice, out)) {
            // When a pattern start sends a program, the module's six knobs are sent again even if
            // unchanged.
            for (int k = 6 * m; k < 6 * m + 6; ++k) sendKnob(k, true, out);
        }
        playBassStep(pattern.step[play_[m].step], b.output, knobs_[6 * m + 5].value, b.voice, out);
    }
}

void EngineCore::sendPrepared(PortMessages& out) {
    for (int k = 0; k < kKnobs; ++k) {
        Knob& knob = knobs_[k];
        if (knob.prepared < 0) continue;
        knob.value = static_cast<uint8_t>(knob.prepared);
        knob.prepared = -1;
        sendKnob(k, false, out);
    }
}

void EngineCore::setController(int32_t k, int32_t value, PortMessages& out) {
    Knob* knob = this->knob(k);
    if (knob == nullptr) return;
    knob->value = static_cast<uint8_t>(std::min(byteArg(value), 127));
    knob->prepared = -1;
    sendKnob(k, true, out);
}

void EngineCore::post(uint32_t msg, int32_t wParam, int32_t lParam, TickOutput& out) const {
    out.messages.push({msg, wParam, lParam, run_});
}

void EngineCore::sendKnob(int k, bool always, PortMessages& out) {
    Knob& knob = knobs_[k];
    // sent holds the last value actually sent, so an unchanged value is skipped unless always is
    // set.
    if (knob.controller < 1 || (!always && knob.sent == knob.value)) return;
    out.push(controlChangeMessage(knobChannel(k), knob.controller, knob.value));
    knob.sent = knob.value;
}

void EngineCore::forgetSent(int firstKnob, int lastKnob) {
    for (int k = firstKnob; k <= lastKnob; ++k) knobs_[k].sent = -1;
}

int EngineCore::knobChannel(int k) const {
    return k < 12 ? bass_[k / 6].output.channel : drums_.channel;
}

int EngineCore::loopPoint(int m) const {
    const int index = play_[m].curr.index();
    return m < 2 ? bass_[m].pattern[index].loopPoint : drums_.pattern[index].loopPoint;
}

EngineCore::ModulePlay* EngineCore::modulePlay(int32_t m) {
    return inRange(m, 0, kModules - 1) ? &play_[m] : nullptr;
}

EngineCore::BassModule* EngineCore::bassModule(int32_t m) {
    return inRange(m, 0, 1) ? &bass_[m] : nullptr;
}

Pattern103* EngineCore::pattern103(int32_t m, int32_t bank, int32_t patt) {
    if (!inRange(m, 0, 1) || !inRange(bank, 0, 3) || !inRange(patt, 0, 7)) return nullptr;
    return &bass_[m].pattern[patternIndex(bank, patt)];
}

Step103* EngineCore::step103(const EngineCommand& command) {
    const auto& a = command.arg;
    Pattern103* p = pattern103(a[0], a[1], a[2]);
    return p != nullptr && inRange(a[3], 0, kSteps - 1) ? &p->step[a[3]] : nullptr;
}

Pattern109* EngineCore::pattern109(int32_t bank, int32_t patt) {
    if (!inRange(bank, 0, 3) || !inRange(patt, 0, 7)) return nullptr;
    return &drums_.pattern[patternIndex(bank, patt)];
}

EngineCore::Knob* EngineCore::knob(int32_t k) {
    return inRange(k, 0, kKnobs - 1) ? &knobs_[k] : nullptr;
}

}  // namespace kelmora
