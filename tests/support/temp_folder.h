/*
 * The one temporary folder of the tests: made fresh and private (mode 0700)
 * under the system's temporary folder, and removed with everything in it
 * when the object goes.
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

} // namespace testsupport
