/*
 * The loopback stand-in for the Dropbox API (see fake_dropbox.h).
 */
#include "support/fake_dropbox.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

// Only complete escapes are decoded: "a%2Fb" becomes "a/b", while a "%" with fewer than two
// characters after it is copied as it stands. A "+" is not turned into a space.
std::string url_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// The query is split at "&" before anything is decoded, so a value holding "%26" stays in one
// piece. The first pair that starts with the name and "=" wins, which keeps "oauth_token" from
// matching "oauth_token_secret=...". A parameter that is absent and one that is empty both give
// "".
std::string query_value(const std::string& query, const std::string& name) {
    std::istringstream in(query);
    for (std::string pair; std::getline(in, pair, '&');)
        if (pair.rfind(name + "=", 0) == 0)
            return url_decode(pair.substr(name.size() + 1));
    return {};
}

// The app-folder path after a prefix of the request path, lower-cased as
// the service compares names; "" when the path does not start so.
bool after_prefix(const std::string& path, const std::string& prefix, std::string& rest) {
    // Searching backwards from position 0 tests the start of the path only. On a mismatch rest is
    // left alone, so handle() can chain two prefixes with || and use whichever matched.
    if (path.rfind(prefix, 0) != 0)
        return false;
    // Decoding can bring in slashes and dots that were escaped in the request, so the callers
    // check the decoded text, not the raw path.
    rest = url_decode(path.substr(prefix.size()));
    return true;
}

std::string lower(std::string s) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can have for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

FakeResponse answer(int status, std::string body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Keeps a request inside the app folder: joining a path that starts with "/" to m_folder would
// drop m_folder altogether, and ".." could climb out of it. The test for ".." is a plain text
// search, so a name like "a..b" is refused too.
bool safe(const std::string& rel) {
    return !rel.empty() && rel.find("..") == std::string::npos && rel.front() != '/';
}

} // namespace

FakeDropbox::FakeDropbox(fs::path folder) : m_folder(std::move(folder)) {
    fs::create_directories(m_folder);
    // One catch-all route sends every method and path to handle(), which runs on the server's
    // connection threads, several at a time if need be. That is why the folder and m_uploads are
    // used under m_mutex.
    m_server.route("*", "*", [this](const FakeRequest& r) { return handle(r); });
}

