/*
 * Keeps output failures as ordinary errors and keeps the trace apart from the stored progress.
 * guardStandardStreams() has to run before other files are opened, since a new descriptor takes
 * the lowest free number.
 */
#include "app/output_guard.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ostream>

#include "platform/core/text.h"

namespace app {

void guardStandardStreams() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDONLY);
        // Going up from 0, open() normally returns `fd` itself, which must then stay open; only a
        // different number is moved and closed.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

std::string traceRefusal(const std::filesystem::path& trace, const std::filesystem::path& prefsDir) {
    if (trace.empty() || prefsDir.empty()) return {};
    std::error_code ec;
    const std::filesystem::path store = std::filesystem::weakly_canonical(std::filesystem::absolute(prefsDir, ec), ec);
    const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::absolute(trace, ec), ec);
    if (ec) return {};
    // A path ending in a slash has an empty last component that would match nothing in `file`.
    const std::filesystem::path folder = store.filename().empty() ? store.parent_path() : store;
    // Inside the folder, at any depth, or the folder itself.
    auto s = folder.begin();
    auto f = file.begin();
    for (; s != folder.end() && f != file.end(); ++s, ++f)
        if (*s != *f) return {};
    // The file's path ran out first, so it lies above the folder: /a against /a/prefs is allowed.
    if (s != folder.end()) return {};
    return fmt::format("the trace {} would be written inside the preferences folder {}; name a file elsewhere",
                       platform::printableText(trace.string()), platform::printableText(prefsDir.string()));
}

void TraceWriter::write(const nlohmann::json& line) {
    if (ended_) return;
    // Set before writing, so the end line itself still goes out. `line` must be an object, or
    // value() throws.
    ended_ = line.value("event", "") == "end";
    // Text from outside may hold bytes that are not UTF-8; they are written replaced,
    // never thrown over.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace app
