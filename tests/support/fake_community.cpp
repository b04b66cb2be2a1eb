/*
 * The loopback community server (see fake_community.h).
 */
#include "support/fake_community.h"

#include <openssl/evp.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <sstream>

namespace testsupport {

namespace {

// Plays a community server from in-memory accounts: commands arrive as form fields, answers leave
// as JSON, and pages as small HTML texts. Signing in takes two steps: login proves the server
// knows the password, then initcheck verifies the client's reply and issues a token, from which
// the chat page expects a derived hash. The hashing helpers give both sides of a test the same
// arithmetic. Accounts, tokens, recorded commands and prepared answers share one mutex, taken by
// the handlers and by the methods tests call.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

std::string json_answer(const nlohmann::json& j) {
    return j.dump();
}

FakeResponse ok(const std::string& body, const std::string& type = "application/json") {
    FakeResponse r;
    r.status = 200;
    r.body = body;
    r.headers = {{"Content-Type", type}};
    return r;
}

FakeResponse page(const std::string& title, const std::string& text, const std::string& links = "") {
    return ok("<html><head><title>" + title + "</title></head><body><p>" + text + "</p>" + links +
                  "</body></html>",
              "text/html; charset=utf-8");
}

// Failures still travel with HTTP status 200, since the callers wrap this in ok(); a client has to
// look at isError.
nlohmann::json failure(const std::string& cmd, const std::string& msg) {
    return {{"isError", true}, {"cmd", cmd}, {"msg", msg}};
}

// Both length limits are inclusive, and other characters are allowed: "abc12345" passes with
// exactly 8, "abcdefgh" fails for want of a digit.
bool server_password_rule(const std::string& p) {
    bool digit = false, letter = false;
    for (char c : p) {
        digit = digit || std::isdigit(static_cast<unsigned char>(c));
        letter = letter || std::isalpha(static_cast<unsigned char>(c));
    }
    return p.size() >= 8 && p.size() <= 31 && digit && letter;
}

} // namespace

// Writes each digest byte as two lower-case digits, high half first, so the 16 bytes of MD5 become
// the 32 digits that fake_xor32 works on.
std::string fake_md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    std::ostringstream out;
    for (unsigned int i = 0; i < size; ++i) {
        static const char* digits = "0123456789abcdef";
        out << digits[digest[i] >> 4] << digits[digest[i] & 15];
    }
    return out.str();
}

// Combines digit by digit and always returns 32 digits. Missing or non-hex digits count as 0 and
// digits past the 32nd are ignored. Applying the same b twice restores a, which is how a client
// that can compute the hash gets the account id out of a login token: 6 ^ c is a, and a ^ c is 6
// again.
std::string fake_xor32(const std::string& a, const std::string& b) {
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (std::size_t i = 0; i < 32; ++i) {
        const int x = i < a.size() ? hex_digit(a[i]) : 0;
        const int y = i < b.size() ? hex_digit(b[i]) : 0;
        out += digits[x ^ y];
    }
    return out;
}

// Pads on the left, so "1A4" becomes 29 zeros and "1a4". The std::min keeps the subtraction from
// wrapping when the text is longer than 32, in which case it is returned at full length.
std::string fake_pad32(const std::string& hex) {
    std::string low;
    for (char c : hex)
        low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(32 - std::min<std::size_t>(32, low.size()), '0') + low;
}

// Serves request bodies and query strings alike. The split is at the first equals sign, so "a=1=2"
// gives a the value "1=2"; a field without one gets an empty value, and a repeated name keeps its
// last value.
std::map<std::string, std::string> fake_form_decode(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::istringstream in(body);
    for (std::string pair; std::getline(in, pair, '&');) {
        const std::size_t eq = pair.find('=');
        // Decoding happens after the splitting, so an encoded "&" or "=" inside a value cannot be
        // taken for a separator.
        auto decode = [](const std::string& s) {
            std::string out;
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '+') {
                    out += ' ';
                } else if (s[i] == '%' && i + 2 < s.size()) {
                    // "%40" gives 4 * 16 + 0 = 64, the "@" of an address. A percent sign with
                    // fewer than two characters after it is kept as it stands.
                    out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
                    i += 2;
                } else {
                    out += s[i];
                }
            }
            return out;
        };
        if (eq == std::string::npos)
            fields[decode(pair)] = "";
        else
            fields[decode(pair.substr(0, eq))] = decode(pair.substr(eq + 1));
    }
    return fields;
}

