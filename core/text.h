/*
 * Small operations that nearly every screen uses: filling placeholders in
 * language texts, Arabic-Indic digits, the tap sound, the one-line stores of
 * device-wide times and flags, the photo folder, file tests, URL decoding
 * and the diagnostic dumps for the log.
 */
#pragma once

#include "core/value.h"
#include "platform/device/files.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Replaces every "%1" .. "%9" by the argument of that position, after each
// selector of plural forms has become the form that its count takes in the
// active language (see plural.h). A placeholder without an argument, and
// "%0", stay as written; an argument's own percent signs are inserted
// literally.
std::string lgformat_args(std::string_view templ, const std::vector<std::string>& args);

template <typename... Args> std::string lgformat(std::string_view templ, const Args&... args) {
    return lgformat_args(templ, std::vector<std::string>{TextValue(args).str()...});
}

// In language 3 (Arabic) every ASCII digit becomes its Arabic-Indic digit
// (U+0660 .. U+0669); other languages get the value's text unchanged.
std::string numbersToLang(const TextValue& value);
// The reverse: Arabic-Indic digits back to ASCII in language 3.
std::string langToNumbers(const TextValue& text);

// Plays the tap sound when the tap-sound setting `tapsound` is "1".
void audiotap();

// Device-wide stores: the current time in "!lu!", "!ln!" or "!lb!", the flag in "!ac!".
void savelastused();
void savelastnotification();
void savelastbackup();
void saveanychange(const TextValue& flag);

// Renames a file of the documents folder.
platform::FileResult renamefile(const std::string& oldName, const std::string& newName);
// The folder "Images" in the documents folder (photos, wallpaper, screen shot).
platform::FileResult createimagefolder();
// Deletes every file directly inside "Images"; sub-folders and the folder stay.
void deleteimagefolder();
// True when the documents folder holds a readable file of that (relative) name.
bool fileexists2(const std::string& name);

// The reason of a failed write or read in the user's language and in plain
// words (the storage is full, the app may not write there, or a request to
// try again later); the technical detail belongs in the log only.
std::string fault_text(platform::FileFault fault);

// Tells the user that what she entered or chose was not stored: the database
// refused the write (a full disk, a diary that may only be read). The alert
// names what went wrong, as the transfer alerts do; the caller keeps what was
// entered on screen, so nothing seems saved that is not. While that alert
// waits to be answered, a further refusal adds no second one.
void tell_not_saved();
// The same for a file that could not be written or removed: what names the
// text of what was not stored, the result says why.
void tell_not_saved(const platform::FileResult& result, std::string_view what = "lg_notwritten_entry");

// Form decoding: "+" becomes a space, then "%" and two hex digits the byte.
std::string unescape(std::string_view text);
// unescape of the value of the first parameter called name, nothing when none.
std::optional<std::string> parseurl(std::string_view url, std::string_view name);

// Diagnostic dumps for the log.
void showallvariables(std::string_view prefix = "lg_");
void showallvariables2(std::string_view prefix = "lg_");
std::string tableToString(const nlohmann::json& record);
std::string table_tostring(const nlohmann::json& record);
std::string table_val_to_str(const nlohmann::json& value);
std::string table_key_to_str(const nlohmann::json& key);
void vardump(const nlohmann::json& value, int depth = 0, const std::string& key = "");
void testSdPath();

// The core library's own named globals (the preference mirrors and the
// run-time globals), as the dumps list them.
std::vector<std::pair<std::string, nlohmann::json>> core_named_globals();

} // namespace core
