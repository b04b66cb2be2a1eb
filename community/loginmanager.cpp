/*
 * The community account client (see loginmanager.h).
 */
#include "community/loginmanager.h"

#include "app/director.h"
#include "app/logger.h"
#include "app/state.h"
#include "community/account_secrets.h"
#include "community/registration_popup.h"
#include "community/settings.h"
#include "core/base64.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"

#include <openssl/evp.h>

#include <array>
#include <map>
#include <nlohmann/json.hpp>

namespace community::loginManager {

using namespace platform;

namespace {

// Posts commands to the community server and lets each JSON answer drive the next step. Signing in
// takes two rounds: the token of the login answer yields the user id and a proof, which goes out
// as initcheck, and the token of that answer is stored before the community screen or the chat
// callback takes over. Address, id and nickname are kept as Base64 in the preferences, password
// and token in a protected form. The callbacks sit in one shared state, where completions are
// found by the command that the answer names.
constexpr const char* k_email_key = core::keys::dbem;
constexpr const char* k_password_key = core::keys::dbpw;
constexpr const char* k_id_key = core::keys::dbid;
constexpr const char* k_token_key = core::keys::dbtok;
constexpr const char* k_nick_key = core::keys::dbnn;

using u128 = unsigned __int128;

// A callback without an owner stays in force until it is replaced.
struct OwnedCallback {
    SignInCallback fn;
    std::optional<platform::Guard> owner;
    // The callback in force: none once its owner is gone.
    SignInCallback live() const { return owner && !owner->alive() ? SignInCallback() : fn; }
};

struct ClientState {
    OwnedCallback chat;
    OwnedCallback login;
    // One completion callback per command; a later request replaces it.
    std::map<std::string, CompletionCallback> completions;
};

// Created on first use and shared by all functions here; reset() puts a fresh state in its place.
ClientState& client() {
    static ClientState s;
    return s;
}

std::optional<std::string> read_encoded(const char* key) {
    const std::optional<std::string> stored = core::db_getvaluepref(0, key);
    if (!stored)
        return std::nullopt;
    // A value that is no Base64 text is damaged; it reads as absent.
    return core::base64_decode(*stored);
}

// Base64 is only a storage format here. The password and the token go through write_secret()
// instead.
void write_encoded(const char* key, const std::string& value) {
    if (!core::db_insertpref(0, key, core::base64_encode(value)))
        core::tell_not_saved();
}

// A secret in its protected form, or nothing when it cannot be protected:
// it is then not stored at all rather than stored readable.
void write_secret(const char* key, const std::string& value) {
    // The value is made known to the log before anything else happens with it. The message further
    // down names the key only, never the value.
    app::add_log_secret(value);
    if (std::optional<std::string> form = protect_secret(key, value)) {
        if (!core::db_insertpref(0, key, *form))
            core::tell_not_saved();
    } else {
        app::console(std::string("community: ") + key + " could not be protected and is not stored");
    }
}

// A missing, undecryptable or damaged entry reads as an empty text, so callers cannot tell these
// cases apart.
std::string read_secret(const char* key) {
    const std::optional<std::string> stored = core::db_getvaluepref(0, key);
    if (!stored)
        return {};
    if (is_protected_form(*stored)) {
        // Another device's value (from a restored backup) does not decrypt
        // here: the user signs in again.
        std::optional<std::string> value = unprotect_secret(key, *stored);
        if (value)
            app::add_log_secret(*value);
        return value.value_or(std::string());
    }
    // The readable form of older versions: taken once and stored protected.
    std::optional<std::string> value = core::base64_decode(*stored);
    if (!value)
        return {};
    // Writing the value back replaces the readable form, so the next read takes the protected
    // branch above. An empty value is not converted.
    if (!value->empty())
        write_secret(key, *value);
    return *value;
}

std::string sign_in_token() {
    return read_secret(k_token_key);
}

// An empty token is ignored and leaves the stored one in place.
void set_sign_in_token(const std::string& token) {
    if (!token.empty())
        write_secret(k_token_key, token);
}

// A field of another type counts as missing: a token sent as a number gives nothing, where a
// direct conversion to a string would throw.
std::optional<std::string> text_field(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Only texts from the known list reach the user as the server sent them; anything else becomes the
// general message. The id and the token are dropped, while address and password stay for another
// attempt.
void failure_alert(const std::optional<std::string>& msg) {
    const std::string message = msg && is_known_server_message(*msg) ? *msg : l10n::lg("lg_try_again_later");
    clearTokenAndID();
    native::showAlert(l10n::lg("lg_error"), message, {l10n::lg("lg_ok")});
}

// The login proof of a `login` answer's token; sends `initcheck` when the
// token gives a user id.
void prove_login(const std::string& token) {
    const CommunitySettings& s = settings();
    const std::string e = getUserEmail();
    const std::string p = getUserPassword();
    // The token XORed with this digest is the user id in hex. XOR undoes itself: a token digit 9
    // against a digest digit c gives 5, and 5 against c gives 9 again. Address and password come
    // from storage, so they must be the ones sent with the login.
    const std::string p1 = md5_hex(md5_hex(e + s.salt1 + p) + s.salt2);
    const std::optional<std::string> u = hex_xor(token, p1);
    if (!u)
        return;
    const std::string id = hex_to_decimal(*u);
    // From here on isSignedIn() answers true, although initcheck is still to be answered; an error
    // answer to it clears the id again.
    setUserID(id);
    // The second digest leaves out the password, so it differs from the first, and the id is mixed
    // with it to form the proof.
    const std::string p2 = md5_hex(md5_hex(e + s.salt1) + s.salt2);
    // The result can be dereferenced without a test: the id was made from 32 hex digits, so it is
    // a non-empty decimal number that fits into 128 bits.
    const std::optional<std::string> check = hex_xor(*decimal_to_hex32(id), p2);
    if (!check)
        return;
    RequestParams params;
    params.email = e;
    params.password = p;
    params.token = *check;
    request("initcheck", params);
}

// Returns -1 for anything that is no hex digit. hex_xor() rejects its input on that,
// hex_to_decimal() stops reading there.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// ---- The account ----------------------------------------------------------------

std::string getUserEmail() {
    return read_encoded(k_email_key).value_or(std::string());
}

// An empty address does not erase the stored one; erasing is the work of clearCredentials(). The
// other setters of the account follow the same rule.
void setUserEmail(const std::string& email) {
    if (!email.empty())
        write_encoded(k_email_key, email);
}

std::string getUserPassword() {
    return read_secret(k_password_key);
}

void setUserPassword(const std::string& password) {
    if (!password.empty())
        write_secret(k_password_key, password);
}

// Keeps "no id" apart from an id, which isSignedIn() relies on.
std::optional<std::string> getUserID() {
    return read_encoded(k_id_key);
}

void setUserID(const std::string& id) {
    if (!id.empty())
        write_encoded(k_id_key, id);
}

std::optional<std::string> getNickName() {
    return read_encoded(k_nick_key);
}

void setNickName(const std::string& nickname) {
    if (!nickname.empty())
        write_encoded(k_nick_key, nickname);
}

// The nickname is not among the deleted keys and outlasts a logout.
void clearCredentials() {
    for (const char* key : {k_email_key, k_password_key, k_id_key, k_token_key})
        if (!core::db_deletepref(0, key))
            core::tell_not_saved();
}

// Ends the session only: address and password remain, so the sign-in form can still be filled with
// them.
void clearTokenAndID() {
    if (!core::db_deletepref(0, k_id_key))
        core::tell_not_saved();
    if (!core::db_deletepref(0, k_token_key))
        core::tell_not_saved();
}

// Looks at the stored id and asks no server. A damaged id reads as absent and so counts as signed
// out.
bool isSignedIn() {
    return getUserID().has_value();
}

// ---- Commands ----------------------------------------------------------------------

void request(const std::string& command, const RequestParams& params) {
    // Without an address nothing is sent, and the completion callback is not recorded either.
    if (!params.email)
        return;
    if (params.onComplete)
        client().completions[command] = params.onComplete;
    // A new sign-in starts without the token of the last one, so an attempt that fails or gets no
    // answer leaves no old token behind.
    if (command == "login")
        if (!core::db_deletepref(0, k_token_key))
            core::tell_not_saved();
    network::RequestParams http;
    http.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept-Language", "en-US"}};
    http.body = form_body(command, params);
    // The body holds the address and the password: it goes to the community
    // server only, never where a redirect points.
    http.redirects = network::Redirects::none;
    // One listener serves every command. It tells the answers apart by the cmd field they carry,
    // not by the request they belong to.
    network::request(settings().server + k_auth_path, "POST", networkListener, std::move(http));
}

std::string getChatURL() {
    const CommunitySettings& s = settings();
    const std::string e = getUserEmail();
    // The address carries a digest over the token, the salts and the mail address instead of the
    // token itself. As the digest goes into the link, it is made known to the log as a secret too.
    const std::string c = md5_hex(sign_in_token() + s.salt2 + md5_hex(e + s.salt1));
    app::add_log_secret(c);
    return s.server + k_chat_path + "?mail=" + form_encode(e) + "&token=" + c;
}

// Each call replaces the previous callback along with its owner; an empty callback clears the
// slot.
void setChatCallback(SignInCallback callback, std::optional<platform::Guard> owner) {
    client().chat = OwnedCallback{std::move(callback), std::move(owner)};
}

void setLoginCallback(SignInCallback callback, std::optional<platform::Guard> owner) {
    client().login = OwnedCallback{std::move(callback), std::move(owner)};
}

void requestPassword() {
    native::openURL(settings().server + k_forgotpw_path);
}

void networkListener(const Event& event) {
    // An event without a phase is taken as finished; one with any phase other than "ended" is
    // skipped.
    const std::string phase = event.text("phase");
    if (!phase.empty() && phase != "ended")
        return;
    if (auto it = event.data.find("isError"); it != event.data.end() && it->is_boolean() && it->get<bool>())
        return; // no answer: nothing here
    const std::string body = event.text("response");
    if (body.empty())
        return;
    // Parsing is told not to throw. Broken JSON gives a discarded value, which is no object and
    // ends the handling on the next line.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object())
        return;
    auto flag = j.find("isError");
    // Only a boolean true marks an error; a missing flag or one of another type counts as success.
    const bool is_error = flag != j.end() && flag->is_boolean() && flag->get<bool>();
    const std::string cmd = text_field(j, "cmd").value_or(std::string());
    // The callbacks in force when the answer arrives; a callback may
    // replace them while it runs.
    const SignInCallback chat = client().chat.live();
    const SignInCallback login = client().login.live();

    if (is_error) {
        native::setActivityIndicator(native::Indicator::off);
        // The account is cleared on logout even when the server reports an error, so the user is
        // signed out on this device either way.
        if (cmd == "logout") {
            clearCredentials();
        } else if (cmd == "login" && chat) {
            // A live chat callback hears of the failed login itself, in place of the alert. The id
            // and token are dropped in both cases.
            clearTokenAndID();
            chat(false);
        } else {
            failure_alert(text_field(j, "msg"));
        }
    } else {
        // Any successful answer may carry a nickname, whatever its command, and it replaces the
        // stored one.
        if (auto nick = text_field(j, "nick"))
            setNickName(*nick);
        const std::optional<std::string> token = text_field(j, "token");
        if (cmd == "logout") {
            clearCredentials();
        } else if (cmd == "register") {
            registrationPopup::show();
        } else if (cmd == "login" && token) {
            prove_login(*token);
        } else if (cmd == "initcheck" && token) {
            set_sign_in_token(*token);
            // The login callback comes first so that the sign-in screen can remove itself before
            // the next screen opens.
            if (login)
                login(true);
            // With a live chat callback the next step is left to it; otherwise the busy indicator
            // is switched off and the community screen opens here.
            if (chat) {
                chat(true);
            } else {
                native::setActivityIndicator(native::Indicator::off);
                app::director().changeScene(core::scenes::community);
            }
        }
    }

    // Runs after the handling above, for success and error alike. The entry stays in the map and
    // serves later answers to the same command until a request replaces it.
    auto it = client().completions.find(cmd);
    if (it != client().completions.end() && it->second) {
        // Called through a copy, because the callback may send the same command again and so
        // overwrite the entry while it is running.
        const CompletionCallback done = it->second;
        done(Completion{is_error, cmd});
    }
}

// ---- Building blocks ------------------------------------------------------------------

std::string md5_hex(std::string_view text) {
    // MD5 gives 16 bytes and so 32 lower-case digits. On failure the result is empty, which
    // hex_xor() then refuses as too short, and prove_login() stops.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_md5(), nullptr) != 1)
        return {};
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        // The high half of the byte comes first: 0x3f becomes "3f".
        out += k_digits[digest[i] >> 4];
        out += k_digits[digest[i] & 15];
    }
    return out;
}

std::optional<std::string> hex_xor(std::string_view a, std::string_view b) {
    // Works on the first 32 digits and ignores what follows. Input may be in either case; the
    // output is lower case.
    if (a.size() < 32 || b.size() < 32)
        return std::nullopt;
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (std::size_t i = 0; i < 32; ++i) {
        const int x = hex_value(a[i]), y = hex_value(b[i]);
        if (x < 0 || y < 0)
            return std::nullopt;
        out[i] = k_digits[x ^ y];
    }
    return out;
}

std::string hex_to_decimal(std::string_view hex) {
    u128 n = 0;
    // 32 hex digits are 128 bits, just what the number holds, so the shift loses nothing. For "ff"
    // the value goes from 15 to 15 * 16 + 15 = 255.
    for (char c : hex.substr(0, 32)) {
        const int v = hex_value(c);
        if (v < 0)
            break;
        n = n << 4 | static_cast<u128>(v);
    }
    // The loop below writes no digit for zero, so zero is answered here.
    if (n == 0)
        return "0";
    std::string out;
    while (n > 0) {
        // The remainders come lowest digit first, 5, 5 and 2 for 255, so each one goes to the
        // front.
        out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
        n /= 10;
    }
    return out;
}

std::optional<std::string> decimal_to_hex32(std::string_view decimal) {
    if (decimal.empty())
        return std::nullopt;
    u128 n = 0;
    const u128 max = ~static_cast<u128>(0);
    for (char c : decimal) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Tests for overflow before multiplying, as the wrapped result would not show it. With a
        // maximum of 255 and n at 25, a 5 passes because (255 - 5) / 10 is 25, while a 6 is
        // refused because 249 / 10 is 24.
        if (n > (max - d) / 10)
            return std::nullopt;
        n = n * 10 + d;
    }
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string out(32, '0');
    // Fills from the right and leaves the leading zeros: "255" gives thirty zeros and then "ff".
    for (int i = 31; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = k_digits[static_cast<int>(n & 15)];
        n >>= 4;
    }
    return out;
}

std::string form_encode(std::string_view value) {
    static constexpr char k_digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : value) {
        // The unsigned form matters for bytes above 127: with a signed char the shift below could
        // give a negative index.
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            // A space becomes a plus sign, as usual in form data: "a b@c" turns into "a+b%40c".
            out += '+';
        } else {
            out += '%';
            out += k_digits[c >> 4];
            out += k_digits[c & 15];
        }
    }
    return out;
}

