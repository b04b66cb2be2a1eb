/*
 * The community account client against the loopback community server: the
 * stored account and its protected secrets, the request bodies, the login
 * proof with the user id it yields, the sign-in token and the chat address
 * the server accepts, the failure answers and the callbacks.
 */
#include "app/config.h"
#include "community/account_fixture.h"
#include "community/account_secrets.h"
#include "community/loginmanager.h"
#include "community/registration_popup.h"
#include "community/settings.h"
#include "core/base64.h"
#include "core/db.h"
#include "platform/device/credentials.h"
#include "platform/native/native.h"
#include "platform/net/http.h"

#include <gtest/gtest.h>

using namespace platform;
using communitytest::AccountFixture;
using communitytest::k_email;
using communitytest::k_nickname;
using communitytest::k_password;
namespace lm = community::loginManager;

namespace {

// Tests on the client and the loopback server together: a request goes out through lm::request,
// serve() carries it and its follow-ups to their end, and the checks then compare what the server
// received with what the client stored, alerted or called back.
class AccountTest : public AccountFixture {
  protected:
    // The last command the server received.
    testsupport::CommunityCommand last_command() const {
        const auto commands = m_server->commands();
        // Without any command received the result is an empty one, so a check on a field of it
        // fails instead of reading past the list.
        return commands.empty() ? testsupport::CommunityCommand{} : commands.back();
    }
    std::vector<std::string> command_names() const {
        std::vector<std::string> names;
        for (const auto& c : m_server->commands())
            names.push_back(c.at("cmd"));
        return names;
    }
    // The account is stored before the request, as a sign-in from the screen leaves it. serve()
    // also waits for the initcheck that the client sends by itself after a good login.
    void sign_in(const std::string& email = k_email, const std::string& password = k_password) {
        store_account(email, password);
        lm::RequestParams params;
        params.email = email;
        params.password = password;
        lm::request("login", params);
        serve();
    }
};

} // namespace

TEST(CommunityBase64, RoundTripsAndRefusesWhatIsNoBase64) {
    // One, two and three bytes cover the three forms of padding. The last text needs its explicit
    // length, since it begins with a zero byte and would otherwise be empty.
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                     std::string("ann@example.org"), std::string("\x00\xff\x10", 3)}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(core::base64_decode(core::base64_encode(bytes)), bytes);
    }
    EXPECT_EQ(core::base64_encode("ann@example.org"), "YW5uQGV4YW1wbGUub3Jn");
    // Wrong lengths, padding in the middle, a blank and a colon are refused. "YR==" fails on its
    // unused bits: R is 010001, of which two bits complete the letter a and the remaining 0001
    // should be zero, as in "YQ==". "YWE=" leaves no such bits and gives "aa".
    for (const char* text : {"YW5", "YW5u=", "Y=5u", "YW5u QGV4", "p1:YW5u", "YR==", "YWE="}) {
        SCOPED_TRACE(text);
        if (std::string(text) == "YWE=")
            EXPECT_EQ(core::base64_decode(text), std::string("aa"));
        else
            EXPECT_FALSE(core::base64_decode(text).has_value());
    }
}

