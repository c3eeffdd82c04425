#pragma once

#include "core/core.h"

namespace kelmora {

// Writes "kelmora.cfg" and "labels.cfg"; a file that could not be written is named to the user.
void saveGlobalConfigOrWarn(Core& core);

}  // namespace kelmora
