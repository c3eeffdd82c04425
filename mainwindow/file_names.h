#pragma once

#include <span>
#include <string>

// Names of documents as the file commands and the window caption use them.

namespace kelmora {

// The name of a document that was never saved or opened.
inline constexpr const char* kUntitled = "untitled.kmp";

// True when `name` is not empty and names a regular file (a link to one counts). Hidden files
// count, so that they are never replaced without asking.
bool FileExists(const std::string& name);
// The part of `path` after its last "/"; the whole path when it holds none.
std::string extractFileName(const std::string& path);
// `name` without its last four characters (an extension such as ".kmp"); empty when shorter.
std::string withoutLastFour(const std::string& name);
// "Kelmora 500Z [ name ]".
std::string windowCaption(const std::string& name);
// The file named on the command line: the shell has split it at blanks, so the arguments are
// joined again with one blank each.
std::string commandLineText(std::span<const std::string> arguments);

}  // namespace kelmora
