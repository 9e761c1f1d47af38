#include "platform/prefs/durable_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
std::string failure(std::string_view what, const std::filesystem::path& path) {
    return fmt::format("{} {}: {}", what, path.string(), std::strerror(errno));
}

// Unique per process and per write, so two writers never share a temporary file.
std::filesystem::path temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    return temporaryPrefix(path) + fmt::format("{}-{}", ::getpid(), counter++);
}
}  // namespace

std::string temporaryPrefix(const std::filesystem::path& path) { return path.string() + ".tmp"; }

std::string writeFileDurably(const std::filesystem::path& path, std::string_view contents,
                             const std::filesystem::path* previous) {
    const std::filesystem::path temp = temporaryName(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return failure("cannot create", temp);
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = failure("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return why;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        std::string why = failure("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return why;
    }
    if (::close(fd) != 0) {
        std::string why = failure("cannot close", temp);
        ::unlink(temp.c_str());
        return why;
    }
    // When the old file cannot be kept as the previous generation, the write still goes
    // ahead: the generation before it stays where it was.
    const bool rotated = previous && ::rename(path.c_str(), previous->c_str()) == 0;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string why = failure("cannot replace", path);
        if (rotated) ::rename(previous->c_str(), path.c_str());  // the old file back in its place
        ::unlink(temp.c_str());
        return why;
    }
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // the renames themselves reach the disk
        ::close(dir);
    }
    return {};
}

}  // namespace platform
