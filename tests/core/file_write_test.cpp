#include "core/file_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "temp_folder.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> folderEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Makes every write beyond `limit` bytes of a file fail, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(WriteFileReplacing, ReplacesALongerFileExactlyAndKeepsItsMode) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "a.cfg";
    writeFile(path, std::string(100, 'x'));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    EXPECT_EQ(writeFileReplacing(path, bytesOf("new")), std::nullopt);

    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(folderEntries(folder.path()), std::vector<fs::path>{path});
}

TEST(WriteFileReplacing, CreatesAMissingFileWithOrdinaryPermissions) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "a.cfg";
    const mode_t mask = ::umask(022);

    EXPECT_EQ(writeFileReplacing(path, bytesOf("abc")), std::nullopt);
    ::umask(mask);

    EXPECT_EQ(readFile(path), "abc");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0644));
}

TEST(WriteFileReplacing, KeepsTheOldFileWhenTheWriteFails) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "a.cfg";
    writeFile(path, "old");

    std::optional<std::string> error;
    {
        FileSizeLimit limit(4096);
        error = writeFileReplacing(path, std::vector<uint8_t>(8192, 0x55));
    }

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folderEntries(folder.path()), std::vector<fs::path>{path});
}

TEST(WriteFileReplacing, ReportsAFolderThatDoesNotExist) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "missing" / "a.cfg";

    const std::optional<std::string> error = writeFileReplacing(path, bytesOf("abc"));

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST(ReadFileStart, ReadsUpToTheLimit) {
    test::TempFolder folder;
    writeFile(folder.path() / "ten", "0123456789");
    writeFile(folder.path() / "empty", "");
    fs::create_directory(folder.path() / "folder");

    struct Case {
        const char* name;
        std::size_t limit;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"ten", 4, "0123"}, {"ten", 10, "0123456789"},      {"ten", 100, "0123456789"},
        {"empty", 100, ""}, {"missing", 100, std::nullopt}, {"folder", 100, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.name) + " limit " + std::to_string(test.limit));
        const auto bytes = readFileStart(folder.path() / test.name, test.limit);
        ASSERT_EQ(bytes.has_value(), test.expected.has_value());
        if (bytes) {
            EXPECT_EQ(*bytes, bytesOf(*test.expected));
        }
    }
}

}  // namespace
}  // namespace kelmora
