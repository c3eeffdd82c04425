#include "file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace kelmora {
namespace {

std::string failure(const std::filesystem::path& path, int error) {
    return "Could not write \"" + path.string() + "\": " + std::strerror(error);
}

// A new file gets the permissions an ordinary create would give it; a replaced one keeps its own.
mode_t permissionsFor(const std::filesystem::path& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
    std::string temp = path.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return failure(path, errno);
    bool written =
        ::fchmod(fd, permissionsFor(path)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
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
