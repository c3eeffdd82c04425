/*
 * Builds document names, window captions and the command-line file name from plain strings; only
 * FileExists looks at the file system.
 */
#include "file_names.h"

#include <filesystem>
#include <system_error>

namespace kelmora {

bool FileExists(const std::string& name) {
    // With the error_code overload, a missing or unreadable path gives false instead of throwing.
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

std::string extractFileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withoutLastFour(const std::string& name) {
    return name.size() < 4 ? std::string() : name.substr(0, name.size() - 4);
}

std::string windowCaption(const std::string& name) {
    return "Kelmora 500Z [ " + name + " ]";
}

std::string commandLineText(std::span<const std::string> arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        // The address check picks out the first argument, so blanks go only between arguments; an
        // empty span gives an empty string.
        if (&argument != arguments.data()) text += ' ';
        text += argument;
    }
    return text;
}

}  // namespace kelmora
