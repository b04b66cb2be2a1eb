/*
 * Reading and checking the language table files and the key inventory (see
 * tablefile.h for the formats). The reader is a small hand-written scanner:
 * it keeps line numbers for every message and never stops at the first
 * problem, so a translator sees all mistakes of a file at once.
 */
#include "l10n/tablefile.h"

#include "core/plural.h"
#include "l10n/language_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace l10n::tablefile {

namespace {

// The lists that `check_table` demands from both modules. The tables of the four-language module
// skip the general completeness check, so for them this is the check that notices a missing list.
constexpr std::array<std::string_view, 4> k_list_keys{"lg_wkdays", "lg_wkdaysfull", "lg_months_s",
                                                      "lg_months"};

void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A cursor over the source that counts lines and collects problems.
class Scanner {
  public:
    // Keeps a view and two references without copying, so the source, the file name and the
    // problem list must outlive the scanner.
    Scanner(std::string_view source, const std::string& file, std::vector<Problem>& problems)
        : m_src(source), m_file(file), m_problems(problems) {}

    bool at_end() const { return m_pos >= m_src.size(); }
    // Past the end this yields '\0', so the callers can compare the next character without a
    // bounds test of their own.
    char peek() const { return at_end() ? '\0' : m_src[m_pos]; }
    int line() const { return m_line; }

    // The one place where the position moves, which keeps the line count right. The count rises
    // after a line end is consumed, so a problem reported while still standing on the line end
    // carries the number of the line it closes. At the end of the source nothing happens.
    void advance() {
        if (!at_end() && m_src[m_pos++] == '\n')
            ++m_line;
    }

    // Spaces and tabs within the line.
    void skip_blanks() {
        // The carriage return counts as a blank so that files with Windows line ends read the
        // same.
        while (peek() == ' ' || peek() == '\t' || peek() == '\r')
            advance();
    }

    // Blanks, line ends and comments (inside a list).
    void skip_space_and_comments() {
        // A comment is skipped up to its line end, which the next round consumes. The loop stops
        // at the first other character or at the end of the source.
        for (;;) {
            skip_blanks();
            if (peek() == '\n') {
                advance();
            } else if (peek() == '#') {
                skip_line();
            } else {
                return;
            }
        }
    }

    // Stops in front of the line end and leaves it for `expect_line_end` or the main loop to
    // consume.
    void skip_line() {
        while (!at_end() && peek() != '\n')
            advance();
    }

    // Stops before '=' and '#' too, so `lg_x="a"` needs no blanks. It skips no leading blanks and
    // never crosses a line end; a missing word therefore comes back empty, which the callers test
    // for.
    std::string word() {
        std::string w;
        while (!at_end() && !std::isspace(static_cast<unsigned char>(peek())) && peek() != '=' &&
               peek() != '#') {
            w += peek();
            advance();
        }
        return w;
    }

    // Anything but a comment left on the line is a mistake.
    void expect_line_end() {
        skip_blanks();
        if (peek() == '#') {
            skip_line();
        } else if (!at_end() && peek() != '\n') {
            problem("unexpected text after the value: " + rest_of_line());
            skip_line();
        }
        if (peek() == '\n')
            advance();
    }

    // Reads ahead for a message without moving the cursor; callers still have to skip the line.
    std::string rest_of_line() {
        std::size_t end = m_src.find('\n', m_pos);
        return std::string(m_src.substr(m_pos, end == std::string_view::npos ? end : end - m_pos));
    }

