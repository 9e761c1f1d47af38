#pragma once
// A folder of its own for one store under test, unique to the process and the test, so
// suites running side by side never share a file; removed (read-only or not) afterwards.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test {

// A scratch folder name of `name`'s own in this process, so suites of two checkouts
// running side by side never write into each other's files.
inline std::filesystem::path tempFolder(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

class PrefsDir {
public:
    PrefsDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("stuntrun-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~PrefsDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    PrefsDir(const PrefsDir&) = delete;
    PrefsDir& operator=(const PrefsDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file() const { return path_ / "prefs.json"; }
    std::filesystem::path previous() const { return path_ / "prefs.json.previous"; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

}  // namespace test
