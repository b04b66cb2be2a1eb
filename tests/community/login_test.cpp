/*
 * The sign-in screen and the registration pop-up against the loopback
 * community server: every field check, the consent gate, a sign-in that
 * ends on the community screen, a registration that ends on the calendar
 * with the pop-up on top and the newsletter subscribed, the pop-up's offer
 * of automatic backup, and the ways out.
 */
#include "ads/globals.h"
#include "app/state.h"
#include "backup/backup.h"
#include "community/account_fixture.h"
#include "community/hooks.h"
#include "community/login.h"
#include "community/loginmanager.h"
#include "community/registration_popup.h"
#include "core/base64.h"
#include "core/db.h"
#include "core/state.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "ui/touchblocker.h"

#include <gtest/gtest.h>

using namespace platform;
using communitytest::AccountFixture;
using communitytest::k_email;
using communitytest::k_nickname;
using communitytest::k_password;
namespace lm = community::loginManager;

namespace {

// The tests press the scene's own buttons and read its real fields, then look at what m_server
// recorded. What passes through the host hooks, engagement tags and consent questions, is gathered
// in the members below, because it leaves no trace on the server.
class LoginTest : public AccountFixture {
  protected:
    void SetUp() override {
        AccountFixture::SetUp();
        // The hook joins its two arguments with a space, so a test can compare both the content
        // and the order of the tags with a plain list of strings such as "community attempt".
        testsupport::community_host().on.tagEngagement = [this](const std::string& f, const std::string& a) {
            m_tags.push_back(f + " " + a);
        };
    }
    // The scene is looked up on each call instead of being kept, since the tests leave and reopen
    // the screen and a stored pointer would go stale. The result can be null, so a test that may
    // have left the screen checks current() first.
    community::LoginScene* login() { return screen<community::LoginScene>("pelun-login"); }
    // Writes all four fields in either mode, including the two that sign-in hides. The screen must
    // be open, because the result of login() is used unchecked.
    void fill(const std::string& email, const std::string& nick, const std::string& pw,
              const std::string& repeat) {
        login()->email_field()->setText(email);
        login()->nickname_field()->setText(nick);
        login()->password_field()->setText(pw);
        login()->repeat_field()->setText(repeat);
    }
    // The lower button toggles, so this must be called in sign-in mode; from register mode it
    // would switch back and fail the check. A failed ASSERT here returns from this helper only,
    // and the calling test goes on.
    void register_mode() {
        login()->lower_pressed();
        ASSERT_EQ(login()->mode(), community::LoginScene::Mode::register_account);
    }
    // Lets the consent hook answer as the user would.
    void consent_answers(std::optional<bool> answer) {
        // The answer is captured by value because the hook outlives this call. With std::nullopt
        // the question is recorded but done is never called, as if the user had left the pop-up
        // standing.
        testsupport::community_host().on.termsPopupBackupCommunity_show =
            [this, answer](const std::string& kind, std::function<void(bool)> done, bool) {
                m_asked.push_back(kind);
                // Visibility is read before done runs, since the answer may bring the fields back
                // or move on to another screen.
                if (auto* l = login())
                    m_fields_hidden_while_asked =
                        !l->email_field()->isVisible && !l->password_field()->isVisible;
                if (answer)
                    done(*answer);
            };
    }
    // Reduces the recorded commands to their names. The list covers what arrived since the last
    // clear_commands(), so loops clear it for each row.
    std::vector<std::string> sent() const {
        std::vector<std::string> names;
        for (const auto& c : m_server->commands())
            names.push_back(c.at("cmd"));
        return names;
    }
    // Matches any part of the path, so a script name is enough. It sees the requests since the
    // last clear_requests(), and a loop that forgets to clear would find those of an earlier row.
    bool requested(const std::string& path_part) const {
        for (const auto& r : m_server->http().requests())
            if (r.path.find(path_part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> m_tags;
    std::vector<std::string> m_asked;
    // Starts as false, so a hook that is never called cannot pass for one that found the fields
    // hidden.
    bool m_fields_hidden_while_asked = false;
};

} // namespace

TEST_F(LoginTest, TheScreenOpensInSignInModeWithTheStoredAccount) {
    // The account has to be stored before the screen opens, because the test expects the fields to
    // be filled by the opening itself.
    store_account(k_email, k_password);
    open("pelun-login");
    ASSERT_NE(login(), nullptr);
    EXPECT_EQ(login()->mode(), community::LoginScene::Mode::sign_in);
    EXPECT_EQ(login()->email_field()->text(), k_email);
    EXPECT_EQ(login()->password_field()->text(), k_password);
    EXPECT_TRUE(login()->password_field()->isSecure);
    EXPECT_TRUE(login()->repeat_field()->isSecure);
    EXPECT_EQ(login()->email_field()->inputType, native::InputType::email);
    EXPECT_FALSE(login()->nickname_field()->isVisible);
    EXPECT_FALSE(login()->repeat_field()->isVisible);
    EXPECT_TRUE(login()->hint()->isVisible);
    EXPECT_TRUE(find_text("Sign in"));
    EXPECT_TRUE(find_text("Register"));
    // No button has been pressed yet: opening the screen alone counts as the attempt, and exactly
    // once.
    EXPECT_EQ(m_tags, std::vector<std::string>{"community attempt"});

    // The lower button switches the mode; the fields keep their texts.
    login()->nickname_field()->setText("Kept");
    register_mode();
    EXPECT_TRUE(login()->nickname_field()->isVisible);
    EXPECT_TRUE(login()->repeat_field()->isVisible);
    EXPECT_FALSE(login()->hint()->isVisible);
    EXPECT_TRUE(find_text("Submit"));
    EXPECT_TRUE(find_text("Cancel"));
    // A second press of the same button leads back to sign-in. The nickname field is hidden again
    // by then, so the text read below shows that hiding a field does not empty it.
    login()->lower_pressed();
    EXPECT_EQ(login()->mode(), community::LoginScene::Mode::sign_in);
    EXPECT_EQ(login()->nickname_field()->text(), "Kept");
    EXPECT_EQ(login()->email_field()->text(), k_email);
}

// Each row opens a fresh screen, fills it, presses the upper button and then expects either one
// alert and no command, or a command. A row with an empty refused title is one that must get
// through.
TEST_F(LoginTest, EveryFieldCheckRefusesWithItsTitleAndSendsNothing) {
    struct Case {
        const char* label;
        bool register_mode;
        std::string email, nick, password, repeat;
        std::string refused; // the alert's title; "" when the request goes out
    };
    const std::string letters = "OnlyLetters", digits = "12345678";
    // The rows sit on the edges of the rules. "abc" has 3 bytes and is refused, while "äö" has two
    // letters of 2 bytes each in UTF-8, 4 in all, and passes. The password of letters alone passes
    // at sign-in and fails at registration. An empty password also lacks letters and numbers, so
    // its own title shows that the check for emptiness comes first.
    const std::vector<Case> cases = {
        {"sign in, no address", false, "ann.example.org", "", k_password, "",
         "This eMail address is not valid."},
        {"sign in, a one-letter top level", false, "ann@example.o", "", k_password, "",
         "This eMail address is not valid."},
        {"sign in, no password", false, k_email, "", "", "", "No password set"},
        {"sign in, letters only pass", false, k_email, "", letters, "", ""},
        {"sign in, text around the address", false, "my mail: ann@example.org!", "", k_password, "", ""},
        {"register, no address", true, "ann@", k_nickname, k_password, k_password,
         "This eMail address is not valid."},
        {"register, a nickname of 3 bytes", true, k_email, "abc", k_password, k_password,
         "Invalid nickname was set."},
        {"register, two two-byte letters are 4 bytes", true, k_email, "äö", k_password, k_password, ""},
        {"register, no password", true, k_email, k_nickname, "", "", "No password set"},
        {"register, the repeat differs", true, k_email, k_nickname, k_password, "Secret124",
         "The passwords are not the same."},
        {"register, letters only", true, k_email, k_nickname, letters, letters,
         "The password needs letters and numbers."},
        {"register, digits only", true, k_email, k_nickname, digits, digits,
         "The password needs letters and numbers."},
        {"register, all good", true, k_email, k_nickname, k_password, k_password, ""},
    };
    // With the consent already stored, a registration row passes the consent gate without a
    // question, and a refusal can come only from the field checks.
    EXPECT_TRUE(core::db_insertpref(0, "!tm_com!", "1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the alerts of the row before; the check for exactly one alert would otherwise
        // count them too.
        native::reset();
        m_server->clear_commands();
        // A row that went out may have stored its address. Without this the later check that
        // "!dbem!" is missing would fail for a reason outside its own row.
        lm::clearCredentials();
        open("pelun-login");
        ASSERT_NE(login(), nullptr);
        if (c.register_mode)
            register_mode();
        fill(c.email, c.nick, c.password, c.repeat);
        login()->upper_pressed();
        // Runs for refused rows as well, so that a command sent by mistake would have reached the
        // server before the test looks for it.
        serve();
        if (c.refused.empty()) {
            // Only the first command is compared, since a successful sign-in is followed by others
            // such as "initcheck". The test for an empty list comes first because front() on an
            // empty vector is undefined.
            EXPECT_EQ(sent().empty() ? "" : sent().front(), c.register_mode ? "register" : "login");
        } else {
            const auto alerts = native::alerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, c.refused);
            EXPECT_EQ(alerts[0].message, "Please try again.");
            EXPECT_TRUE(sent().empty());
            EXPECT_EQ(pref("!dbem!"), "<none>") << "nothing is stored";
            // A refusal must leave the mode alone, so that the user can correct the field and
            // press the same button again.
            EXPECT_EQ(login()->mode(), c.register_mode ? community::LoginScene::Mode::register_account
                                                       : community::LoginScene::Mode::sign_in);
        }
        m_server->restore_answers();
        // A registration that got through opens the pop-up, which stays on top of the calendar. It
        // has to go before the next row opens the screen.
        community::registrationPopup::hide();
        open("pelun");
    }
}

TEST_F(LoginTest, TheAddressIsSentAndStoredInLowerCaseAsTyped) {
    open("pelun-login");
    // An error answer keeps the scene open, so that the fields can still be read after the
    // request.
    m_server->replace_answer("login", R"({"isError":true,"cmd":"login","msg":"x"})");
    fill("Ann@Example.ORG ", "", "Pass word&1", "");
    login()->upper_pressed();
    serve();
    ASSERT_EQ(sent(), std::vector<std::string>{"login"});
    EXPECT_EQ(m_server->commands()[0].at("mail"), "ann@example.org ");
    EXPECT_EQ(m_server->commands()[0].at("pass"), "Pass word&1");
    // Both values are stored although the server answered with an error, so storing does not
    // depend on a successful sign-in.
    EXPECT_EQ(lm::getUserEmail(), "ann@example.org ");
    EXPECT_EQ(lm::getUserPassword(), "Pass word&1");
    EXPECT_EQ(current(), "pelun-login") << "a failure keeps the screen with its fields";
    EXPECT_EQ(login()->email_field()->text(), "Ann@Example.ORG ");
}

TEST_F(LoginTest, TheSignInFollowsNoRedirect) {
    // The sign-in carries the address and the password: a redirect, even
    // one that keeps the body, takes neither to another server.
    testsupport::FakeServer elsewhere;
    // This server answers any method and path, so a followed redirect would succeed there and be
    // counted, whatever form the second request took.
    elsewhere.route("*", "*", testsupport::FakeResponse{200, "{}", {}, 0, "", false});
    // Status 307 asks the client to repeat the same method with the same body. It is therefore the
    // redirect that would hand over the password if it were followed.
    m_server->http().route(
        "POST", lm::k_auth_path,
        testsupport::FakeResponse{
            307, "moved", {{"Location", elsewhere.base_url() + "/collect"}}, 0, "", false});
    // The account exists and the fields match it, so the sign-in can fail here only because of the
    // redirect.
    add_ann();
    open("pelun-login");
    fill(k_email, "", k_password, "");
    login()->upper_pressed();
    serve();
    // The count of zero is the point of the test; the two checks after it show that the redirect
    // is treated as a failed sign-in and not as a success without an answer.
    EXPECT_EQ(elsewhere.request_count(), 0u);
    EXPECT_FALSE(lm::isSignedIn());
    EXPECT_EQ(current(), "pelun-login");
}

TEST_F(LoginTest, ASignInEndsOnTheCommunityScreen) {
    add_ann();
    open("pelun-login");
    fill(k_email, "", k_password, "");
    login()->upper_pressed();
    serve();
    // Time moves on by 600 ms for the change of screen, and the second serve() handles what was
    // sent in the meantime.
    advance(600);
    serve();
    EXPECT_EQ(current(), "pelun-community");
    // The checks look at the first two commands and the first two tags by position, so the
    // community screen may send more without breaking this test.
    EXPECT_EQ(sent()[0], "login");
    EXPECT_EQ(sent()[1], "initcheck");
    EXPECT_TRUE(lm::isSignedIn());
    EXPECT_EQ(m_tags[0], "community attempt");
    EXPECT_EQ(m_tags[1], "community success");
}

TEST_F(LoginTest, TheConsentGateSendsTheRegistrationOnlyAfterAnAgreement) {
    struct Case {
        const char* label;
        std::string stored_consent;
        bool simulator;
        bool hook;
        std::optional<bool> answer;
        bool sent;
        bool asked;
    };
    // The stored "1" skips the question, except in the simulator, where the user is asked all the
    // same. Without a hook nobody can agree, so nothing is asked and nothing is sent: a missing
    // pop-up counts as a refusal, not as consent.
    const std::vector<Case> cases = {
        {"consent given before", "1", false, true, true, true, false},
        {"agreed in the pop-up", "0", false, true, true, true, true},
        {"refused in the pop-up", "0", false, true, false, false, true},
        {"no consent pop-up in this build", "0", false, false, std::nullopt, false, false},
        {"the simulator always asks", "1", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_asked.clear();
        m_fields_hidden_while_asked = false;
        m_server->clear_commands();
        app::state().isSimulator = c.simulator;
        EXPECT_TRUE(core::db_insertpref(0, "!tm_com!", c.stored_consent));
        // Empties the hook that an earlier row installed. The row without a pop-up would otherwise
        // find one that still answers.
        testsupport::community_host().on.termsPopupBackupCommunity_show = {};
        if (c.hook)
            consent_answers(c.answer);
        open("pelun-login");
        register_mode();
        fill(std::string("reg") + std::to_string(&c - cases.data()) + "@example.org", k_nickname, k_password,
             k_password);
        login()->upper_pressed();
        serve();
        EXPECT_EQ(!sent().empty(), c.sent);
        EXPECT_EQ(m_asked, c.asked ? std::vector<std::string>{"community"} : std::vector<std::string>{});
        if (c.asked) {
            EXPECT_TRUE(m_fields_hidden_while_asked) << "the native fields would cover the pop-up";
        }
        // After an agreement the screen may already be gone, so the fields are checked only while
        // it is still the current one. A visible nickname field also means that the scene stayed
        // in register mode.
        if (current() == "pelun-login") {
            EXPECT_TRUE(login()->email_field()->isVisible) << "the fields come back";
            EXPECT_TRUE(login()->nickname_field()->isVisible);
        }
        community::registrationPopup::hide();
        // The flag lives in the shared state and is put back before the calendar opens, so that it
        // affects nothing but this row's registration.
        app::state().isSimulator = false;
        open("pelun");
    }
}

TEST_F(LoginTest, ARegistrationEndsOnTheCalendarWithThePopUpAndTheNewsletter) {
    EXPECT_TRUE(core::db_insertpref(0, "!tm_com!", "1"));
    open("pelun-login");
    register_mode();
    fill("New@Example.org", k_nickname, k_password, k_password);
    login()->upper_pressed();
    serve();
    advance(600);
    serve();
    EXPECT_EQ(current(), "pelun");
    EXPECT_TRUE(community::registrationPopup::isOpen()) << "the pop-up stays on top of the calendar";
    EXPECT_TRUE(ui::touchBlocker::rectangle());
    EXPECT_FALSE(lm::isSignedIn()) << "a registration signs no one in";
    EXPECT_EQ(lm::getUserEmail(), "new@example.org");
    // Compared as an optional, so a nickname that was never set differs from one that is empty.
    EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname));
    EXPECT_EQ(lm::getUserPassword(), k_password);
    EXPECT_EQ(m_server->newsletter(), std::set<std::string>{"new@example.org"});
    // The subscription is kept twice, in the running state and in the database. Both are checked,
    // since one alone would be wrong either now or after a restart.
    EXPECT_TRUE(app::state().isSubscribed);
    EXPECT_EQ(app::state().subscriptionEmail, "new@example.org");
    EXPECT_EQ(pref("!issubsc!"), "1");
    EXPECT_EQ(pref("!subsc!"), "new@example.org");
    // The pop-up comes with the answer, before the screen's own callback.
    EXPECT_EQ(m_tags,
              (std::vector<std::string>{"community attempt", "autobackup attempt", "community success"}));
}

TEST_F(LoginTest, TheNewsletterStepUploadsOnlyANewAddressAndStoresOnlyWhatTheServerTook) {
    struct Case {
        const char* label;
        std::string subscribed; // the address subscribed before
        std::string answer;     // the newsletter server's answer
        bool uploaded;
        std::string stored_address; // afterwards
        std::string stored_flag;
    };
    const std::vector<Case> cases = {
        {"already this address", "new@example.org", "success", false, "new@example.org", "1"},
        {"another address before", "old@example.org", "success", true, "new@example.org", "1"},
        {"the server refuses", "old@example.org", "error", true, "old@example.org", "1"},
        {"refused with none before", "", "error", true, "", "0"},
    };
    EXPECT_TRUE(core::db_insertpref(0, "!tm_com!", "1"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_server->http().clear_requests();
        m_server->set_newsletter_answer(c.answer);
        // The starting point is written to the running state and to the database alike, because
        // both are compared at the end and must not carry over the result of the row before.
        app::state().subscriptionEmail = c.subscribed;
        app::state().isSubscribed = !c.subscribed.empty();
        EXPECT_TRUE(core::db_insertpref(0, "!subsc!", c.subscribed));
        EXPECT_TRUE(core::db_insertpref(0, "!issubsc!", c.subscribed.empty() ? "0" : "1"));
        open("pelun-login");
        register_mode();
        // The address stays the same in all rows, since it is what the newsletter step compares;
        // only the nickname gets a running number.
        fill("new@example.org", k_nickname + std::to_string(++n), k_password, k_password);
        // Each case registers anew.
        m_server->replace_answer("register", R"({"isError":false,"cmd":"register"})");
        login()->upper_pressed();
        serve();
        advance(600);
        serve();
        EXPECT_EQ(requested("upload_subscription.php"), c.uploaded);
        EXPECT_EQ(app::state().subscriptionEmail, c.stored_address);
        EXPECT_EQ(pref("!subsc!"), c.stored_address);
        EXPECT_EQ(app::state().isSubscribed, c.stored_flag == "1");
        EXPECT_EQ(pref("!issubsc!"), c.stored_flag);
        community::registrationPopup::hide();
    }
}

TEST_F(LoginTest, ThePopUpsYesSwitchesAutomaticBackupOnForTheAccount) {
    backup::install();
    struct Case {
        const char* label;
        std::string backup_consent;
        std::optional<bool> consent_answer;
        std::string backup_email_before;
        std::string id_before;
        bool switched_on;
        bool id_mailed;
    };
    // The first row starts without an id, so one is made and mailed. The second already has the
    // account's address and an id, which is kept as it is and not mailed again. The first row has
    // no consent answer because its stored consent means that nobody is asked.
    const std::vector<Case> cases = {
        {"consent given, a new address", "1", std::nullopt, "", "", true, true},
        {"agreed now, the same address", "0", true, k_email, "0123456789abcdefXYZ", true, false},
        {"refused", "0", false, "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_server->http().clear_requests();
        m_tags.clear();
        // An earlier row may have switched the backup on. With the key deleted, a refusal can be
        // told by its absence.
        EXPECT_TRUE(core::db_deletepref(0, "!aub_m!"));
        EXPECT_TRUE(core::db_deletepref(0, "!pelbid!"));
        EXPECT_TRUE(core::db_insertpref(0, "!tm_bu!", c.backup_consent));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", c.backup_email_before));
        // An empty id_before leaves the key missing instead of storing an empty text, so the row
        // starts like an account that never had a backup.
        if (!c.id_before.empty()) {
            EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", c.id_before));
        }
        std::vector<std::string> asked;
        // The hook refers to asked and c of this row, so it must not be called once the row is
        // over; the next row installs its own.
        testsupport::community_host().on.termsPopupBackupCommunity_show =
            [&](const std::string& kind, std::function<void(bool)> done, bool manage_ui) {
                asked.push_back(kind);
                EXPECT_FALSE(manage_ui) << "the registration pop-up keeps the blocker";
                EXPECT_FALSE(community::registrationPopup::group()->isVisible);
                if (c.consent_answer)
                    done(*c.consent_answer);
            };
        // The pop-up's yes needs an account address. Without one it closes and switches nothing
        // on, as the next test shows.
        lm::setUserEmail(k_email);
        community::registrationPopup::show();
        tap_on(*community::registrationPopup::consent_button()->child(1));
        serve();
        EXPECT_EQ(asked.empty(), c.backup_consent == "1");
        // The pop-up closes only when the backup was switched on. After a refusal it stays open,
        // so the user can still choose again.
        EXPECT_EQ(community::registrationPopup::isOpen(), !c.switched_on);
        if (c.switched_on) {
            EXPECT_EQ(pref("!pelbem!"), k_email);
            EXPECT_EQ(pref("!aub_m!"), "1");
            EXPECT_EQ(pref("!aub_d!"), "0");
            EXPECT_EQ(pref("!aus!"), "0");
            EXPECT_EQ(pref("!badays!"), "5");
            // The running preferences must follow the stored ones at once, without a reload.
            EXPECT_EQ(core::prefs().autobackup_pelun, 1);
            const std::string id = pref("!pelbid!");
            // A generated id differs from run to run, so only its length is checked; an existing
            // id must come back unchanged.
            if (c.id_before.empty())
                EXPECT_GE(id.size(), 16u) << "a new backup id";
            else
                EXPECT_EQ(id, c.id_before);
            EXPECT_TRUE(requested("upload_backup")) << "a backup goes up at once";
            EXPECT_EQ(requested("sendAutoBackupID"), c.id_mailed);
            EXPECT_EQ(m_tags, (std::vector<std::string>{"autobackup attempt", "autobackup success"}));
        } else {
            EXPECT_EQ(pref("!aub_m!"), "<none>");
            EXPECT_TRUE(community::registrationPopup::group()->isVisible) << "the pop-up shows again";
        }
        community::registrationPopup::hide();
        // Deleting the stored keys at the top of the loop is separate from this value in memory,
        // so it is reset by hand.
        core::prefs().autobackup_pelun = 0;
    }
}

TEST_F(LoginTest, ThePopUpClosesByNoByTheBlockerAndByTheBackKeyAndWritesNothingWithoutAnAccount) {
    app::state().androidbackbutton = 1;
    struct Case {
        const char* label;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"no", [this] { tap_on(*community::registrationPopup::refusal_button()->child(1)); }},
        {"the blocker",
         [] {
             Display::touch(TouchPhase::began, 20, 20, 1, 0);
             Display::touch(TouchPhase::ended, 20, 20, 1, 16);
         }},
        {"the back key",
         [] {
             Runtime::get().dispatch(Event{"key", {{"keyName", "back"}, {"phase", "up"}}});
         }},
        {"yes without an account",
         [this] {
             // The stored consent lets the yes pass without a question, so what stops it is the
             // missing account.
             EXPECT_TRUE(core::db_insertpref(0, "!tm_bu!", "1"));
             tap_on(*community::registrationPopup::consent_button()->child(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        community::registrationPopup::show();
        ASSERT_TRUE(community::registrationPopup::isOpen());
        community::registrationPopup::show(); // a second show opens nothing more
        c.close();
        // One close is enough although show() ran twice, which proves that the second call stacked
        // no second pop-up or blocker.
        EXPECT_FALSE(community::registrationPopup::isOpen());
        EXPECT_FALSE(ui::touchBlocker::rectangle());
        EXPECT_EQ(pref("!aub_m!"), "<none>");
        EXPECT_TRUE(ads::globals().popupIsOpen) << "the flag goes 250 ms later";
        // The clock moves only when the test moves it, so the flag is still set right after the
        // close, and 300 ms carries it past the delay of 250.
        advance(300);
        EXPECT_FALSE(ads::globals().popupIsOpen);
    }
}

TEST_F(LoginTest, TheWaysOut) {
    app::state().androidbackbutton = 1;
    struct Case {
        const char* label;
        std::function<void(community::LoginScene&)> act;
        std::string target;
    };
    // The rows below capture this lambda by reference, so it has to be declared before them and
    // live as long as they do.
    auto key = [](const char* name) {
        Runtime::get().dispatch(Event{"key", {{"keyName", name}, {"phase", "up"}}});
    };
    const std::vector<Case> cases = {
        {"the back button", [](community::LoginScene& s) { s.backBtnRelease(); }, "pelun"},
        {"the back key", [&](community::LoginScene&) { key("back"); }, "pelun"},
        {"the menu key does nothing", [&](community::LoginScene&) { key("menu"); }, "pelun-login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        open("pelun-login");
        lm::setLoginCallback([](bool) {});
        c.act(*login());
        // The wait matters for the menu key too: a change of screen that started late would show
        // up by then.
        advance(600);
        EXPECT_EQ(current(), c.target);
        open("pelun");
    }
    // Native text fields do not belong to the display tree, so removing the view would not remove
    // them; the scene has to do it itself.
    EXPECT_TRUE(native::textFields().empty()) << "no field outlives the screen";

    open("pelun-login");
    login()->link_pressed();
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(native::openedURLs().empty());
    EXPECT_EQ(native::openedURLs().back(), m_server->base_url() + "/pelunchat/forgotpw.php");

    // With a passcode set the screen goes at suspend and the lock comes on resume.
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    Runtime::get().dispatch(Event{"system", {{"type", "applicationSuspend"}}});
    // The scene object can still be found after the suspend, but its view is gone, so nothing of
    // the form is left on the screen while the app is in the background.
    EXPECT_FALSE(login()->view());
    EXPECT_TRUE(native::textFields().empty());
    Runtime::get().dispatch(Event{"system", {{"type", "applicationResume"}}});
    advance(600);
    EXPECT_EQ(current(), "pelun-getpassword");
}
