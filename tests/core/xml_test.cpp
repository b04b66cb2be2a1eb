/*
 * Tests of the XML reader and the text escaping: escaping and decoding byte
 * for byte, attributes, the reading rules with their log lines, the backup
 * file's layout, the repair of the older backup form and reading files.
 */
#include "core/xml.h"

#include "platform/device/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using core::xml::XmlNode;
using core::xml::XmlParser;

// A short, stable picture of a tree for tables of cases:
// name[key=value,...]="value"(child child ...)
std::string canon(const XmlNode& node) {
    // The value is written before the children wherever its pieces stood in the text, because a
    // node keeps one joined value: "<a>1<b/>2<c>3</c>4</a>" becomes a="124"(b c="3"). The case
    // tables can therefore not show where a text lay between children.
    std::string s = node.name;
    if (!node.properties.empty()) {
        s += '[';
        bool first = true;
        for (const auto& [k, v] : node.properties) {
            if (!first)
                s += ',';
            first = false;
            s += k + "=" + v;
        }
        s += ']';
    }
    // A node without a value writes nothing, while an empty value would show as ="". The picture
    // thus keeps the two apart.
    if (node.value)
        s += "=\"" + *node.value + "\"";
    if (!node.child.empty()) {
        s += '(';
        for (std::size_t i = 0; i < node.child.size(); ++i) {
            if (i)
                s += ' ';
            s += canon(node.child[i]);
        }
        s += ')';
    }
    return s;
}

// The marker holds a "<", which no element name contains, so a refused text cannot look like a
// tree in the tables.
std::string canon(const std::optional<XmlNode>& node) {
    return node ? canon(*node) : "<nothing>";
}

// Collects the reader's log lines for the length of a test.
class LogCapture {
  public:
    // The sink points at this object and stores a copy of each line, so the lines remain readable
    // after the reader has returned.
    LogCapture() {
        core::xml::set_log_sink([this](const std::string& line) { m_lines.push_back(line); });
    }
    // Removing the sink here keeps later log lines away from the destroyed vector. Captures must
    // not overlap: a second one replaces the first one's sink, and its end leaves none installed.
    ~LogCapture() { core::xml::set_log_sink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string>& lines() { return m_lines; }

  private:
    std::vector<std::string> m_lines;
};

// A fresh resource, documents and temporary folder for the length of a test.
class TempFolders {
  public:
    // The members are initialised in the order of their declaration. The current folders are saved
    // before the body replaces them, and m_root is taken from m_folder, which has to exist by
    // then.
    TempFolders() : m_saved(platform::folders()), m_folder("pelun-xml"), m_root(m_folder.path()) {
        platform::set_folders((m_root / "res").string(), (m_root / "docs").string(),
                              (m_root / "tmp").string());
        fs::create_directories(m_root / "res");
    }
    // The folders are process-wide, so the saved ones are put back for the tests that follow.
    ~TempFolders() { platform::folders() = m_saved; }
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    fs::path resource() const { return m_root / "res"; }
    fs::path documents() const { return m_root / "docs"; }

    // Binary mode keeps line feeds as they are on platforms that would translate them, which
    // matters where a file is compared with the text it was made from. An existing file of that
    // name is overwritten.
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

  private:
    platform::Folders m_saved;
    testsupport::TempFolder m_folder;
    fs::path m_root;
};

TEST(XmlEscapeTest, ToXmlString) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // "<", "&" and the double quote become named entities, and the single quote stays as it is.
    // Bytes outside printable ASCII become upper-case hexadecimal references without padding, so
    // 0x0F gives "&#xF;"; the tab is the exception and stays. The work is done on bytes and not on
    // characters: "\xC3\xA9", one letter in UTF-8, gives two references.
    const Case cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"it's", "it's"},
        {"line\nbreak", "line&#xA;break"},
        {"cr\r", "cr&#xD;"},
        {"\xC3\xA9", "&#xC3;&#xA9;"},
        {"M\xC3\xBCller", "M&#xC3;&#xBC;ller"},
        {"&amp;", "&amp;amp;"},
        {"tab\tand space", "tab\tand space"},
        {std::string("\0", 1), "&#x0;"},
        {"\x01\x0f\x10\x1f", "&#x1;&#xF;&#x10;&#x1F;"},
        {"\x7f", "&#x7F;"},
        {"\xff", "&#xFF;"},
        {"\v\f", "&#xB;&#xC;"},
        {"!#$%'()*+,-./:;=?@[\\]^_`{|}~", "!#$%'()*+,-./:;=?@[\\]^_`{|}~"},
        {"AZaz09", "AZaz09"},
        {"&#xA;", "&amp;#xA;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(XmlParser::ToXmlString(c.text), c.escaped);
    }
}