std::string form_body(const std::string& command, const RequestParams& params) {
    // Command, token and version are always present, the token as an empty value if none is given.
    // The other fields appear only when they are set.
    std::string body = "cmd=" + form_encode(command) + "&token=" + form_encode(params.token.value_or("")) +
                       "&version=" + form_encode(k_protocol_version);
    if (params.email)
        body += "&mail=" + form_encode(*params.email);
    if (params.nickname)
        body += "&nick=" + form_encode(*params.nickname);
    if (params.password)
        body += "&pass=" + form_encode(*params.password);
    return body;
}

// The whole text must match to the letter; one changed character and failure_alert() shows its
// general message instead.
bool is_known_server_message(std::string_view message) {
    static constexpr std::array<std::string_view, 8> k_messages = {
        "Your password must be 8 to 31 characters long, and contain at least one number and one letter!",
        "Your nickname is already taken!",
        "Your email has already been registered!",
        "Your email address appears to be invalid!",
        "There has been a server error - please try again later.",
        "Your login details appear to be invalid, please check them and try again.",
        "Your account has been disabled, please contact support if this is in error.",
        "You must follow the link in your confimation email to activate your account!",
    };
    for (std::string_view known : k_messages)
        if (message == known)
            return true;
    return false;
}

// Forgets the callbacks only; the stored account is untouched.
void reset() {
    client() = ClientState{};
}

} // namespace community::loginManager
