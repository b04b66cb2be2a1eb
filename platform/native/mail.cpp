/*
 * The mail composer's stand-in: writes each message as an RFC 5322 file
 * into "Outbox/" of the documents folder and reads the outbox back for the
 * driver's `print mails`.
 */
#include "platform/native/mail.h"

#include "platform/ascii.h"
#include "platform/device/files.h"
#include "platform/percent.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string_view>

namespace platform::native {

namespace {

namespace fs = std::filesystem;

constexpr const char* k_crlf = "\r\n";

// True for an empty string, which therefore counts as plain text. Bytes of 0x80 and above fail
// whether char is signed (they are negative, below 0x20) or unsigned (they are not below 0x7F).
// Tabs fail as well.
bool is_ascii_printable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A header value may not hold line breaks: they would start new fields.
std::string one_line(const std::string& s) {
    std::string out = s;
    // Each break character becomes one blank, so the length stays the same and a CRLF pair turns
    // into two blanks.
    for (auto& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string random_hex(std::size_t n) {
    // One generator for the whole process, seeded at the first call, so successive calls continue
    // one sequence instead of starting again.
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += digits[rng() % 16];
    return out;
}

// Formats the time in the process's local time zone, with the numeric offset that belongs to that
// moment. The name tables are fixed English rather than strftime's, because the header must not
// change with the locale.
std::string rfc5322_date(double epoch) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds east of UTC; from here on the offset is in minutes. The sign is
    // taken off first so that the division and remainder below work on a positive number: -12600
    // seconds gives -210 minutes, printed as "-0330".
    long off = tm.tm_gmtoff / 60;
    const char sign = off < 0 ? '-' : '+';
    off = off < 0 ? -off : off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday % 7],
                  tm.tm_mday, months[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  sign, off / 60, off % 60);
    return buf;
}

// A MIME type as the app gave it, when it has the shape type/subtype.
std::string clean_type(const std::string& type) {
    const std::size_t slash = type.find('/');
    // There must be at least one character on either side of the first slash, so "/png" and
    // "image/" fall back to the default. The character set also excludes blanks, semicolons and
    // line breaks, so a value carrying parameters, such as "text/plain; charset=x", is replaced as
    // a whole and nothing can be added to the header through it.
    const bool ok = slash != std::string::npos && slash > 0 && slash + 1 < type.size() &&
                    std::all_of(type.begin(), type.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' ||
                               c == '+' || c == '.' || c == '_';
                    });
    return ok ? type : "application/octet-stream";
}

// A file name parameter: quoted ASCII, plus the RFC 2231 form when the
// name has other characters.
std::string name_parameter(const std::string& key, const std::string& name) {
    // The quoted fallback gets one underscore for each byte outside ASCII, so a two-byte character
    // shows as two underscores. Quotes and backslashes are escaped with a backslash, which
    // outbox() undoes when it reads the name back.
    std::string ascii;
    bool plain = true;
    for (char c : one_line(name)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || u < 0x20) {
            plain = false;
            ascii += '_';
        } else if (c == '"' || c == '\\') {
            ascii += '\\';
            ascii += c;
        } else {
            ascii += c;
        }
    }
    std::string out = key + "=\"" + ascii + "\"";
    if (!plain) {
        static const char* hex = "0123456789ABCDEF";
        std::string pct;
        // Works on the UTF-8 bytes of the name, not on characters: "é" (C3 A9) becomes "%C3%A9".
        // Everything except letters, digits, dot, hyphen and underscore is escaped.
        for (char c : name) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '.' || c == '-' || c == '_')
                pct += c;
            else {
                pct += '%';
                pct += hex[u >> 4];
                pct += hex[u & 15];
            }
        }
        // The extended parameter goes on a folded line; the blank after the line break marks it as
        // a continuation of the same header field.
        out += ";\r\n " + key + "*=UTF-8''" + pct;
    }
    return out;
}