TEST(CommunityBuildingBlocks, DigestExclusiveOrAndIds) {
    // RFC 1321's own test values.
    EXPECT_EQ(lm::md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(lm::md5_hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");

    struct XorCase {
        const char* a;
        const char* b;
        // No value means that the input was refused.
        std::optional<std::string> result;
    };
    const std::string ones(32, '1');
    // Digits are combined one by one, 0 with 1 giving 1 and f with 1 giving e. Capitals are read
    // and come out small, whatever follows the 32nd digit is ignored, and 31 digits or a letter
    // beyond f give no result.
    const std::vector<XorCase> xors = {
        {"0123456789abcdef0123456789ABCDEF", "11111111111111111111111111111111",
         "1032547698badcfe1032547698badcfe"},
        {"ffffffffffffffffffffffffffffffffEXTRA", "00000000000000000000000000000000", std::string(32, 'f')},
        {"0123456789abcdef0123456789abcde", "11111111111111111111111111111111", std::nullopt},
        {"0123456789abcdef0123456789abcdeg", "11111111111111111111111111111111", std::nullopt},
    };
    for (const XorCase& c : xors) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(lm::hex_xor(c.a, c.b), c.result);
    }

    struct IdCase {
        const char* hex;
        const char* decimal;
    };
    // The hexadecimal 2a is 2 * 16 + 10 = 42. The ids around 2^64 show that no machine integer may
    // be used on the way, as it would wrap to 0.
    const std::vector<IdCase> ids = {
        {"0000000000000000000000000000002a", "42"},
        {"00000000000000000000000000000000", "0"},
        {"0000000000000000ffffffffffffffff", "18446744073709551615"},
        // Past 64 bits: kept whole, as text.
        {"00000000000000010000000000000000", "18446744073709551616"},
        {"ffffffffffffffffffffffffffffffff", "340282366920938463463374607431768211455"},
    };
    for (const IdCase& c : ids) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(lm::hex_to_decimal(c.hex), c.decimal);
        // The way back has to fill up with zeros to 32 digits, so that the result can be combined
        // with a digest of the same length.
        EXPECT_EQ(lm::decimal_to_hex32(c.decimal), std::string(c.hex));
    }
    // One more than the largest id above; it would need a 33rd digit.
    EXPECT_FALSE(lm::decimal_to_hex32("340282366920938463463374607431768211456").has_value()) << "2^128";
    EXPECT_FALSE(lm::decimal_to_hex32("12a").has_value());

    // A blank becomes a plus sign, so a real plus has to be escaped as %2B or the server would
    // read it as a blank.
    EXPECT_EQ(lm::form_encode("a b&c+d=e%f~_.-"), "a+b%26c%2Bd%3De%25f~_.-");
    // The escape works on bytes: the last letter has two in UTF-8, C3 and AB.
    EXPECT_EQ(lm::form_encode("Zoë"), "Zo%C3%AB");
}

TEST_F(AccountTest, TheAccountIsStoredEncodedAndTheSecretsProtected) {
    EXPECT_EQ(lm::getUserEmail(), "");
    EXPECT_EQ(lm::getUserPassword(), "");
    EXPECT_FALSE(lm::getUserID());
    EXPECT_FALSE(lm::getNickName());
    EXPECT_FALSE(lm::isSignedIn());

    lm::setUserEmail(k_email);
    lm::setUserPassword(k_password);
    lm::setUserID("42");
    lm::setNickName(k_nickname);
    // The e-mail, the id and the nickname are merely encoded and can be read back by anyone with
    // the database; the password has to take the protected form checked below.
    EXPECT_EQ(pref("!dbem!"), core::base64_encode(k_email));
    EXPECT_EQ(pref("!dbid!"), core::base64_encode("42"));
    EXPECT_EQ(pref("!dbnn!"), core::base64_encode(k_nickname));
    const std::string stored = pref("!dbpw!");
    EXPECT_TRUE(community::is_protected_form(stored)) << stored;
    // Neither the password itself nor its plain Base64 may appear in the database.
    EXPECT_EQ(stored.find(k_password), std::string::npos);
    EXPECT_NE(stored, core::base64_encode(k_password));
    EXPECT_EQ(lm::getUserPassword(), k_password);
    // The user id is enough to count as signed in; no token has been stored here.
    EXPECT_TRUE(lm::isSignedIn());

    // The empty text changes nothing.
    lm::setUserEmail("");
    lm::setUserPassword("");
    lm::setUserID("");
    lm::setNickName("");
    EXPECT_EQ(lm::getUserEmail(), k_email);
    EXPECT_EQ(lm::getUserPassword(), k_password);
    EXPECT_EQ(lm::getUserID(), std::optional<std::string>("42"));
    EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname));

    // Dropping the token and the id ends the sign-in but keeps the password, so a new attempt
    // needs no typing. Only clearCredentials removes the e-mail and the password.
    lm::clearTokenAndID();
    EXPECT_FALSE(lm::isSignedIn());
    EXPECT_EQ(lm::getUserPassword(), k_password);
    lm::clearCredentials();
    EXPECT_EQ(lm::getUserEmail(), "");
    EXPECT_EQ(lm::getUserPassword(), "");
    EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname)) << "the nickname outlives a logout";
}