FakeCommunityServer::FakeCommunityServer(std::string salt1, std::string salt2)
    : m_s1(std::move(salt1)), m_s2(std::move(salt2)) {
    m_http.route("POST", "/pelunchat/mob/mobauth.php", [this](const FakeRequest& r) {
        // account_command() takes the mutex itself and has released it on return. Locking before
        // this call would deadlock, as std::mutex is not recursive.
        FakeResponse answer = account_command(r);
        std::lock_guard lock(m_mutex);
        answer.delay_ms = m_delay_ms;
        return answer;
    });
    m_http.route("GET", "/pelunchat/mob/mobchat.php", [this](const FakeRequest& r) { return chat_page(r); });
    m_http.route("POST", "/!uploaduserdata/upload_subscription.php",
                 [this](const FakeRequest& r) { return newsletter(r, true); });
    m_http.route("POST", "/!uploaduserdata/remove_subscription.php",
                 [this](const FakeRequest& r) { return newsletter(r, false); });
    m_http.route("*", "*", [this](const FakeRequest& r) { return other_page(r); });
}

// An account already stored under the same address is replaced.
void FakeCommunityServer::add_account(const CommunityAccount& account) {
    std::lock_guard lock(m_mutex);
    m_accounts[account.email] = account;
}

// Hands out a copy, so later commands do not alter what the test holds.
std::optional<CommunityAccount> FakeCommunityServer::account(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    auto it = m_accounts.find(email);
    if (it == m_accounts.end())
        return std::nullopt;
    return it->second;
}

// Stands for following the link in the confirmation mail, without which login refuses a registered
// account. An unknown address is ignored.
void FakeCommunityServer::confirm(const std::string& email) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_accounts.find(email); it != m_accounts.end())
        it->second.confirmed = true;
}

// Empty until initcheck has succeeded for this address, and again after logout.
std::string FakeCommunityServer::sign_in_token(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    auto it = m_tokens.find(email);
    return it == m_tokens.end() ? std::string() : it->second;
}

std::vector<CommunityCommand> FakeCommunityServer::commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<std::string> FakeCommunityServer::bodies() const {
    std::lock_guard lock(m_mutex);
    return m_bodies;
}

// Forgets the recorded traffic but leaves accounts and tokens alone, so a test can clear between
// steps of one session.
void FakeCommunityServer::clear_commands() {
    std::lock_guard lock(m_mutex);
    m_commands.clear();
    m_bodies.clear();
}

void FakeCommunityServer::set_answer_delay(double ms) {
    std::lock_guard lock(m_mutex);
    m_delay_ms = ms;
}

// The body is sent as given, valid JSON or not, for each request with this cmd until
// restore_answers().
void FakeCommunityServer::replace_answer(const std::string& cmd, const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_replaced[cmd] = body;
}

void FakeCommunityServer::restore_answers() {
    std::lock_guard lock(m_mutex);
    m_replaced.clear();
}

// Any text other than "success" also stops the handler from changing the subscriber list.
void FakeCommunityServer::set_newsletter_answer(const std::string& answer) {
    std::lock_guard lock(m_mutex);
    m_newsletter_answer = answer;
}

std::set<std::string> FakeCommunityServer::newsletter() const {
    std::lock_guard lock(m_mutex);
    return m_newsletter;
}

void FakeCommunityServer::set_community_url_answer(int status, const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_community_url_status = status;
    m_community_url_body = body;
}

