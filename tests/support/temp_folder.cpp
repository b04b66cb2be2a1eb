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
    // A test may have taken the write permission from a folder inside (a
    // read-only documents folder); it is given back so that all goes.
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    std::error_code walk;
    for (auto it =
             fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, walk);
         !walk && it != fs::recursive_directory_iterator(); it.increment(walk)) {
        std::error_code each;
        if (it->is_directory(each))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, each);
    }
    fs::remove_all(m_path, ec);
}

} // namespace testsupport