// Names are stored in lower case, and has() and get() lower theirs too, so "Images/A.jpg" and
// "images/a.jpg" are one file. An existing file is overwritten. This does not count as an upload:
// handle() raises m_uploads itself.
void FakeDropbox::put(const std::string& path, const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    const fs::path file = m_folder / lower(path);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

bool FakeDropbox::has(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    return fs::is_regular_file(m_folder / lower(path));
}

std::string FakeDropbox::get(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    // A missing file gives "", just like an empty one; callers that must tell them apart ask has()
    // first.
    std::ifstream in(m_folder / lower(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> FakeDropbox::files() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(m_folder))
        if (e.is_regular_file())
            out.push_back(fs::relative(e.path(), m_folder).generic_string());
    // Directory iteration has no fixed order, so the sort is what makes search answers and test
    // comparisons repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string FakeDropbox::modified() const {
    std::lock_guard lock(m_mutex);
    // The quotes are part of the result because handle() puts it straight into JSON. The seconds
    // are 10 plus the upload count: 09:00:10 at first, 09:00:11 after one upload, and the same
    // text for every file.
    return "\"Thu, 15 Jan 2026 09:00:" + std::to_string(10 + m_uploads) + " +0000\"";
}

std::vector<FakeRequest> FakeDropbox::requests_to(const std::string& path) const {
    std::vector<FakeRequest> out;
    // The path is compared exactly and without its query, so requests that differ only in their
    // parameters are all returned, in the order they were logged.
    for (const FakeRequest& r : m_server.requests())
        if (r.path == path)
            out.push_back(r);
    return out;
}

FakeResponse FakeDropbox::handle(const FakeRequest& r) {
    const std::string& p = r.path;
    std::string rest;
    // Calls modified(), which locks m_mutex, so it must not be used while that lock is held: the
    // mutex is not recursive.
    const auto meta = [this](const std::string& path) {
        return "{\"size\": \"1 KB\", \"path\": \"/" + path + "\", \"modified\": " + modified() +
               ", \"client_mtime\": \"Thu, 15 Jan 2026 08:00:00 +0000\"}";
    };
    if (p == "/1/oauth/request_token" || p == "/2/oauth/request_token")
        return answer(200,
                      std::string("oauth_token_secret=") + request_secret + "&oauth_token=" + request_token);
    if (p == "/1/oauth/access_token")
        return answer(200, std::string("oauth_token_secret=") + access_secret +
                               "&oauth_token=" + access_token + "&uid=7");
    if (p == "/oauth2/token") {
        // The form is not parsed; the code only has to appear somewhere in the body as
        // "code=thecode".
        if (r.body.find(std::string("code=") + auth_code) == std::string::npos)
            return answer(400, "{\"error\": \"invalid_grant\"}");
        return answer(200, std::string("{\"access_token\": \"") + access_token +
                               "\", \"token_type\": \"bearer\"}");
    }
    if (p == "/1/oauth/authorize") {
        // The "?" is added here, so the callback is expected to carry no query of its own. The
        // token is echoed from the request, which ties the link to the sign-in that opened the
        // page.
        const std::string back = query_value(r.query, "oauth_callback") +
                                 "?uid=7&oauth_token=" + query_value(r.query, "oauth_token");
        return answer(
            200, "<html><head><title>Allow Pelun?</title></head><body><p>Pelun would like to use its own "
                 "folder.</p><a href=\"" +
                     back + "\">Allow</a></body></html>");
    }
    if (p == "/oauth2/authorize") {
        const std::string back = query_value(r.query, "redirect_uri") + "?code=" + auth_code +
                                 "&state=" + query_value(r.query, "state");
        return answer(200, "<html><head><title>Allow Pelun?</title></head><body><a href=\"" + back +
                               "\">Allow</a></body></html>");
    }
    if (after_prefix(p, "/1/files_put/sandbox/", rest) || after_prefix(p, "/2/files/upload/sandbox/", rest)) {
        if (!safe(rest))
            return answer(400, "{\"error\": \"bad path\"}");
        put(rest, r.body);
        {
            // The lock covers the counter alone: put() before it and meta() after it each take the
            // same mutex.
            std::lock_guard lock(m_mutex);
            ++m_uploads;
        }
        return answer(200, meta(rest));
    }
    if (after_prefix(p, "/1/files/sandbox/", rest) || after_prefix(p, "/2/files/download/sandbox/", rest)) {
        if (!safe(rest) || !has(rest))
            return answer(404, "{\"error\": \"File not found\"}");
        return answer(200, get(rest));
    }
    if (after_prefix(p, "/1/metadata/sandbox/", rest) ||
        after_prefix(p, "/2/files/get_metadata/sandbox/", rest)) {
        if (!safe(rest) || !has(rest))
            return answer(404, "{\"error\": \"Path not found\"}");
        return answer(200, meta(rest));
    }
    const bool photos = p == "/1/search/sandbox/images" || p == "/2/files/search/sandbox/images";
    if (photos || p == "/1/search/sandbox" || p == "/2/files/search/sandbox") {
        const std::string query = query_value(r.query, "query");
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& f : files()) {
            // The two searches split the folder between them: the photo search lists only what
            // lies under "images/", the other one only what does not.
            const bool in_images = f.rfind("images/", 0) == 0;
            if (photos != in_images)
                continue;
            // An empty query is found in every name and so lists them all. The doubled braces make
            // an object with one member; single ones would make an array of two strings.
            if (f.find(query) != std::string::npos)
                list.push_back({{"path", "/" + f}});
        }
        return answer(200, list.dump());
    }
    if (p == "/1/fileops/delete" || p == "/2/files/delete") {
        const std::string path = lower(query_value(r.query, "path"));
        if (!safe(path))
            return answer(400, "{\"error\": \"bad path\"}");
        std::lock_guard lock(m_mutex);
        std::error_code ec;
        // remove_all returns how many entries it removed, so 0 means there was nothing at that
        // path, and deleting the same file twice gives 200 and then 404. A directory goes with all
        // its contents.
        if (fs::remove_all(m_folder / path, ec) == 0)
            return answer(404, "{\"error\": \"Path not found\"}");
        return answer(200, "{}");
    }
    if (p == "/")
        return answer(200, "<html><head><title>Dropbox</title></head><body>ok</body></html>");
    return answer(404, "{\"error\": \"unknown\"}");
}

} // namespace testsupport