TEST(XmlEscapeTest, FromXmlString) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    // Decoding runs in passes: hexadecimal references, then decimal ones, then the named entities
    // with "&amp;" last. "&#x26;#65;" first becomes "&#65;" and then "A". Because "&amp;" comes
    // last, "&amp;lt;" ends as "&lt;" and is not decoded a second time, which is what makes
    // escaped text come back unchanged.
    const Case cases[] = {
        {"a&lt;b &amp; &quot;c&quot;", "a<b & \"c\""},
        {"&#x41;&#65;", "AA"},
        {"&#xa;&#xA;&#10;", "\n\n\n"},
        {"&#xC3;&#xA9;", "\xC3\xA9"},
        {"&#x0041;", "A"},
        {"&#x0;", std::string("\0", 1)},
        {"&lt;&gt;&quot;&apos;&amp;", "<>\"'&"},
        // An escaped "&" is decoded once only.
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"&amp;#x41;", "&#x41;"},
        // Only a lower-case "x" starts a hexadecimal reference.
        {"&#X41;", "&#X41;"},
        // Truncated and empty references stay as they are.
        {"&#x41", "&#x41"},
        {"&#65", "&#65"},
        {"&#x;", "&#x;"},
        {"&#;", "&#;"},
        {"&#", "&#"},
        {"&", "&"},
        {"&am", "&am"},
        {"&lt", "&lt"},
        {"&#xG1;", "&#xG1;"},
        // Values above a byte are left unchanged.
        {"&#x100;", "&#x100;"},
        {"&#256;", "&#256;"},
        {"&#xFFFFFFFFFFFFFFFFFFFFFFFF;", "&#xFFFFFFFFFFFFFFFFFFFFFFFF;"},
        {"&#99999999999999999999999;", "&#99999999999999999999999;"},
        {"&#255;&#xff;", "\xff\xff"},
        // The passes run one after the other over the whole text.
        {"&#x26;#65;", "A"},
        {"&#38;lt;", "<"},
        {"&&#x41;;", "&A;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(XmlParser::FromXmlString(c.text), c.decoded);
    }
}

// This is the rule that stored texts depend on: whatever bytes go in, valid UTF-8 or not, escaping
// and then decoding must return the same bytes. Decoding first and escaping afterwards carries no
// such promise, since "&#65;" and "A" decode to the same text.
TEST(XmlEscapeTest, DecodingUndoesEscapingByteForByte) {
    std::vector<std::string> texts = {
        "line\nbreak \xC3\xA4 & < \" &amp; '",
        "&#xA;&#65;&quot;&apos;&lt;&gt;&amp;",
        "&&&;;;###xxx",
        "\xff\xfe\xc3\x28\xa0\xa1\xe2\x28\xa1",
    };
    std::string all_bytes;
    for (int b = 0; b < 256; ++b)
        all_bytes.push_back(static_cast<char>(b));
    // The string of all 256 bytes tests them next to each other, with the zero byte at the front.
    // The loop after it tests each byte alone, so that a failure names the byte.
    texts.push_back(all_bytes);
    for (int b = 0; b < 256; ++b)
        texts.emplace_back(1, static_cast<char>(b));
    std::mt19937 rng(20140101);
    // These are the parts that references are made of. Mixed with random bytes they often form
    // something like "&#x41;" or "&amp" by chance, the inputs in which a wrong order of the passes
    // would show.
    const std::string fragments[] = {"&",    "#",    "x",  ";", "amp", "lt",   "gt",
                                     "quot", "apos", "41", "A", "\n",  "\xc3", "<"};
    for (int i = 0; i < 500; ++i) {
        std::string s;
        const int len = static_cast<int>(rng() % 40);
        for (int j = 0; j < len; ++j) {
            if (rng() % 2)
                s += fragments[rng() % std::size(fragments)];
            else
                s.push_back(static_cast<char>(rng() % 256));
        }
        texts.push_back(s);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text + "\"");
        // The escaped text is checked twice, for its way back and for its characters. The range
        // test in the inner loop works whether char is signed or not: a byte above 0x7f is either
        // negative or larger than 0x7e.
        const std::string escaped = XmlParser::ToXmlString(text);
        EXPECT_EQ(XmlParser::FromXmlString(escaped), text);
        // The escaped form is plain printable ASCII (and tabs).
        for (char c : escaped)
            EXPECT_TRUE(c == '\t' || (c >= 0x20 && c <= 0x7e))
                << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
}

