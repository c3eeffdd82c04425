#pragma once

#include <memory>

#include "call_log.h"
#include "core/core.h"
#include "fake_event_pump.h"
#include "fake_hooks.h"
#include "recording_engine.h"
#include "temp_folder.h"

namespace kelmora::test {

// A fresh session wired to recording fakes, with an empty configuration folder of its own.
struct TestCore {
    CallLog log;
    std::unique_ptr<Session> session = std::make_unique<Session>();
    RecordingEngine engine{log};
    FakePanel panel{log};
    FakeMainWindow mainWindow{log};
    ScriptedPump pump{log};
    TempFolder folder;
    Core core{*session, engine, panel, mainWindow, pump, folder.path()};
};

}  // namespace kelmora::test
