#pragma once

#include <string>

#include "user_dialogs.h"

// The question every command that writes a file asks before it replaces one.

namespace kelmora {

// 1 = go on (OK, or no file of that name), 2 = Cancel.
int wannaOverwrite(UserDialogs& dialogs, const std::string& name);

}  // namespace kelmora
