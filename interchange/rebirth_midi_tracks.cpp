#include "rebirth_midi_tracks.h"

#include <algorithm>

#include "midifile/copyright_notice.h"
#include "rebirth_step_midi.h"

namespace kelmora {
namespace {

constexpr uint16_t kConverterDivision = 120;
constexpr int64_t kSongTicksPerBar = 32;
// The stretch that crosses the song's end runs at most this far past it (a 16-bit count of
// ticks), and never past the longest song a file can state: a crafted file's deltas could
// otherwise ask a tiny song for notes without end.
constexpr int64_t kLongestStretchPastEnd = 32767;
constexpr int64_t kLongestSongTicks = kSongTicksPerBar * kLongestRebirthSongBars;

constexpr const char* kBassLineTrackName[2] = {"Top 303", "Mid 303"};
constexpr const char* kKnobTrackName[2] = {"Top 303 Knobs", "Mid 303 Knobs"};
constexpr const char* kDrumTrackName = "808 ";

// Where each pass starts on the progress bar, and how far it takes it.
constexpr int kNotesStart[2] = {0, 33};
constexpr int kPassShare = 16;
constexpr int kDrumStart = 66;
constexpr int kDrumShare = 34;

// `scale` times how far `position` is through `length`; a pass over nothing is done.
int shareOf(std::size_t position, std::size_t length, int scale) {
    if (length == 0) return scale;
    return static_cast<int>(static_cast<int64_t>(std::min(position, length)) * scale /
                            static_cast<int64_t>(length));
}

void writeEvent(MidiFileWriter& writer, const StepMidiEvent& e) {
    writer.writeChannelEvent(e.time, e.status, e.data1, e.data2);
}

class TrackWriter {
public:
    TrackWriter(MidiFileWriter& writer, const RebirthSong& song, const ConverterSettings& settings,
                ConvertProgress& progress)
        : writer_(writer),
          song_(song),
          settings_(settings),
          progress_(progress),
          songEnd_(kSongTicksPerBar * std::max(song.songLengthBars, 0)) {}

    void WriteConductorTrack();
    void Write303Tracks(int unit);
    void WriteDrumTrack();

private:
    void writeTrackHeader(const char* name);
    void show(int value);
    // Walks the unit's pattern lane and calls writeStretch(d, pending) for each stretch it
    // plays; `before` runs before each step of the walk and once at its end.
    template <class Before, class Stretch>
    void walkStretches(PatternWalk& walk, Before before, Stretch writeStretch);
    // The length of a stretch of d song ticks ending at `total`, cut where no stretch may reach.
    int64_t withinReach(int64_t d, int64_t total) const;

    void WritePatternEvents(int64_t d, int64_t pending, int unit, const BassLineSteps& steps);
    void WriteKnobEvents(int unit);
    // Returns the silent song ticks at the stretch's end that no event carried.
    int64_t WriteDrumEvents(int64_t d, int64_t pending, const DrumSteps& steps,
                            const DrumLevels& levels);
    // One drum tick: every instrument's event at e, the first after `time`. Returns the time
    // still to carry (0 once an event was written).
    int64_t writeDrumTick(int64_t e, int64_t time, const DrumSteps& steps,
                          const DrumLevels& levels);

