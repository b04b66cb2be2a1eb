/*
 * The sign-up scene `derir-introduction`: the phone number goes to the
 * partner service and is kept nowhere in the app; an empty field asks
 * again; the keys, the terms link and the passcode lock on resume.
 */
#include "reminders/derir_introduction.h"

#include "platform/device/files.h"
#include "reminders_fixture.h"

namespace remtest {
namespace {

using reminders::DerirIntroductionScene;

// Types a phone number into the sign-up field, presses enable and follows it to the partner
// service. The outcome shows in the scene reached, the alerts, the analytics labels and the
// failure preference, and the stored data is searched for traces of the number. The sign-in
// succeeds on a started manager or on the simulator; a live device without a started manager gives
// the failing case. A placeholder stands in for the notification scene that a successful sign-in
// opens.
class SignUp : public RemindersFixture {
  protected:
    void SetUp() override {
        RemindersFixture::SetUp();
        app::register_placeholders({"derir-notification"});
    }
    // Undoes SetUp in reverse, taking the placeholder away before the base fixture is torn down.
    void TearDown() override {
        app::unregister_module("derir-notification");
        RemindersFixture::TearDown();
    }
    DerirIntroductionScene* screen() { return module<DerirIntroductionScene>("derir-introduction"); }
    // The field gets the focus before the text, as with a real keyboard. A failed ASSERT leaves
    // only this helper, so the calling test goes on.
    void type(const std::string& text) {
        ASSERT_TRUE(screen() && screen()->phone_field());
        native::setKeyboardFocus(screen()->phone_field());
        screen()->phone_field()->type_text(text);
    }
    // Returns the name of a preference whose value contains the text, or an empty string if there
    // is none, so a failed check prints the key that holds it. A % or _ in the text would act as a
    // wildcard.
    static std::string stored_anywhere(const std::string& text) {
        auto q = core::db().prepare("SELECT pref FROM prefs WHERE value LIKE ?");
        q.bind(1, "%" + text + "%");
        return q.step() ? q.text(0) : std::string();
    }
};

TEST_F(SignUp, AnEmptyFieldAsksAgain) {
    set_live(true);
    open("derir-introduction");
    screen()->enable();
    const auto alerts = native::alerts();
    // Must stop the test on failure, because the next lines index the first alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "No telephone number was entered");
    EXPECT_EQ(alerts[0].message, l10n::lg("lg_pw_tryagain"));
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{l10n::lg("lg_ok")});
    EXPECT_EQ(pref("!neurafail!"), "(none)") << "no sign-in was tried";
    EXPECT_TRUE(m_analytics.labels().empty());
    EXPECT_EQ(scene(), "derir-introduction");
}

TEST_F(SignUp, TheNumberGoesToThePartnerAndIsNotKept) {
    // A live Android build with the service's SDK: the number is the
    // service's sign-in; the app keeps no copy of it.
    set_pref("!tm_ver!", "0", "0");
    set_live(true);
    // The manager has to be running before the sign-up for a real device to sign in; the second of
    // settling gives it time to start.
    reminders::derirManager().start();
    settle(1000);
    open("pelun");
    open("derir-introduction");
    const std::string number = "+41 79 123 45 67";
    type(number);
    screen()->enable();
    EXPECT_EQ(m_analytics.labels(),
              std::vector<std::string>{"EVENT_NAME_ENABLE_INTELLIGENT_REMINDERS_BUTTON_CLICKED_INTRO"});
    // Long enough for the number to reach the SDK; the settle() after it lets the change of scene
    // finish.
    settle(400);
    EXPECT_EQ(sdk::derir_sdk().last_phone(), number) << "passed on unchanged";
    settle();
    EXPECT_EQ(scene(), "derir-notification");
    EXPECT_EQ(pref("!neuraphone!"), "(none)");
    // Searches for the end of the number only, so a copy stored without its country prefix is
    // found too.
    EXPECT_EQ(stored_anywhere("123 45 67"), "");
    std::string log;
    // An unreadable log must fail here, since a search in an empty text would pass for the wrong
    // reason.
    ASSERT_TRUE(read_file(sdk::k_adsdk_log, Folder::Documents, log));
    EXPECT_EQ(log.find("123 45 67"), std::string::npos) << "the stand-in's log keeps no number either";
    EXPECT_FALSE(screen()) << "the sign-up is left";
}

TEST_F(SignUp, AnyTextIsPassedOnAndTheSimulatorSignsIn) {
    // On the simulator the sign-in succeeds though no manager is started, and the text is not
    // checked for being a number.
    use_device("android", true);
    set_live(true);
    open("derir-introduction");
    type("call me");
    screen()->enable();
    settle();
    EXPECT_EQ(scene(), "derir-notification");
    EXPECT_EQ(pref("!neuraphone!"), "(none)");
}

TEST_F(SignUp, AFailedSignInLeavesTheScene) {
    // Live, but derirManager().start() is not called, so the sign-in fails and leaves "1" in the
    // failure preference.
    set_live(true);
    open("derir-introduction");
    type("+1 555 0100");
    screen()->enable();
    settle();
    EXPECT_EQ(scene(), "derir-introduction");
    EXPECT_TRUE(native::alerts().empty()) << "no message";
    EXPECT_EQ(pref("!neurafail!"), "1");
    EXPECT_EQ(pref("!neuraphone!"), "(none)");
}

TEST_F(SignUp, KeysAndTheTermsLink) {
    set_live(true);
    open("derir-introduction");
    EXPECT_FALSE(press_key("menu")) << "the menu key means nothing here";
    settle();
    EXPECT_EQ(scene(), "derir-introduction");
    screen()->open_terms();
    // back() on an empty list is undefined, so the test stops here if no link was opened.
    ASSERT_FALSE(native::openedURLs().empty());
    EXPECT_EQ(native::openedURLs().back(), reminders::partner_settings().site + "/privacy-policy/");
    EXPECT_EQ(m_analytics.labels(), std::vector<std::string>{"EVENT_NAME_T_AND_C_LINK_CLICKED"});
    EXPECT_TRUE(press_key("back"));
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_TRUE(native::textFields().empty()) << "the field goes with the scene";
}

TEST_F(SignUp, ResumeUnderAPasscode) {
    set_live(true);
    set_pref("!pw!", "1234", "0");
    // The app's passcode rule decides: the lock takes over after a minute away.
    struct Case {
        const char* label;
        double away_seconds;
        bool lock;
        const char* scene;
    };
    // 5 seconds stay below the one-minute limit and return to the scene; 120 seconds exceed it and
    // bring the lock.
    const Case cases[] = {{"a short suspend", 5, false, "derir-introduction"},
                          {"a long one", 120, true, "pelun-getpassword"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        open("derir-introduction");
        type("+1 555");
        suspend();
        EXPECT_FALSE(screen()->view()) << "a passcode takes the screen away on suspend";
        // settle() takes milliseconds, so the 120 seconds become 120000.
        settle(c.away_seconds * 1000);
        resume();
        settle();
        EXPECT_EQ(scene(), c.scene);
        if (!c.lock) {
            ASSERT_TRUE(screen()->phone_field());
            EXPECT_EQ(screen()->phone_field()->text(), "") << "built anew with an empty field";
        }
    }
}

} // namespace
} // namespace remtest
