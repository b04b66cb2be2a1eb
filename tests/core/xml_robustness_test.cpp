/*
 * Robustness of the XML reader against damaged and hostile input: random
 * texts, mutations and truncations of a real backup, deep nesting, huge
 * attributes and texts, long runs that would make a naive scanner
 * quadratic. Every input is produced from a fixed seed, so a failure always
 * reproduces. The tests assert results only, never time.
 */
#include "core/xml.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using core::xml::XmlNode;
using core::xml::XmlParser;

// Silences the reader's log lines for the length of a test and counts them.
class QuietLog {
  public:
    // The sink keeps a pointer to this object, so the object has to stay where it is for as long
    // as the sink is installed.
    QuietLog() {
        core::xml::set_log_sink([this](const std::string&) { ++m_count; });
    }
    // The sink must be taken out before the counter it refers to disappears; a log line written
    // later would otherwise reach a destroyed object.
    ~QuietLog() { core::xml::set_log_sink(nullptr); }
    // A copy would not be known to the sink and would stay at 0, and its destructor would remove
    // the sink while the first object still needs it.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
    int count() const { return m_count; }

  private:
    int m_count = 0;
};

// The root counts as level 1, so "<a><b/></a>" has depth 2. That is the same way of counting as
// kMaxDepth, which DeepNestingIsBounded relies on when it compares the two.
std::size_t depth_of(const XmlNode& root) {
    // Walks with an explicit stack so that the check itself cannot overflow.
    std::size_t deepest = 0;
    std::vector<std::pair<const XmlNode*, std::size_t>> todo{{&root, 1}};
    while (!todo.empty()) {
        // The pair is copied out before pop_back, because a reference to the last entry would
        // dangle once that entry is gone.
        auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        for (const XmlNode& c : node->child)
            todo.emplace_back(&c, depth + 1);
    }
    return deepest;
}

// A small backup with named entities, byte references, blank lines and two kinds of rows, so that
// cuts and mutations hit varied markup. The single line feed after the closing root tag matters:
// TruncatedAtEveryByte counts on exactly one byte there.
const std::string kBackup =
    "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<bdate>2014-01-01 09:05:00</bdate>\n\n"
    "<data>\n  <id>1</id>\n  <userid>1</userid>\n  <day>2014-01-05</day>\n"
    "  <kind>!no!</kind>\n  <value>a&lt;b &amp; &quot;c&quot;&#xA;&#xC3;&#xA9;</value>\n\n"
    "</data>\n\n\n<prefs>\n  <id>1</id>\n  <userid>0</userid>\n  <pref>!au!</pref>\n"
    "  <value>1</value>\n\n</prefs>\n\n\n<end>\n   <close>OK</close>\n</end>\n\n\n"
    "</pelunbackup>\n";

// Every result the reader gives stays within its own bound on nesting.
void check_tree(const std::optional<XmlNode>& tree) {
    // No tree is an accepted outcome for damaged input. What must hold is that a tree, when there
    // is one, keeps to the limit on nesting.
    if (tree) {
        EXPECT_LE(depth_of(*tree), core::xml::kMaxDepth);
    }
}

TEST(XmlRobustnessTest, RandomTextsFromMarkupFragments) {
    QuietLog quiet;
    // The generator is used directly with a remainder instead of through a standard distribution.
    // The number sequence of mt19937 is fixed by the C++ standard, while distributions may differ
    // between libraries.
    std::mt19937 rng(4242);
    // Joining whole markup fragments reaches states that random bytes seldom reach, such as an end
    // tag inside an open attribute. The zero byte needs its explicit length, since a plain literal
    // would end at it and add nothing.
    const std::string fragments[] = {"<",
                                     ">",
                                     "/",
                                     "</",
                                     "/>",
                                     "<a>",
                                     "</a>",
                                     "<b x='1'>",
                                     "</b>",
                                     "=",
                                     "\"",
                                     "'",
                                     "&",
                                     "&#x",
                                     "&#",
                                     ";",
                                     "&amp;",
                                     "&lt",
                                     " ",
                                     "\n",
                                     "a",
                                     "1",
                                     ":",
                                     "<?xml",
                                     "<!--",
                                     "-->",
                                     "\xff",
                                     "\xc3",
                                     std::string("\0", 1),
                                     "<reserve <",
                                     "<cyclelength",
                                     "<cyclefixed 1/>"};
    const XmlParser parser = core::xml::newParser();
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        const int len = static_cast<int>(rng() % 60);
        for (int j = 0; j < len; ++j)
            text += fragments[rng() % std::size(fragments)];
        SCOPED_TRACE("input " + std::to_string(i));
        // The same text is read as it stands and again after the legacy repair, which wraps it in
        // a root element and rewrites parts of it. Its attributes are parsed as well, where
        // returning at all is the whole check.
        check_tree(parser.ParseXmlText(text));
        check_tree(parser.ParseXmlText(XmlParser::repair_legacy_backup(text)));
        (void)XmlParser::ParseArgs(text);
        EXPECT_EQ(XmlParser::FromXmlString(XmlParser::ToXmlString(text)), text);
    }
}