TEST_F(AccountTest, OlderReadableSecretsAreTakenOnceAndForeignOnesReadAsAbsent) {
    // An older version kept the password as plain Base64.
    EXPECT_TRUE(core::db_insertpref(0, "!dbpw!", core::base64_encode("old pass 1")));
    EXPECT_EQ(lm::getUserPassword(), "old pass 1");
    // The read itself replaces the old form, so the second read below already goes through the
    // protected one.
    EXPECT_TRUE(community::is_protected_form(pref("!dbpw!"))) << "written back protected";
    EXPECT_EQ(lm::getUserPassword(), "old pass 1");

    struct Case {
        const char* label;
        std::string stored;
    };
    // A value that is valid in itself, but made for the token's preference. The name of the
    // preference takes part in the protection, so moving the value to another one must make it
    // unreadable.
    const std::string other_key = *community::protect_secret("!dbtok!", "moved between keys");
    // The mark "p1:" introduces the protected form. The first two values carry it and fail on what
    // follows; the last has neither the mark nor valid Base64, because of its blank, and so is not
    // taken for an older password either.
    const std::vector<Case> cases = {
        {"damaged text", "p1:not base64!"},
        {"too short", "p1:" + core::base64_encode("short")},
        {"a token's value under the password's key", other_key},
        {"neither form", "plain words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(core::db_insertpref(0, "!dbpw!", c.stored));
        // An unreadable secret looks just like one that was not stored: the empty text, without an
        // error.
        EXPECT_EQ(lm::getUserPassword(), "");
    }

    // A backup restored on another device: this installation's key differs.
    lm::setUserPassword(k_password);
    const std::string from_here = pref("!dbpw!");
    CredentialStore store = credentials();
    // Replacing the stored key with 32 other bytes imitates the other device. The preference is
    // unchanged, yet it no longer opens.
    ASSERT_TRUE(store.set(community::k_account_key_name, core::base64_encode(std::string(32, 'k'))));
    EXPECT_EQ(lm::getUserPassword(), "") << from_here;
}

TEST_F(AccountTest, ACommandIsAFormInTheOrderTheServerReads) {
    lm::RequestParams params;
    // The texts hold the characters that would break a form apart. In the password, & becomes %26,
    // + becomes %2B, = becomes %3D, % becomes %25 and the blank a plus sign.
    params.email = "a&b+c=d%e f@example.org";
    params.password = "p&ss+w=rd%1 x";
    params.nickname = "Zoë";
    lm::request("register", params);
    serve();
    const auto bodies = m_server->bodies();
    ASSERT_EQ(bodies.size(), 1u);
    // The fixed order is cmd, token, version, mail, nick, pass. The token is sent even when empty,
    // whereas a nickname or password that was not given is left out, as the logout further down
    // shows.
    EXPECT_EQ(bodies[0],
              "cmd=register&token=&version=0.0&mail=a%26b%2Bc%3Dd%25e+f%40example.org&nick=Zo%C3%AB"
              "&pass=p%26ss%2Bw%3Drd%251+x");
    const auto c = last_command();
    EXPECT_EQ(c.at("mail"), *params.email) << "the server reads the text unchanged";
    EXPECT_EQ(c.at("pass"), *params.password);
    const auto requests = m_server->http().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/pelunchat/mob/mobauth.php");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Accept-Language"), "en-US");

    // Without an e-mail nothing goes out and no callback is kept; the empty
    // text is an e-mail.
    bool called = false;
    lm::RequestParams none;
    // If this callback were kept in spite of the refused request, the answer to the next logout
    // would call it; the check at the end rules that out.
    none.onComplete = [&](const lm::Completion&) { called = true; };
    lm::request("logout", none);
    serve();
    EXPECT_EQ(m_server->commands().size(), 1u);
    lm::RequestParams empty;
    empty.email = "";
    lm::request("logout", empty);
    serve();
    ASSERT_EQ(m_server->commands().size(), 2u);
    EXPECT_EQ(m_server->bodies()[1], "cmd=logout&token=&version=0.0&mail=");
    EXPECT_FALSE(called);
}

