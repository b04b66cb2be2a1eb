/*
 * A small, forgiving XML reader for the app's own files (the XML backup, the
 * theme text from the server, the older backup form of earlier Android
 * versions and the resource "mime.xml"), and the text escaping that the
 * backup writer uses. It knows elements, attributes in quotes, text and
 * character references, and nothing else; it is not a general XML parser.
 *
 * Hostile or damaged input never crashes or hangs it: every scan is linear
 * in the size of the text, and nesting deeper than `kMaxDepth` elements is
 * refused like any other malformed text (nothing, one log line).
 */
#pragma once

#include "platform/display/display.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core::xml {

// One element.
struct XmlNode {
    std::string name;
    // The element's own text, decoded; the runs of text around its children
    // are joined in order. Absent when it holds nothing but white space.
    std::optional<std::string> value;
    // Attribute name to decoded attribute value.
    std::map<std::string, std::string> properties;
    // Child elements in document order.
    std::vector<XmlNode> child;

    bool operator==(const XmlNode&) const = default;
};

// Where the reader's diagnostic lines go. Until the app installs its logger
// they are written to standard error.
using LogSink = std::function<void(const std::string& line)>;
void set_log_sink(LogSink sink);

// Deepest nesting of elements that the reader accepts. The app's own files
// nest four levels; the bound keeps every later walk over a tree (copies,
// comparisons, `dump`) safe from stack exhaustion.
inline constexpr std::size_t kMaxDepth = 256;

// Modes of `loadFile`: the file as it is, or repaired from the older backup
// form and returned as a tree or as the repaired text. Any mode above 0 other
// than 2 acts as 1.
inline constexpr int kLoadPlain = 0;
inline constexpr int kLoadRepaired = 1;
inline constexpr int kLoadRepairedText = 2;

// What `loadFile` gives: nothing, a tree, or (mode 2) the repaired text.
using Loaded = std::variant<std::monostate, XmlNode, std::string>;

enum class SkipFunctions { No, Yes };

// How the reader gives an element's text: decoded, or as it stands in the
// text (white space only pieces still dropped, the pieces around children
// still joined), for a reader that must tell a character reference from the
// character it stands for and decodes with `FromXmlString` itself.
enum class TextForm { decoded, as_written };

// What a reading reports as it goes, for a reader that keeps no tree: each
// element as it opens and closes (an empty-element tag opens and closes at
// once) and each piece of text that is not white space only, as written, in
// document order. depth is the element's level, 1 for a top-level element;
// a piece of text at depth 0 stands outside every element. The views are
// valid during the call only.
class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void open(std::string_view name, std::string_view args, std::size_t depth) = 0;
    virtual void close(std::string_view name, std::size_t depth) = 0;
    virtual void text(std::string_view piece, std::size_t depth) = 0;
};

// The parser object. It carries no state between calls.
class XmlParser {
  public:
    // The first top-level element of the text, or nothing on an error or
    // when the text holds no element.
    std::optional<XmlNode> ParseXmlText(std::string_view text, TextForm form = TextForm::decoded) const;

    // Reads a text, or a file a piece at a time without holding it whole,
    // telling the handler what it finds. True when the text is one that
    // `ParseXmlText` reads; false, with its log line, when that would give
    // nothing for a fault of the markup (the handler has seen what came
    // before the fault) or the file cannot be read. A text without any
    // element is no fault here.
    bool ScanXmlText(std::string_view text, XmlHandler& handler) const;
    bool ScanXmlFile(const std::string& file_name, platform::Folder folder, XmlHandler& handler) const;

    // Reads a file of the given folder; see the modes above.
    Loaded loadFile(const std::string& file_name, platform::Folder folder, int mode,
                    TextForm form = TextForm::decoded) const;
    Loaded loadFile(const std::string& file_name, int mode) const {
        return loadFile(file_name, platform::Folder::Resource, mode);
    }

    // The text escaped for use as element content: the five markup
    // characters as entities, every byte outside printable ASCII, tab and
    // space as a hexadecimal character reference.
    static std::string ToXmlString(std::string_view text);

    // Decodes character references and the five entities. Undoes
    // `ToXmlString` byte for byte.
    static std::string FromXmlString(std::string_view text);

    // The attributes of a tag's attribute text: name="value" or name='value',
    // no white space around "=", the later of two equal names wins.
    static std::map<std::string, std::string> ParseArgs(std::string_view text);

    // Writes a tree to the log for diagnosis, "nil" for no node.
    void dump(const XmlNode* node, SkipFunctions skip = SkipFunctions::No, int depth = 0) const;

    // The older backup form turned into well-formed XML: wrapped in one
    // element and its malformed tags repaired.
    static std::string repair_legacy_backup(std::string_view text);
};

// A fresh parser object.
XmlParser newParser();

} // namespace core::xml