TEST(XmlRobustnessTest, RandomBytes) {
    QuietLog quiet;
    std::mt19937 rng(99);
    const XmlParser parser = core::xml::newParser();
    for (int i = 0; i < 2000; ++i) {
        // The length runs from 0 to 199, so the empty text is among the inputs. The string is
        // filled with zero bytes first and then overwritten byte by byte.
        std::string text(rng() % 200, '\0');
        for (char& c : text)
            c = static_cast<char>(rng() % 256);
        SCOPED_TRACE("input " + std::to_string(i));
        check_tree(parser.ParseXmlText(text));
        (void)XmlParser::FromXmlString(text);
        EXPECT_EQ(XmlParser::FromXmlString(XmlParser::ToXmlString(text)), text);
    }
}

TEST(XmlRobustnessTest, MutatedBackups) {
    QuietLog quiet;
    std::mt19937 rng(20140105);
    const XmlParser parser = core::xml::newParser();
    const std::string alphabet = "<>/=\"'&#;x \n\taZ09:\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string text = kBackup;
        const int edits = 1 + static_cast<int>(rng() % 8);
        // An edit can erase the last remaining bytes. The loop then has to end, because a
        // remainder by a size of 0 is undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0:
                text[at] = alphabet[rng() % alphabet.size()];
                break;
            case 1:
                // The count may reach past the end of the text; erase then stops at the last byte.
                text.erase(at, 1 + rng() % 8);
                break;
            case 2:
                text.insert(at, 1, alphabet[rng() % alphabet.size()]);
                break;
            default:
                // Duplicate a slice, as a transfer that repeats a block would.
                text.insert(at, text.substr(rng() % text.size(), rng() % 40));
                break;
            }
        }
        SCOPED_TRACE("mutation " + std::to_string(i));
        check_tree(parser.ParseXmlText(text));
    }
}

TEST(XmlRobustnessTest, TruncatedAtEveryByte) {
    QuietLog quiet;
    const XmlParser parser = core::xml::newParser();
    std::size_t readable = 0;
    // The upper limit is included, so the last round reads the complete backup.
    for (std::size_t cut = 0; cut <= kBackup.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const auto tree = parser.ParseXmlText(kBackup.substr(0, cut));
        if (tree)
            ++readable;
        // Also as the older form, which wraps and rewrites the text.
        check_tree(parser.ParseXmlText(XmlParser::repair_legacy_backup(kBackup.substr(0, cut))));
    }
    // Only the cuts after the closing root tag (its line feed) still read.
    EXPECT_EQ(readable, 2u);
}

TEST(XmlRobustnessTest, DeepNestingIsBounded) {
    const XmlParser parser = core::xml::newParser();
    struct Case {
        std::size_t depth;
        bool closed;
        bool readable;
    };
    // The bound itself is still allowed and one level more is refused. The far deeper cases would
    // exhaust the call stack of a reader that recursed without a limit, and the open ones show
    // that the refusal does not depend on closing tags.
    const Case cases[] = {
        {core::xml::kMaxDepth, true, true},
        {core::xml::kMaxDepth + 1, true, false},
        {100000, true, false},
        {100000, false, false},
        {1000000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.closed ? " closed" : " open"));
        std::string text;
        for (std::size_t i = 0; i < c.depth; ++i)
            text += "<a>";
        if (c.closed)
            for (std::size_t i = 0; i < c.depth; ++i)
                text += "</a>";
        // A new counter for each case makes the count below belong to this text alone.
        QuietLog log;
        const auto tree = parser.ParseXmlText(text);
        EXPECT_EQ(tree.has_value(), c.readable);
        if (tree) {
            EXPECT_EQ(depth_of(*tree), c.depth);
        } else {
            // One line for the whole text, even with a million open elements: the reader gives up
            // at the first problem and does not report the levels one by one.
            EXPECT_EQ(log.count(), 1);
        }
    }
    // An empty element one level below the bound is refused as well.
    std::string text;
    for (std::size_t i = 0; i < core::xml::kMaxDepth; ++i)
        text += "<a>";
    // With kMaxDepth elements open, "<b/>" would stand at level kMaxDepth + 1. It has no content
    // and never stays open, so a check made only for ordinary start tags would miss it.
    text += "<b/>";
    for (std::size_t i = 0; i < core::xml::kMaxDepth; ++i)
        text += "</a>";
    QuietLog log;
    EXPECT_FALSE(parser.ParseXmlText(text));
}

