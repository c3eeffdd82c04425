#pragma once

#include <filesystem>

// Where "kelmora.cfg" and "labels.cfg" live: the program's own folder when it is writable,
// else the user's configuration folder for the program, created when missing.
// Needs the application object and its name.
std::filesystem::path configFolder();
