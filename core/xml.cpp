/*
 * The XML reader and the text escaping of the backup writer.
 *
 * The reader walks the text once from left to right, keeping the open
 * elements on an explicit stack instead of recursing, so that neither a long
 * text nor a deep one can exhaust the call stack. Every search for the next
 * tag, attribute or reference resumes after the previous one, so the work is
 * linear in the size of the text even for hostile input (a "<" without any
 * ">" after it, an attribute without its closing quote, a reference without
 * its ";").
 */
#include "core/xml.h"

#include "platform/device/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace core::xml {

namespace {

LogSink& log_sink() {
    static LogSink sink;
    return sink;
}

void log_line(const std::string& line) {
    if (const LogSink& sink = log_sink())
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_name_char(char c) {
    return is_ascii_alnum(c) || c == ':';
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_blank_text(std::string_view text) {
    for (char c : text)
        if (!is_space(c))
            return false;
    return true;
}

// The byte is written as itself by the escaping: an ASCII letter or digit,
// ASCII punctuation, a tab or a space.
bool is_kept_byte(unsigned char c) {
    return c == '\t' || (c >= 0x20 && c <= 0x7e);
}

int digit_value(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// One pass over the text replacing "&#x" hex ";" (base 16) or "&#" decimal
// ";" (base 10) by the byte of that value. A reference whose value does not
// fit in a byte is left as it stands.
std::string decode_references(std::string_view s, int base) {
    const std::string_view prefix = base == 16 ? "&#x" : "&#";
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    std::size_t search = 0;
    while (true) {
        const std::size_t p = s.find(prefix, search);
        if (p == std::string_view::npos)
            break;
        std::size_t q = p + prefix.size();
        const std::size_t digits_start = q;
        unsigned value = 0;
        while (q < s.size()) {
            const int d = digit_value(s[q], base);
            if (d < 0)
                break;
            // Saturate above a byte: such a reference is kept unchanged anyway.
            value = value > 255 ? value : value * base + d;
            ++q;
        }
        if (q > digits_start && q < s.size() && s[q] == ';' && value <= 255) {
            out.append(s.substr(from, p - from));
            out.push_back(static_cast<char>(value));
            from = q + 1;
            search = from;
        } else {
            search = p + 1;
        }
    }
    out.append(s.substr(from));
    return out;
}

std::string replace_all(std::string_view s, std::string_view what, std::string_view with) {
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    while (true) {
        const std::size_t p = s.find(what, from);
        if (p == std::string_view::npos)
            break;
        out.append(s.substr(from, p - from));
        out.append(with);
        from = p + what.size();
    }
    out.append(s.substr(from));
    return out;
}

struct Tag {
    std::size_t begin = 0; // position of "<"
    std::size_t end = 0;   // position after ">"
    bool closing = false;  // "</name ...>"
    bool empty = false;    // "<name .../>"
    std::string_view name;
    std::string_view args;
};

// What a search for the next tag found: a tag; no tag in the rest of the
// text; or, in a part of a text that goes on, nothing it can yet decide.
enum class Found { tag, none, more };

// The next tag at or after `from`. A "<" not followed by a name is text.
// When `complete` is false the text goes on after `s`: a "<" whose name or
// ">" could still come is undecided, and `resume` tells where to search
// again once more of the text is there.
Found find_tag(std::string_view s, std::size_t from, bool complete, Tag& t, std::size_t& resume) {
    std::size_t p = from;
    while ((p = s.find('<', p)) != std::string_view::npos) {
        std::size_t q = p + 1;
        bool closing = false;
        if (q < s.size() && s[q] == '/') {
            closing = true;
            ++q;
        }
        const std::size_t name_start = q;
        while (q < s.size() && is_name_char(s[q]))
            ++q;
        if (q == s.size() && !complete) {
            resume = p;
            return Found::more;
        }
        if (q == name_start) {
            ++p;
            continue;
        }
        const std::size_t gt = s.find('>', q);
        // Without a ">" after this name no later "<" can end a tag either.
        if (gt == std::string_view::npos) {
            resume = p;
            return complete ? Found::none : Found::more;
        }
        t.begin = p;
        t.end = gt + 1;
        t.closing = closing;
        t.name = s.substr(name_start, q - name_start);
        t.args = s.substr(q, gt - q);
        t.empty = false;
        if (!t.args.empty() && t.args.back() == '/') {
            t.empty = true;
            t.args.remove_suffix(1);
        }
        return Found::tag;
    }
    resume = s.size();
    return complete ? Found::none : Found::more;
}

std::optional<Tag> find_tag(std::string_view s, std::size_t from) {
    Tag t;
    std::size_t resume = 0;
    if (find_tag(s, from, true, t, resume) == Found::tag)
        return t;
    return std::nullopt;
}

// The reading common to a text and a file: the open elements' names on a
// stack, the markup faults told as the tree reader tells them. A part of
// the text is handed in at a time; what is left undecided at its end is
// handed in again with the part that follows.
class Scan {
  public:
    explicit Scan(XmlHandler& handler) : m_handler(handler) {}

    enum class Step { more, done, fault };

    // Reads `s` from `pos` (the position after the last tag read) as far as
    // it can decide; `resume` is where the search for the next tag goes on.
    // `complete`: `s` ends where the text ends.
    Step read(std::string_view s, std::size_t& pos, std::size_t& resume, bool complete) {
        Tag tag;
        while (true) {
            const Found found = find_tag(s, resume, complete, tag, resume);
            if (found == Found::more)
                return Step::more;
            if (found == Found::none) {
                piece(s.substr(pos));
                pos = s.size();
                if (!m_open.empty()) {
                    log_line("XmlParser: unclosed " + m_open.back());
                    return Step::fault;
                }
                return Step::done;
            }
            piece(s.substr(pos, tag.begin - pos));
            if (tag.empty || !tag.closing) {
                if (m_open.size() >= kMaxDepth) {
                    log_line("XmlParser: nesting too deep at " + std::string(tag.name));
                    return Step::fault;
                }
                m_handler.open(tag.name, tag.args, m_open.size() + 1);
                if (tag.empty)
                    m_handler.close(tag.name, m_open.size() + 1);
                else
                    m_open.emplace_back(tag.name);
            } else {
                if (m_open.empty()) {
                    log_line("XmlParser: nothing to close with " + std::string(tag.name));
                    return Step::fault;
                }
                if (m_open.back() != tag.name) {
                    log_line("XmlParser: trying to close " + m_open.back() + " with " +
                             std::string(tag.name));
                    return Step::fault;
                }
                m_handler.close(tag.name, m_open.size());
                m_open.pop_back();
            }
            pos = resume = tag.end;
        }
    }

  private:
    void piece(std::string_view text) {
        if (!is_blank_text(text))
            m_handler.text(text, m_open.size());
    }

    XmlHandler& m_handler;
    std::vector<std::string> m_open;
};

// The tree of a text, built from what the reading tells.
class TreeBuilder final : public XmlHandler {
  public:
    TreeBuilder(TextForm form, std::vector<std::uint32_t> counts)
        : m_form(form), m_counts(std::move(counts)), m_stack(1) {}

    void open(std::string_view name, std::string_view args, std::size_t) override {
        XmlNode node;
        node.name = std::string(name);
        if (m_opened < m_counts.size() && m_counts[m_opened] > 0)
            node.child.reserve(m_counts[m_opened]);
        ++m_opened;
        if (!args.empty())
            node.properties = XmlParser::ParseArgs(args);
        m_stack.push_back(std::move(node));
    }

    void close(std::string_view, std::size_t) override {
        XmlNode closed = std::move(m_stack.back());
        m_stack.pop_back();
        m_stack.back().child.push_back(std::move(closed));
    }

    void text(std::string_view piece, std::size_t) override {
        XmlNode& node = m_stack.back();
        if (!node.value)
            node.value.emplace();
        if (m_form == TextForm::as_written)
            node.value->append(piece);
        else
            node.value->append(XmlParser::FromXmlString(piece));
    }

    // The first top-level element, or nothing when the text held none.
    std::optional<XmlNode> take_first() {
        if (m_stack.front().child.empty())
            return std::nullopt;
        return std::move(m_stack.front().child.front());
    }

  private:
    TextForm m_form;
    std::vector<std::uint32_t> m_counts;
    std::size_t m_opened = 0;
    // m_stack[0] is the hidden root; the others are the open elements, the
    // innermost last.
    std::vector<XmlNode> m_stack;
};

// How many child elements each element of the text has, in the order in
// which the elements open, found by the same scan of tags as the reader's.
// The reader sizes each element's list of children from it, so that a
// section of many thousand rows is not moved again and again as its list
// grows. The counts are only a hint: a text that the reader refuses may
// leave them wrong, and the reader never relies on them.
std::vector<std::uint32_t> child_counts(std::string_view text) {
    std::vector<std::uint32_t> counts;
    std::vector<std::size_t> open; // indices in counts of the open elements
    std::size_t pos = 0;
    while (const std::optional<Tag> tag = find_tag(text, pos)) {
        if (tag->empty || !tag->closing) {
            if (open.size() >= kMaxDepth)
                break;
            if (!open.empty())
                ++counts[open.back()];
            if (!tag->empty)
                open.push_back(counts.size());
            counts.push_back(0);
        } else {
            if (open.empty())
                break;
            open.pop_back();
        }
        pos = tag->end;
    }
    return counts;
}

struct ReadResult {
    std::optional<std::string> text;
    std::string error;
};

ReadResult read_whole_file(const std::string& path) {
    ReadResult r;
    if (path.empty()) {
        r.error = "name outside its folder";
        return r;
    }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        r.error = std::strerror(errno);
        return r;
    }
    std::string data;
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        data.append(buf, n);
    if (std::ferror(f.get())) {
        r.error = std::strerror(errno);
        return r;
    }
    r.text = std::move(data);
    return r;
}

void quote_line(std::string& line, const std::string& text) {
    line += '"';
    line += text;
    line += '"';
}

void dump_node(const XmlNode* node, int depth) {
    if (!node) {
        log_line("nil");
        return;
    }
    const std::string indent(static_cast<std::size_t>(depth < 0 ? 1 : depth + 1), '\t');
    log_line(indent + "[table] {");
    std::string line = indent + "name=";
    quote_line(line, node->name);
    log_line(line);
    if (node->value) {
        line = indent + "value=";
        quote_line(line, *node->value);
        log_line(line);
    }
    log_line(indent + "properties=");
    log_line(indent + "\t[table] {");
    for (const auto& [key, value] : node->properties) {
        line = indent + "\t" + key + "=";
        quote_line(line, value);
        log_line(line);
    }
    log_line(indent + "\t}");
    log_line(indent + "child=");
    log_line(indent + "\t[table] {");
    for (std::size_t i = 0; i < node->child.size(); ++i) {
        log_line(indent + "\t" + std::to_string(i + 1) + "=");
        dump_node(&node->child[i], depth + 2);
    }
    log_line(indent + "\t}");
    log_line(indent + "}");
}

} // namespace

void set_log_sink(LogSink sink) {
    log_sink() = std::move(sink);
}

XmlParser newParser() {
    return XmlParser{};
}

std::string XmlParser::ToXmlString(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (is_kept_byte(c)) {
                out.push_back(ch);
            } else {
                out += "&#x";
                if (c >= 16)
                    out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
                out.push_back(';');
            }
        }
    }
    return out;
}

