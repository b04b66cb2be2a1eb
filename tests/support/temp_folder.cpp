/*
 * The tests' temporary folder (see temp_folder.h).
 */
#include "support/temp_folder.h"

#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder could be made under " +
                                 fs::temp_directory_path().string());
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

} // namespace testsupport