TEST(XmlRobustnessTest, HugeAndPathologicalInputs) {
    const XmlParser parser = core::xml::newParser();
    const std::size_t big = 2'000'000;

    {
        SCOPED_TRACE("huge attribute");
        const std::string value(big, 'v');
        const auto tree = parser.ParseXmlText("<a x=\"" + value + "\"/>");
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->properties.at("x").size(), big);
    }
    {
        SCOPED_TRACE("huge text");
        const auto tree = parser.ParseXmlText("<a>" + std::string(big, 't') + "</a>");
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->value->size(), big);
    }
    {
        SCOPED_TRACE("attribute without closing quote");
        // The tag itself still ends at "/>", so the element reads. The quote is never closed, so
        // the attribute is dropped and does not receive the rest of the tag as its value.
        const auto tree = parser.ParseXmlText("<a x=\"" + std::string(big, 'v') + "/>");
        ASSERT_TRUE(tree);
        EXPECT_TRUE(tree->properties.empty());
    }
    {
        SCOPED_TRACE("one long name before no equals sign");
        EXPECT_TRUE(XmlParser::ParseArgs(std::string(big, 'n')).empty());
        EXPECT_TRUE(XmlParser::ParseArgs(std::string(big, 'n') + "=").empty());
    }
    {
        // After each "=" comes a letter and not a quote, so none of the pairs is an attribute, and
        // the last one opens a quote that stays open. A scanner that started again from every name
        // and ran to the end each time would take quadratic time here.
        SCOPED_TRACE("many names with equals signs and one unclosed quote");
        std::string args;
        while (args.size() < big)
            args += "a=b=c ";
        args += "x=\"";
        args += std::string(big, 'q');
        EXPECT_TRUE(XmlParser::ParseArgs(args).empty());
    }
    {
        SCOPED_TRACE("only opening brackets");
        QuietLog log;
        EXPECT_FALSE(parser.ParseXmlText(std::string(big, '<')));
        // A "<" without a name and a ">" is no tag but loose text outside an element. Nothing was
        // opened, so there is nothing to report as unclosed.
        EXPECT_EQ(log.count(), 0);
    }
    {
        SCOPED_TRACE("tag starts without any closing bracket");
        std::string text;
        while (text.size() < big)
            text += "<a b ";
        QuietLog log;
        EXPECT_FALSE(parser.ParseXmlText(text));
    }
    {
        SCOPED_TRACE("references without their semicolon");
        std::string text;
        while (text.size() < big)
            text += "&#x" + std::string(50, 'f');
        // A reference without its semicolon is not decoded, however many digits follow, and the
        // text comes back byte for byte. The decimal form below follows the same rule.
        EXPECT_EQ(XmlParser::FromXmlString(text), text);
        std::string decimal;
        while (decimal.size() < big)
            decimal += "&#" + std::string(50, '9');
        EXPECT_EQ(XmlParser::FromXmlString(decimal), decimal);
    }
    {
        SCOPED_TRACE("many siblings");
        std::string text = "<r>";
        for (int i = 0; i < 100000; ++i)
            text += "<row id=\"" + std::to_string(i) + "\"/>";
        text += "</r>";
        const auto tree = parser.ParseXmlText(text);
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->child.size(), 100000u);
        // The last row is checked by its id as well as by the count, so a lost or reordered row
        // cannot hide.
        EXPECT_EQ(tree->child.back().properties.at("id"), "99999");
    }
    {
        SCOPED_TRACE("many unmatched end tags");
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += "</a>";
        QuietLog log;
        EXPECT_FALSE(parser.ParseXmlText(text));
        // The first end tag already has nothing to close and ends the reading, so the other 99999
        // add no lines.
        EXPECT_EQ(log.count(), 1);
    }
    {
        SCOPED_TRACE("legacy repair of a long run of self-closing tags");
        std::string text;
        while (text.size() < big)
            text += "<cyclelength 28/>";
        QuietLog log;
        // The repair turns every "<cyclelength 28/>" into "<cyclelength> 28</cyclelength>" inside
        // one wrapper element. Without the wrapper only the first of the many elements would be
        // returned as the tree.
        const auto tree = parser.ParseXmlText(XmlParser::repair_legacy_backup(text));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->child.front().value, " 28");
    }
}

} // namespace