TEST_F(AccountTest, ASignInFindsTheUserIdAndStoresTheSignInToken) {
    // The ids range from a small one to one of full 128 bits, so the login has to carry the id as
    // text from the server's answer to the stored preference.
    struct Case {
        const char* label;
        std::string id_hex;
        std::string id;
    };
    const std::vector<Case> cases = {
        {"a small id", "2a", "42"},
        {"the largest 64-bit id", "ffffffffffffffff", "18446744073709551615"},
        {"an id past 64 bits", "1234567890abcdef1234567890abcdef", "24197857200151252728969465429440056815"},
    };
    // The community screen opens on its info page, which sends nothing.
    app::plxconfig().com_first = "info";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The server's list grows over the cases; cleared here, it holds just this case's commands
        // when their order is compared.
        m_server->clear_commands();
        add_ann(c.id_hex);
        bool login_called = false;
        // Takes over the reported result, so a callback that reports a failure does not pass for a
        // success.
        lm::setLoginCallback([&](bool ok) { login_called = ok; });
        sign_in();
        EXPECT_EQ(command_names(), (std::vector<std::string>{"login", "initcheck"}));
        EXPECT_EQ(lm::getUserID(), std::optional<std::string>(c.id));
        EXPECT_EQ(pref("!dbid!"), core::base64_encode(c.id));
        const std::string token = m_server->sign_in_token(k_email);
        ASSERT_FALSE(token.empty()) << "the server took the initcheck token";
        EXPECT_TRUE(community::is_protected_form(pref("!dbtok!")));
        // The token opens the chat, so like the password it must not stand readable in the
        // database.
        EXPECT_EQ(pref("!dbtok!").find(token), std::string::npos);
        EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname));
        EXPECT_TRUE(login_called);
        EXPECT_EQ(current(), "pelun-community") << "without a chat waiting the community screen opens";
        // The chat page takes the address built from the sign-in token.
        auto chat = m_server->http().requests().size();
        network::request(lm::getChatURL(), "GET", [](const Event&) {});
        serve();
        const auto requests = m_server->http().requests();
        ASSERT_GT(requests.size(), chat);
        EXPECT_EQ(requests.back().path, "/pelunchat/mob/mobchat.php");
        // The callback refers to a local of this round and has to be removed before that goes out
        // of scope.
        lm::setLoginCallback({});
        // Leaves the community screen, so that the next case cannot pass because it is still open.
        open("pelun");
    }
}

TEST_F(AccountTest, TheChatPageTakesOnlyTheRightToken) {
    add_ann();
    // Even an empty callback counts as a waiting chat, which keeps the sign-in from opening the
    // community screen.
    lm::setChatCallback([](bool) {});
    sign_in();
    int status = 0;
    network::request(lm::getChatURL(), "GET",
                     [&](const Event& e) { status = static_cast<int>(e.number("status")); });
    serve();
    EXPECT_EQ(status, 200);
    const std::string good = lm::getChatURL();
    // Changes just the last digit of the token: 0 becomes 1, anything else becomes 0, so the two
    // addresses are sure to differ.
    const std::string bad = good.substr(0, good.size() - 1) + (good.back() == '0' ? "1" : "0");
    network::request(bad, "GET", [&](const Event& e) { status = static_cast<int>(e.number("status")); });
    serve();
    EXPECT_EQ(status, 403);
    EXPECT_NE(good.find("?mail=ann%40example.org&token="), std::string::npos);
}

