/*
 * A loopback stand-in for the app's servers in tests: a small HTTP/1.1
 * server on 127.0.0.1 that runs on background threads. Tests script its
 * routes (status, body, headers, a delay, a file to send) and read back a
 * log of every request it got. With Tls::self_signed it speaks HTTPS with a
 * certificate made at start that no one trusts, to show that peers are
 * verified; a test that hands that certificate to the HTTP client as a
 * trusted one (TrustedServers, or certificate_pem) talks HTTPS to it. A
 * server may listen on another loopback address ("127.0.0.2" is another
 * host to the client) and show a certificate made out to another address
 * than its own, which the client must refuse even when it trusts it.
 *
 * Also here: a loop helper that runs the real runtime until a condition
 * holds, for tests that talk to real sockets.
 */
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct FakeRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string path;
    std::string query; // without the "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header (case-insensitive name), or "" when absent.
    std::string header(const std::string& name) const;
    bool has_header(const std::string& name) const;
};

struct FakeResponse {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    double delay_ms = 0;  // wait before answering
    std::string file;     // when set, the file's bytes are the body
    bool chunked = false; // send without Content-Length, in chunks
};

using FakeHandler = std::function<FakeResponse(const FakeRequest&)>;

// Where a fake server listens: an address of the loopback network, and in
// TLS mode the address that its certificate names (its own when empty).
struct ServerAddress {
    std::string ip = "127.0.0.1";
    std::string certificate_for;
};

class FakeServer {
  public:
    enum class Tls { off, self_signed };

    explicit FakeServer(Tls tls = Tls::off, const ServerAddress& where = {});
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" (or https in TLS mode, and the address it
    // listens on), without a closing "/".
    std::string base_url() const;
    // The server's certificate in PEM form (TLS mode), "" otherwise.
    std::string certificate_pem() const;

    // Answers requests with this method ("*" for any) and path (without the
    // query; "*" for any path not routed otherwise). A later route for the
    // same method and path replaces the earlier one. Unrouted requests get
    // 404 "not found".
    void route(const std::string& method, const std::string& path, FakeResponse response);
    void route(const std::string& method, const std::string& path, FakeHandler handler);

    // Every complete request received so far, oldest first.
    std::vector<FakeRequest> requests() const;
    std::size_t request_count() const;
    void clear_requests();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_ip;
    int m_port = 0;
};

// While it lives, the HTTP client trusts the certificates of these TLS
// servers in place of the system's authorities: they go into one file in the
// folder, which the client is handed, and the client's trust goes back to
// the system's at the end. Nothing outside the test trusts them.
class TrustedServers {
  public:
    TrustedServers(const std::filesystem::path& folder, std::initializer_list<const FakeServer*> servers);
    ~TrustedServers();
    TrustedServers(const TrustedServers&) = delete;
    TrustedServers& operator=(const TrustedServers&) = delete;
};

// Resets the runtime onto the real clock.
void use_real_clock();
// Runs runtime steps (with short sleeps) until done() is true or timeout_ms
// of real time passed; returns done().
bool run_loop_until(const std::function<bool()>& done, double timeout_ms = 5000);
// Runs runtime steps for about ms of real time.
void run_loop_for(double ms);

} // namespace testsupport
