/*
 * The app's folders and system.pathForFile.
 */
#include "platform/device/files.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {

Folders& folders()
{
    static Folders f{default_resource_dir(), default_documents_dir(), (fs::temp_directory_path() / "pelun").string()};
    return f;
}

void set_folders(const std::string& resource, const std::string& documents, const std::string& temporary)
{
    auto& f = folders();
    f.resource = resource;
    f.documents = documents;
    f.temporary = temporary;
    std::error_code ec;
    fs::create_directories(documents, ec);
    fs::create_directories(temporary, ec);
}

std::string default_documents_dir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "pelun").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / "pelun").string();
}

std::string default_resource_dir()
{
    if (const char* dir = std::getenv("PELUN_RESOURCES"); dir && *dir)
        return dir;
#ifdef PELUN_RESOURCE_DIR
    return PELUN_RESOURCE_DIR;
#else
    return "resources";
#endif
}

std::string path_for_file(const std::string& name, Folder folder)
{
    const auto& f = folders();
    const std::string& base = folder == Folder::Resource ? f.resource
                              : folder == Folder::Documents ? f.documents
                                                            : f.temporary;
    if (name.empty())
        return base;
    fs::path rel(name);
    if (rel.is_absolute())
        return {};
    for (const auto& part : rel)
        if (part == "..")
            return {};
    return (fs::path(base) / rel).string();
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

} // namespace platform