// Breaks the encoding into lines of 76 characters, each holding 57 bytes of input. The last line
// also ends in CRLF, so compose_message can put a boundary straight after it; empty input gives no
// line at all.
std::string base64_lines(const std::string& bytes) {
    const std::string b64 = base64_encode(bytes);
    std::string out;
    for (std::size_t i = 0; i < b64.size(); i += 76)
        out += b64.substr(i, 76) + k_crlf;
    return out;
}

std::string read_bytes(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    // Opening a directory as a stream can succeed on some systems, hence the separate check. The
    // flag, not the result, tells failure: an empty file gives an empty string with ok set to
    // true.
    ok = static_cast<bool>(in) && !fs::is_directory(path);
    if (!ok)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string base64_decode(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    int bits = 0, acc = 0;
    // Characters outside the alphabet, padding and line breaks included, are skipped. Each
    // accepted one adds six bits, and a byte is taken off the top as soon as eight are waiting.
    // For "QQ==", 16 and 16 make 1040 with 12 bits; shifting right by 4 gives 65, "A", and the 4
    // bits left over are dropped.
    for (char c : text) {
        const int v = value(c);
        if (v < 0)
            continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Decodes the encoded words this file writes (UTF-8, B encoding).
std::string decode_header_text(const std::string& value) {
    std::string out;
    std::size_t i = 0;
    bool last_was_word = false;
    while (i < value.size()) {
        const std::size_t start = value.find("=?", i);
        if (start == std::string::npos) {
            out += value.substr(i);
            break;
        }
        // An encoded word has the form =?charset?encoding?data?=. q1 and q2 are the question marks
        // around the encoding, and npos is passed along so that an incomplete word is noticed
        // once, below, and the rest is copied as it stands.
        const std::size_t q1 = value.find('?', start + 2);
        const std::size_t q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
        const std::size_t end = q2 == std::string::npos ? q2 : value.find("?=", q2 + 1);
        if (end == std::string::npos) {
            out += value.substr(i);
            break;
        }
        std::string between = value.substr(i, start - i);
        // Blanks between two encoded words are folding, not text.
        if (!(last_was_word && between.find_first_not_of(" \t") == std::string::npos))
            out += between;
        // The charset is not looked at. Data in an encoding other than B is copied without being
        // decoded.
        const std::string enc = value.substr(q1 + 1, q2 - q1 - 1);
        const std::string data = value.substr(q2 + 1, end - q2 - 1);
        out += (enc == "B" || enc == "b") ? base64_decode(data) : data;
        i = end + 2;
        last_was_word = true;
    }
    return out;
}

std::string outbox_folder() {
    return path_for_file("Outbox", Folder::Documents);
}

} // namespace

// Returns a reference to the one stored value, so assigning to it changes the From field of the
// messages composed afterwards. Line breaks in it are replaced only when compose_message writes
// it.
std::string& mail_sender() {
    static std::string sender = "Pelun <outbox@localhost>";
    return sender;
}

bool canShowPopup(const std::string& name) {
    return name == "mail";
}

std::string base64_encode(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended, which
        // would overwrite the bits of its neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One byte left over gives two characters and "==", two give three characters and "=". A
    // single "A" (65) is shifted to the top of the group and read as 16 and 16, so it becomes
    // "QQ==".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string encode_header_text(const std::string& utf8) {
    const std::string text = one_line(utf8);
    // Plain text is returned unchanged and unfolded, whatever its length. An empty text also ends
    // here.
    if (is_ascii_printable(text))
        return text;
    // Encoded words of at most 39 bytes of text are 64 characters long, so
    // that even the first, behind the field's name, keeps its line within
    // 78 characters; each word ends on a whole character.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = std::min<std::size_t>(39, text.size() - i);
        // A byte of the form 10xxxxxx continues a UTF-8 character, so a cut in front of it would
        // split that character. With twenty "é" (40 bytes), byte 39 is such a continuation: n
        // drops to 38, and the last character goes into a second word.
        while (i + n < text.size() && n > 0 && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            --n;
        // Only malformed text, a long run of continuation bytes, gets here. It is cut at the full
        // length anyway, because with n at zero the loop would never advance.
        if (n == 0)
            n = std::min<std::size_t>(39, text.size() - i);
        // Later words start on a folded line. decode_header_text drops the blank between two
        // words, so the folding does not show in the text read back.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64_encode(text.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string quoted_printable(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    // The lines of the text, whatever breaks they used.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CRLF counts as one break; a lone CR or a lone LF is a break of its own.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Runs even when nothing follows the last break, so empty text gives one empty line and a text
    // ending in a break keeps that break in the output.
    lines.push_back(line);

    std::string out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string& src = lines[l];
        std::size_t width = 0;
        for (std::size_t i = 0; i < src.size(); ++i) {
            const auto u = static_cast<unsigned char>(src[i]);
            const bool last = i + 1 == src.size();
            std::string token;
            // A blank or tab at the end of a line is encoded, since mail transport may strip
            // trailing white space: "a b " becomes "a b=20". The equals sign is encoded because it
            // starts an escape.
            if ((u >= 33 && u <= 126 && u != '=') || ((u == ' ' || u == '\t') && !last))
                token = static_cast<char>(u);
            else {
                token = "=";
                token += hex[u >> 4];
                token += hex[u & 15];
            }
            // Stopping at 75 leaves room for the "=" of the soft break, which makes 76 characters
            // at most. The test comes before the token is added, so an escape such as "=3D" is
            // never split across lines.
            if (width + token.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += token;
            width += token.size();
        }
        if (l + 1 < lines.size())
            out += k_crlf;
    }
    return out;
}

// Builds the whole message in memory. An attachment that cannot be read does not stop it: the name
// is added to error, after anything the caller already had there, and the message is finished
// without it.
std::string compose_message(const MailOptions& options, double epoch_seconds, std::string& error) {
    std::ostringstream m;
    // Joins addresses with ", " and skips those that are empty or only blanks. When nothing
    // remains, the result is empty and the field is not written at all.
    auto join = [](const std::vector<std::string>& list) {
        std::string out;
        for (const auto& a : list) {
            const std::string clean = one_line(a);
            if (clean.find_first_not_of(' ') == std::string::npos)
                continue;
            if (!out.empty())
                out += ", ";
            out += clean;
        }
        return out;
    };
    m << "From: " << one_line(mail_sender()) << k_crlf;
    if (const std::string to = join(options.to); !to.empty())
        m << "To: " << to << k_crlf;
    if (const std::string cc = join(options.cc); !cc.empty())
        m << "Cc: " << cc << k_crlf;
    m << "Subject: " << encode_header_text(options.subject) << k_crlf;
    m << "Date: " << rfc5322_date(epoch_seconds) << k_crlf;
    // The seconds alone would repeat for two messages made within the same second; the random
    // digits tell them apart.
    m << "Message-ID: <" << static_cast<long long>(epoch_seconds) << "." << random_hex(16)
      << "@pelun.localhost>" << k_crlf;
    m << "MIME-Version: 1.0" << k_crlf;
    m << "X-Unsent: 1" << k_crlf;

    const std::string body_type = options.isBodyHtml ? "text/html" : "text/plain";
    const std::string body_headers = "Content-Type: " + body_type + "; charset=UTF-8\r\n" +
                                     "Content-Transfer-Encoding: quoted-printable\r\n";
    // The added CRLF ends the last line of the body, so that a boundary after it begins on a line
    // of its own.
    const std::string body = quoted_printable(options.body) + k_crlf;

    // The attachments that can be read; a missing file is left out.
    struct Part {
        std::string name, type, bytes;
    };
    std::vector<Part> parts;
    for (const auto& a : options.attachments) {
        const std::string path = path_for_file(a.filename, a.baseDir);
        bool ok = false;
        // With an empty path nothing is read and ok stays false, so this case takes the same way
        // out as an unreadable file.
        std::string bytes = path.empty() ? std::string() : read_bytes(path, ok);
        if (!ok) {
            std::cerr << "pelun: mail attachment \"" << a.filename << "\" cannot be read; it is left out\n";
            if (!error.empty())
                error += "; ";
            error += "attachment \"" + a.filename + "\" left out";
            continue;
        }
        // Only the last component is passed on, so "Images/photo.jpg" is attached as "photo.jpg"
        // and the folder is not revealed.
        parts.push_back({fs::path(a.filename).filename().string(), clean_type(a.type), std::move(bytes)});
    }

    // Without a readable attachment the message is a single part, even if attachments were asked
    // for. body_headers already ends its last line, so the extra CRLF is the empty line between
    // header and body.
    if (parts.empty()) {
        m << body_headers << k_crlf << body;
        return m.str();
    }
    // This string cannot occur in the parts: quoted-printable follows "=" only with hex digits or
    // a line break, and base64 has no underscore.
    const std::string boundary = "=_pelun_" + random_hex(24);
    m << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"" << k_crlf << k_crlf;
    m << "This is a message in MIME format." << k_crlf;
    m << "--" << boundary << k_crlf << body_headers << k_crlf << body;
    for (const auto& p : parts) {
        m << "--" << boundary << k_crlf;
        m << "Content-Type: " << p.type << "; " << name_parameter("name", p.name) << k_crlf;
        m << "Content-Disposition: attachment; " << name_parameter("filename", p.name) << k_crlf;
        m << "Content-Transfer-Encoding: base64" << k_crlf << k_crlf;
        m << base64_lines(p.bytes);
    }
    // The two trailing hyphens mark the end of the last part; without them a reader would expect
    // another one.
    m << "--" << boundary << "--" << k_crlf;
    return m.str();
}

bool showMailPopup(const MailOptions& options) {
    // The outbox holds the diary's mails (a whole backup with its passcode
    // among them): it and every message in it are the user's alone.
    if (!make_folder("Outbox", Folder::Documents))
        return false;
    const std::string folder = outbox_folder();
    const double now = Runtime::get().clock().epoch_seconds();
    // The notes are not used further here, since compose_message has already reported each skipped
    // attachment on standard error. Such a message still counts as written.
    std::string notes;
    const std::string message = compose_message(options, now, notes);

    const std::string stamp = format_time("%Y%m%d-%H%M%S", now);
    std::error_code ec;
    fs::path target;
    // Messages made within the same second share the stamp, so the first free number is taken. The
    // number has three digits so that sorting by name, as outbox() does, also sorts by number:
    // "002" comes before "010".
    for (int n = 1; n < 1000; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%03d", n);
        target = fs::path(folder) / ("mail-" + stamp + "-" + suffix + ".eml");
        if (!fs::exists(target, ec))
            break;
    }
    // Written beside its place and renamed, so that a full disk leaves no
    // half message in the outbox.
    if (!write_file_at(target.string(), message)) {
        std::cerr << "pelun: cannot write the mail " << target << "\n";
        return false;
    }
    return true;
}

bool showPopup(const std::string& name, const MailOptions& options) {
    return canShowPopup(name) && showMailPopup(options);
}

std::vector<MailRecord> outbox() {
    std::vector<MailRecord> out;
    std::error_code ec;
    const std::string folder = outbox_folder();
    // No folder means that no mail has been written yet, which gives an empty list rather than an
    // error.
    if (!fs::is_directory(folder, ec))
        return out;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".eml")
            files.push_back(entry.path());
    // Directory iteration has no defined order; the order of the result comes from the stamp and
    // number in the names.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        bool ok = false;
        const std::string text = read_bytes(file.string(), ok);
        if (!ok)
            continue;
        MailRecord rec;
        rec.file = file.string();
        // Header fields up to the first empty line, with folded lines joined.
        std::vector<std::string> fields;
        std::size_t pos = 0;
        while (pos < text.size()) {
            // A last line without CRLF runs to the end of the text; pos then lands beyond the size
            // and ends the loop.
            std::size_t end = text.find("\r\n", pos);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(pos, end - pos);
            pos = end + 2;
            if (line.empty())
                break;
            // Only the line break is removed, and the leading blank stays. A long subject thus
            // reaches decode_header_text as one string with its encoded words separated by blanks.
            if ((line[0] == ' ' || line[0] == '\t') && !fields.empty())
                fields.back() += line;
            else
                fields.push_back(line);
        }
        for (const auto& f : fields) {
            if (f.rfind("To: ", 0) == 0)
                rec.to = f.substr(4);
            else if (f.rfind("Subject: ", 0) == 0)
                rec.subject = decode_header_text(f.substr(9));
        }
        // Searched for in the whole text, as attachments are described in the part headers and not
        // in the message header. The body written by compose_message cannot match, because
        // quoted_printable turns "=" into "=3D".
        const std::string mark = "Content-Disposition: attachment; filename=\"";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            const std::size_t start = at + mark.size();
            std::string name;
            // Reads up to the closing quote and undoes the escapes of name_parameter: a backslash
            // is dropped and the character after it is taken as it is, so an escaped quote does
            // not end the name.
            for (std::size_t k = start; k < text.size() && text[k] != '"'; ++k) {
                if (text[k] == '\\' && k + 1 < text.size())
                    ++k;
                name += text[k];
            }
            rec.attachments.push_back(name);
        }
        out.push_back(std::move(rec));
    }
    return out;
}