// Runs under the mutex from start to end, so each command sees the effects of earlier ones
// complete.
FakeResponse FakeCommunityServer::account_command(const FakeRequest& request) {
    std::lock_guard lock(m_mutex);
    CommunityCommand fields = fake_form_decode(request.body);
    // Recorded before any answer is chosen, so commands() and bodies() include refused and
    // replaced commands; both lists grow together and keep the same order.
    m_commands.push_back(fields);
    m_bodies.push_back(request.body);
    // The callback runs with the mutex held, so it must not call methods of this object that lock
    // it.
    if (on_command)
        on_command(fields);
    const std::string cmd = fields["cmd"];
    // A replaced answer returns before the command is carried out: a replaced register creates no
    // account, and a replaced logout leaves the token valid.
    if (auto it = m_replaced.find(cmd); it != m_replaced.end())
        return ok(it->second);
    // Reading a missing field through operator[] gives an empty string, which the checks below
    // then treat like an empty value.
    const std::string mail = fields["mail"];
    const std::string pass = fields["pass"];
    const std::string invalid = "Your login details appear to be invalid, please check them and try again.";

    // The checks run in a fixed order and the first failure decides the message, so a bad password
    // for a taken address is reported as a bad password.
    if (cmd == "register") {
        if (mail.find('@') == std::string::npos)
            return ok(json_answer(failure(cmd, "Your email address appears to be invalid!")));
        if (!server_password_rule(pass))
            return ok(json_answer(failure(cmd, "Your password must be 8 to 31 characters long, and contain "
                                               "at least one number and one letter!")));
        if (m_accounts.count(mail))
            return ok(json_answer(failure(cmd, "Your email has already been registered!")));
        // Accounts are keyed by address, so the nickname needs a search through all of them; the
        // comparison is exact, including case.
        for (const auto& [email, a] : m_accounts)
            if (a.nickname == fields["nick"])
                return ok(json_answer(failure(cmd, "Your nickname is already taken!")));
        CommunityAccount a;
        a.email = mail;
        a.password = pass;
        a.nickname = fields["nick"];
        // With two accounts present the new id is "102", computed before the insertion below
        // raises the count.
        a.id_hex = std::to_string(100 + m_accounts.size()); // decimal digits read as hex
        a.confirmed = false;
        m_accounts[mail] = a;
        return ok(json_answer({{"isError", false}, {"cmd", cmd}, {"nick", a.nickname}}));
    }

    auto it = m_accounts.find(mail);
    // The end test comes first so that an unknown address is not dereferenced. When known is true,
    // it->second can be used in the branches below.
    const bool known = it != m_accounts.end() && it->second.password == pass;
    if (cmd == "login") {
        // An unknown address and a wrong password get the same message, and the disabled and
        // unconfirmed states are reported just to someone who has the right password.
        if (!known)
            return ok(json_answer(failure(cmd, invalid)));
        if (it->second.disabled)
            return ok(json_answer(
                failure(cmd, "Your account has been disabled, please contact support if this is in error.")));
        if (!it->second.confirmed)
            return ok(json_answer(failure(
                cmd, "You must follow the link in your confimation email to activate your account!")));
        // The password is part of this hash, so the client can recover the account id from the
        // token just with the password and both salts.
        const std::string p1 = fake_md5(fake_md5(mail + m_s1 + pass) + m_s2);
        return ok(json_answer(
            {{"isError", false}, {"cmd", cmd}, {"token", fake_xor32(fake_pad32(it->second.id_hex), p1)}}));
    }
    if (cmd == "initcheck") {
        if (!known)
            return ok(json_answer(failure(cmd, invalid)));
        // Here the hash leaves the password out. The client has to send the id from the login
        // token combined with this second hash, so repeating the login token itself does not pass.
        const std::string p2 = fake_md5(fake_md5(mail + m_s1) + m_s2);
        if (fields["token"] != fake_xor32(fake_pad32(it->second.id_hex), p2))
            return ok(json_answer(failure(cmd, invalid)));
        // The counter makes the text differ at every sign-in. Storing the result replaces the
        // earlier token, so the chat page accepts just the latest one for an address.
        const std::string token = fake_md5("sign-in " + mail + std::to_string(++m_token_counter));
        m_tokens[mail] = token;
        return ok(
            json_answer({{"isError", false}, {"cmd", cmd}, {"token", token}, {"nick", it->second.nickname}}));
    }
    if (cmd == "logout") {
        // No password is checked, and logging out without a token succeeds as well.
        m_tokens.erase(mail);
        return ok(json_answer({{"isError", false}, {"cmd", cmd}}));
    }
    // Reached by an unknown or missing cmd.
    return ok(json_answer(failure(cmd, "There has been a server error - please try again later.")));
}

