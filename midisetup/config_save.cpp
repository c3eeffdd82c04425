/*
 * Saves the configuration, showing any returned error in the main window's message box.
 */
#include "config_save.h"

#include "core/config_files.h"

namespace kelmora {

void saveGlobalConfigOrWarn(Core& core) {
    if (auto error = saveGlobalConfig(core)) core.mainWindow.showMessageBox(*error);
}

}  // namespace kelmora