// The login's token has to be a text of 32 hexadecimal digits to yield an id. The cases miss that
// by one digit, by a foreign letter, by a missing field and by a number in place of the text;
// after each of them the client stops before the initcheck and shows nothing.
TEST_F(AccountTest, ALoginTokenThatGivesNoIdEndsTheSignInSilently) {
    struct Case {
        const char* label;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"too short", R"({"isError":false,"cmd":"login","token":"0123456789abcdef0123456789abcde"})"},
        {"not hexadecimal", R"({"isError":false,"cmd":"login","token":"0123456789abcdef0123456789abcdeZ"})"},
        {"no token", R"({"isError":false,"cmd":"login"})"},
        {"a token that is no text", R"({"isError":false,"cmd":"login","token":12345})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_server->clear_commands();
        m_server->replace_answer("login", c.answer);
        bool completed = false;
        store_account(k_email, k_password);
        lm::RequestParams params;
        params.email = k_email;
        params.password = k_password;
        // Records success as the callback sees it: the answer itself reports no error, even though
        // no id came out of it.
        params.onComplete = [&](const lm::Completion& done) { completed = !done.isError; };
        lm::request("login", params);
        serve();
        EXPECT_EQ(command_names(), std::vector<std::string>{"login"}) << "no initcheck";
        EXPECT_FALSE(lm::getUserID());
        EXPECT_TRUE(native::alerts().empty());
        EXPECT_TRUE(completed) << "the completion callback still hears the answer";
    }
}

TEST_F(AccountTest, FailureAnswersShowTheServerTextOnlyWhenItIsKnown) {
    struct Case {
        const char* label;
        std::string msg;
        std::string shown;
    };
    const std::string known = "Your nickname is already taken!";
    // The server's text has to match a known one in full. A full stop in place of the exclamation
    // mark is enough to bring up the general message, so markup or internals from the server do
    // not reach the user.
    const std::vector<Case> cases = {
        {"a known text", known, known},
        {"one character off", "Your nickname is already taken.", "Please try again later."},
        {"a text of the server's own", "<b>Fatal</b> error in line 7", "Please try again later."},
        {"no text", "", "Please try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        native::reset();
        // Signs the client in first; without an id there would be nothing for the failure to
        // remove.
        lm::setUserID("42");
        nlohmann::json answer = {{"isError", true}, {"cmd", "register"}};
        // For the empty case the field is left out altogether.
        if (!c.msg.empty())
            answer["msg"] = c.msg;
        m_server->replace_answer("register", answer.dump());
        lm::RequestParams params;
        params.email = k_email;
        lm::request("register", params);
        serve();
        const auto alerts = native::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].message, c.shown);
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_FALSE(lm::isSignedIn()) << "a failure removes the id and the token";
        EXPECT_FALSE(community::registrationPopup::isOpen());
    }
}

TEST_F(AccountTest, AFailedLoginWhileTheChatWaitsTellsTheChatAndNoOneElse) {
    store_account(k_email, "wrong1");
    lm::setUserID("42");
    // Three states are needed: no value means the chat was not told at all, which differs from
    // being told of a failure.
    std::optional<bool> chat;
    lm::setChatCallback([&](bool ok) { chat = ok; });
    lm::RequestParams params;
    params.email = k_email;
    params.password = "wrong1";
    lm::request("login", params);
    serve();
    EXPECT_EQ(chat, std::optional<bool>(false));
    EXPECT_TRUE(native::alerts().empty()) << "the community screen alerts itself";
    EXPECT_FALSE(lm::isSignedIn());
    EXPECT_EQ(lm::getUserPassword(), "wrong1") << "e-mail and password stay for the next attempt";

    // Without a chat waiting the same answer alerts with the server's text.
    lm::setChatCallback({});
    lm::request("login", params);
    serve();
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].message,
              "Your login details appear to be invalid, please check them and try again.");
}

