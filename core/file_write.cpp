#include "file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace kelmora {
namespace {

namespace fs = std::filesystem;

// Between the name of the file a save replaces and "PID-N": how the program knows its own
// temporary files.
constexpr std::string_view kTemporaryMark = ".kelmora-tmp-";
// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

// A temporary file of this run is never older than the run, so an older one was left by a run
// killed during a save. File times lag the clock by up to a scheduler tick, hence the margin.
const fs::file_time_type kStaleBefore = fs::file_time_type::clock::now() - std::chrono::seconds(2);

std::string failure(const fs::path& path, const std::string& reason) {
    return "Could not write \"" + path.string() + "\": " + reason;
}

std::string failure(const fs::path& path, int error) {
    return failure(path, std::strerror(error));
}

// Where a write to `path` lands: the target of a symbolic link there, followed link by link.
std::optional<fs::path> resolveLinks(fs::path path, int& error) {
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return path;
        std::error_code readError;
        const fs::path target = fs::read_symlink(path, readError);
        if (readError) {
            error = readError.value();
            return std::nullopt;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = ELOOP;
    return std::nullopt;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// "NAME.kelmora-tmp-PID-N" for the file NAME.
bool isTemporaryOf(std::string_view name, std::string_view fileName) {
    if (!name.starts_with(fileName) || !name.substr(fileName.size()).starts_with(kTemporaryMark)) {
        return false;
    }
    const std::string_view numbers = name.substr(fileName.size() + kTemporaryMark.size());
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && allDigits(numbers.substr(0, dash)) &&
           allDigits(numbers.substr(dash + 1));
}

// The temporary files of `target` that runs before this one left behind.
void removeStaleTemporaries(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!isTemporaryOf(it->path().filename().string(), fileName)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() != fs::file_type::regular) continue;
        const fs::file_time_type written = fs::last_write_time(it->path(), ignored);
        if (!ignored && written < kStaleBefore) fs::remove(it->path(), ignored);
    }
}

// A new file beside the target, created as an ordinary create would (the umask applies).
int createTemporary(const fs::path& target, std::string& temp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.string() + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
               std::to_string(++counter);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `pieces` to a temporary file and renames it over `target`; `mode` is the replaced file's.
std::optional<std::string> replaceThroughTemporary(
    const fs::path& path, const fs::path& target, std::optional<mode_t> mode,
    std::span<const std::span<const uint8_t>> pieces) {
    std::string temp;
    int fd = createTemporary(target, temp);
    if (fd < 0) return failure(path, errno);
    bool written =
        (!mode || ::fchmod(fd, *mode) == 0) &&
        std::all_of(pieces.begin(), pieces.end(),
                    [fd](std::span<const uint8_t> piece) { return writeAll(fd, piece); }) &&
        ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), target.c_str()) == 0) return std::nullopt;
    if (written) error = errno;
    ::unlink(temp.c_str());
    return failure(path, error);
}

std::optional<std::vector<uint8_t>> readUpTo(int fd, std::size_t limit) {
    std::vector<uint8_t> bytes(limit);
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::read(fd, bytes.data() + done, limit - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

std::optional<std::string> writeFileReplacing(const fs::path& path,
                                              std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> whole[] = {bytes};
    return writeFileReplacing(path, whole);
}

std::optional<std::string> writeFileReplacing(const fs::path& path,
                                              std::span<const std::span<const uint8_t>> pieces) {
    int error = 0;
    const std::optional<fs::path> target = resolveLinks(path, error);
    if (!target) return failure(path, error);
    std::optional<mode_t> mode;
    struct stat existing {};
    if (::lstat(target->c_str(), &existing) == 0) {
        // A device or a FIFO would be replaced by a plain file, or written to with its rights.
        if (!S_ISREG(existing.st_mode)) return failure(path, "it is not a regular file");
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failure(path, errno);
    }
    removeStaleTemporaries(*target);
    return replaceThroughTemporary(path, *target, mode, pieces);
}

std::optional<std::vector<uint8_t>> readFileStart(const fs::path& path, std::size_t limit) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // Should the name have become a FIFO since, the open does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) bytes = readUpTo(fd, limit);
    ::close(fd);
    return bytes;
}

}  // namespace kelmora
