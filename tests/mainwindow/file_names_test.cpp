/*
 * Tests the file-name helpers: the existence check on a real temporary folder, splitting off the
 * last path part, trimming a four-character suffix, building the window caption and joining
 * command-line arguments.
 */
#include "file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "temp_folder.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

// Only regular files count, including hidden ones and a symbolic link to a regular file. An empty
// name, a directory, a missing file and a name wrapped in quotes all count as absent.
TEST(FileExists, CountsRegularFilesHiddenOnesIncluded) {
    test::TempFolder folder;
    const fs::path& f = folder.path();
    std::ofstream(f / "song.kmp") << "x";
    std::ofstream(f / ".hidden.kmp") << "x";
    fs::create_directory(f / "folder.kmp");
    fs::create_symlink(f / "song.kmp", f / "link.kmp");

    const struct {
        std::string name;
        bool exists;
    } cases[] = {
        {"", false},
        {(f / "song.kmp").string(), true},
        {(f / ".hidden.kmp").string(), true},
        {(f / "link.kmp").string(), true},
        {(f / "folder.kmp").string(), false},
        {(f / "missing.kmp").string(), false},
        {"\"" + (f / "song.kmp").string() + "\"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

// extractFileName splits only at '/', so a backslash stays in the name, and a trailing slash
// leaves an empty name. withoutLastFour returns an empty string when the name has four characters
// or fewer.
TEST(FileNames, SplitJoinAndTrim) {
    EXPECT_EQ(extractFileName("/home/me/songs/acid.kmp"), "acid.kmp");
    EXPECT_EQ(extractFileName("acid.kmp"), "acid.kmp");
    EXPECT_EQ(extractFileName("songs\\acid.kmp"), "songs\\acid.kmp");
    EXPECT_EQ(extractFileName("/home/me/"), "");

    EXPECT_EQ(withoutLastFour("/songs/acid.kmp"), "/songs/acid");
    EXPECT_EQ(withoutLastFour("kmp"), "");
    EXPECT_EQ(windowCaption("acid.kmp"), "Kelmora 500Z [ acid.kmp ]");

    const struct {
        std::vector<std::string> arguments;
        std::string text;
    } lines[] = {
        {{}, ""},
        {{""}, ""},
        {{"my songs/acid.kmp"}, "my songs/acid.kmp"},
        {{"my", "songs/acid", "line.kmp"}, "my songs/acid line.kmp"},
    };
    // Arguments are joined with single spaces, so a name split at its spaces comes back whole.
    for (const auto& line : lines) EXPECT_EQ(commandLineText(line.arguments), line.text);
}

}  // namespace
}  // namespace kelmora
