/*
 * Reading driver scripts: one command a line, words separated by blanks,
 * texts in double quotes with the escapes \n, \" and \\, and `#` starting a
 * comment outside quotes. The whole script is read and checked before the
 * first command runs, so that a typo on the last line does not waste a run.
 */
#include "platform/backends/driver.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace platform {

namespace {

// Splits one line into words. Returns false with a message on a bad quote.
bool split_words(const std::string& line, std::vector<ScriptWord>& words, std::string& error) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    // Each pass skips one blank or reads one word. A line with nothing but blanks or a comment
    // leaves the word list empty and still succeeds, which parse_script takes as a line to skip.
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Quoted texts are consumed whole further down, so a # that gets here is outside quotes.
        // It also ends an unquoted word, so "wait 5#note" gives the words wait and 5.
        if (c == '#')
            break;
        ScriptWord word;
        if (c == '"') {
            // The flag outlives the quotes: check_shape uses it to tell the keyword object from
            // the text "object". It also lets "" count as a word with empty text.
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char q = line[i];
                if (q == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (q == '\\') {
                    // This test must come before the read of line[i + 1], which would otherwise
                    // lie past the last character.
                    if (i + 1 >= n) {
                        error = "a backslash ends the line inside a quoted text";
                        return false;
                    }
                    char e = line[i + 1];
                    if (e == 'n')
                        word.text += '\n';
                    else if (e == '"')
                        word.text += '"';
                    else if (e == '\\')
                        word.text += '\\';
                    else {
                        error = std::string("unknown escape \\") + e + " (known: \\n, \\\", \\\\)";
                        return false;
                    }
                    // Both characters of the escape are passed at once, so that the quote of \"
                    // never reaches the closing test above.
                    i += 2;
                    continue;
                }
                word.text += q;
                ++i;
            }
            // A text cannot run on into the next line, because each line is split by itself; a
            // line break inside a text is written \n.
            if (!closed) {
                error = "a quoted text is not closed";
                return false;
            }
            // Here i stands just behind the closing quote. Without this test "a"b would silently
            // become two words; a comment may follow directly, as in "a"#note.
            if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                error = "a quoted text must be followed by a blank";
                return false;
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') {
                if (line[i] == '"') {
                    error = "a quote in the middle of a word";
                    return false;
                }
                word.text += line[i];
                ++i;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// The whole word must be consumed: 12px stops strtod at the p and is refused. The finiteness test
// refuses nan, inf and values that overflow, such as 1e999. A quoted number is a text, not a
// number.
bool is_number(const ScriptWord& w) {
    if (w.quoted || w.text.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(w.text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Zero is a valid duration. The second conversion is reached only once is_number has accepted the
// word.
bool is_duration(const ScriptWord& w) {
    return is_number(w) && std::strtod(w.text.c_str(), nullptr) >= 0;
}

// Only digits pass, so signs, points and exponents are refused before strtol sees them. Counting
// starts at 1: 0 fails, while 007 passes as 7.
bool is_index(const ScriptWord& w) {
    if (w.quoted || w.text.empty())
        return false;
    for (char c : w.text)
        if (c < '0' || c > '9')
            return false;
    return std::strtol(w.text.c_str(), nullptr, 10) >= 1;
}

// An unquoted word that names a language text ("lg_today") stands for that
// text in the language of the run.
bool is_text_word(const ScriptWord& w) {
    // The length test keeps out a bare lg_, which has the prefix but no key after it.
    return w.quoted || (w.text.size() > 3 && w.text.compare(0, 3, "lg_") == 0);
}

// An empty range passes, so callers test the number of arguments first.
bool all_numbers(const std::vector<ScriptWord>& w, std::size_t from) {
    for (std::size_t i = from; i < w.size(); ++i)
        if (!is_number(w[i]))
            return false;
    return true;
}

// Checks the arguments of one command; returns the usage text when they are wrong.
std::string check_shape(const std::vector<ScriptWord>& w) {
    // The caller must pass at least one word. Since argc leaves out the command name, w[argc] is
    // the last argument and each form below tests argc before it reads an argument by position.
    const std::string& name = w[0].text;
    const std::size_t argc = w.size() - 1;
    if (name == "wait")
        return argc == 1 && is_duration(w[1]) ? "" : "usage: wait MS";
    if (name == "settle" || name == "suspend" || name == "resume")
        return argc == 0 ? "" : "usage: " + name + " (no arguments)";
    if (name == "tap") {
        // The forms are tried in turn and cannot be confused: tap "object" has one argument and is
        // a text, while tap object "NAME" has two, the first without quotes.
        if (argc == 2 && all_numbers(w, 1))
            return "";
        if (argc == 1 && is_text_word(w[1]))
            return "";
        if (argc == 2 && !w[1].quoted && w[1].text == "object" && w[2].quoted)
            return "";
        // The count guards the reads: w[2] needs two arguments, and w[3] and w[4] are looked at
        // only when there are exactly four, as in tap notification 2 action 1.
        if (argc >= 2 && !w[1].quoted && w[1].text == "notification" && is_index(w[2]) &&
            (argc == 2 || (argc == 4 && !w[3].quoted && w[3].text == "action" && is_index(w[4]))))
            return "";
        return "usage: tap X Y, tap \"TEXT\", tap lg_KEY, tap object \"NAME\", or tap notification N "
               "[action K]";
    }
    if (name == "press")
        return argc == 3 && all_numbers(w, 1) && is_duration(w[3]) ? "" : "usage: press X Y MS";
    // The four coordinates may be negative, but the fifth number is a duration and is tested again
    // for that.
    if (name == "drag")
        return argc == 5 && all_numbers(w, 1) && is_duration(w[5]) ? "" : "usage: drag X1 Y1 X2 Y2 MS";
    if (name == "key") {
        // The keys of the devices and of the simulator that the app listens
        // to; any other name is a mistake in the script, not a key.
        static const char* const k_keys[] = {"back", "menu", "end", "insert", "f13", "enter", "deleteBack"};
        if (argc != 1 || w[1].text.empty())
            return "usage: key NAME";
        for (const char* key : k_keys)
            if (w[1].text == key)
                return "";
        // The list in the message is built from the same array that the test uses, so a key added
        // there shows up here as well.
        std::string known;
        for (const char* key : k_keys)
            known += (known.empty() ? "" : ", ") + std::string(key);
        return "unknown key \"" + w[1].text + "\" (known: " + known + ")";
    }
    if (name == "rotate") {
        static const std::set<std::string> k_orientations = {"portrait", "portraitUpsideDown",
                                                             "landscapeLeft", "landscapeRight"};
        return argc == 1 && k_orientations.count(w[1].text)
                   ? ""
                   : "usage: rotate portrait|portraitUpsideDown|landscapeLeft|landscapeRight";
    }
    if (name == "alert")
        return argc == 1 && (is_index(w[1]) || (!w[1].quoted && w[1].text == "cancel"))
                   ? ""
                   : "usage: alert N, or alert cancel";
    // Any single word will do, even an empty quoted one. A text with blanks needs quotes, or it
    // would count as several arguments.
    if (name == "type")
        return argc == 1 ? "" : "usage: type \"TEXT\"";
    if (name == "navigate")
        return argc == 1 ? "" : "usage: navigate \"URL\"";
    // Only the form is checked here; location_command tests the ranges of latitude and longitude
    // when the command runs.
    if (name == "location") {
        if (argc == 2 && all_numbers(w, 1))
            return "";
        if (argc == 1 && !w[1].quoted && w[1].text == "denied")
            return "";
        return "usage: location LAT LON, or location denied";
    }
    if (name == "photo")
        return argc == 1 && !w[1].text.empty() ? "" : "usage: photo FILE";
    if (name == "allow") {
        // The index is not checked against the number of words, so callers test argc first. The
        // colour is written without a leading #, which would start a comment and cut the line
        // short.
        auto is_colour = [&](std::size_t i) {
            return !w[i].quoted && w[i].text.size() == 6 &&
                   w[i].text.find_first_not_of("0123456789abcdef") == std::string::npos;
        };
        const bool contrast = argc >= 2 && !w[1].quoted && w[1].text == "contrast";
        if (contrast && argc == 2 && w[2].quoted)
            return "";
        if (contrast && argc == 4 && is_colour(2) && !w[3].quoted && w[3].text == "on" && is_colour(4))
            return "";
        return "usage: allow contrast \"TEXT\", or allow contrast RRGGBB on RRGGBB (hex, lower case)";
    }
    if (name == "shot")
        return argc == 1 && !w[1].text.empty() ? "" : "usage: shot FILE";
    if (name == "frame")
        return argc == 0 ? "" : "usage: frame";
    if (name == "dump")
        return argc <= 1 ? "" : "usage: dump [FILE]";
    if (name == "print") {
        static const std::set<std::string> k_what = {"scene", "alerts", "notifications", "requests", "mails"};
        return argc == 1 && !w[1].quoted && k_what.count(w[1].text)
                   ? ""
                   : "usage: print scene|alerts|notifications|requests|mails";
    }
    if (name == "expect") {
        const char* usage =
            "usage: expect scene NAME, expect [no] text \"TEXT\"|lg_KEY, expect [no] file NAME, "
            "expect [no] object \"NAME\" [at X Y], expect [no] image \"FILE\" [at X Y], "
            "expect alert \"TITLE\", expect layout, or expect layout fault \"REASON\"";
        // An unquoted no moves everything after it one place on, which k makes up for: in expect
        // no object "A" the word object is w[2], without the no it is w[1].
        const bool negated = argc >= 1 && !w[1].quoted && w[1].text == "no";
        const std::size_t k = negated ? 2 : 1; // the word that names what is expected
        // Unlike is_colour, this checks the index itself, so it may be asked about words that the
        // line does not have.
        auto word_is = [&](std::size_t i, const char* text) {
            return i < w.size() && !w[i].quoted && w[i].text == text;
        };
        // Both layout forms exist only without no.
        if (!negated && argc == 1 && word_is(1, "layout"))
            return "";
        if (!negated && argc == 3 && word_is(1, "layout") && word_is(2, "fault") && w[3].quoted)
            return "";
        // The name or text may stand with or without quotes here, whereas objects and images below
        // must be quoted.
        if (!negated && argc == 2 &&
            (word_is(1, "scene") || word_is(1, "text") || word_is(1, "alert") || word_is(1, "file")))
            return "";
        if (negated && argc == 3 && (word_is(2, "text") || word_is(2, "file")))
            return "";
        if (word_is(k, "object") || word_is(k, "image")) {
            // This cannot wrap below zero, since word_is(k, ...) has just shown that word k
            // exists. For expect object "A" at 10 20, argc is 5 and k is 1, so rest is 4 and the
            // point is w[4] and w[5].
            const std::size_t rest = argc - k; // the name and the optional point
            if (rest == 1 && w[k + 1].quoted)
                return "";
            if (rest == 4 && w[k + 1].quoted && word_is(k + 2, "at") && is_number(w[k + 3]) &&
                is_number(w[k + 4]))
                return "";
        }
        return usage;
    }
    return "unknown command \"" + name +
           "\" (known: wait, settle, tap, press, drag, key, suspend, resume, rotate, alert, type, navigate, "
           "location, photo, expect, allow, shot, dump, print)";
}

} // namespace

// Stops at the first bad line. The commands read before it stay in the list, so a caller must go
// by the return value and not by whether the list is empty. A message names the script and line,
// repeats the line, and gives the reason indented below it.
bool parse_script(std::istream& in, const std::string& script_name, std::vector<ScriptCommand>& commands,
                  std::string& error) {
    commands.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        ScriptCommand command;
        command.line = number;
        std::string problem;
        if (!split_words(line, command.words, problem)) {
            error = script_name + ":" + std::to_string(number) + ": " + line + "\n  " + problem;
            return false;
        }
        if (command.words.empty())
            continue;
        // This has to come before check_shape, which looks only at the text of the first word and
        // would accept "settle" in quotes as the command.
        if (command.words[0].quoted) {
            error = script_name + ":" + std::to_string(number) + ": " + line +
                    "\n  a line must begin with a command name, not a quoted text";
            return false;
        }
        problem = check_shape(command.words);
        if (!problem.empty()) {
            error = script_name + ":" + std::to_string(number) + ": " + line + "\n  " + problem;
            return false;
        }
        // Keep the line as written, less trailing blanks, for messages.
        std::string source = line;
        // The carriage return is dropped as well, so a script with Windows line ends gives the
        // same messages. A comment at the end of the line stays, because the source is taken from
        // the raw line and not from its words.
        while (!source.empty() && (source.back() == ' ' || source.back() == '\t' || source.back() == '\r'))
            source.pop_back();
        command.source = source;
        commands.push_back(std::move(command));
    }
    // The loop ends in the same way at the end of the script and on a read error; only the bad bit
    // tells them apart, and without this test a script cut short by such an error would pass as
    // complete.
    if (in.bad()) {
        error = script_name + ": the script could not be read";
        return false;
    }
    return true;
}

} // namespace platform
