/*
 * The text files that hold the language texts: the key inventory
 * ("keys.txt"), one table file per language and the file of the
 * language-independent texts ("global.txt"). The build-time generator reads
 * them through this code, checks every table against the inventory and
 * embeds the result in the app; the tests read the same files the same way.
 *
 * Table file, one entry per line (a list may run over several lines):
 *
 *   # a comment
 *   @language 2 de setlg_de        the number, code and operation of the table
 *   @label "de  : Deutsch"         the language's label (must match global.txt)
 *   @global                        marks the file of language-independent texts
 *   @module four                   a table of the four-language module
 *   @translator "Name"             who translated it (four-language module)
 *   lg_today = "Heute"
 *   lg_wkdays = ["So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"]
 *
 * Inside quotes: \n line break, \t tab, \" quote, \\ backslash and \uXXXX the
 * character with that hexadecimal code. Files are UTF-8.
 *
 * Words that change with a count are given in the forms of the language's
 * plural rule, chosen by the value whose placeholder the selector names
 * (core/plural.h): "%1 {%1|one:Tag|other:Tage} vorher". The check wants
 * exactly the forms that the language's counts take.
 */
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace l10n::tablefile {

enum class KeyKind { list, text, global, screen };

struct KeyInfo {
    KeyKind kind = KeyKind::text;
    std::string name;
    std::set<int> placeholders;                 // digits n of the "%n" that the key's text may carry
    int entries = 0;                            // lists: the number of entries
    std::optional<std::string> default_wording; // what readers show when no table defines it
};

struct Inventory {
    std::vector<KeyInfo> keys; // in file order
    const KeyInfo* find(std::string_view name) const;
};

struct Entry {
    std::string key;
    int line = 0;
    bool is_list = false;
    std::string text;
    std::vector<std::string> items;
};

struct Table {
    std::string file; // for messages
    bool is_global = false;
    std::string module; // "" for the live module, "four" for the four-language module
    int number = 0;     // @language
    std::string code;
    std::string operation;
    std::optional<std::string> label;
    std::optional<std::string> translator;
    std::vector<Entry> entries;
    const Entry* find(std::string_view key) const;
};

// A problem found in a file, as "file:line: message".
struct Problem {
    std::string file;
    int line = 0;
    std::string message;
    std::string str() const;
};

// Parsing. Syntax errors come back as problems; what could be read is kept.
Table parse_table(std::string_view source, const std::string& file_name, std::vector<Problem>& problems);
Inventory parse_inventory(std::string_view source, const std::string& file_name,
                          std::vector<Problem>& problems);

// The digits n of every "%n" (n from 1 to 9) in a text.
std::set<int> placeholders_in(std::string_view text);

// Whether a text is well-formed UTF-8.
bool valid_utf8(std::string_view text);

// Checks one table against the inventory: known keys only, each once, the
// right kind of value, the allowed placeholders, list lengths; for a language
// table also its number, code and operation, the four lists and its label
// (against the language-independent texts, when given). For the English
// table of the live module, every text key without a default wording.
void check_table(const Table& table, const Inventory& inventory, const Table* global,
                 std::vector<Problem>& problems);

// Checks the whole set: one global file defining every language-independent
// text, and exactly one live table for each of the 30 languages.
void check_table_set(const std::vector<Table>& tables, const Inventory& inventory,
                     std::vector<Problem>& problems);

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

} // namespace l10n::tablefile
