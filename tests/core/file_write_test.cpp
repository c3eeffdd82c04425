/*
 * Runs writeFileReplacing and readFileStart against a real temporary folder, so they meet actual
 * permissions, symbolic links, fifos, devices and file size limits. The helpers write and read
 * whole files, list a folder in sorted order so listings compare equal, and age a file's
 * timestamps. Umask and FileSizeLimit change process-wide settings for one scope and put the saved
 * ones back on destruction. writeFileReplacing answers std::nullopt on success or an error text
 * naming the path; readFileStart answers the bytes read or std::nullopt.
 */
#include "core/file_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>

#include "temp_folder.h"
#include "unwritten_fifo.h"

namespace kelmora {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content) {
    // The temporary stream is flushed and closed at the end of the statement, before the caller
    // reads the file.
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file; a file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> folderEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    // Sorting makes listings independent of the order the directory iterator yields.
    std::ranges::sort(entries);
    return entries;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The permission bits of what `path` names, without following a link.
fs::perms modeOf(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

// Sets a file's modification time `age` before now.
void makeOlder(const fs::path& path, std::chrono::seconds age) {
    const auto when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age);
    const utimbuf times{when, when};
    // Access and modification times are both set to the same moment.
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// Sets the umask for as long as it lives.
class Umask {
public:
    // umask installs the new mask and returns the old one, kept for the destructor.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

// Makes every write beyond `limit` bytes of a file fail, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignored,
        // the write fails with EFBIG instead, which the code under test can report.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Only the soft limit is lowered; the hard limit stays as it was, so the destructor can
        // raise the soft one again.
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

    // Three bytes replace a hundred: the file must end after them with nothing of the old content.
    EXPECT_EQ(writeFileReplacing(path, bytesOf("new")), std::nullopt);

    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0640));
    // Only the file is there, so no temporary copy is left beside it.
    EXPECT_EQ(folderEntries(folder.path()), std::vector<fs::path>{path});
}

TEST(WriteFileReplacing, CreatesAMissingFileWithOrdinaryPermissions) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "a.cfg";
    const Umask mask(022);

    EXPECT_EQ(writeFileReplacing(path, bytesOf("abc")), std::nullopt);

    EXPECT_EQ(readFile(path), "abc");
    // 0644 is 0666 with the 022 umask's bits cleared.
    EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0644));
}

TEST(WriteFileReplacing, KeepsTheOldFileWhenTheWriteFails) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "a.cfg";
    writeFile(path, "old");

    std::optional<std::string> error;
    {
        // A 4096-byte limit against 8192 bytes makes the write fail partway; the block ends the
        // limit before the checks below read and list the folder.
        FileSizeLimit limit(4096);
        error = writeFileReplacing(path, std::vector<uint8_t>(8192, 0x55));
    }

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
    // The old content survives, and no temporary file is left beside it.
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folderEntries(folder.path()), std::vector<fs::path>{path});
}

TEST(WriteFileReplacing, ReportsAFolderThatDoesNotExist) {
    test::TempFolder folder;
    const fs::path path = folder.path() / "missing" / "a.cfg";

    const std::optional<std::string> error = writeFileReplacing(path, bytesOf("abc"));

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
    // Nothing is created in the parent folder either.
    EXPECT_TRUE(folderEntries(folder.path()).empty());
}

