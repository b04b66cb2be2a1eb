/*
 * Reads a mail file of the outbox back the way a mail program would: the
 * header fields (unfolded, encoded words decoded), the plain-text body with
 * its quoted-printable encoding undone and line ends as line feeds, and the
 * attachments with their base64 decoded. Written apart from the composer and
 * from the platform's own reading of the outbox on purpose, and done another
 * way (OpenSSL decodes the base64, the header block is unfolded as a whole,
 * a pattern finds the encoded words), so that the tests do not check the
 * writer with its own code.
 */
#pragma once

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace statstest {

struct EmlPart {
    std::map<std::string, std::string> headers; // names in lower case
    std::string content;                        // decoded
};

struct Eml {
    std::map<std::string, std::string> headers;
    std::string body; // the text part, decoded, "\n" line ends
    std::vector<EmlPart> attachments;
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

namespace eml_detail {

inline std::string base64(const std::string& text) {
    // OpenSSL's decoder skips the line ends between the encoded lines.
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(),
                                                                        EVP_ENCODE_CTX_free);
    std::string out(text.size() + 4, '\0');
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    int n = 0, tail = 0;
    EVP_DecodeInit(ctx.get());
    if (EVP_DecodeUpdate(ctx.get(), to, &n, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size())) < 0 ||
        EVP_DecodeFinal(ctx.get(), to + n, &tail) < 0)
        return "(not base64)";
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

inline std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

inline std::string quoted_printable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2; // a soft line break
            continue;
        }
        if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

inline std::string lf(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

// "=?UTF-8?B?...?=" and "=?UTF-8?Q?...?=" words; blanks between two words
// are folding, not text.
inline std::string decode_words(const std::string& value) {
    static const std::regex between(R"((\?=)[ \t]+(=\?))");
    static const std::regex word(R"(=\?[^?]+\?([BbQq])\?([^?]*)\?=)");
    const std::string joined = std::regex_replace(value, between, "$1$2");
    std::string out;
    auto done = joined.cbegin();
    for (std::sregex_iterator it(joined.begin(), joined.end(), word), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(done, m[0].first);
        std::string data = m[2].str();
        if (lower(m[1].str()) == "b") {
            out += base64(data);
        } else {
            std::replace(data.begin(), data.end(), '_', ' ');
            out += quoted_printable(data);
        }
        done = m[0].second;
    }
    out.append(done, joined.cend());
    return out;
}

// Header fields up to the first empty line; the rest is the content.
inline std::map<std::string, std::string> read_headers(const std::string& text, std::string& rest) {
    std::string block;
    if (text.rfind("\r\n", 0) == 0) {
        rest = text.substr(2);
    } else {
        const std::size_t blank = text.find("\r\n\r\n");
        block = text.substr(0, blank);
        rest = blank == std::string::npos ? std::string() : text.substr(blank + 4);
    }
    // Unfolding: a line end before a blank continues the field.
    static const std::regex fold("\r\n([ \t])");
    block = std::regex_replace(block, fold, "$1");
    static const std::regex field("([^:]+):[ ]*(.*)");
    std::map<std::string, std::string> headers;
    std::size_t pos = 0;
    while (pos < block.size()) {
        std::size_t end = block.find("\r\n", pos);
        if (end == std::string::npos)
            end = block.size();
        const std::string line = block.substr(pos, end - pos);
        pos = end + 2;
        std::smatch m;
        if (std::regex_match(line, m, field))
            headers[lower(m[1].str())] = m[2].str();
    }
    return headers;
}

inline std::string content_of(const std::map<std::string, std::string>& headers, const std::string& raw) {
    auto it = headers.find("content-transfer-encoding");
    const std::string enc = it == headers.end() ? std::string() : lower(it->second);
    if (enc == "base64")
        return base64(raw);
    if (enc == "quoted-printable")
        return quoted_printable(raw);
    return raw;
}

} // namespace eml_detail

inline Eml parse_eml(const std::string& raw) {
    using namespace eml_detail;
    Eml mail;
    std::string rest;
    mail.headers = read_headers(raw, rest);
    for (auto& [name, value] : mail.headers)
        value = decode_words(value);
    const std::string type = mail.header("content-type");
    const std::size_t b = type.find("boundary=\"");
    if (b == std::string::npos) {
        // The line end after the encoded text closes the message.
        if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "\r\n") == 0)
            rest.erase(rest.size() - 2);
        mail.body = lf(content_of(mail.headers, rest));
        return mail;
    }
    const std::string boundary = "--" + type.substr(b + 10, type.find('"', b + 10) - b - 10);
    std::size_t at = rest.find(boundary);
    while (at != std::string::npos) {
        const std::size_t start = at + boundary.size();
        if (rest.compare(start, 2, "--") == 0)
            break;
        const std::size_t next = rest.find(boundary, start);
        std::string part =
            rest.substr(start + 2, (next == std::string::npos ? rest.size() : next) - start - 2);
        std::string content;
        EmlPart p;
        p.headers = read_headers(part, content);
        // The CRLF before the next boundary belongs to the boundary.
        if (content.size() >= 2 && content.compare(content.size() - 2, 2, "\r\n") == 0)
            content.erase(content.size() - 2);
        p.content = content_of(p.headers, content);
        const auto disposition = p.headers.find("content-disposition");
        if (disposition != p.headers.end() && disposition->second.rfind("attachment", 0) == 0)
            mail.attachments.push_back(std::move(p));
        else if (mail.body.empty())
            mail.body = lf(p.content);
        at = next;
    }
    return mail;
}

// The mails in the documents folder's outbox, oldest first.
inline std::vector<Eml> read_outbox(const std::string& documents) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(documents + "/Outbox", ec))
        if (e.path().extension() == ".eml")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Eml> mails;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        mails.push_back(parse_eml(s.str()));
    }
    return mails;
}

} // namespace statstest