TEST_F(AccountTest, ALogoutRemovesTheAccountWhateverTheAnswer) {
    // A logout is final on the device even if the server reports an error: the account goes, the
    // nickname stays, and the error brings no alert, unlike that of a failed registration.
    for (const std::string& answer : {std::string(R"({"isError":false,"cmd":"logout"})"),
                                      std::string(R"({"isError":true,"cmd":"logout"})")}) {
        SCOPED_TRACE(answer);
        native::reset();
        store_account(k_email, k_password);
        lm::setUserID("42");
        lm::setNickName(k_nickname);
        m_server->replace_answer("logout", answer);
        lm::RequestParams params;
        params.email = k_email;
        lm::request("logout", params);
        serve();
        EXPECT_EQ(lm::getUserEmail(), "");
        EXPECT_EQ(lm::getUserPassword(), "");
        EXPECT_FALSE(lm::isSignedIn());
        EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname));
        EXPECT_TRUE(native::alerts().empty());
    }
}

TEST_F(AccountTest, ARegistrationShowsThePopUpAndSignsNoOneIn) {
    lm::RequestParams params;
    params.email = k_email;
    params.password = k_password;
    params.nickname = k_nickname;
    std::vector<std::string> heard;
    params.onComplete = [&](const lm::Completion& c) {
        heard.push_back(c.command + (c.isError ? " error" : " ok"));
        // Checked inside the callback, because afterwards the order of pop-up and callback could
        // no longer be told.
        EXPECT_TRUE(community::registrationPopup::isOpen()) << "the pop-up comes before the callback";
    };
    lm::request("register", params);
    serve();
    EXPECT_EQ(heard, std::vector<std::string>{"register ok"});
    EXPECT_TRUE(community::registrationPopup::isOpen());
    // The new account is still unconfirmed on the server, so the client keeps the nickname but
    // stores no id and sends no login by itself.
    EXPECT_FALSE(lm::isSignedIn());
    EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname));
    ASSERT_TRUE(m_server->account(k_email));
    EXPECT_FALSE(m_server->account(k_email)->confirmed);
}

// There is one place for the completion callback, not one per request. Both requests are sent
// before any answer is served, so the second callback hears both answers, and being called once
// does not use it up.
TEST_F(AccountTest, ALaterCompletionCallbackReplacesTheEarlierOne) {
    std::vector<std::string> heard;
    for (const char* who : {"first", "second"}) {
        lm::RequestParams params;
        params.email = k_email;
        params.onComplete = [&heard, who](const lm::Completion&) { heard.push_back(who); };
        lm::request("logout", params);
    }
    serve();
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "second"}));
}

TEST_F(AccountTest, AnswersThatAreNoJsonObjectAndNetworkFailuresDoNothing) {
    // An empty body, an array, plain words and a bare JSON text: two of them are valid JSON but no
    // object. Unlike an error answer, they leave the sign-in untouched.
    for (const char* body : {"", "[1,2]", "no json", "\"text\""}) {
        SCOPED_TRACE(body);
        bool called = false;
        m_server->replace_answer("register", body);
        lm::setUserID("42");
        lm::RequestParams params;
        params.email = k_email;
        params.onComplete = [&](const lm::Completion&) { called = true; };
        lm::request("register", params);
        serve();
        EXPECT_FALSE(called);
        EXPECT_TRUE(native::alerts().empty());
        EXPECT_TRUE(lm::isSignedIn());
    }
    // No test server listens at this address, so the request fails on the network instead of
    // bringing a bad answer.
    community::settings().server = "http://127.0.0.1:9";
    bool called = false;
    lm::RequestParams params;
    params.email = k_email;
    params.onComplete = [&](const lm::Completion&) { called = true; };
    lm::request("register", params);
    serve();
    EXPECT_FALSE(called);
    EXPECT_TRUE(native::alerts().empty());
}

TEST_F(AccountTest, ACallbackWhoseScreenIsGoneIsNotInForce) {
    add_ann();
    app::plxconfig().com_first = "info";
    bool reached = false;
    {
        // The guards expire with this object at the end of the block, as when a screen is removed.
        // The callbacks are still registered then, but must neither be called nor count as a
        // waiting chat.
        platform::Liveness screen;
        lm::setLoginCallback([&](bool) { reached = true; }, screen.guard());
        lm::setChatCallback([&](bool) { reached = true; }, screen.guard());
    }
    sign_in();
    EXPECT_FALSE(reached);
    EXPECT_EQ(current(), "pelun-community") << "without a chat in force the community screen opens";
}
