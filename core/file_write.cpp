#include "file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace kelmora {
namespace {

std::string failure(const std::filesystem::path& path, int error) {
    return "Could not write \"" + path.string() + "\": " + std::strerror(error);
}

// A new file in the target's folder, created as an ordinary create would (the umask applies).
int createTemporary(const std::filesystem::path& path, std::string& temp) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp =
            path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A replaced file keeps its permissions.
bool keepPermissions(int fd, const std::filesystem::path& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) return true;
    return ::fchmod(fd, existing.st_mode & 07777) == 0;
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

}  // namespace

std::optional<std::string> writeFileReplacing(const std::filesystem::path& path,
                                              std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> whole[] = {bytes};
    return writeFileReplacing(path, whole);
}

std::optional<std::string> writeFileReplacing(const std::filesystem::path& path,
                                              std::span<const std::span<const uint8_t>> pieces) {
    std::string temp;
    int fd = createTemporary(path, temp);
    if (fd < 0) return failure(path, errno);
    bool written =
        keepPermissions(fd, path) &&
        std::all_of(pieces.begin(), pieces.end(),
                    [fd](std::span<const uint8_t> piece) { return writeAll(fd, piece); }) &&
        ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), path.c_str()) == 0) return std::nullopt;
    if (written) error = errno;
    ::unlink(temp.c_str());
    return failure(path, error);
}

std::optional<std::vector<uint8_t>> readFileStart(const std::filesystem::path& path,
                                                  std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(limit);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto count = static_cast<std::size_t>(in.gcount());
    if (in.bad()) return std::nullopt;
    bytes.resize(count);
    return bytes;
}

}  // namespace kelmora
