/*
 * The app's folders: resources (read-only, shipped with the app), documents
 * (the user's data: database, backups, photos) and temporary files. The
 * documents folder is chosen at start (--docs, else $XDG_DATA_HOME/pelun,
 * else ~/.local/share/pelun) and created when missing.
 */
#pragma once

#include "platform/display/display.h"

#include <string>

namespace platform {

struct Folders {
    std::string resource;
    std::string documents;
    std::string temporary;
};

Folders& folders();
// Sets the folders and creates documents and temporary when missing.
void set_folders(const std::string& resource, const std::string& documents, const std::string& temporary);
std::string default_documents_dir();
std::string default_resource_dir();

// system.pathForFile: the full path of a name in a folder. Names that try to
// leave the folder ("..", absolute paths) give the empty text.
std::string path_for_file(const std::string& name, Folder folder);
bool file_exists(const std::string& path);

} // namespace platform