TEST(XmlAttributesTest, ParseArgs) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        std::string text;
        Map args;
    };
    // An attribute is a run of word characters, "=" and a quote with nothing between them, so " a
    // = \"1\"" gives nothing and "x-y" keeps only "y" as its name. The value ends at the next
    // quote of the same kind: in " a=\"x b=\"y\"" that is the one after "b=", which leaves "x b="
    // for a. A later attribute of the same name replaces the earlier one, and values are decoded.
    const Case cases[] = {
        {R"( a="1" b='2')", {{"a", "1"}, {"b", "2"}}},
        {R"( a="1" a="2")", {{"a", "2"}}},
        {R"( a = "1")", {}},
        {R"( a= "1")", {}},
        {R"( a ="1")", {}},
        {R"( x-y="1")", {{"y", "1"}}},
        {R"( data:x="1")", {{"x", "1"}}},
        {R"( a="&lt;&amp;&#x41;")", {{"a", "<&A"}}},
        {R"( a="it's")", {{"a", "it's"}}},
        {R"( a='say "hi"')", {{"a", "say \"hi\""}}},
        {R"( a="unclosed)", {}},
        {R"( a="x b="y")", {{"a", "x b="}}},
        {R"(a="1"b="2")", {{"a", "1"}, {"b", "2"}}},
        {R"( 1="one")", {{"1", "one"}}},
        {R"( a="")", {{"a", ""}}},
        {R"( filename="Vudo_Zedur.pel")", {{"filename", "Vudo_Zedur.pel"}}},
        {R"( a=1)", {}},
        {R"( ="1")", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("attributes \"" + c.text + "\"");
        EXPECT_EQ(XmlParser::ParseArgs(c.text), c.args);
    }
}

TEST(XmlReaderTest, ParseXmlText) {
    struct Case {
        std::string text;
        std::string tree;
        std::vector<std::string> log;
    };
    // Reading ends in the first top-level element, so text around it and elements after it are
    // dropped. Text of white space alone is no value, but blanks around real text stay. A tag ends
    // at the first ">", even inside quotes: "<a b=\"x>y\"/>" opens a with the text y\"/> and is
    // reported as unclosed. Comments are not recognised and become text. A name stops at a
    // character such as ".", so "<a.b>" and "</a.c>" match as a.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n\n<a>x</a>\n", "a=\"x\"", {}},
        {"<a>  \n\t \r\n</a>", "a", {}},
        {"<a> x </a>", "a=\" x \"", {}},
        {"<a>1<b/>2<c>3</c>4</a>", "a=\"124\"(b c=\"3\")", {}},
        {"<a>\n  <b>1</b>\n  <c>2</c>\n</a>", "a(b=\"1\" c=\"2\")", {}},
        {"<a/><b/>", "a", {}},
        {"<a></a>text<b></b>", "a", {}},
        {"text only", "<nothing>", {}},
        {"", "<nothing>", {}},
        {"   \n", "<nothing>", {}},
        {"<?xml version=\"1.0\"?>", "<nothing>", {}},
        {"<a><b></a></b>", "<nothing>", {"XmlParser: trying to close b with a"}},
        {"<a>", "<nothing>", {"XmlParser: unclosed a"}},
        {"<a><b>", "<nothing>", {"XmlParser: unclosed b"}},
        {"</a>", "<nothing>", {"XmlParser: nothing to close with a"}},
        {"<a></a></a>", "<nothing>", {"XmlParser: nothing to close with a"}},
        {"<a x=\"1\" x=\"2\"/>", "a[x=2]", {}},
        {"<a x = \"1\"/>", "a", {}},
        {"<a k='v' />", "a[k=v]", {}},
        {"<a k=\"&quot;q&quot;\"></a>", "a[k=\"q\"]", {}},
        {"<a>&lt;b&gt; &amp;amp;</a>", "a=\"<b> &amp;\"", {}},
        {"<a>&#xA;</a>", "a=\"\n\"", {}},
        {"<a>x < y</a>", "a=\"x < y\"", {}},
        {"<a>x <</a>", "a=\"x <\"", {}},
        {"<a><!-- c --></a>", "a=\"<!-- c -->\"", {}},
        {"<ns:a></ns:a>", "ns:a", {}},
        {"<a.b/>", "a", {}},
        {"<a.b></a.c>", "a", {}},
        {"<a></a x=\"1\">", "a", {}},
        {"<1a/>", "1a", {}},
        {"< a/>", "<nothing>", {}},
        {"<a", "<nothing>", {}},
        {"<a></a", "<nothing>", {"XmlParser: unclosed a"}},
        {"<a></a/>", "<nothing>", {"XmlParser: unclosed a"}},
        {"<a b=\"x>y\"/>", "<nothing>", {"XmlParser: unclosed a"}},
        {"<a>\xff\xfe\xc3</a>", "a=\"\xff\xfe\xc3\"", {}},
        {"<\xc3\xa4/>", "<nothing>", {}},
        {"HTTP/1.1 200 OK\r\n\r\n<?xml version=\"1.0\"?>\n<r><x>1</x></r>\ntrailer", "r(x=\"1\")", {}},
        {"<a><b><c/></b><d/></a>", "a(b(c) d)", {}},
        {"<a>one<b/>  <c/>two</a>", "a=\"onetwo\"(b c)", {}},
    };
    const XmlParser parser = core::xml::newParser();
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // The capture lives for one row, so the comparison below covers the complete log of that
        // text. An empty list in the table therefore demands that the reader stays silent.
        LogCapture log;
        EXPECT_EQ(canon(parser.ParseXmlText(c.text)), c.tree);
        // A refused text gives one line naming the element where reading stopped. For "<a><b>"
        // that is b, the innermost open element. "<a" gives no line, as no tag was completed and
        // nothing is open.
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(XmlReaderTest, TextsAsWrittenKeepTheirReferences) {
    struct Case {
        std::string text;
        std::string tree;
    };
    // Read as written, texts keep their references while attribute values are still decoded.
    // Whether a text counts as blank is judged on the written form: "&#x20;&#x9;" is kept,
    // although it stands for a blank and a tab, while a real blank and tab are dropped.
    const Case cases[] = {
        {"<a>&quot;&#x22;&amp;</a>", "a=\"&quot;&#x22;&amp;\""},
        {"<a>&#x20;&#x9;</a>", "a=\"&#x20;&#x9;\""},
        {"<a> \t </a>", "a"},
        {"<a>1<b>&lt;</b>2</a>", "a=\"12\"(b=\"&lt;\")"},
        {"<a k=\"&quot;q&quot;\"></a>", "a[k=\"q\"]"},
    };
    const XmlParser parser = core::xml::newParser();
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(canon(parser.ParseXmlText(c.text, core::xml::TextForm::as_written)), c.tree);
    }
}

TEST(XmlReaderTest, ParserCarriesNoStateBetweenCalls) {
    LogCapture log;
    const XmlParser parser = core::xml::newParser();
    // This reading stops with two elements open. If they stayed with the parser, the next text
    // would be attached below them or refused, so the following line must give c as a root of its
    // own.
    EXPECT_FALSE(parser.ParseXmlText("<a><b>"));
    EXPECT_EQ(canon(parser.ParseXmlText("<c>1</c>")), "c=\"1\"");
    EXPECT_FALSE(parser.ParseXmlText("</x>"));
    EXPECT_EQ(canon(parser.ParseXmlText("<d/>")), "d");
}

// A backup file in the writer's layout: every line ends with a line feed,
// rows are indented by two blanks.
std::string sample_backup() {
    // Rows have no element of their own: data holds the fields of both rows one after the other,
    // set apart by a blank line only. The second row's value is made of white space, msex has no
    // rows and other is empty, which covers the ways in which a value can be missing.
    return "<?xml version=\"1.0\"?>\n"
           "\n"
           "<pelunbackup>\n"
           "\n"
           "<bdate>2014-01-01 09:05:00</bdate>\n"
           "\n"
           "<data>\n"
           "  <id>1</id>\n"
           "  <userid>1</userid>\n"
           "  <day>2014-01-05</day>\n"
           "  <kind>!no!</kind>\n"
           "  <value>a&lt;b &amp; &quot;c&quot; it's&#xA;M&#xC3;&#xBC;ller</value>\n"
           "\n"
           "  <id>2</id>\n"
           "  <userid>1</userid>\n"
           "  <day>2014-01-06</day>\n"
           "  <kind>!no!</kind>\n"
           "  <value> \t </value>\n"
           "\n"
           "</data>\n"
           "\n"
           "\n"
           "<msex>\n"
           "</msex>\n"
           "\n"
           "\n"
           "<prefs>\n"
           "  <id>1</id>\n"
           "  <userid>0</userid>\n"
           "  <pref>!au!</pref>\n"
           "  <value>1</value>\n"
           "\n"
           "</prefs>\n"
           "\n"
           "\n"
           "<user>\n"
           "  <id>1</id>\n"
           "  <username>Ren&#xC3;&#xA9;e</username>\n"
           "  <other></other>\n"
           "\n"
           "</user>\n"
           "\n"
           "\n"
           "<end>\n"
           "   <close>OK</close>\n"
           "</end>\n"
           "\n"
           "\n"
           "</pelunbackup>\n";
}

// Names come in file order with repetitions kept, and only from the direct children. This is what
// lets a test see the flat rows.
std::vector<std::string> child_names(const XmlNode& node) {
    std::vector<std::string> names;
    for (const XmlNode& c : node.child)
        names.push_back(c.name);
    return names;
}

TEST(XmlReaderTest, ReadsBackupFileLayout) {
    const auto root = core::xml::newParser().ParseXmlText(sample_backup());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "pelunbackup");
    // The line feeds and blanks between the children are white space only, so they do not become a
    // value of the element that holds them.
    EXPECT_FALSE(root->value);
    EXPECT_EQ(child_names(*root),
              (std::vector<std::string>{"bdate", "data", "msex", "prefs", "user", "end"}));
    EXPECT_EQ(root->child[0].value, "2014-01-01 09:05:00");

    const XmlNode& data = root->child[1];
    EXPECT_FALSE(data.value);
    // Two rows of five fields give ten children in a row. Index 4 is therefore the value of the
    // first row and index 9 that of the second; a reader of the tree has to find the start of a
    // row from the repeating names.
    EXPECT_EQ(child_names(data), (std::vector<std::string>{"id", "userid", "day", "kind", "value", "id",
                                                           "userid", "day", "kind", "value"}));
    EXPECT_EQ(data.child[4].value, "a<b & \"c\" it's\nM\xC3\xBCller");
    // A value of blanks and tabs only reads as no text.
    EXPECT_FALSE(data.child[9].value);

    const XmlNode& msex = root->child[2];
    // The text between the two msex tags is a single line feed, so a table without rows is an
    // element without children and not a missing one.
    EXPECT_TRUE(msex.child.empty());
    EXPECT_EQ(root->child[3].child[2].value, "!au!");
    // The literal is split because a hexadecimal escape takes in as many digits as follow. Written
    // in one piece, the "e" would be read as part of "\xA9".
    EXPECT_EQ(root->child[4].child[1].value, "Ren\xC3\xA9"
                                             "e");
    EXPECT_FALSE(root->child[4].child[2].value);

    const XmlNode& end = root->child[5];
    ASSERT_EQ(end.child.size(), 1u);
    EXPECT_EQ(end.child[0].name, "close");
    EXPECT_EQ(end.child[0].value, "OK");
}