std::string XmlParser::FromXmlString(std::string_view text) {
    // Every reference and entity begins with "&": a text without one (most
    // of a backup's fields) is its own decoding.
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    // The order matters: "&amp;" comes last so that an escaped "&" never
    // starts a second decoding.
    std::string s = decode_references(text, 16);
    s = decode_references(s, 10);
    s = replace_all(s, "&quot;", "\"");
    s = replace_all(s, "&apos;", "'");
    s = replace_all(s, "&gt;", ">");
    s = replace_all(s, "&lt;", "<");
    return replace_all(s, "&amp;", "&");
}

std::map<std::string, std::string> XmlParser::ParseArgs(std::string_view text) {
    std::map<std::string, std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_ascii_alnum(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && is_ascii_alnum(text[j]))
            ++j;
        if (j + 1 < text.size() && text[j] == '=' && (text[j + 1] == '"' || text[j + 1] == '\'')) {
            const std::size_t close = text.find(text[j + 1], j + 2);
            if (close != std::string_view::npos) {
                args[std::string(text.substr(i, j - i))] = FromXmlString(text.substr(j + 2, close - j - 2));
                i = close + 1;
                continue;
            }
        }
        // No attribute starts anywhere inside this run of letters and digits.
        i = j;
    }
    return args;
}

