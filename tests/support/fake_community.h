/*
 * A loopback stand-in for the community server and, beside it, the pages
 * and newsletter calls of the app's server that the community screens use.
 * It keeps accounts and runs the account commands as the real server does:
 *
 *   register   a new, unconfirmed account (the address must be confirmed)
 *   login      the token T = X(id in 32 hex digits, P1), P1 = H(H(e+S1+p)+S2)
 *   initcheck  checks the token X(id, P2), P2 = H(H(e+S1)+S2), and hands out
 *              a fresh sign-in token S
 *   logout     ends the sign-in
 *
 * and serves the chat page only to the address whose token is
 * H(S+S2+H(e+S1)). Its digests and exclusive or are its own, written apart
 * from the app's, so that a fault on either side shows. Answers can be
 * replaced per command to play a failing server.
 *
 * Pages: "/" (the community site), the chat, the password-reset page, the
 * survey frame under any first segment, the redirect pages of the app's
 * server by number, "/!extras/getCommunityURL.php", and the newsletter's
 * "upload_subscription.php" and "remove_subscription.php".
 */
#pragma once

#include "support/fake_server.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct CommunityAccount {
    std::string email;
    std::string password;
    std::string nickname;
    // The user id in hexadecimal, up to 32 digits (up to 128 bits).
    std::string id_hex = "2a";
    bool confirmed = true;
    bool disabled = false;
};

// One account command as the server received it: cmd and the form fields.
using CommunityCommand = std::map<std::string, std::string>;

class FakeCommunityServer {
  public:
    FakeCommunityServer(std::string salt1, std::string salt2);
    FakeCommunityServer(const FakeCommunityServer&) = delete;
    FakeCommunityServer& operator=(const FakeCommunityServer&) = delete;

    std::string base_url() const { return m_http.base_url(); }
    int port() const { return m_http.port(); }
    // The HTTP server itself, for further routes and its request log.
    FakeServer& http() { return m_http; }

    void add_account(const CommunityAccount& account);
    std::optional<CommunityAccount> account(const std::string& email) const;
    void confirm(const std::string& email);
    // The sign-in token handed out to the address, "" when none.
    std::string sign_in_token(const std::string& email) const;

    // Every account command received, oldest first, with its raw body.
    std::vector<CommunityCommand> commands() const;
    std::vector<std::string> bodies() const;
    void clear_commands();

    // Holds every account answer back this long (a slow server).
    void set_answer_delay(double ms);
    // Answers that command with this body (and status 200) from now on.
    void replace_answer(const std::string& cmd, const std::string& body);
    void restore_answers();

    // The newsletter: "success", or another answer text; the addresses the
    // server holds.
    void set_newsletter_answer(const std::string& answer);
    std::set<std::string> newsletter() const;

    // What "/!extras/getCommunityURL.php" answers.
    void set_community_url_answer(int status, const std::string& body);

    // Called with each account command as it arrives (on the server's thread).
    std::function<void(const CommunityCommand&)> on_command;
    // Answers "/!extras/pelunx_infobartext.php" (the calendar's news) when set.
    std::function<std::string()> news;

  private:
    FakeResponse account_command(const FakeRequest& request);
    FakeResponse chat_page(const FakeRequest& request);
    FakeResponse other_page(const FakeRequest& request);
    FakeResponse newsletter(const FakeRequest& request, bool add);

    FakeServer m_http;
    std::string m_s1, m_s2;
    mutable std::mutex m_mutex;
    std::map<std::string, CommunityAccount> m_accounts;
    std::map<std::string, std::string> m_tokens; // e-mail -> sign-in token
    std::vector<CommunityCommand> m_commands;
    std::vector<std::string> m_bodies;
    std::map<std::string, std::string> m_replaced;
    std::string m_newsletter_answer = "success";
    std::set<std::string> m_newsletter;
    int m_community_url_status = 200;
    std::string m_community_url_body;
    unsigned m_token_counter = 0;
    double m_delay_ms = 0;
};

// The server's own helpers, exposed for tests that compute expectations.
std::string fake_md5(const std::string& text);
std::string fake_xor32(const std::string& a, const std::string& b);
std::string fake_pad32(const std::string& hex);
std::map<std::string, std::string> fake_form_decode(const std::string& body);

} // namespace testsupport
