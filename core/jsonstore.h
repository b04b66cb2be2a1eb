/*
 * The JSON file store `jsonHandler`: keeps one JSON value in a file of the
 * documents folder and can seed that file from a file of the same name
 * shipped among the app's resources (the analytics client keeps its client
 * id in "GAGUID.json" this way).
 */
#pragma once

#include "platform/display/display.h"

#include <nlohmann/json.hpp>
#include <string>

namespace core::jsonHandler {

// The raw JSON text of the file in the given folder. When it is missing
// there, the resource of the same name is returned instead (and copied into
// the documents folder when it holds a non-empty record or list); when that
// is missing too, the text "[]". The caller decodes the text itself.
std::string loadFile(const std::string& file_name, platform::Folder folder = platform::Folder::Documents);

// Writes the value as JSON text to the file in the documents folder, but only
// when it is a record or list with at least one entry; otherwise the file
// keeps what it held. The text goes to a temporary file first, which then
// replaces the old file, so an interrupted write never leaves half a file.
void saveData(const nlohmann::json& value, const std::string& file_name);

} // namespace core::jsonHandler