std::optional<XmlNode> XmlParser::ParseXmlText(std::string_view text, TextForm form) const {
    TreeBuilder tree(form, child_counts(text));
    Scan scan(tree);
    std::size_t pos = 0;
    std::size_t resume = 0;
    if (scan.read(text, pos, resume, true) != Scan::Step::done)
        return std::nullopt;
    return tree.take_first();
}

bool XmlParser::ScanXmlText(std::string_view text, XmlHandler& handler) const {
    Scan scan(handler);
    std::size_t pos = 0;
    std::size_t resume = 0;
    return scan.read(text, pos, resume, true) == Scan::Step::done;
}

bool XmlParser::ScanXmlFile(const std::string& file_name, platform::Folder folder,
                            XmlHandler& handler) const {
    const std::string path = platform::path_for_file(file_name, folder);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(
        path.empty() ? nullptr : std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        log_line(file_name + ": " +
                 (path.empty() ? std::string("name outside its folder") : std::strerror(errno)));
        return false;
    }
    // Only what is not yet read stays in the buffer. What a part leaves
    // undecided (a long text, a tag without its end) is read again with
    // at least as much again after it, so that no stretch of the file is
    // searched more than a few times over.
    constexpr std::size_t chunk = 64 * 1024;
    Scan scan(handler);
    std::string buffer;
    std::size_t pos = 0;
    std::size_t resume = 0;
    bool complete = false;
    while (true) {
        const std::size_t want = std::max(chunk, buffer.size() - pos);
        buffer.erase(0, pos);
        resume -= pos;
        pos = 0;
        const std::size_t had = buffer.size();
        buffer.resize(had + want);
        const std::size_t got = std::fread(buffer.data() + had, 1, want, f.get());
        buffer.resize(had + got);
        if (got < want) {
            if (std::ferror(f.get())) {
                log_line(file_name + ": " + std::strerror(errno));
                return false;
            }
            complete = true;
        }
        const Scan::Step step = scan.read(buffer, pos, resume, complete);
        if (step != Scan::Step::more)
            return step == Scan::Step::done;
    }
}

