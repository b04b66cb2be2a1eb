/*
 * The privacy settings: which requests are offered, the request mails as
 * they reach the outbox, the id line and the withdrawal of every consent.
 */
#include "support/host_stubs.h"
#include "users_fixture.h"

#include "platform/native/mail.h"
#include "users/privacy_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace userstest {

namespace {

using users::PrivacySettingsScene;
using Request = PrivacySettingsScene::Request;

// Opens the settings screen by its scene name and reads mail files back. The tests for the id
// line, the bodies and the encoding call static methods and need no open screen.
class PrivacyTest : public UsersFixture {
  protected:
    PrivacySettingsScene* screen() { return module<PrivacySettingsScene>("pelun-privacy-settings"); }
    void open_screen() {
        open("pelun-privacy-settings");
        ASSERT_NE(screen(), nullptr);
    }
    // Binary mode keeps the CR LF line ends that the mail test looks for. A file that cannot be
    // opened gives an empty string, which then fails the searches in it.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The two switches are set before the screen is opened, since it is built from them. The table
// covers all four combinations.
TEST_F(PrivacyTest, TheServerConfigurationDecidesWhichRequestsAreOffered) {
    struct Case {
        bool request, deletion;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        // The trace shows the two flags as digits: "10" means that the data request is offered and
        // the deletion is not.
        SCOPED_TRACE(std::to_string(c.request) + std::to_string(c.deletion));
        app::plxconfig().pr_request = c.request;
        app::plxconfig().pr_delete = c.deletion;
        open_screen();
        EXPECT_EQ(find("request data") != nullptr, c.request);
        EXPECT_EQ(find("request description") != nullptr, c.request);
        EXPECT_EQ(find("delete data") != nullptr, c.deletion);
        ASSERT_NE(find("revoke consent"), nullptr) << "the withdrawal is always offered";
        ASSERT_NE(find("advertising id"), nullptr);
        const Bounds revoke = find("revoke consent")->contentBounds();
        // With both requests on, the withdrawal lies below the deletion, as y grows downwards. In
        // the other three cases, even with one request shown, its middle lies at half the visible
        // height, give or take 1.
        if (c.request && c.deletion)
            EXPECT_GT(revoke.yMin, find("delete data")->contentBounds().yMax) << "lowest of the three";
        else
            EXPECT_NEAR((revoke.yMin + revoke.yMax) / 2, ui::min_vis_y() + ui::visible_height() / 2, 1);
        open("pelun");
    }
}

// The line is "AID: ", then the id if it may be read, then a dash and the platform's tag. Without
// an id the tag follows directly, as in "AID: -ad".
TEST_F(PrivacyTest, TheIdLineNamesThePlatformAndTheIdWhereItMayBeRead) {
    EXPECT_EQ(PrivacySettingsScene::id_line(), "AID: -ad");
    restart_on("iphone");
    ASSERT_TRUE(store_device_setting("trackingStatus", "denied"));
    EXPECT_EQ(PrivacySettingsScene::id_line(), "AID: -io");
    ASSERT_TRUE(store_device_setting("trackingStatus", "authorized"));
    EXPECT_EQ(PrivacySettingsScene::id_line(), "AID: " + device().advertisingId + "-io");
    // The simulator gives a fixed id, and no tracking status is set after this restart.
    restart_on("iphone", true);
    EXPECT_EQ(PrivacySettingsScene::id_line(), "AID: 11111111-2222-4333-8444-555555555555-io");
}

// An address gets a line only if there is one, so the two bodies list different lines. The full
// texts are compared because blank lines and order are part of what the recipient reads.
TEST_F(PrivacyTest, TheRequestBodiesNameEveryStoredAddress) {
    // The community address comes from the host's callback, while the other addresses come from
    // stored preferences.
    testsupport::users_host().on.getUserEmail = [] { return std::string("chat@example.org"); };
    EXPECT_TRUE(core::db_insertpref(0, "!subsc!", "news@example.org"));
    EXPECT_TRUE(core::db_insertpref(0, "!empw!", "lock+me@example.org"));
    EXPECT_EQ(PrivacySettingsScene::request_body(Request::data),
              "Please send me any information you may hold relating to the following:\n\n"
              "ID: \n\n\n"
              "Email addresses: \n"
              "Subscription email: news@example.org\n"
              "Password Restore email: lock+me@example.org\n"
              "Community email: chat@example.org\n\n\n"
              "Can you please also send me information you have relating to (please enter any additional "
              "information you would like to request): \n\n");

    // A new documents folder on an iPhone that allows tracking.
    testsupport::users_host().on.getUserEmail = nullptr;
    // The restart leaves the earlier addresses behind, so the backup address stored below is the
    // only one that the deletion body lists.
    restart_on("iphone");
    ASSERT_TRUE(store_device_setting("trackingStatus", "authorized"));
    EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "backup@example.org"));
    EXPECT_EQ(PrivacySettingsScene::request_body(Request::deletion),
              "Please delete all of my information you may hold relating to the following:\n\n"
              "ID: \n" +
                  device().advertisingId +
                  "\n\n"
                  "Email addresses: \n"
                  "Backup email: backup@example.org\n\n\n"
                  "Can you please also send delete any information you have relating to (please enter any "
                  "additional information you would like to request): \n\n");
}

