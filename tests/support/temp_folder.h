/*
 * Where tests write. The one temporary folder of the tests: made fresh and
 * private (mode 0700) under the system's temporary folder, and removed with
 * everything in it when the object goes. What a test leaves for a person to
 * look at afterwards (screenshots, a whole run of the app) goes below the
 * build folder; nothing goes into the current folder or the source tree.
 */
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
  public:
    // The folder's name begins with the prefix, so a leftover names its test.
    explicit TempFolder(const std::string& prefix = "pelun-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // A path inside the folder.
    std::filesystem::path operator/(const std::string& name) const {
        return std::filesystem::path(m_path) / name;
    }

  private:
    std::string m_path;
};

// The build folder of the test programs, where a test leaves its
// screenshots, in a folder of its own below it.
inline std::filesystem::path build_folder() {
    return PELUN_BUILD_DIR;
}

} // namespace testsupport