std::string XmlParser::repair_legacy_backup(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 32);
    s += "<DummyPelun>";
    s += text;
    s += "</DummyPelun>";
    s = replace_all(s, "<reserve <", "<");
    s = replace_all(s, "<reserve />", "");
    s = replace_all(s, ">/>", ">");
    s = replace_all(s, "<cyclefixed 1/>", "<cyclefixed>1</cyclefixed>");
    s = replace_all(s, "<cyclefixed 0/>", "<cyclefixed>0</cyclefixed>");
    s = replace_all(s, "<cyclelength", "<cyclelength>");
    return replace_all(s, "/>", "</cyclelength>");
}

Loaded XmlParser::loadFile(const std::string& file_name, platform::Folder folder, int mode,
                           TextForm form) const {
    const ReadResult read = read_whole_file(platform::path_for_file(file_name, folder));
    if (!read.text) {
        log_line(file_name + ": " + read.error);
        return std::monostate{};
    }
    if (mode <= kLoadPlain) {
        if (auto tree = ParseXmlText(*read.text, form))
            return std::move(*tree);
        return std::monostate{};
    }
    std::string repaired = repair_legacy_backup(*read.text);
    if (mode == kLoadRepairedText)
        return repaired;
    if (auto tree = ParseXmlText(repaired, form))
        return std::move(*tree);
    return std::monostate{};
}

void XmlParser::dump(const XmlNode* node, SkipFunctions skip, int depth) const {
    // A node holds only texts and records, so there is nothing for the skip
    // flag to leave out.
    (void)skip;
    dump_node(node, depth);
}

} // namespace core::xml