TEST(XmlReaderTest, BackupCutOffBeforeItsEndDoesNotRead) {
    // A transfer cut short anywhere before the ">" of the closing root tag
    // gives no tree.
    LogCapture log;
    const std::string text = sample_backup();
    // The root's name also stands in the opening tag, so the search is for the closing form and
    // runs from the end of the text.
    const std::size_t end_of_root = text.rfind("</pelunbackup>");
    const XmlParser parser = core::xml::newParser();
    // The longest cut tried leaves out just the final ">". This is what allows an interrupted
    // transfer to be recognised by the missing tree alone, without a length or a checksum.
    for (std::size_t cut = 0; cut < end_of_root + std::string("</pelunbackup>").size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_FALSE(parser.ParseXmlText(text.substr(0, cut)));
    }
    // The complete text is read by the same parser after all the refusals, which shows that the
    // cuts failed because of the missing end and not because of the sample.
    EXPECT_TRUE(parser.ParseXmlText(text));
}

TEST(XmlReaderTest, EscapedTextReadsBackUnchanged) {
    // "</value>" is here because, unescaped, it would close the element early. A line feed and
    // bytes that are not valid UTF-8 must survive the way through the file as well.
    const std::string texts[] = {
        "line\nbreak", "\xC3\xA4\xC3\xB6\xC3\xBC", "& < > \" ' &amp; &lt;", "   ", " a ", "\xff\xfe",
        "</value>",
    };
    const XmlParser parser = core::xml::newParser();
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text + "\"");
        const auto node = parser.ParseXmlText("<value>" + XmlParser::ToXmlString(text) + "</value>");
        ASSERT_TRUE(node);
        // White space only is no text, as the readers of the backup expect.
        if (text.find_first_not_of(" \t\n") == std::string::npos) {
            // A value of blanks cannot be told from a missing one after reading. The text of three
            // blanks takes this path, while " a " keeps its outer blanks and takes the other.
            EXPECT_FALSE(node->value);
        } else {
            EXPECT_EQ(node->value, text);
        }
    }
}

