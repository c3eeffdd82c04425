#pragma once

#include <cstdint>
#include <string>

#include "core.h"

// The MIDI connection: the engine's sequencer and sync ports with the input control, the input
// filter, the input's delivery mode, the device lists of the MIDI Setup window, and the few
// messages the program sends itself.

namespace kelmora {

// The chosen devices, as bits of Session::midiUnopened.
inline constexpr uint8_t kSyncDeviceBit = 1;
inline constexpr uint8_t kOutDeviceBit = 2;
inline constexpr uint8_t kInDeviceBit = 4;

// Sends 0x90 + channel, note, velocity at once through the output control, unchecked.
void sendNoteOn(Core& core, int16_t channel, int16_t note, int16_t velocity);
// Opens both output ports (the sequencer's first) and the input and sets the input filter so
// that only the messages the program handles get through. Each device is opened by its name in the
// kept lists (see loadMidiDeviceLists), and only while it is listed now. True when an output device
// is chosen and every chosen device is open (no input or sync device is a choice); otherwise what
// did open stays open, and the user is warned unless every device that failed did so at the last
// opening too, or was lost since, and was told then.
bool openMidiPorts(Core& core);
// Opens the chosen input again, as openMidiPorts does, when it is not open (the Phrase Memorizer
// closes it while it learns); a failure is noted and told as openMidiPorts does.
void reopenMidiInput(Core& core);
// Play: when a chosen device is not open, or has lost its connection (a JACK server or device
// that went away), closes and opens the ports again as start-up does, by the devices' names,
// with its warning when a device the user has not been told of still does not open. Nothing when
// no output device is chosen.
void reopenMidiPortsForPlay(Core& core);
// A MIDI device may have appeared: each chosen device that is not open and is listed now is
// opened by its name (the sequencer's first), stopped or playing; an input already open is
// filtered again once the sequencer's opens, as openMidiPorts filters it. Nothing is told.
void openAppearedMidiDevices(Core& core);
// MIDI Setup's OK chose the device called `name` (empty for none) in `list`: the run's device
// becomes its place in the run's lists (which keep their devices, and take it in its place in
// the system's order if they do not hold it), and the stored device (kelmora.cfg's) the place a
// start with the devices listed now would give it, under the name an opening takes for it (under
// ALSA the same unit under the client numbers it restarted with).
void chooseMidiDevice(Core& core, MidiSetupList list, const std::string& name);
// The MIDI system has gone away (the JACK server stopped): playback stops, the user is told once,
// and the next Play opens the devices again. What the user asked for before the window thread
// learned of it (in a wait for JACK) goes first, after the devices are marked lost, so that a
// Play among it starts on devices opened again; once the program's end has begun, nothing
// happens.
void midiConnectionLost(Core& core);
// The program's end has begun (its window closes, past the question to save): playback stops,
// and a loss of the MIDI system learned from now on is told to nobody, so that the end goes on
// whatever JACK does.
void beginProgramEnd(Core& core);
// Closes both output ports, the output control's device and the input; the filter stays as it
// is.
void closeMidiPorts(Core& core);
// Start-up: reads the device lists, fills the MIDI Setup window's with them, each after its
// "(none)", and selects the run's devices. A start that listed any device keeps these lists for
// the run: the stored device indexes are positions in them, brought into range. A start that
// listed nothing (no JACK server yet, or no device) keeps the indexes as they are.
void loadMidiDeviceLists(Core& core);

// When the device lists become the run's (Session::midiListsKept).
enum class KeepLists : uint8_t {
    // A look: once they list every chosen position, so that a stored position names the device
    // it named when all the devices were there.
    onceEveryChosenListed,
    // Play, and MIDI Setup's OK with an entry chosen: now, when they list any device; a chosen
    // position not listed yet is awaited, the lists growing by the devices that appear, each
    // merged into its place in the order the MIDI system lists in.
    nowAwaitingTheRest,
    // Start-up: now, when they list any device, the chosen positions brought into range.
    nowInRange,
};
// The one decision that the lists last read (or MIDI Setup's lists) are the run's. Lists kept
// before they listed every chosen position grow (Session::midiListsGrow) until they do.
void keepDeviceLists(Session& s, KeepLists when);
// Reads the lists again while they are not kept, or while they grow, and decides by `when`
// whether they are kept. Growing lists take the devices that appeared each in its place in the
// order the MIDI system lists in (the controls' sortDevices), and keep the devices that left; a
// position that names a device moves with it, an awaited one stays its number. Start-up, Play, each
// opening, each look for devices and MIDI Setup's menu command call it.
void lookForDeviceLists(Core& core, KeepLists when = KeepLists::onceEveryChosenListed);
// Fills the MIDI Setup window's device lists with the lists last read, each after its "(none)".
void fillSetupLists(Core& core);
// A device index brought into a list of `count` devices: kept while the list has that device,
// else the list's last device, or none (-1) when the list is empty. An index below -1 means none.
int16_t deviceInRange(int16_t device, int count);
// Brings the run's device indexes into range of the kept lists, as deviceInRange does; nothing
// while the lists are not kept, or grow (a position not listed yet is awaited).
void bringChosenDevicesIntoLists(Session& s);
// Start-up: opens the ports (twice when the first opening works), redraws the patterns, sends
// every knob, shows the tempo and makes sure nothing plays.
void MidiInit(Core& core);
// Discards every waiting input message, then has the input raise its message events (true) or
// keep arriving messages for polling (false). Switching them on lets the control channel's
// controllers through again.
void MidiMsgEnable(Core& core, bool enable);
// Silences the notes held over by a slide.
void killSlidingNotes(Core& core);

}  // namespace kelmora
