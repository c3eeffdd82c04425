#pragma once

#include <functional>
#include <string>

#include "core/core.h"
#include "kelmora_master.h"

// Start-up once this instance holds the single-instance lock (SingleInstance::claim) and the
// parts are built and linked: stops the engine clock, loads and shows the main window with the
// About window as splash, sets up the panel and all data, opens the MIDI ports and finally
// opens `commandLine` when it names an existing file. A close of the window asked for meanwhile
// runs once the event loop does. The performance panel lies in the window's central widget, if
// it has one; `setUpPanel` adapts it to the screen and gives it its pictures while it is hidden.
void Main(kelmora::Core& core, KelmoraMaster& window, const std::function<void()>& setUpPanel,
          const std::string& commandLine);