std::string legacy_backup() {
    // The older form breaks the reader's rules in several ways: it has no common root, "<reserve "
    // stands in front of another tag, a stray "/>" follows an element, and two settings carry
    // their value inside the tag. RepairReplacements shows what becomes of each.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<file filename=\"Vudo_Zedur.pel\"></file>\n"
           "<reserve <data>;2014-01-05;!ba!;36.6</data>\n"
           "<data>;2014-01-06;!we!;60.5</data>\n"
           "<reserve />\n"
           "<fahrenheit>1</fahrenheit>/>\n"
           "<polength>5</polength>\n"
           "<startweek>2</startweek>\n"
           "<cyclefixed 1/>\n"
           "<cyclelength 28/>\n";
}

TEST(XmlLegacyTest, RepairReplacements) {
    struct Case {
        std::string text;
        std::string repaired;
    };
    // The order of the replacements matters. What is left of "/>" at the end becomes
    // "</cyclelength>", whatever tag it belonged to, as "<other/>" shows. "<reserve />", a stray
    // "/>" and "<cyclefixed 1/>" must therefore be dealt with before. cyclefixed is known with 0
    // and 1 only, so "<cyclefixed 2/>" falls through to that last step. The blank in "<cyclelength
    // 28/>" stays and gives the value " 28".
    const Case cases[] = {
        {"", "<DummyPelun></DummyPelun>"},
        {"<reserve <a>1</a>", "<DummyPelun><a>1</a></DummyPelun>"},
        {"<reserve />x", "<DummyPelun>x</DummyPelun>"},
        {"<a>1</a>/>", "<DummyPelun><a>1</a></DummyPelun>"},
        {"<cyclefixed 1/>", "<DummyPelun><cyclefixed>1</cyclefixed></DummyPelun>"},
        {"<cyclefixed 0/>", "<DummyPelun><cyclefixed>0</cyclefixed></DummyPelun>"},
        {"<cyclelength 28/>", "<DummyPelun><cyclelength> 28</cyclelength></DummyPelun>"},
        {"<other/>", "<DummyPelun><other</cyclelength></DummyPelun>"},
        {"<cyclefixed 2/>", "<DummyPelun><cyclefixed 2</cyclelength></DummyPelun>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(XmlParser::repair_legacy_backup(c.text), c.repaired);
    }
}

TEST(XmlLegacyTest, LoadFileModes) {
    TempFolders folders;
    TempFolders::write(folders.documents() / "imported.xml", legacy_backup());
    LogCapture log;
    const XmlParser parser = core::xml::newParser();

    // Mode 0 reads the older form unrepaired: it is not well formed.
    const auto plain = parser.loadFile("imported.xml", platform::Folder::Documents, core::xml::kLoadPlain);
    // A file that does not read gives the empty alternative of the result, so callers must test
    // which alternative they hold before they take a tree out.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(plain));

    // Modes 1, 3 and 7 all repair the text and then parse it. The two named modes behave
    // differently: plain reading leaves out the repair, and the text mode leaves out the parsing.
    for (int mode : {1, 3, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const auto tree = parser.loadFile("imported.xml", platform::Folder::Documents, mode);
        ASSERT_TRUE(std::holds_alternative<XmlNode>(tree));
        const XmlNode& root = std::get<XmlNode>(tree);
        EXPECT_EQ(root.name, "DummyPelun");
        // No reserve element is left: the prefix before the first data and the lone "<reserve />"
        // are removed by the repair. The seven other kinds of setting and row become children of
        // the wrapper.
        EXPECT_EQ(child_names(root),
                  (std::vector<std::string>{"file", "data", "data", "fahrenheit", "polength", "startweek",
                                            "cyclefixed", "cyclelength"}));
        EXPECT_EQ(root.child[0].properties.at("filename"), "Vudo_Zedur.pel");
        EXPECT_EQ(root.child[1].value, ";2014-01-05;!ba!;36.6");
        EXPECT_EQ(root.child[3].value, "1");
        EXPECT_EQ(root.child[6].value, "1");
        // The leading blank comes from the repair and is still there after parsing, so whoever
        // turns this value into a number has to accept it.
        EXPECT_EQ(root.child[7].value, " 28");
    }

    const auto text =
        parser.loadFile("imported.xml", platform::Folder::Documents, core::xml::kLoadRepairedText);
    // In this mode the result holds the repaired text itself. It must be the same text that the
    // repair gives for the file's content.
    ASSERT_TRUE(std::holds_alternative<std::string>(text));
    const std::string& repaired = std::get<std::string>(text);
    EXPECT_EQ(repaired, XmlParser::repair_legacy_backup(legacy_backup()));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the wrapper.
    EXPECT_EQ(repaired.rfind("<DummyPelun>", 0), 0u);
    EXPECT_NE(repaired.find("filename=\"Vudo_Zedur.pel\""), std::string::npos);
    EXPECT_NE(repaired.find("<cyclelength> 28</cyclelength>"), std::string::npos);
    // The last step of the repair replaces whatever "/>" is still there, so none may be left over,
    // not even from tags it does not know.
    EXPECT_EQ(repaired.find("/>"), std::string::npos);
}

TEST(XmlFileTest, LoadFileReadsFromTheGivenFolder) {
    TempFolders folders;
    TempFolders::write(folders.resource() / "mime.xml",
                       "<mime><type ext=\"pel\">application/x-pel</type></mime>");
    TempFolders::write(folders.documents() / "imported.xml", sample_backup());
    LogCapture log;
    const XmlParser parser = core::xml::newParser();

    // The folder defaults to the resources.
    const auto mime = parser.loadFile("mime.xml", core::xml::kLoadPlain);
    ASSERT_TRUE(std::holds_alternative<XmlNode>(mime));
    EXPECT_EQ(canon(std::get<XmlNode>(mime)), "mime(type[ext=pel]=\"application/x-pel\")");

    const auto backup = parser.loadFile("imported.xml", platform::Folder::Documents, core::xml::kLoadPlain);
    ASSERT_TRUE(std::holds_alternative<XmlNode>(backup));
    EXPECT_EQ(std::get<XmlNode>(backup).name, "pelunbackup");

    // The backup is not among the resources.
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(parser.loadFile("imported.xml", core::xml::kLoadPlain)));
    // Of the three calls only the failed one writes a line, and it starts with the name of the
    // file that was asked for.
    EXPECT_TRUE(log.lines().size() == 1 && log.lines()[0].rfind("imported.xml: ", 0) == 0);
}

TEST(XmlFileTest, FilesThatCannotBeReadGiveNothingAndOneLogLine) {
    TempFolders folders;
    // A folder with the name of a file exists but has no text to read, so it must be refused like
    // a missing file.
    fs::create_directories(folders.documents() / "folder.xml");
    TempFolders::write(folders.documents() / "empty.xml", "");
    TempFolders::write(folders.documents() / "broken.xml", "<a><b></a>");
    const XmlParser parser = core::xml::newParser();
    // The three names match the alternatives of the result: the empty one, the tree and the text.
    enum class Gives { Nothing, Tree, Text };
    struct Case {
        std::string name;
        int mode;
        Gives gives;
        std::string log_start; // empty: no log line
    };
    // A file that cannot be opened is reported under its own name, whatever the mode. Names that
    // lead out of the folder, by ".." or as an absolute path, end the same way. An empty file was
    // read, so it writes no line: plain mode finds no element in it, while the repair wraps it and
    // gives an empty element. Wrapping does not mend the crossed tags of broken.xml, so mode 1
    // refuses it as mode 0 does.
    const Case cases[] = {
        {"missing.xml", 0, Gives::Nothing, "missing.xml: "},
        {"missing.xml", 1, Gives::Nothing, "missing.xml: "},
        {"missing.xml", 2, Gives::Nothing, "missing.xml: "},
        {"../outside.xml", 0, Gives::Nothing, "../outside.xml: "},
        {"../outside.xml", 2, Gives::Nothing, "../outside.xml: "},
        {"/etc/hostname", 0, Gives::Nothing, "/etc/hostname: "},
        {"folder.xml", 0, Gives::Nothing, "folder.xml: "},
        {"folder.xml", 2, Gives::Nothing, "folder.xml: "},
        {"empty.xml", 0, Gives::Nothing, ""},
        // Wrapped, an empty file is an empty wrapper element.
        {"empty.xml", 1, Gives::Tree, ""},
        {"empty.xml", 2, Gives::Text, ""},
        {"broken.xml", 0, Gives::Nothing, "XmlParser: trying to close b with a"},
        {"broken.xml", 1, Gives::Nothing, "XmlParser: trying to close b with a"},
        // The repaired text is given without being parsed.
        {"broken.xml", 2, Gives::Text, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " mode " + std::to_string(c.mode));
        LogCapture log;
        const auto result = parser.loadFile(c.name, platform::Folder::Documents, c.mode);
        switch (c.gives) {
        case Gives::Nothing:
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
            break;
        case Gives::Tree:
            EXPECT_TRUE(std::holds_alternative<XmlNode>(result));
            break;
        case Gives::Text:
            EXPECT_TRUE(std::holds_alternative<std::string>(result));
            break;
        }
        // An empty log_start demands silence and not just an unknown line, so it is handled apart
        // from the comparison; every line starts with an empty text.
        if (c.log_start.empty()) {
            EXPECT_TRUE(log.lines().empty());
        } else {
            // The count is asserted before the first line is used, as an empty list has no element
            // 0.
            ASSERT_EQ(log.lines().size(), 1u);
            // Only the start is compared, and the whole line is printed on failure because the
            // reason after the file name is not fixed by the table.
            EXPECT_EQ(log.lines()[0].rfind(c.log_start, 0), 0u) << log.lines()[0];
        }
    }
}

TEST(XmlDumpTest, WritesTreeToTheLog) {
    const XmlParser parser = core::xml::newParser();
    {
        LogCapture log;
        // A null node is a valid argument and is written as "nil".
        parser.dump(nullptr);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"nil"});
    }
    const auto node = parser.ParseXmlText("<a k=\"v\">t<b/></a>");
    ASSERT_TRUE(node);
    // The depth moves the whole output to the right: a record at depth 0 is indented by one tab
    // and at depth 2 by three.
    for (int depth : {0, 2}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        LogCapture log;
        parser.dump(&*node, core::xml::SkipFunctions::Yes, depth);
        const std::string indent(static_cast<std::size_t>(depth + 1), '\t');
        const std::vector<std::string>& lines = log.lines();
        // The first and last line are read next, which an empty log would not allow.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines.front(), indent + "[table] {");
        EXPECT_EQ(lines.back(), indent + "}");
        // The lines between the brackets are searched for and not compared by position, so the
        // order in which the fields are written is left open.
        auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has(indent + "name=\"a\""));
        EXPECT_TRUE(has(indent + "value=\"t\""));
        // Properties are a table of their own inside the record, so their entries stand one tab
        // deeper than name and value.
        EXPECT_TRUE(has(indent + "\tk=\"v\""));
        // The child is written one level deeper than the record that holds it.
        EXPECT_TRUE(has(indent + "\t\tname=\"b\""));
    }
}

} // namespace

