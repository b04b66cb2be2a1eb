/*
 * The two other XML forms that the backup module reads: the older Android
 * backup, which is added to the database as a new user, and the theme text
 * of the app's server, whose colours become the individual theme of the
 * active user. Also the two small conversions that the import needs.
 *
 * The older backup is a flat run of elements with some malformed tags; the
 * XML reader repairs and wraps it (its legacy modes). Every value reaches the
 * database as a bound parameter, so names and notes are stored exactly as
 * read. The import runs in one transaction, so it adds the whole user or,
 * when the database fails, nothing.
 */
#include "backup/backup.h"

#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/device/files.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

namespace backup {

namespace {

const char* const imported_file = "imported.xml";

std::string replace_all(std::string text, std::string_view what, std::string_view with) {
    std::string out;
    std::size_t from = 0;
    std::size_t p;
    while ((p = text.find(what, from)) != std::string::npos) {
        out.append(text, from, p - from);
        out.append(with);
        from = p + what.size();
    }
    out.append(text, from);
    return out;
}

bool has_child_with_text(const core::xml::XmlNode& node, std::string_view name) {
    for (const core::xml::XmlNode& child : node.child)
        if (child.name == name && child.value && !child.value->empty())
            return true;
    return false;
}

// The first filename="..." anywhere in the text, or nothing.
std::optional<std::string> first_filename(const std::string& text) {
    static constexpr std::string_view key = "filename=\"";
    const std::size_t p = text.find(key);
    if (p == std::string::npos)
        return std::nullopt;
    const std::size_t q = text.find('"', p + key.size());
    if (q == std::string::npos)
        return std::nullopt;
    return text.substr(p + key.size(), q - p - key.size());
}

// The element's number as stored text ("28.0" gives "28"), or its default
// when the element is empty; nothing when the text is not a number.
std::optional<std::string> number_of(const core::xml::XmlNode& node, const char* fallback,
                                     double offset = 0) {
    const std::string text = node.value.value_or(fallback);
    const auto n = core::to_number(text);
    if (!n)
        return std::nullopt;
    return core::number_text(*n + offset);
}

// The theme globals in the order of the stored colours: the theme id
// ("!ic0!") and the ten parts ("!ic1!" to "!ic10!").
std::array<std::string*, 11> theme_globals() {
    core::CoreGlobals& g = core::globals();
    return {&g.theme_indi_oid,  &g.theme_indi_org1, &g.theme_indi_org2, &g.theme_indi_org3,
            &g.theme_indi_org4, &g.theme_indi_org5, &g.theme_indi_org6, &g.theme_indi_org7,
            &g.theme_indi_org8, &g.theme_indi_org9, &g.theme_indi_org10};
}

// The place of an element of a theme text among them; -1 for other names.
int theme_part(std::string_view name) {
    static constexpr std::string_view parts[] = {"id",   "bg",    "month",  "wkdays", "days",  "ibar",
                                                 "temp", "alpha", "alpham", "alphai", "alphap"};
    for (std::size_t i = 0; i < std::size(parts); ++i)
        if (name == parts[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace

std::string BackupModule::add_zeros(double number, int places) {
    if (places < 0)
        places = 0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", places, number);
    return buf;
}

std::string BackupModule::celsius_to_fahrenheit(double celsius) {
    return add_zeros(celsius * 1.8 + 32, 2);
}

int BackupModule::check_androidpelun() {
    m_tree.reset();
    m_passed = Passed::nothing;
    if (!fits_as_incoming_file())
        return 0;
    core::xml::Loaded loaded =
        m_parser.loadFile(imported_file, platform::Folder::Documents, core::xml::kLoadRepaired);
    if (auto* node = std::get_if<core::xml::XmlNode>(&loaded))
        m_tree = std::move(*node);
    if (!m_tree)
        return 0;
    if (!has_child_with_text(*m_tree, "cyclefixed") || !has_child_with_text(*m_tree, "cyclelength"))
        return 0;

    std::string name = "AndroidUser";
    core::xml::Loaded text =
        m_parser.loadFile(imported_file, platform::Folder::Documents, core::xml::kLoadRepairedText);
    if (const auto* repaired = std::get_if<std::string>(&text)) {
        if (auto value = first_filename(*repaired)) {
            name = replace_all(replace_all(std::move(*value), ".pel", ""), "_", " ");
            if (name == "Default User")
                name = "Android Default User";
        }
    }
    m_username = name;
    state().androidusername = name;
    m_passed = Passed::android;
    return 1;
}

void BackupModule::create_newdb_fromandroid() {
    m_cut.clear();
    if (!m_tree || m_passed != Passed::android)
        return;
    if (m_username.size() > k_max_text_field) {
        m_username.resize(utf8_length_within(m_username, k_max_text_field));
        m_cut.push_back("the name of the added user");
    }
    core::sql::Connection& c = core::db();
    if (!c.exec("BEGIN IMMEDIATE"))
        return;
    bool ok = true;
    const double highest = core::to_number(c.scalar("SELECT MAX(id) FROM users").value_or("0")).value_or(0);
    const std::string user = core::number_text(highest + 1);
    ok = c.run("INSERT INTO users (id, username, other) VALUES (?, ?, ?)", {user, m_username, ""});

    core::sql::Statement add_day =
        c.prepare("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)");
    core::sql::Statement add_pref = c.prepare("INSERT INTO prefs (userid, pref, value) VALUES (?, ?, ?)");
    auto pref = [&](const char* key, const std::string& value) {
        add_pref.bind_all({user, key, value});
        ok = ok && add_pref.run();
        add_pref.reset();
    };
    bool seen_polauto = false;
    for (const core::xml::XmlNode& child : m_tree->child) {
        if (!ok)
            break;
        const std::string_view name = child.name;
        if (name == "data") {
            // One separator, the day key, a separator, the kind, a separator, the value.
            const std::string text = child.value.value_or(std::string());
            if (text.size() < 16)
                continue;
            const std::string day = text.substr(1, 10);
            const std::string kind = text.substr(12, 4);
            std::string value = text.size() > 17 ? text.substr(17) : std::string();
            if (value.size() > k_max_text_field) {
                value.resize(utf8_length_within(value, k_max_text_field));
                m_cut.push_back(kind == core::keys::no ? "the note of " + day
                                                       : "the entry " + kind + " of " + day);
            }
            if (kind == core::keys::ba) {
                const auto celsius = core::to_number(value);
                if (!celsius)
                    continue; // a temperature that is no number cannot be converted
                value = celsius_to_fahrenheit(*celsius);
            }
            add_day.bind_all({user, day, kind, value});
            ok = add_day.run();
            add_day.reset();
        } else if (name == "fahrenheit") {
            if (const auto n = number_of(child, "1")) {
                const char* unit = *n == "1" ? "0" : "1";
                pref(core::keys::te, unit);
                pref(core::keys::we, unit);
            }
        } else if (name == "polength") {
            if (const auto n = number_of(child, "5"))
                pref(core::keys::pl, *n);
        } else if (name == "polauto") {
            seen_polauto = true;
            if (const auto n = number_of(child, "0"))
                pref(core::keys::pa, *n);
        } else if (name == "startweek") {
            if (const auto n = number_of(child, "1", -1))
                pref(core::keys::ws, *n);
        } else if (name == "cyclefixed") {
            if (const auto n = number_of(child, "1"))
                pref(core::keys::ca, *n);
        } else if (name == "cyclelength") {
            if (const auto n = number_of(child, "28"))
                pref(core::keys::cl, *n);
        }
    }
    if (ok && !seen_polauto)
        pref(core::keys::pa, "0");
    if (ok && c.exec("COMMIT")) {
        for (const std::string& what : m_cut)
            core::core_log("Older backup import: " + what + " was longer than " +
                           std::to_string(k_max_text_field) + " bytes and was cut to that length.");
        return;
    }
    m_cut.clear();
    core::core_log("Older backup not imported: " + c.error());
    c.exec("ROLLBACK");
}

bool BackupModule::create_newtheme(std::string_view text) {
    const std::optional<core::xml::XmlNode> root = m_parser.ParseXmlText(text);
    if (!root)
        return false;
    const std::array<std::string*, 11> globals = theme_globals();
    std::array<std::string, 11> values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = *globals[i];
    for (const core::xml::XmlNode& data : root->child) {
        if (data.name != "data")
            continue;
        for (const core::xml::XmlNode& part : data.child)
            if (part.value && !part.value->empty())
                if (const int i = theme_part(part.name); i >= 0)
                    values[static_cast<std::size_t>(i)] = *part.value;
    }
    // The eleven colours are one theme: stored together or not at all, so
    // that no failure and no end of the app half-way leaves a mix of two.
    core::sql::Connection& c = core::db();
    if (!c.exec("BEGIN IMMEDIATE")) {
        core::core_log("Theme not stored: " + c.error());
        return false;
    }
    const std::string& user = core::prefs().actuserid;
    bool ok = true;
    for (std::size_t i = 0; i < values.size() && ok; ++i)
        ok = core::db_insertpref(user, core::keys::ic(i), values[i]);
    if (ok && c.exec("COMMIT")) {
        for (std::size_t i = 0; i < values.size(); ++i)
            *globals[i] = values[i];
        return true;
    }
    core::core_log("Theme not stored: " + c.error());
    if (sqlite3_get_autocommit(c.handle()) == 0)
        c.exec("ROLLBACK");
    return false;
}

} // namespace backup
