/*
 * Reads a mail file of the outbox back the way a mail program would: the
 * header fields (unfolded, encoded words decoded), the plain-text body with
 * its quoted-printable encoding undone and line ends as line feeds, and the
 * attachments with their base64 decoded. Written apart from the composer on
 * purpose, so that the tests do not check the writer with its own code.
 */
#pragma once

#include "platform/ascii.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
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

inline int b64(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

inline std::string base64(const std::string& text) {
    std::string out;
    int acc = 0, bits = 0;
    for (char c : text) {
        const int v = b64(c);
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

// "=?UTF-8?B?...?=" words, with the blanks between two words dropped.
inline std::string decode_words(const std::string& value) {
    std::string out;
    std::size_t i = 0;
    bool after_word = false;
    while (i < value.size()) {
        const std::size_t start = value.find("=?", i);
        if (start == std::string::npos) {
            out += value.substr(i);
            break;
        }
        const std::size_t q1 = value.find('?', start + 2);
        const std::size_t q2 = q1 == std::string::npos ? q1 : value.find('?', q1 + 1);
        const std::size_t end = q2 == std::string::npos ? q2 : value.find("?=", q2 + 1);
        if (end == std::string::npos) {
            out += value.substr(i);
            break;
        }
        const std::string between = value.substr(i, start - i);
        if (!(after_word && between.find_first_not_of(" \t") == std::string::npos))
            out += between;
        const std::string enc = platform::ascii_lower(value.substr(q1 + 1, q2 - q1 - 1));
        const std::string data = value.substr(q2 + 1, end - q2 - 1);
        out += enc == "b" ? base64(data) : quoted_printable(data);
        i = end + 2;
        after_word = true;
    }
    return out;
}

// Header fields up to the first empty line; the rest is the content.
inline std::map<std::string, std::string> read_headers(const std::string& text, std::string& rest) {
    std::map<std::string, std::string> headers;
    std::size_t pos = 0;
    std::string last;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !last.empty()) {
            headers[last] += line;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        last = platform::ascii_lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        headers[last] = value;
    }
    rest = pos < text.size() ? text.substr(pos) : std::string();
    return headers;
}

inline std::string content_of(const std::map<std::string, std::string>& headers, const std::string& raw) {
    auto it = headers.find("content-transfer-encoding");
    const std::string enc = it == headers.end() ? std::string() : platform::ascii_lower(it->second);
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
