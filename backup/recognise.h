/*
 * Tells what a text is before anything of it reaches the database: a
 * complete backup file, an older Android backup, or neither. The tests are
 * those of check_imported and check_androidpelun, run on a text in memory,
 * so that a channel can sort the files it finds without touching
 * "imported.xml" or the module's kept tree.
 */
#pragma once

#include "core/xml.h"

#include <string_view>

namespace backup {

enum class BackupKind { none, backup, legacy };

BackupKind recognise_backup(std::string_view text);

// The test of check_imported on a text in memory: the end mark, and rows
// that a restore can take with the active user among the file's users.
bool passes_backup_check(std::string_view text);

} // namespace backup