    // A quoted text with its escapes; nothing (and a problem) when malformed.
    std::optional<std::string> quoted() {
        // A missing opening or closing quote ends the reading at once, because it is unclear where
        // the text stops. Wrong escapes and control characters only clear `ok`, so reading
        // continues to the closing quote and several mistakes in one text are reported together.
        if (peek() != '"') {
            problem("a text must be written in double quotes");
            return std::nullopt;
        }
        advance();
        std::string out;
        bool ok = true;
        for (;;) {
            // The line end is left unread, so a forgotten quote does not swallow the following
            // line.
            if (at_end() || peek() == '\n') {
                problem("the text has no closing quote");
                return std::nullopt;
            }
            char c = peek();
            advance();
            if (c == '"')
                break;
            if (c == '\\') {
                char e = peek();
                advance();
                switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case 'u': {
                    unsigned code = 0;
                    int digits = 0;
                    for (; digits < 4 && std::isxdigit(static_cast<unsigned char>(peek())); ++digits) {
                        // Each digit shifts the value by one hexadecimal place: 20AC runs through
                        // 2, 32, 522 and 8364.
                        code =
                            code * 16 + static_cast<unsigned>(std::stoi(std::string(1, peek()), nullptr, 16));
                        advance();
                    }
                    if (digits != 4 || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
                        problem("\\u needs four hexadecimal digits of a character");
                        ok = false;
                    } else {
                        append_utf8(out, code);
                    }
                    break;
                }
                default:
                    problem(std::string("unknown escape \\") +
                            (e == '\n' || e == '\0' ? std::string() : std::string(1, e)));
                    ok = false;
                }
                continue;
            }
            // The cast matters where char is signed: the bytes of a non-ASCII character would be
            // negative and count as control characters. A plain tab is allowed.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                problem("a control character inside a text; write it as an escape");
                ok = false;
                continue;
            }
            out += c;
        }
        // Needed although `parse_table` checks the whole source, because that check names just the
        // first bad line and parsing goes on after it.
        if (!valid_utf8(out)) {
            problem("the text is not valid UTF-8");
            ok = false;
        }
        if (!ok)
            return std::nullopt;
        return out;
    }

    // Lines count from 1, which leaves 0 free to mean the line the cursor is on.
    void problem(const std::string& message, int at_line = 0) {
        m_problems.push_back({m_file, at_line ? at_line : m_line, message});
    }

  private:
    std::string_view m_src;
    std::size_t m_pos = 0;
    int m_line = 1;
    const std::string& m_file;
    std::vector<Problem>& m_problems;
};

// The two shared alert texts of the subscription switch and the subscriber
// blog are read under names of their own, without the prefix.
constexpr std::array<std::string_view, 2> k_unprefixed_keys{"something_wrong", "no_server"};