TEST(WriteFileReplacing, WritesThroughALinkToItsTarget) {
    test::TempFolder folder;
    const fs::path& f = folder.path();
    const Umask mask(022);
    fs::create_directory(f / "real");
    writeFile(f / "real" / "kept.cfg", std::string(100, 'x'));
    ASSERT_EQ(::chmod((f / "real" / "kept.cfg").c_str(), 0600), 0);

    struct Case {
        const char* name;
        fs::path link;
        fs::path target;  // the file the bytes must land in
        fs::perms mode;
    };
    // A relative link resolves from the link's own folder, so it names f / "real" / "kept.cfg".
    fs::create_symlink("real/kept.cfg", f / "relative.cfg");
    fs::create_symlink(f / "relative.cfg", f / "chain.cfg");
    // Its target does not exist yet, so the write must create it there, under the 022 umask.
    fs::create_symlink("real/new.cfg", f / "dangling.cfg");
    const Case cases[] = {
        {"a relative link", f / "relative.cfg", f / "real" / "kept.cfg", fs::perms(0600)},
        {"a link to a link", f / "chain.cfg", f / "real" / "kept.cfg", fs::perms(0600)},
        {"a link to no file yet", f / "dangling.cfg", f / "real" / "new.cfg", fs::perms(0644)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = std::string("through ") + c.name;

        EXPECT_EQ(writeFileReplacing(c.link, bytesOf(content)), std::nullopt);

        // The link stays a link; the bytes land in its final target, whose mode is kept, or is
        // 0644 when newly created.
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(readFile(c.target), content);
        EXPECT_EQ(modeOf(c.target), c.mode);
    }
    const std::vector<fs::path> untouched = {f / "real" / "kept.cfg", f / "real" / "new.cfg"};
    // Only kept.cfg and new.cfg may be in the folder.
    EXPECT_EQ(folderEntries(f / "real").size(), untouched.size()) << "no temporary file is left";
}

TEST(WriteFileReplacing, LeavesAnythingButARegularFileAlone) {
    test::TempFolder folder;
    const fs::path& f = folder.path();
    const test::UnwrittenFifo fifo(f / "fifo");
    // Set to 0666 so any change to the fifo's mode shows in the check below.
    ASSERT_EQ(::chmod((f / "fifo").c_str(), 0666), 0);
    fs::create_symlink("fifo", f / "to-fifo.cfg");
    fs::create_symlink("/dev/null", f / "to-device.cfg");
    // Two links naming each other, so resolving either never reaches a file.
    fs::create_symlink("loop-b.cfg", f / "loop-a.cfg");
    fs::create_symlink("loop-a.cfg", f / "loop-b.cfg");
    const std::vector<fs::path> before = folderEntries(f);

    for (const char* name : {"fifo", "to-fifo.cfg", "to-device.cfg", "loop-a.cfg"}) {
        SCOPED_TRACE(name);
        const std::optional<std::string> error = writeFileReplacing(f / name, bytesOf("abc"));
        ASSERT_TRUE(error.has_value());
        // Each refusal names the path as given.
        EXPECT_NE(error->find(name), std::string::npos) << *error;
    }
    EXPECT_TRUE(fs::is_fifo(f / "fifo"));
    EXPECT_EQ(modeOf(f / "fifo"), fs::perms(0666));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The listing must match the one taken before: nothing created, removed or replaced.
    EXPECT_EQ(folderEntries(f), before);
    EXPECT_FALSE(fifo.readerWaited());
}

TEST(WriteFileReplacing, RemovesTemporaryFilesThatAnEarlierRunLeftBesideTheFile) {
    test::TempFolder folder;
    const fs::path& f = folder.path();
    fs::create_directory(f / "elsewhere");
    struct Leftover {
        fs::path path;
        bool stale;  // removed by the save
    };
    // Only files named for song.kmp with .kelmora-tmp- and two dash-separated numbers, in the same
    // folder, count as stale; another base name, an extra suffix, a missing prefix or number, or
    // another folder keeps a file.
    const Leftover leftovers[] = {
        {f / "song.kmp.kelmora-tmp-4242-1", true},
        {f / "song.kmp.kelmora-tmp-1-27", true},
        {f / "other.kmp.kelmora-tmp-4242-1", false},     // another file's
        {f / "song.kmp.kelmora-tmp-4242-1.bak", false},  // not a name the program gives
        {f / "song.kmp.tmp-4242-1", false},
        {f / "song.kmp.kelmora-tmp-4242", false},
        {f / "elsewhere" / "song.kmp.kelmora-tmp-4242-1", false},
    };
    for (const Leftover& leftover : leftovers) {
        writeFile(leftover.path, "half a song");
        // An hour old, so each predates the save.
        makeOlder(leftover.path, std::chrono::hours(1));
    }
    // One of a save in progress in a run started after this one: newer than this run.
    const fs::path running = f / "song.kmp.kelmora-tmp-4243-1";
    writeFile(running, "being written");
    // A folder with a stale name and age, which must survive the save.
    fs::create_directory(f / "song.kmp.kelmora-tmp-4242-2");
    makeOlder(f / "song.kmp.kelmora-tmp-4242-2", std::chrono::hours(1));

    ASSERT_EQ(writeFileReplacing(f / "song.kmp", bytesOf("song")), std::nullopt);

    for (const Leftover& leftover : leftovers) {
        EXPECT_EQ(fs::exists(leftover.path), !leftover.stale) << leftover.path;
    }
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::is_directory(f / "song.kmp.kelmora-tmp-4242-2"));
    EXPECT_EQ(readFile(f / "song.kmp"), "song");
}

TEST(ReadFileStart, ReadsUpToTheLimit) {
    test::TempFolder folder;
    writeFile(folder.path() / "ten", "0123456789");
    writeFile(folder.path() / "empty", "");
    fs::create_directory(folder.path() / "folder");
    const test::UnwrittenFifo fifo(folder.path() / "fifo");
    fs::create_symlink("ten", folder.path() / "link");
    fs::create_symlink("fifo", folder.path() / "link-to-fifo");
    fs::create_symlink("/dev/zero", folder.path() / "device");

    struct Case {
        const char* name;
        std::size_t limit;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"ten", 4, "0123"},
        {"ten", 10, "0123456789"},
        {"ten", 100, "0123456789"},
        {"empty", 100, ""},
        {"missing", 100, std::nullopt},
        {"folder", 100, std::nullopt},
        {"link", 3, "012"},
        {"fifo", 100, std::nullopt},
        {"link-to-fifo", 100, std::nullopt},
        {"device", 100, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.name) + " limit " + std::to_string(test.limit));
        const auto bytes = readFileStart(folder.path() / test.name, test.limit);
        ASSERT_EQ(bytes.has_value(), test.expected.has_value());
        if (bytes) {
            EXPECT_EQ(*bytes, bytesOf(*test.expected));
        }
    }
    EXPECT_FALSE(fifo.readerWaited());
}

}  // namespace
}  // namespace kelmora