// Stricter than a link requires: even the point becomes %2E. A space becomes %20 and not a plus
// sign, and a bare line feed becomes the pair %0D%0A.
TEST_F(PrivacyTest, TheLinkEncodingLeavesOnlyLettersDigitsAndPercentCodes) {
    struct Case {
        const char* body;
        const char* encoded;
    };
    // Text beyond ASCII is encoded byte by byte, so one letter of two UTF-8 bytes gives two codes.
    // A percent sign is encoded once, 100% to 100%25, and not again.
    const Case cases[] = {
        {"a+b.c", "a%2Bb%2Ec"},
        {"x\ny", "x%0D%0Ay"},
        {"two words", "two%20words"},
        {"\xc3\xa4", "%C3%A4"},
        {"100%", "100%25"},
        {"a&b=c?d#e", "a%26b%3Dc%3Fd%23e"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(PrivacySettingsScene::encode_for_link(c.body), c.encoded);
    }
    // Subject and body are encoded, while the recipient stays readable. Searching backwards from
    // position 0 can match only at the start, so this compares the beginning of the link and
    // leaves the rest of the body open.
    const std::string link = PrivacySettingsScene::request_link(Request::deletion);
    EXPECT_EQ(
        link.rfind("mailto:privacy@pelun.example?subject=Delete%20Data%20Request&body=Please%20delete", 0),
        0u)
        << link;
}

TEST_F(PrivacyTest, TheRequestsBecomeMailsInTheOutbox) {
    app::plxconfig().pr_request = true;
    app::plxconfig().pr_delete = true;
    // Replaces the default recipient seen in the link test; both mails below have to use it.
    users::settings().privacy_recipient = "dpo@example.org";
    EXPECT_TRUE(core::db_insertpref(0, "!empw!", "lock+me@example.org"));
    open_screen();
    tap(find("request data"));
    tap(find("delete data"));
    EXPECT_EQ(scene(), "pelun-privacy-settings") << "the screen stays and waits for nothing";
    const std::vector<native::MailRecord> mails = native::outbox();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].to, "dpo@example.org");
    EXPECT_EQ(mails[0].subject, "Data Request");
    EXPECT_EQ(mails[1].subject, "Delete Data Request");
    // The sentence searched for has 75 characters, within the 76 that quoted-printable allows on a
    // line, so no soft break splits it.
    const std::string text = read(mails[1].file);
    // The body, in quoted-printable, with its lines ended by CR LF.
    EXPECT_NE(text.find("Please delete all of my information you may hold relating to the following:\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Password Restore email: lock+me@example.org\r\n"), std::string::npos) << text;
    // Some mail programs open a file with this header as a draft that can still be sent.
    EXPECT_NE(text.find("X-Unsent: 1"), std::string::npos);
    EXPECT_EQ(pref("!tm_ver!"), "<none>") << "a request stores nothing";
}

// Three answers are tried in turn: cancel, a dismissal without a button, and OK. The first two
// must leave the stored values alone, so each step starts from the state the one before it kept.
TEST_F(PrivacyTest, TheWithdrawalAsksAndThenResetsEveryConsent) {
    // The version starts at "3" and the two consents at "1", so none of them is already at the "0"
    // that the withdrawal writes.
    for (const char* key : {"!tm_ver!", "!tm_bu!", "!tm_com!"})
        EXPECT_TRUE(core::db_insertpref(0, key, key == std::string("!tm_ver!") ? "3" : "1"));
    open_screen();
    tap(find("revoke consent"));
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_revoke_consent"));
    EXPECT_EQ(native::alerts()[0].buttons,
              (std::vector<std::string>{l10n::lg("lg_cancel"), l10n::lg("lg_ok")}));
    // Buttons are counted from 1 in the order listed above: 1 is cancel and 2 is OK.
    answer_alert(1);
    EXPECT_TRUE(native::alerts().empty());
    EXPECT_EQ(pref("!tm_ver!"), "3");
    EXPECT_EQ(scene(), "pelun-privacy-settings");

    tap(find("revoke consent"));
    // Closes the question without choosing a button; one frame then runs before the values are
    // checked, so that a late effect would show.
    native::cancelShownAlert();
    Runtime::get().advance(Runtime::frame_ms);
    EXPECT_EQ(pref("!tm_bu!"), "1") << "a dismissal changes nothing";

    tap(find("revoke consent"));
    answer_alert(2);
    for (const char* key : {"!tm_ver!", "!tm_bu!", "!tm_com!"})
        EXPECT_EQ(pref(key), "0") << key;
    // At once, without the usual short timer.
    EXPECT_EQ(scene(), "pelun");

    // A second withdrawal finds them at "0" and writes them again.
    open_screen();
    tap(find("revoke consent"));
    answer_alert(2);
    EXPECT_EQ(pref("!tm_ver!"), "0");
    EXPECT_EQ(scene(), "pelun");
}

// The question is still open when the lock takes over. If it outlived its screen, an OK given over
// the lock would reset the consents.
TEST_F(PrivacyTest, AnAnswerAfterTheScreenIsGoneReachesNothing) {
    EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "3"));
    open_screen();
    tap(find("revoke consent"));
    app::state().suspendTime = core::now_seconds() - 61;
    // Without a stored passcode the lock would not take over on resume. It is stored after the
    // question is up, which leaves the opening of the screen unaffected.
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    Runtime::get().dispatch(Event{"system", Json{{"type", "applicationResume"}}});
    settle(100);
    ASSERT_EQ(scene(), "pelun-getpassword");
    // The question left with the screen: nothing of it stays over the lock.
    EXPECT_TRUE(native::alerts().empty());
    // Button 2 would be the OK that withdraws the consents. With no alert left the call returns
    // false, and the version stays at "3".
    EXPECT_FALSE(native::answerAlert(2));
    settle(100);
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(pref("!tm_ver!"), "3");
}

} // namespace

} // namespace userstest
