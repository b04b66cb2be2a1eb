/*
 * A loopback stand-in for the Dropbox API in tests, built on FakeServer: it
 * keeps an app folder in a temporary directory and serves the requests of
 * both client variants on one address (API, content and web host alike):
 * the request and access tokens, the authorisation page (its "Allow" link
 * returns to the callback with the request token, or, for the second
 * variant, with a code and the state), uploads, downloads, search, metadata
 * and delete. Every request is kept for the tests to check.
 */
#pragma once

#include "support/fake_server.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class FakeDropbox {
  public:
    explicit FakeDropbox(std::filesystem::path folder);

    std::string base_url() const { return m_server.base_url(); }
    FakeServer& server() { return m_server; }
    const std::filesystem::path& folder() const { return m_folder; }

    // The values it hands out.
    static constexpr const char* request_token = "rtok";
    static constexpr const char* request_secret = "rsec";
    static constexpr const char* access_token = "atok";
    static constexpr const char* access_secret = "asec";
    static constexpr const char* auth_code = "thecode";

    // A file of the app folder ("images/dphoto-2026-01-01.jpg").
    void put(const std::string& path, const std::string& bytes);
    bool has(const std::string& path) const;
    std::string get(const std::string& path) const;
    // The paths of the app folder's files, sorted.
    std::vector<std::string> files() const;
    // The modification text of each answer (changes with every upload).
    std::string modified() const;

    std::vector<FakeRequest> requests() const { return m_server.requests(); }
    std::vector<FakeRequest> requests_to(const std::string& path) const;

  private:
    FakeResponse handle(const FakeRequest& r);

    FakeServer m_server;
    std::filesystem::path m_folder;
    mutable std::mutex m_mutex;
    int m_uploads = 0;
};

// Percent-decoding of a path or query value.
std::string url_decode(const std::string& text);

} // namespace testsupport