    MidiFileWriter& writer_;
    const RebirthSong& song_;
    const ConverterSettings& settings_;
    ConvertProgress& progress_;
    const int64_t songEnd_;
    int shown_ = -1;
};

void TrackWriter::show(int value) {
    if (value == shown_) return;
    shown_ = value;
    progress_.setProgress(value);
}

void TrackWriter::writeTrackHeader(const char* name) {
    writer_.newTrack();
    writer_.writeMetaText(0, kMetaTrackName, name);
}

void TrackWriter::WriteConductorTrack() {
    writer_.setFormat(1);
    writer_.setDivision(kConverterDivision);
    writer_.writeMetaText(0, kMetaTrackName, "Kelmora Converter");
    writer_.writeMetaText(0, kMetaCopyright, copyrightNotice());
    writer_.writeTimeSignature(0);
    writer_.writeTempo(0, song_.tempoMicros != 0 ? song_.tempoMicros : kDefaultTempoMicros);
}

int64_t TrackWriter::withinReach(int64_t d, int64_t total) const {
    const int64_t reach = std::min(songEnd_ + kLongestStretchPastEnd, kLongestSongTicks);
    return std::clamp<int64_t>(reach - (total - d), 0, d);
}

template <class Before, class Stretch>
void TrackWriter::walkStretches(PatternWalk& walk, Before before, Stretch writeStretch) {
    // A unit whose first pattern change comes at or after the song's end plays nothing, but for
    // one at tick 0 of a song of no bars, which plays its first stretch.
    if (!walk.SONG_Pattern_Setup() || walk.startTime() >= std::max<int64_t>(songEnd_, 1)) {
        before();
        return;
    }
    int64_t pending = walk.startTime();
    int64_t total = walk.startTime();
    for (;;) {
        before();
        // A stretch is played when the unit was on through it, whatever the event that ends
        // it: a switch off while off ends silence, a switch on while on ends played notes.
        const bool played = walk.SONG_Pattern_Flag;
        const PatternChange change = walk.SONG_Next_Pattern_Change();
        total += change.d;
        const int64_t d = withinReach(change.d, total);
        if (played) {
            // A stretch of no ticks plays nothing and keeps the silence carried so far.
            if (d > 0) pending = writeStretch(d, pending);
        } else if (change.kind != PatternEventKind::kTrackEnd) {
            pending += change.d;
        }
        // The stretch that crosses the song's end is written whole.
        if (total - 1 >= songEnd_ || change.kind == PatternEventKind::kTrackEnd) break;
    }
    before();
}

void TrackWriter::Write303Tracks(int unit) {
    const auto u = static_cast<std::size_t>(unit);
    const BassLineMidiSettings& s = settings_.bassLine[u];
    const RebirthBassLineUnit& patterns = song_.bassLine[u];
    PatternWalk walk(song_.tracks[u], songEnd_);
    writeTrackHeader(kBassLineTrackName[u]);
    const auto showNotes = [&] {
        show(kNotesStart[u] + shareOf(walk.position(), walk.length(), kPassShare));
    };
    walkStretches(walk, showNotes, [&](int64_t d, int64_t pending) {
        const BassLineSteps steps = convertBassLinePattern(
            patterns.pattern[static_cast<std::size_t>(walk.SONG_Current_Pattern)], s.baseNote,
            s.velocity);
        WritePatternEvents(d, pending, unit, steps);
        return int64_t{0};
    });
    writeTrackHeader(kKnobTrackName[u]);
    WriteKnobEvents(unit);
}

void TrackWriter::WritePatternEvents(int64_t d, int64_t pending, int unit,
                                     const BassLineSteps& steps) {
    const int channel = settings_.bassLine[static_cast<std::size_t>(unit)].channel;
    int64_t time = pending * kMidiTicksPerSongTick;
    for (int64_t e = 0; e < d; ++e) {
        writeEvent(writer_, MIDI_Get_Step(steps, e, time, channel));
        time = 0;
    }
    // An odd stretch ends half way through its last step: that note ends with the stretch, so
    // the next stretch starts on time.
    if (d % 2 == 1) {
        StepMidiEvent off = MIDI_Get_Step(steps, d, 0, channel);
        off.time = kMidiTicksPerSongTick;
        writeEvent(writer_, off);
    }
}

void TrackWriter::WriteKnobEvents(int unit) {
    const auto u = static_cast<std::size_t>(unit);
    const BassLineMidiSettings& s = settings_.bassLine[u];
    KnobEventReader reader(song_.tracks[u], s.channel, s.knobController);
    const int base = std::max(shown_, 0);
    while (!reader.atEnd()) {
        if (const std::optional<StepMidiEvent> e = reader.SONG_Extract_303_One_Knob()) {
            writeEvent(writer_, *e);
        }
        show(base + shareOf(reader.position(), reader.length(), kPassShare));
    }
}

void TrackWriter::WriteDrumTrack() {
    writeTrackHeader(kDrumTrackName);
    PatternWalk walk(song_.tracks[2], songEnd_);
    DrumEventReader controllers(song_.tracks[2]);
    DrumLevels levels;
    walkStretches(
        walk,
        [&] {
            const int share = shareOf(walk.position(), walk.length(), kDrumShare);
            show(kDrumStart + share);
            progress_.setDrumShare(share);
        },
        [&](int64_t d, int64_t pending) {
            controllers.ApplyDrumParams(walk, levels);
            const DrumSteps steps = convertDrumPattern(
                song_.drums[static_cast<std::size_t>(walk.SONG_Current_Pattern)]);
            return WriteDrumEvents(d, pending, steps, levels);
        });
}

int64_t TrackWriter::writeDrumTick(int64_t e, int64_t time, const DrumSteps& steps,
                                   const DrumLevels& levels) {
    for (int i = 0; i < kDrumInstruments; ++i) {
        if (const auto event = MIDI_808_Get_Step(steps, levels, e, i, settings_.drumChannel)) {
            writer_.writeChannelEvent(time, event->status, event->data1, event->data2);
            time = 0;
        }
    }
    return time;
}

int64_t TrackWriter::WriteDrumEvents(int64_t d, int64_t pending, const DrumSteps& steps,
                                     const DrumLevels& levels) {
    int64_t time = pending * kMidiTicksPerSongTick;
    for (int64_t e = 0; e < d; ++e) {
        time = writeDrumTick(e, time, steps, levels) + kMidiTicksPerSongTick;
    }
    // An odd stretch ends on a note-on tick: its hits end with the stretch.
    if (d % 2 == 1) time = writeDrumTick(d, time, steps, levels);
    return time / kMidiTicksPerSongTick;
}

}  // namespace

void WriteMidiFile(MidiFileWriter& writer, const RebirthSong& song,
                   const ConverterSettings& settings, ConvertProgress& progress) {
    // Room for a drum track with every voice on every step (32 ticks of up to 11 events of 4
    // bytes a bar), so long songs are not moved in memory as they grow.
    constexpr std::size_t kBytesPerBar = 1408;
    constexpr std::size_t kLargestReserve = std::size_t{16} << 20;
    writer.reserve(
        std::min(static_cast<std::size_t>(std::max(song.songLengthBars, 0)) * kBytesPerBar,
                 kLargestReserve));
    TrackWriter tracks(writer, song, settings, progress);
    tracks.WriteConductorTrack();
    tracks.Write303Tracks(0);
    tracks.Write303Tracks(1);
    tracks.WriteDrumTrack();
}

}  // namespace kelmora
