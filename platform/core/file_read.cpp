/*
 * Reads a whole regular file into memory under a size limit. The file is opened first and examined
 * through its descriptor, so the checks apply to the very file that is read, even if the path
 * changes meanwhile. The size is checked once as the file claims it and again as the bytes arrive.
 * Whenever the result is not Read, `text` is left empty.
 */
#include "platform/core/file_read.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string sizeText(std::size_t bytes) {
    // Only exact multiples are given in MiB: 4194304 reads "4 MiB", while 4194305 stays "4194305
    // bytes".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return fmt::format("{} MiB", bytes >> 20);
    return fmt::format("{} bytes", bytes);
}

// Closes the file on every way out of the function; the negative fd of a failed open is left
// alone.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileRead readFileGuarded(const std::filesystem::path& file, std::size_t limit, std::string& text, std::string& why) {
    text.clear();
    // Non-blocking, so that opening a fifo returns at once instead of waiting for a writer.
    const Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (d.fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist there
        // and counts as missing.
        if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
        why = std::strerror(errno);
        return FileRead::Refused;
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0) {
        why = std::strerror(errno);
        return FileRead::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        why = fmt::format("it is {}, not a file", kindOf(st.st_mode));
        return FileRead::Refused;
    }
    ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
    const auto tooLarge = [&] {
        why = fmt::format("it is larger than the {} such a file may hold", sizeText(limit));
        return FileRead::Refused;
    };
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
    // One buffer of the size the file claims, one byte more to notice a file that grows.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A full buffer means that more bytes came than were claimed. Growth ends at limit + 1:
        // with a limit of 10000 and a claim of 99, the buffer goes from 100 to 4296 to 10001
        // bytes, and filling that proves the file too large.
        if (got == text.size()) {
            if (text.size() > limit) {
                text.clear();
                return tooLarge();
            }
            text.resize(std::min(limit + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(d.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            // A signal cut the read short before it delivered any bytes, so it can simply be tried
            // again.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            text.clear();
            return FileRead::Refused;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) {
        text.clear();
        return tooLarge();
    }
    // Drops the spare byte, and the rest of the buffer if the file turned out shorter than it
    // claimed.
    text.resize(got);
    return FileRead::Read;
}

}  // namespace platform