namespace {

std::vector<std::string> address_list(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The comparison includes the end of the text, so what follows the last comma is handled too.
    // Entries that are empty or only blanks are dropped: "a@x, ,b@y" gives two addresses, and an
    // empty text gives none.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string one = text.substr(start, comma - start);
        const auto first = one.find_first_not_of(' ');
        const auto last = one.find_last_not_of(' ');
        if (first != std::string::npos)
            out.push_back(one.substr(first, last - first + 1));
        start = comma + 1;
    }
    return out;
}

} // namespace

std::optional<MailOptions> mail_from_link(const std::string& url) {
    constexpr std::string_view scheme = "mailto:";
    // The scheme is compared without regard to case. A text shorter than the scheme cannot be
    // equal to it, so the substr by the scheme's length below stays within range.
    if (ascii_lower(std::string_view(url).substr(0, scheme.size())) != scheme)
        return std::nullopt;
    const std::string_view rest = std::string_view(url).substr(scheme.size());
    const std::size_t q = rest.find('?');
    MailOptions options;
    // Without a question mark q is npos and the whole rest is taken as addresses. The list may be
    // empty, as in "mailto:?subject=Hi".
    options.to = address_list(percent_decode(rest.substr(0, q)));
    if (q == std::string_view::npos)
        return options;
    std::string_view fields = rest.substr(q + 1);
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        // Advances before the field is examined, so that the continue below cannot loop on the
        // same field.
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
        const std::size_t eq = field.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string name = ascii_lower(field.substr(0, eq));
        // Decoded only after the link has been split at "&" and "=", so an encoded "%26" in a
        // value stays part of that value.
        const std::string value = percent_decode(field.substr(eq + 1));
        // A repeated subject or body replaces the earlier one, while cc and to add to their lists;
        // to also adds to the addresses before the question mark. Fields with other names are
        // ignored.
        if (name == "subject")
            options.subject = value;
        else if (name == "body")
            options.body = value;
        else if (name == "cc")
            for (auto& a : address_list(value))
                options.cc.push_back(a);
        else if (name == "to")
            for (auto& a : address_list(value))
                options.to.push_back(a);
    }
    return options;
}

} // namespace platform::native