// Apart from the two exceptions, a name needs "lg_" and at least one more letter, digit or
// underscore: "lg_" is refused, "lg_x" is accepted.
bool valid_key_name(std::string_view key) {
    if (std::find(k_unprefixed_keys.begin(), k_unprefixed_keys.end(), key) != k_unprefixed_keys.end())
        return true;
    if (key.size() < 4 || key.substr(0, 3) != "lg_")
        return false;
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Accepts plain digits without a sign. The limit of six digits keeps `std::stoi` within range, so
// it cannot throw here.
std::optional<int> to_int(const std::string& word) {
    if (word.empty() || word.size() > 6 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(word);
}

// Handles one line that starts with '@'. All branches run on to `expect_line_end`, which reports
// leftovers and moves to the next line.
void parse_directive(Scanner& s, Table& table) {
    int line = s.line();
    std::string name = s.word();
    s.skip_blanks();
    if (name == "@language") {
        // The three words are read before any is judged. A missing one is empty, as `word` and
        // `skip_blanks` stay on the line, so one message covers all cases. The number is stored
        // only when all three are present.
        auto number = to_int(s.word());
        s.skip_blanks();
        table.code = s.word();
        s.skip_blanks();
        table.operation = s.word();
        if (!number || table.code.empty() || table.operation.empty())
            s.problem("@language needs a number, a code and an operation", line);
        else
            table.number = *number;
    } else if (name == "@label" || name == "@translator") {
        // A malformed text leaves the field as it was; for a label, `check_table` then also asks
        // for the missing @label.
        auto text = s.quoted();
        if (text)
            (name == "@label" ? table.label : table.translator) = *text;
    } else if (name == "@global") {
        table.is_global = true;
    } else if (name == "@module") {
        table.module = s.word();
        if (table.module.empty())
            s.problem("@module needs a name", line);
    } else {
        s.problem("unknown directive " + name, line);
        s.skip_line();
    }
    s.expect_line_end();
}

// An entry joins the table only after its whole value has been read. A broken one is left out, so
// `check_table` may additionally report its key as missing.
void parse_entry(Scanner& s, Table& table) {
    Entry entry;
    // Taken before the value is read, so later messages about a list spread over several lines
    // point to the line of its key.
    entry.line = s.line();
    entry.key = s.word();
    if (!valid_key_name(entry.key)) {
        s.problem("not a key name: \"" + entry.key + s.rest_of_line() + "\"");
        // Dropping the rest first keeps `expect_line_end` from complaining about the same line
        // again. It also ensures progress when `word` took nothing, as on a line that begins with
        // '='; the main loop would otherwise meet the same character forever.
        s.skip_line();
        s.expect_line_end();
        return;
    }
    s.skip_blanks();
    if (s.peek() != '=') {
        s.problem("\"=\" expected after " + entry.key);
        s.skip_line();
        s.expect_line_end();
        return;
    }
    s.advance();
    s.skip_blanks();
    bool ok = true;
    if (s.peek() == '[') {
        entry.is_list = true;
        s.advance();
        s.skip_space_and_comments();
        // The test for ']' also runs after a comma, so a trailing comma is allowed, and "[]" gives
        // an empty list whose size `check_table` judges. At the end of the source `quoted` fails
        // and ends the loop.
        while (ok && s.peek() != ']') {
            auto item = s.quoted();
            if (!item) {
                ok = false;
                break;
            }
            entry.items.push_back(*item);
            s.skip_space_and_comments();
            if (s.peek() == ',') {
                s.advance();
                s.skip_space_and_comments();
            } else if (s.peek() != ']') {
                s.problem("\",\" or \"]\" expected in the list of " + entry.key);
                ok = false;
            }
        }
        if (ok)
            s.advance();
    } else {
        auto text = s.quoted();
        if (text)
            entry.text = *text;
        else
            ok = false;
    }
    if (!ok) {
        // Skips the current line alone. If a list breaks in the middle, its remaining lines are
        // read as entries and produce messages of their own.
        s.skip_line();
        s.expect_line_end();
        return;
    }
    table.entries.push_back(std::move(entry));
    s.expect_line_end();
}

std::string categories_text(const std::vector<core::PluralCategory>& categories) {
    std::string out;
    for (core::PluralCategory c : categories)
        out += (out.empty() ? "" : ", ") + std::string(core::plural_category_name(c));
    return out;
}

// The plural forms of one text: well-formed selectors that give exactly the
// forms its language's counts take ("other" may always be added). (The
// language-independent texts take no values, so the placeholder check
// already refuses a selector there.)
void check_plural_forms(const Table& table, const Entry& e, std::vector<Problem>& problems) {
    // Problems inside the selectors are reported even when no usable selector remains. Forms are
    // compared with the language's needs only after that.
    const core::PluralScan scan = core::scan_plural_selectors(e.text);
    auto report = [&](const std::string& message) {
        problems.push_back({table.file, e.line, e.key + ": " + message});
    };
    for (const std::string& p : scan.problems)
        report(p);
    if (scan.selectors.empty())
        return;
    // Without a known language there is nothing to compare with; `check_table` reports a wrong
    // language number on its own.
    const LanguageInfo* lang = find_language(table.number);
    if (!lang)
        return;
    // A language whose words do not change with a count needs only "other";
    // its texts may still give a form for an exact count ("=1").
    const std::vector<core::PluralCategory> needed = core::plural_categories(lang->number);
    for (const core::PluralSelector& sel : scan.selectors) {
        const std::string head = "{%" + std::to_string(sel.digit) + "|...}";
        for (const core::PluralForm& form : sel.forms) {
            // A form whose name is no plural category, such as an exact count, passes this test.
            // If a language needs "one" and "other" but the text gives "one" and "few", this loop
            // reports "few" and the next one the lacking "other".
            auto c = core::plural_category_named(form.category);
            if (c && *c != core::PluralCategory::other &&
                std::find(needed.begin(), needed.end(), *c) == needed.end())
                report(head + " gives \"" + form.category + "\", which no count of " +
                       std::string(lang->code) + " takes (" + categories_text(needed) + ")");
        }
        for (core::PluralCategory c : needed)
            if (std::none_of(sel.forms.begin(), sel.forms.end(), [&](const core::PluralForm& f) {
                    return f.category == core::plural_category_name(c);
                }))
                report(head + " lacks the form \"" + std::string(core::plural_category_name(c)) + "\" (" +
                       std::string(lang->code) + " counts take " + categories_text(needed) + ")");
    }
}

// The set is ordered, so {3, 1} reads "%1, %3"; an empty set reads "none".
std::string digits_text(const std::set<int>& digits) {
    std::string out;
    for (int d : digits)
        out += (out.empty() ? "%" : ", %") + std::to_string(d);
    return out.empty() ? "none" : out;
}

} // namespace

std::string Problem::str() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

// The pointer leads into `keys` and is valid until that vector changes; null means the name is not
// listed.
const KeyInfo* Inventory::find(std::string_view name) const {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const KeyInfo& k) { return k.name == name; });
    return it == keys.end() ? nullptr : &*it;
}

