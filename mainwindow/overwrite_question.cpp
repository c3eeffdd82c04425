/*
 * Returns 1 without asking when no such file exists; otherwise OK gives 1 and Cancel 2.
 */
#include "overwrite_question.h"

#include "file_names.h"

namespace kelmora {

int wannaOverwrite(UserDialogs& dialogs, const std::string& name) {
    if (!FileExists(name)) return 1;
    return dialogs.askOkCancel(name + " already exists. Do\nyou want to replace it ?") ? 1 : 2;
}

}  // namespace kelmora
