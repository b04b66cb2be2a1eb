/*
 * The community account client `loginManager`: keeps the user's account on
 * the community server in device-wide preferences and runs the server's
 * account commands `register`, `login`, `initcheck` and `logout` (form
 * POSTs with JSON answers).
 *
 * The account: "!dbem!" (e-mail), "!dbid!" (user id) and "!dbnn!"
 * (nickname) hold the Base64 text of their value, as the rest of the app
 * reads them; "!dbpw!" (password) and "!dbtok!" (sign-in token) hold the
 * protected form of account_secrets.h. A plain Base64 password or token of
 * an older version is still read, and written back protected; a protected
 * value that does not decrypt on this device reads as absent, so the user
 * signs in again. None of these secrets, the proof values or the chat
 * address is written to the log.
 *
 * Signing in: `login` gives a token T from which the user id follows by the
 * login proof, which only the holder of e-mail and password can compute:
 *   P1 = H(H(e + S1 + p) + S2), id = X(T, P1) read as a hexadecimal number,
 *   P2 = H(H(e + S1) + S2), initcheck token = X(id in 32 hex digits, P2),
 * with H the MD5 digest in lower-case hexadecimal, X the digit-wise
 * exclusive or of the first 32 hexadecimal digits and S1, S2 the salts of
 * the settings. The `initcheck` answer then carries the sign-in token. User
 * ids are kept as decimal text of up to 128 bits, so no id is too large.
 *
 * Answers are matched to their handling by their command alone. The chat
 * and login callbacks belong to the screens that set them; those screens
 * hand in guarded callbacks and clear them when they leave.
 */
#pragma once

#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace community::loginManager {

inline constexpr const char* k_auth_path = "/pelunchat/mob/mobauth.php";
inline constexpr const char* k_chat_path = "/pelunchat/mob/mobchat.php";
inline constexpr const char* k_forgotpw_path = "/pelunchat/forgotpw.php";
// The same pages on the staging copy of the server; this build uses the live ones.
inline constexpr const char* k_stage_auth_path = "/PLX/pelunchat_stage/mob/mobauth.php";
inline constexpr const char* k_stage_chat_path = "/PLX/pelunchat_stage/mob/mobchat.php";
inline constexpr const char* k_protocol_version = "0.0";

// What a completion callback hears: the answer's flag and command.
struct Completion {
    bool isError = false;
    std::string command;
};
using CompletionCallback = std::function<void(const Completion&)>;
// true when the sign-in completed, false when it failed.
using SignInCallback = std::function<void(bool)>;

struct RequestParams {
    // Without an e-mail nothing is sent; the empty text counts as one.
    std::optional<std::string> email;
    std::optional<std::string> password;
    std::optional<std::string> nickname;
    std::optional<std::string> token;
    CompletionCallback onComplete;
};

// ---- The account --------------------------------------------------------------
std::string getUserEmail();
void setUserEmail(const std::string& email);
std::string getUserPassword();
void setUserPassword(const std::string& password);
std::optional<std::string> getUserID();
void setUserID(const std::string& id);
std::optional<std::string> getNickName();
void setNickName(const std::string& nickname);
// Removes e-mail, password, id and token; the nickname stays.
void clearCredentials();
void clearTokenAndID();
bool isSignedIn();

// ---- Commands ----------------------------------------------------------------
void request(const std::string& command, const RequestParams& params);
// The chat page's address for the stored account and sign-in token.
std::string getChatURL();
// A callback with an owner's guard counts only while its owner lives, so a
// screen that went without clearing its callback cannot hold on to answers.
void setChatCallback(SignInCallback callback, std::optional<platform::Guard> owner = std::nullopt);
void setLoginCallback(SignInCallback callback, std::optional<platform::Guard> owner = std::nullopt);
// Opens the password-reset page in the system browser.
void requestPassword();

// The handler of every answer (the client's network listener).
void networkListener(const platform::Event& event);

// ---- Building blocks, for the screens and the tests ---------------------------
// The MD5 digest of the bytes of a text in 32 lower-case hexadecimal digits.
std::string md5_hex(std::string_view text);
// The digit-wise exclusive or of the first 32 hexadecimal digits of two
// texts; nothing when either is shorter or holds a non-digit there.
std::optional<std::string> hex_xor(std::string_view a, std::string_view b);
// The decimal text of a number of up to 32 hexadecimal digits, and back to
// 32 lower-case digits with leading zeros (nothing for a text that is no
// decimal number below 2^128).
std::string hex_to_decimal(std::string_view hex);
std::optional<std::string> decimal_to_hex32(std::string_view decimal);
// Form encoding of a value: unreserved characters stay, a space becomes
// "+", every other byte "%" and two upper-case hexadecimal digits.
std::string form_encode(std::string_view value);
// The request body of a command.
std::string form_body(const std::string& command, const RequestParams& params);
// True for the server's failure texts that the app shows as they come.
bool is_known_server_message(std::string_view message);

// Forgets the callbacks (a new run, in tests).
void reset();

} // namespace community::loginManager