// Writes down what a reading tells, so that two readings can be compared.
class Recorder final : public core::xml::XmlHandler {
  public:
    // Name and arguments arrive as views, so they are copied into the log at once. The depth is
    // written too, which makes a wrong level show even when names and order are right. The
    // arguments are recorded as handed over, not parsed.
    void open(std::string_view name, std::string_view args, std::size_t depth) override {
        log += "<" + std::to_string(depth) + ":" + std::string(name) + "|" + std::string(args) + ">";
    }
    void close(std::string_view name, std::size_t depth) override {
        log += "</" + std::to_string(depth) + ":" + std::string(name) + ">";
    }
    // Brackets mark where each text begins and ends, so one long text and the same text handed
    // over in two calls give different logs.
    void text(std::string_view piece, std::size_t depth) override {
        // A piece of the file may reach the handler in one call only.
        log += "[" + std::to_string(depth) + ":" + std::string(piece) + "]";
    }
    std::string log;
};

// The file is read a piece at a time; whatever falls on the border of two
// pieces (a tag, a name, a long text, a "<" that never becomes a tag), the
// reading tells the same as a reading of the whole text, and a file the
// tree reader refuses is refused.
TEST(XmlFileTest, AFileReadInPiecesReadsAsTheWholeText) {
    TempFolders folders;
    // The row has an attribute, a reference, white space between elements and an empty element. It
    // is 51 bytes long, so the shifts 0, 7, 14 and so on up to 49 put the borders at eight
    // different places of it.
    const std::string row = "<row a=\"1\"><id>7</id>\n  <v>x &amp; y</v><e/></row>\n";
    std::string rows;
    while (rows.size() < 300 * 1024)
        rows += row;
    // One text without a tag inside it, 200 KiB long. It has to be collected across borders and
    // still be handed over in one call.
    const std::string long_text(200 * 1024, 'n');
    struct Case {
        const char* name;
        std::string text;
    };
    // Besides well-formed texts there are some where reading in pieces could decide differently
    // from reading at once: an element never closed, a wrong end tag after many good rows, a
    // second root, and a "<" whose ">" never comes, which must end as it does for the whole text.
    std::vector<Case> cases = {
        {"many small rows", "<?xml?>\n<r>" + rows + "</r>\ntrailer"},
        {"a text longer than a piece", "<r><v>" + long_text + "</v>" + rows + "</r>"},
        {"an unclosed element at the end", "<r>" + rows},
        {"a lone < with no > after it", "<r>" + rows + "</r><x" + long_text},
        {"a wrong closing tag far in", "<r>" + rows + "</q>"},
        {"two top-level elements", "<a>" + rows + "</a><b>" + rows + "</b>"},
    };
    // Each shift moves every border of the pieces to another place of a row.
    for (std::size_t shift = 0; shift < row.size(); shift += 7)
        cases.push_back({"shifted", std::string(shift, ' ') + "<r>" + rows + "</r>"});
    const core::xml::XmlParser parser = core::xml::newParser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shifted cases share one name, so the remainder of their length tells them apart in a
        // failure: shift 0 gives 7 and shift 7 gives 14.
        SCOPED_TRACE(c.text.size() % row.size());
        TempFolders::write(folders.documents() / "imported.xml", c.text);
        Recorder whole;
        Recorder pieces;
        const bool read_whole = parser.ScanXmlText(c.text, whole);
        // The two readings must agree on the verdict as well as on the calls. The handler has
        // already been called by the time a text is refused, so its user has to look at the
        // returned value before trusting what was collected.
        EXPECT_EQ(parser.ScanXmlFile("imported.xml", platform::Folder::Documents, pieces), read_whole);
        // The tree reader serves as a third witness: a text scans successfully exactly when it
        // gives a tree.
        EXPECT_EQ(read_whole, parser.ParseXmlText(c.text).has_value());
        // The logs are compared inside EXPECT_TRUE, so a mismatch reports the failure without
        // printing both, which run to hundreds of kilobytes.
        EXPECT_TRUE(pieces.log == whole.log);
    }
    LogCapture log;
    Recorder none;
    // A missing file is refused before the handler is called at all, which the empty log on the
    // next line confirms.
    EXPECT_FALSE(parser.ScanXmlFile("missing.xml", platform::Folder::Documents, none));
    EXPECT_TRUE(none.log.empty());
}
