/*
 * Text, number and small-store operations.
 */
#include "core/text.h"

#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/plural.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "platform/percent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace core {

namespace {

// Gathers the helpers for filling in translated texts, converting digits, storing time marks,
// handling files of the documents folder, telling of refused saves, reading URL values and writing
// variables to the log. Many of them take the language and other settings from prefs() at each
// call, so a change takes effect at once. The two tell_not_saved functions share one remembered
// alert, which keeps a run of failures from piling up alerts. The dump functions come in two
// styles, plain through tableToString and quoted through table_tostring, and each walks nested
// values by recursion.
bool is_active_language_arabic() {
    auto n = to_number(prefs().actlanguage);
    return n && *n == 3;
}

bool is_url_separator(char c) {
    return c == '&' || c == '=' || c == '?';
}

// Whole seconds without a fraction, the form that the three time marks below share.
std::string now_text() {
    return number_text(static_cast<long long>(std::floor(now_seconds())));
}

std::string json_type(const nlohmann::json& v) {
    if (v.is_object() || v.is_array())
        return "table";
    if (v.is_string())
        return "string";
    if (v.is_number())
        return "number";
    if (v.is_boolean())
        return "boolean";
    return "nil";
}

// Text comes out without quotes. Numbers pass through double, so whole numbers beyond 2^53 may
// lose their last digits. Only objects and arrays go on to tableToString, which sends back only
// simple values, so the recursion ends.
std::string plain_value(const nlohmann::json& v) {
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number())
        return number_text(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "true" : "false";
    if (v.is_null())
        return "nil";
    return tableToString(v);
}

// "_a1" passes, while "1a" and the empty text do not. The casts are needed because the character
// tests are undefined for negative values.
bool is_identifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The core's own entries come first, then those of the optional hook. Names are not compared, so
// one that is in both lists appears twice.
std::vector<std::pair<std::string, nlohmann::json>> all_named_globals() {
    auto list = core_named_globals();
    if (auto& more = globals().named_globals)
        for (auto& entry : more())
            list.push_back(std::move(entry));
    return list;
}

} // namespace