// Returns the first entry of a key that is defined twice, the same one whose content `check_table`
// examines.
const Entry* Table::find(std::string_view key) const {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
    return it == entries.end() ? nullptr : &*it;
}

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The leading bits give the length: 0xE2 starts three bytes. Length 0 marks a byte that
        // cannot start a character, such as a continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Testing the length against the end here keeps the inner loop within the text when the
        // last character is cut off.
        if (len == 0 || i + len > text.size())
            return false;
        // Keeps the value bits of the first byte; each further byte adds six. C3 A9 gives 3, then
        // 3 * 64 + 0x29 = 0xE9. The overlong pair C0 80 gives 0 and is refused below.
        unsigned code = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 0x2)
                return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((len == 2 && code < 0x80) || (len == 3 && code < 0x800) || (len == 4 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

// Takes one digit after the percent sign: "%12" counts as placeholder 1 followed by a 2, and "%0"
// is ignored. A plural selector "{%1|...}" counts as a use of %1 as well. Writing the bound as i +
// 1 keeps an empty text from underflowing.
std::set<int> placeholders_in(std::string_view text) {
    std::set<int> out;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
            out.insert(text[i + 1] - '0');
    return out;
}

// Returns a table even when problems were found, holding whatever could be read; callers have to
// look at `problems` to know whether it is complete.
Table parse_table(std::string_view source, const std::string& file_name, std::vector<Problem>& problems) {
    Table table;
    table.file = file_name;
    if (!valid_utf8(source)) {
        // Name the first line that is not UTF-8, so the translator finds it.
        int line = 1;
        // Splitting at line ends cannot cut a valid character, because no byte of a multi-byte
        // character equals '\n'. The break skips the increment, so `line` names the failing line.
        for (std::size_t start = 0; start <= source.size(); ++line) {
            std::size_t end = std::min(source.find('\n', start), source.size());
            if (!valid_utf8(source.substr(start, end - start)))
                break;
            start = end + 1;
        }
        problems.push_back({file_name, line, "the line is not valid UTF-8"});
    }
    Scanner s(source, file_name, problems);
    while (!s.at_end()) {
        s.skip_blanks();
        char c = s.peek();
        if (c == '\n') {
            s.advance();
        } else if (c == '#') {
            s.skip_line();
        } else if (c == '@') {
            parse_directive(s, table);
        } else if (c != '\0') {
            parse_entry(s, table);
        }
    }
    return table;
}

// Reads lines of the form kind, key, then placeholders or a list size, optionally followed by " =
// " and a quoted default wording. A line with a wrong kind or name is left out; other mistakes are
// reported and the key is kept.
Inventory parse_inventory(std::string_view source, const std::string& file_name,
                          std::vector<Problem>& problems) {
    Inventory inv;
    // The braces are needed: with parentheses this line would declare a function instead of a
    // stream.
    std::istringstream in{std::string(source)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::string head = line;
        std::optional<std::string> wording;
        if (auto eq = line.find(" = "); eq != std::string::npos) {
            head = line.substr(0, eq);
            // The default wording uses the same quoting as the tables.
            std::vector<Problem> local;
            Table t = parse_table("lg_x = " + line.substr(eq + 3), file_name, local);
            for (auto& p : local)
                problems.push_back({file_name, number, p.message});
            if (local.empty() && !t.entries.empty())
                wording = t.entries.front().text;
        }
        std::istringstream words(head);
        std::string kind;
        KeyInfo key;
        words >> kind >> key.name;
        if (kind == "list")
            key.kind = KeyKind::list;
        else if (kind == "text")
            key.kind = KeyKind::text;
        else if (kind == "global")
            key.kind = KeyKind::global;
        else if (kind == "screen")
            key.kind = KeyKind::screen;
        else {
            problems.push_back({file_name, number, "unknown kind \"" + kind + "\""});
            continue;
        }
        if (!valid_key_name(key.name)) {
            problems.push_back({file_name, number, "not a key name: \"" + key.name + "\""});
            continue;
        }
        for (std::string w; words >> w;) {
            // Exactly two characters, so "%12" is reported as unexpected. A bare number is
            // accepted for a list alone, as its count of entries.
            if (w.size() == 2 && w[0] == '%' && w[1] >= '1' && w[1] <= '9')
                key.placeholders.insert(w[1] - '0');
            else if (auto n = to_int(w); n && key.kind == KeyKind::list)
                key.entries = *n;
            else
                problems.push_back({file_name, number, "unexpected \"" + w + "\""});
        }
        if (key.kind == KeyKind::list && key.entries <= 0)
            problems.push_back({file_name, number, "a list needs its number of entries"});
        key.default_wording = wording;
        // The first listing stays in force and the second is dropped.
        if (inv.find(key.name))
            problems.push_back({file_name, number, key.name + " is listed twice"});
        else
            inv.keys.push_back(std::move(key));
    }
    return inv;
}

// Checks the entries one by one, then what the table as a whole must contain. An entry that fails
// a basic test is skipped with one message, so a single mistake does not set off follow-up
// messages. `global` may be null; labels are then not compared.
void check_table(const Table& table, const Inventory& inventory, const Table* global,
                 std::vector<Problem>& problems) {
    auto report = [&](int line, const std::string& message) {
        problems.push_back({table.file, line, message});
    };
    std::set<std::string> seen;
    for (const Entry& e : table.entries) {
        if (!seen.insert(e.key).second) {
            report(e.line, e.key + " is defined twice");
            continue;
        }
        const KeyInfo* key = inventory.find(e.key);
        if (!key) {
            report(e.line, "unknown key " + e.key);
            continue;
        }
        if (key->kind == KeyKind::screen) {
            report(e.line, e.key + " is set by its screen; no table may define it");
            continue;
        }
        if (table.is_global && key->kind != KeyKind::global) {
            report(e.line, e.key + " is not a language-independent text");
            continue;
        }
        if (key->kind == KeyKind::list) {
            if (!e.is_list) {
                report(e.line, e.key + " must be a list");
            } else if (static_cast<int>(e.items.size()) != key->entries) {
                report(e.line, e.key + " must have " + std::to_string(key->entries) + " entries, not " +
                                   std::to_string(e.items.size()));
            }
            continue;
        }
        if (e.is_list) {
            report(e.line, e.key + " must be a text, not a list");
            continue;
        }
        // Only placeholders the key does not take are wrong; leaving one out is allowed. With %1
        // and %3 used and %1 and %2 permitted, the difference is %3. `std::set_difference` needs
        // sorted input, which the sets provide.
        std::set<int> used = placeholders_in(e.text);
        std::set<int> wrong;
        std::set_difference(used.begin(), used.end(), key->placeholders.begin(), key->placeholders.end(),
                            std::inserter(wrong, wrong.end()));
        if (!wrong.empty())
            report(e.line,
                   e.key + " uses " + digits_text(wrong) + "; it takes " + digits_text(key->placeholders));
        check_plural_forms(table, e, problems);
    }

    // The language-independent file has no number, label or lists to check, so its check ends
    // after the missing texts.
    if (table.is_global) {
        for (const KeyInfo& key : inventory.keys)
            if (key.kind == KeyKind::global && !table.find(key.name))
                report(0, "the language-independent text " + key.name + " is missing");
        return;
    }

    if (!table.module.empty() && table.module != "four") {
        report(0, "unknown module \"" + table.module + "\"");
        return;
    }
    // Tested separately because numbers 5 to 30 would pass the language lookup that follows.
    if (table.module == "four" && (table.number < 1 || table.number > 4)) {
        report(0, "the four-language module has the languages 1 to 4 only");
        return;
    }
    const LanguageInfo* lang = find_language(table.number);
    if (!lang) {
        report(0, "the table needs @language with a number from 1 to 30");
        return;
    }
    // Number, code and operation must describe the same language, which catches a table copied
    // from another language with one of them left unchanged.
    if (table.code != lang->code || table.operation != lang->operation)
        report(0, "language " + std::to_string(table.number) + " is \"" + std::string(lang->code) + " " +
                      std::string(lang->operation) + "\", not \"" + table.code + " " + table.operation +
                      "\"");
    for (auto list : k_list_keys)
        if (!table.find(list))
            report(0, "the list " + std::string(list) + " is missing");
    if (table.module.empty()) {
        if (!table.label) {
            report(0, "the table needs its @label");
        } else if (global) {
            // The label is stored in two places, here and in the language-independent texts, and
            // both must agree to the character.
            const Entry* label = global->find(lang->label_key);
            if (!label || label->text != *table.label)
                report(0, "the @label does not match " + std::string(lang->label_key) +
                              " of the language-independent texts");
        }
    }
    // Every language's table is complete: a user who picks a language sees
    // the whole app in it, not English where a text was left out.
    if (table.module.empty()) {
        // Keys of the kinds global and screen are not asked for, since they do not belong to a
        // language's table.
        for (const KeyInfo& key : inventory.keys)
            if ((key.kind == KeyKind::text || key.kind == KeyKind::list) && !table.find(key.name))
                report(0, (table.number == 1 ? "the English table must define " : "the table must define ") +
                              key.name);
    }
}

void check_table_set(const std::vector<Table>& tables, const Inventory& inventory,
                     std::vector<Problem>& problems) {
    // Found in a pass of its own, because `check_table` needs it for the labels wherever it stands
    // in the vector. If there are several, the first is used.
    const Table* global = nullptr;
    for (const Table& t : tables) {
        if (!t.is_global)
            continue;
        if (global)
            problems.push_back(
                {t.file, 0, "a second file of language-independent texts (first: " + global->file + ")"});
        else
            global = &t;
    }
    if (!global)
        problems.push_back({"", 0, "the file of language-independent texts (@global) is missing"});
    // The module is part of the key, so German of the live module ("", 2) and of the four-language
    // module ("four", 2) do not collide.
    std::map<std::pair<std::string, int>, const Table*> by_number;
    for (const Table& t : tables) {
        check_table(t, inventory, global, problems);
        if (t.is_global)
            continue;
        // `emplace` does not replace an existing entry, so `it` leads to the earlier table and the
        // message can name its file.
        auto [it, fresh] = by_number.emplace(std::make_pair(t.module, t.number), &t);
        if (!fresh)
            problems.push_back(
                {t.file, 0, "language " + std::to_string(t.number) + " also comes from " + it->second->file});
    }
    // Only the live module, with its empty name, must cover all languages. These problems have no
    // file name, as there is no file to point to.
    for (const LanguageInfo& lang : k_languages)
        if (!by_number.count({"", lang.number}))
            problems.push_back({"", 0,
                                "no table for language " + std::to_string(lang.number) + " (" +
                                    std::string(lang.code) + ")"});
}

// Binary mode hands over the bytes unchanged, line ends included. The result is empty only when
// the file cannot be opened; a file without content gives an empty text.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace l10n::tablefile
