#pragma once

#include <string>

#include "core/hooks.h"

// Takes the device lists and does nothing. The MIDI Setup dialog replaces it.
class MidiSetupStandIn : public kelmora::MidiSetupHooks {
public:
    void clearList(kelmora::MidiSetupList) override {}
    void addListEntry(kelmora::MidiSetupList, const std::string&) override {}
    void selectListEntry(kelmora::MidiSetupList, int) override {}
    void setMidiMessage(int, int) override {}
};