std::string lgformat_args(std::string_view text, const std::vector<std::string>& args) {
    // The forms that the counts take come first, so that a chosen form's own
    // placeholders are filled as well and no value is read as a selector.
    const auto n = to_number(prefs().actlanguage);
    // A language that is no number or lies outside 1 to 30 falls back to 1.
    const int language = n && *n >= 1 && *n <= 30 ? static_cast<int>(*n) : 1;
    const std::string templ = resolve_plural_forms(text, args, language);
    std::string out;
    out.reserve(templ.size());
    for (std::size_t i = 0; i < templ.size(); ++i) {
        char c = templ[i];
        // One digit makes a placeholder, so "%12" is the first argument followed by "2". A number
        // without an argument stays as written: "%3" with two arguments remains "%3". Inserted
        // values are not scanned again, so a "%1" inside an argument is kept.
        if (c == '%' && i + 1 < templ.size() && templ[i + 1] >= '1' && templ[i + 1] <= '9') {
            std::size_t n = static_cast<std::size_t>(templ[i + 1] - '0');
            if (n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string numbersToLang(const TextValue& value) {
    if (!is_active_language_arabic())
        return value.str();
    std::string out;
    // Going byte by byte is enough, because an ASCII digit never occurs inside a longer UTF-8
    // character. "7" becomes D9 A7.
    for (char c : value.str()) {
        if (c >= '0' && c <= '9') {
            // U+0660 + digit, two bytes in UTF-8: D9 A0 .. D9 A9.
            out += '\xD9';
            out += static_cast<char>(0xA0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::string langToNumbers(const TextValue& text) {
    if (!is_active_language_arabic())
        return text.str();
    const std::string& s = text.str();
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // D9 also begins other Arabic characters, such as the letter D9 84, so the second byte
        // decides. When it is no digit only D9 is copied here, and the next round copies the byte
        // after it.
        if (b == 0xD9 && i + 1 < s.size()) {
            unsigned char n = static_cast<unsigned char>(s[i + 1]);
            if (n >= 0xA0 && n <= 0xA9) {
                out += static_cast<char>('0' + (n - 0xA0));
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

void audiotap() {
    if (prefs().tapsound == "1" && globals().tapSound)
        globals().tapSound();
}

// This mark and the next two are stored under id 0 and not under prefs().actuserid, so they do not
// depend on which user is active.
void savelastused() {
    bookkeeping(db_insertpref(0, core::keys::lu, now_text()));
}

void savelastnotification() {
    bookkeeping(db_insertpref(0, core::keys::ln, now_text()));
}

void savelastbackup() {
    bookkeeping(db_insertpref(0, core::keys::lb, now_text()));
}

void saveanychange(const TextValue& flag) {
    bookkeeping(db_insertpref(0, core::keys::ac, flag));
}

platform::FileResult renamefile(const std::string& oldName, const std::string& newName) {
    return platform::rename_file(oldName, newName, platform::Folder::Documents);
}

platform::FileResult createimagefolder() {
    // The photos are the user's alone: the folder is made as every folder
    // of the documents folder is (0700).
    return platform::make_folder("Images", platform::Folder::Documents);
}

// Removes the files but keeps the folder itself and any folders inside it.
void deleteimagefolder() {
    const std::string path = platform::path_for_file("Images", platform::Folder::Documents);
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec))
        return;
    for (const auto& entry : fs::directory_iterator(path, ec)) {
        std::error_code kind_ec;
        if (entry.is_directory(kind_ec))
            continue;
        std::error_code rm_ec;
        // A file that cannot be removed is logged and the loop goes on with the others. fs::remove
        // also returns false without an error when the file is already gone, hence the second
        // wording.
        if (!fs::remove(entry.path(), rm_ec) || rm_ec)
            core_log("Error removing file: " + entry.path().filename().string() + ":" +
                     (rm_ec ? rm_ec.message() : std::string("not removed")));
    }
}

// Tells whether the file can be opened for reading, so one that is there but unreadable counts as
// missing. Folders are ruled out first because on some systems a stream opens them too.
bool fileexists2(const std::string& name) {
    const std::string path = platform::path_for_file(name, platform::Folder::Documents);
    std::error_code ec;
    if (path.empty() || fs::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

// The faults without a text of their own share the general advice to try again later.
std::string fault_text(platform::FileFault fault) {
    switch (fault) {
    case platform::FileFault::no_space:
        return lg("lg_notwritten_full");
    case platform::FileFault::no_permission:
        return lg("lg_notwritten_denied");
    default:
        return lg("lg_try_again_later");
    }
}

namespace {

// The alert of a refused save that still waits to be answered, if any: one
// is enough, however many writes of a step were refused.
platform::native::AlertId& queued_not_saved() {
    static platform::native::AlertId queued = 0;
    return queued;
}

// The id is not reset once the user has answered: an alert that alerts() no longer lists counts as
// gone. 0 means that none has been shown yet.
bool not_saved_alert_waits() {
    const platform::native::AlertId queued = queued_not_saved();
    for (const platform::native::AlertInfo& alert : platform::native::alerts())
        if (queued != 0 && alert.id == queued)
            return true;
    return false;
}

// What was not stored and why, in the user's language.
void show_not_saved(std::string_view what, platform::FileFault fault) {
    // Without a translated label the button would be blank, so "OK" stands in.
    const std::string ok = lg("lg_ok");
    queued_not_saved() = platform::native::showAlert("Pelun", lg(what) + "\n" + fault_text(fault),
                                                     {ok.empty() ? "OK" : ok}, {});
}

} // namespace

void tell_not_saved() {
    // The user reads what happened and why in her language; the database's
    // own words, in English, go to the log.
    if (not_saved_alert_waits())
        return;
    // Logged before the next test, so a refused write leaves a trace even when that test keeps the
    // alert back. While an alert waits, the return above skips this line as well.
    core_log("An entry could not be saved (SQLite code " + std::to_string(db().last_write_failure_code()) +
             "): " + db().error());
    // A diary that another program holds, or that could not be opened at
    // all, refuses every write: the start-up tells the user so once, in
    // words that say nothing she records can be kept, and each refused
    // write adds no alert of its own to that.
    if (store().held_elsewhere || !db().is_open())
        return;
    show_not_saved("lg_notwritten_entry", db_write_fault());
}

// Unlike the form without arguments, this one does not look at the state of the database, because
// a file can fail while the diary is in order.
void tell_not_saved(const platform::FileResult& result, std::string_view what) {
    // The system's own words, with the path, go to the log only.
    if (not_saved_alert_waits())
        return;
    core_log("A file could not be written: " + result.message);
    show_not_saved(what, result.fault);
}

// The plus signs are turned into spaces before the decoding; the other way round an encoded plus
// would be lost. "a+b%2Bc" gives "a b+c".
std::string unescape(std::string_view text) {
    std::string plus(text);
    std::replace(plus.begin(), plus.end(), '+', ' ');
    return platform::percent_decode(plus);
}

// Looks for a name, "=" and a value between separators. In "x?a=1&b=2" with the name "b", "x" is
// passed over as no "=" follows, "a" is read and skipped with its value, and "2" is returned. The
// first match wins. The name is compared as it stands in the address; only the value is decoded.
std::optional<std::string> parseurl(std::string_view url, std::string_view name) {
    std::size_t i = 0;
    while (i < url.size()) {
        std::size_t j = i;
        while (j < url.size() && !is_url_separator(url[j]))
            ++j;
        if (j > i && j < url.size() && url[j] == '=') {
            std::size_t k = j + 1;
            while (k < url.size() && !is_url_separator(url[k]))
                ++k;
            // An empty value is treated as no pair, so "a=&b=2" gives nothing for "a". The scan
            // then moves on by one character and still finds "b".
            if (k > j + 1) {
                if (url.substr(i, j - i) == name)
                    return unescape(url.substr(j + 1, k - j - 1));
                // Jumps behind the value, so that it is not taken for a name. A value also ends at
                // "=", so "a=b=c" gives "b" for "a".
                i = k;
                continue;
            }
        }
        ++i;
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, nlohmann::json>> core_named_globals() {
    const auto& p = prefs();
    const auto& g = globals();
    // The values are copied at the time of the call. The names are written out by hand, so a new
    // setting shows up in the dumps only after it is added here.
    return {
        {"actuserid", p.actuserid},
        {"tdyear", p.tdyear},
        {"tdmonth", p.tdmonth},
        {"tdday", p.tdday},
        {"weight", p.weight},
        {"temperature", p.temperature},
        {"acttheme", p.acttheme},
        {"startwkday", p.startwkday},
        {"luteallength", p.luteallength},
        {"showoldpredicts", p.showoldpredicts},
        {"periodlength", p.periodlength},
        {"cyclelength", p.cyclelength},
        {"NfHour", p.NfHour},
        {"NfMinute", p.NfMinute},
        {"NfDays", p.NfDays},
        {"NfOvuDays", p.NfOvuDays},
        {"actbadge", p.actbadge},
        {"actnotification", p.actnotification},
        {"notificationSound", p.notificationSound},
        {"actlanguage", p.actlanguage},
        {"hideperiod", p.hideperiod},
        {"hideovulation", p.hideovulation},
        {"tapsound", p.tapsound},
        {"showcycledays", p.showcycledays},
        {"showgender", p.showgender},
        {"showfollowPointer", p.showfollowPointer},
        {"shortpressButton", p.shortpressButton},
        {"protectedsex", p.protectedsex},
        {"android_exityn", p.android_exityn},
        {"showemailpartnercal", p.showemailpartnercal},
        {"showmoon", p.showmoon},
        {"nuvaring", p.nuvaring},
        {"nuvaringdate", p.nuvaringdate},
        {"nuvaring_out", p.nuvaring_out},
        {"nuvaring_in", p.nuvaring_in},
        {"autobackup_pelun", p.autobackup_pelun},
        {"autobackup_dropbox", p.autobackup_dropbox},
        {"autosync", p.autosync},
        {"anychangebeforeautobackup", store().anychangebeforeautobackup},
        {"calcnpfrommanovulation", g.calcnpfrommanovulation},
        {"lastinfobarnewsrequest", g.lastinfobarnewsrequest},
        {"historytimerange_start", g.historytimerange_start},
        {"historytimerange_end", g.historytimerange_end},
    };
}

// None of the core's names begins with "lg_", so with an empty prefix only entries of the
// named_globals hook can be shown. The comparison respects case.
void showallvariables(std::string_view prefix) {
    if (prefix.empty())
        prefix = "lg_";
    for (const auto& [name, value] : all_named_globals())
        if (std::string_view(name).substr(0, prefix.size()) == prefix)
            core_log(name + " = " + plain_value(value));
}

// Writes texts in quotes with line breaks escaped, so a value of several lines stays on one log
// line.
void showallvariables2(std::string_view prefix) {
    if (prefix.empty())
        prefix = "lg_";
    for (const auto& [name, value] : all_named_globals())
        if (std::string_view(name).substr(0, prefix.size()) == prefix)
            core_log(name + " = " + table_val_to_str(value));
}

// Array positions are written out and count from 1: ["a","b"] gives "{1=a, 2=b}". An empty object
// or array gives "{}".
std::string tableToString(const nlohmann::json& record) {
    if (!record.is_object() && !record.is_array())
        return plain_value(record);
    std::string out = "{";
    bool first = true;
    if (record.is_array()) {
        int i = 1;
        for (const auto& v : record) {
            out += (first ? "" : ", ") + std::to_string(i++) + "=" + tableToString(v);
            first = false;
        }
    } else {
        // The JSON library keeps object keys sorted by default, so the output follows the key
        // order and not the order of insertion.
        for (auto it = record.begin(); it != record.end(); ++it) {
            out += (first ? "" : ", ") + it.key() + "=" + tableToString(it.value());
            first = false;
        }
    }
    return out + "}";
}

std::string table_val_to_str(const nlohmann::json& value) {
    if (value.is_string()) {
        std::string out = "\"";
        // Only line breaks and double quotes are escaped; every other character, the backslash
        // included, is copied as it is.
        for (char c : value.get<std::string>()) {
            if (c == '\n')
                out += "\\n";
            else if (c == '"')
                out += "\\\"";
            else
                out += c;
        }
        return out + "\"";
    }
    if (value.is_object() || value.is_array())
        return table_tostring(value);
    return plain_value(value);
}

// A key that is an identifier stands bare, any other is quoted in brackets: "a b" becomes ["a b"].
std::string table_key_to_str(const nlohmann::json& key) {
    if (key.is_string() && is_identifier(key.get<std::string>()))
        return key.get<std::string>();
    return std::string(1, '[').append(table_val_to_str(key)).append("]");
}

// Array positions are left out here, unlike in tableToString: ["x","y"] gives {"x","y"}. An object
// with the keys "a" and "b c" gives {a="x",["b c"]="y"}.
std::string table_tostring(const nlohmann::json& record) {
    if (!record.is_object() && !record.is_array())
        return table_val_to_str(record);
    std::vector<std::string> parts;
    if (record.is_array()) {
        for (const auto& v : record)
            parts.push_back(table_val_to_str(v));
    } else {
        for (auto it = record.begin(); it != record.end(); ++it)
            parts.push_back(table_key_to_str(it.key()) + "=" + table_val_to_str(it.value()));
    }
    std::string out = "{";
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "," : "") + parts[i];
    return out + "}";
}

// Writes one log line per value, parents before children. {"a":["x"]} gives "(table)", then "[a]
// => (table)" indented by two spaces, then "[1] => (string) x" indented by four.
void vardump(const nlohmann::json& value, int depth, const std::string& key) {
    // A negative depth counts as 0; converted to an unsigned size it would ask for an enormous
    // text.
    const std::string indent(static_cast<std::size_t>(depth < 0 ? 0 : depth) * 2, ' ');
    const std::string label = key.empty() ? "" : "[" + key + "] => ";
    if (value.is_object() || value.is_array()) {
        core_log(indent + label + "(table)");
        if (value.is_array()) {
            int i = 1;
            for (const auto& v : value)
                vardump(v, depth + 1, std::to_string(i++));
        } else {
            for (auto it = value.begin(); it != value.end(); ++it)
                vardump(it.value(), depth + 1, it.key());
        }
        return;
    }
    core_log(indent + label + "(" + json_type(value) + ") " + plain_value(value));
}

void testSdPath() {
    std::error_code ec;
    // With the error code a folder that cannot be opened gives an empty loop instead of an
    // exception. An entry whose type cannot be read fails both tests and is logged as "other".
    for (const auto& entry : fs::directory_iterator("/mnt", ec)) {
        std::error_code kind_ec;
        const char* kind = entry.is_directory(kind_ec)      ? "directory"
                           : entry.is_regular_file(kind_ec) ? "file"
                                                            : "other";
        core_log(entry.path().string() + " (" + kind + ")");
    }
}

} // namespace core