// Both mail and token must be in the query. The token is not the stored one but a hash of it with
// the salts and the address, so sending the plain sign-in token is refused with 403.
FakeResponse FakeCommunityServer::chat_page(const FakeRequest& request) {
    std::lock_guard lock(m_mutex);
    const auto query = fake_form_decode(request.query);
    const auto mail = query.find("mail");
    const auto token = query.find("token");
    if (mail != query.end() && token != query.end()) {
        auto it = m_tokens.find(mail->second);
        if (it != m_tokens.end() &&
            token->second == fake_md5(it->second + m_s2 + fake_md5(mail->second + m_s1))) {
            const auto account = m_accounts.find(mail->second);
            // The nickname is left empty when the token's address has no account.
            const std::string nick = account == m_accounts.end() ? std::string() : account->second.nickname;
            return page("Community chat", "Welcome to the chat, " + nick + ".");
        }
    }
    FakeResponse refused = page("Refused", "This sign-in is not valid.");
    refused.status = 403;
    return refused;
}

// Serves both subscription routes, with add telling them apart. The address comes from the eMail
// header, not the body; as the list is a set, subscribing twice keeps one entry and removing an
// unknown address changes nothing.
FakeResponse FakeCommunityServer::newsletter(const FakeRequest& request, bool add) {
    std::lock_guard lock(m_mutex);
    const std::string email = request.header("eMail");
    if (m_newsletter_answer == "success") {
        if (add)
            m_newsletter.insert(email);
        else
            m_newsletter.erase(email);
    }
    return ok(m_newsletter_answer, "text/plain");
}

// The paths are tried in turn and the first match answers; whatever is left gets a 404. The mutex
// is taken just around the community URL answer, so the news callback runs without it.
FakeResponse FakeCommunityServer::other_page(const FakeRequest& request) {
    const std::string& path = request.path;
    if (path == "/")
        return page("Pelun community", "The community of Pelun X users.",
                    "<a href=\"/topics.html\">Topics</a>");
    if (path == "/topics.html")
        return page("Community topics", "All topics of the community.");
    if (path == "/pelunchat/forgotpw.php")
        return page("Password recovery", "Enter your e-mail address.");
    const std::string survey = "/!extras/frames/surveyframe.htm";
    // Accepts the survey path behind a prefix, as in "/!en/!extras/frames/surveyframe.htm", but
    // not on its own, since the size must be larger. That size test also keeps the subtraction
    // from going below zero.
    if (path.size() > survey.size() &&
        path.compare(path.size() - survey.size(), survey.size(), survey) == 0 && path.rfind("/!", 0) == 0)
        return page("Survey", "Tell us about your cycle.");
    if (path == "/!extras/redirectforpelun.php") {
        const auto query = fake_form_decode(request.query);
        const auto rd = query.find("rd");
        static const std::map<std::string, std::string> titles = {
            {"2", "Pelun home page"},  {"3", "Feedback"},   {"5", "Frequently asked questions"},
            {"15", "Subscriber blog"}, {"18", "Nutrition"}, {"19", "Help"}};
        // "rd=3" gives the page titled "Feedback"; a missing or unlisted number falls through to
        // the 404 at the end.
        if (rd != query.end())
            if (auto t = titles.find(rd->second); t != titles.end())
                return page(t->second, "Redirect page " + rd->second + ".");
    }
    if (path == "/!extras/getCommunityURL.php") {
        std::lock_guard lock(m_mutex);
        FakeResponse r = ok(m_community_url_body, "text/plain");
        // Replaces the 200 set by ok(), so a test can have this address fail while still sending a
        // body.
        r.status = m_community_url_status;
        return r;
    }
    if (path == "/!extras/pelunx_infobartext.php" && news)
        return ok(news(), "text/plain");
    if (path == "/facebook")
        return page("Pelun X on Facebook", "Like us.");
    FakeResponse missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

} // namespace testsupport
