/*
 * The passcode settings, the recovery address screen, the e-mail address
 * test they share and the fingerprint service module.
 */
#include "users_fixture.h"

#include "users/email_check.h"
#include "users/password.h"
#include "users/pwemail.h"
#include "users/touchidmanager.h"

#include <gtest/gtest.h>

namespace userstest {

namespace {

using users::PasswordScene;
using users::PwEmailScene;

TEST(EmailTest, AnAddressAnywhereInTheTextPasses) {
    struct Case {
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {"anna@example.org", true},
        {"first.last+tag@mail.example.co", true},
        {"my address anna@example.org", true}, // a leading word and a space
        {"anna@example.org, please", true},
        {"a@b.cd", true},
        {"a%b@c-d.e.fg", true},
        {"a@b.c", false}, // one letter after the point
        {"a@bc", false},  // no point after the at sign
        {"@example.org", false},
        {"anna@.org", false},
        {"anna@example.", false},
        {"anna example.org", false},
        {"anna@exa mple.org", false},
        {"anna@@example.org", false},
        {"", false},
        {"ünïcode@exämple.org", false},
        {"x@y.de&password=z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(users::passes_email_test(c.text), c.passes);
    }
    // A long pasted text is tested without trouble.
    EXPECT_FALSE(users::passes_email_test(std::string(200000, 'a') + "@" + std::string(200000, 'b')));
    EXPECT_TRUE(users::passes_email_test(std::string(100000, '@') + "x@y.zz"));
}

// The digits after the family name are read as one number with the comma as its decimal point:
// iPhone6,1 becomes 6.1 and iPad4,7 becomes 4.7. Each family has its own limit, and the comparison
// is by number, not by text, since iPhone10,3 has to rank above iPhone6,0.
TEST(TouchIdModelTest, TheModelRuleReadsTheIdentifierAsADecimal) {
    struct Case {
        const char* id;
        bool passes;
    };
    // The pairs sit tight around the limits: 6.0 fails and 6.1 passes for an iPhone, 4.6 fails and
    // 4.7 passes for an iPad. A missing comma part counts as nothing after the point, so iPad5
    // passes as 5 while iPhone6 fails as 6. Upper and lower case are treated alike, and a number
    // without a known family fails.
    const Case cases[] = {
        {"iPhone6,1", true},  {"iPhone5,4", false}, {"iPad4,7", true},  {"iPad4,6", false},
        {"iPhone10,3", true}, {"iPad6,11", true},   {"iPod7,1", false}, {"7,1", false},
        {"IPHONE9,3", true},  {"iPhone", false},    {"iPhone6", false}, {"iPad5", true},
        {"iPhone6,0", false}, {"", false},          {"Pixel 5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(users::touchIDManager::model_has_sensor(c.id), c.passes);
    }
}

// Adds nothing to the fixture; the separate class gives these tests their own suite name.
class TouchIdTest : public UsersFixture {};

// The first part checks when the answer comes on each kind of device, the second how a device's
// answer is turned into the pair of success flag and text that the callback receives.
TEST_F(TouchIdTest, WhereFingerprintLoginIsOfferedAndWhatThePromptAnswers) {
    struct Case {
        const char* device;
        bool simulator;
        bool supports;
        const char* immediate; // the answer given before touchLogin returns, or ""
    };
    // Android is refused on the device but offered in the simulator, so support depends on both
    // values and not on the platform alone.
    const Case cases[] = {
        {"android", false, false, "Touch ID is not supported"},
        {"android", true, true, ""},
        {"iphone", false, true, ""},
        {"iphone", true, true, ""},
        {"ipad", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.simulator ? " simulator" : ""));
        restart_on(c.device, c.simulator);
        EXPECT_EQ(users::touchIDManager::supportsTouchLogin(), c.supports);
        // The callback writes into this local list by reference, so its answer has to arrive
        // before the round ends; the settling below sees to that.
        std::vector<std::pair<bool, std::string>> heard;
        users::touchIDManager::touchLogin([&](bool ok, const std::string& r) { heard.emplace_back(ok, r); });
        // Where the login is not supported, the callback runs inside touchLogin itself, before any
        // time has passed on the clock.
        if (*c.immediate) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0], std::make_pair(false, std::string(c.immediate)));
            continue;
        }
        EXPECT_TRUE(heard.empty());
        // The two waits of 990 and 20 enclose the simulator's one second: nothing may be heard at
        // 990, and the answer must be there at 1010. For a real device the first wait is left
        // unchecked, as it may answer sooner.
        settle(990);
        if (c.simulator) {
            EXPECT_TRUE(heard.empty()) << "the simulator answers after a second";
        }
        settle(20);
        ASSERT_EQ(heard.size(), 1u);
        // Without a set answer the owner chooses to type the passcode.
        EXPECT_EQ(heard[0], std::make_pair(false, std::string("enter password")));
    }

    // The loop ended on an iPad; the answers below are tried on an iPhone outside the simulator,
    // which takes them from the device setting.
    restart_on("iphone");
    // "success" is the one answer that yields true. The known refusals keep their own text, a text
    // outside that set such as "cancel" becomes "Unknown response", and null becomes "No
    // response".
    const std::pair<Json, std::pair<bool, std::string>> answers[] = {
        {"success", {true, "success"}},
        {"failed", {false, "failed"}},
        {"Does not support touch id", {false, "Does not support touch id"}},
        {"enter password", {false, "enter password"}},
        {"cancel", {false, "Unknown response"}},
        {nullptr, {false, "No response"}},
    };
    for (const auto& [answer, expected] : answers) {
        SCOPED_TRACE(answer.dump());
        ASSERT_TRUE(store_device_setting("fingerprintAnswer", answer));
        std::vector<std::pair<bool, std::string>> heard;
        users::touchIDManager::touchLogin([&](bool ok, const std::string& r) { heard.emplace_back(ok, r); });
        settle(50);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], expected);
    }
}

class PasswordTest : public UsersFixture {
  protected:
    // Looked up by scene name at each call, so the tests hold no pointer across a change of scene.
    PasswordScene* screen() { return module<PasswordScene>("pelun-password"); }
    // Returns void because ASSERT_NE leaves a function with a plain return. The check comes first
    // so that a screen that failed to open is reported here.
    void open_screen() {
        open("pelun-password");
        ASSERT_NE(screen(), nullptr);
    }
};

// An empty passcode is handled before the addresses are looked at: its row saves and leaves
// although the two address fields differ. With a passcode, the address must be present, equal in
// both fields and valid, and a failure of any of these leaves both stored values as they were.
TEST_F(PasswordTest, SaveStoresOnlyAPasscodeWithAValidAddressTypedTwice) {
    struct Case {
        const char* name;
        const char* passcode;
        const char* email;
        const char* repeat;
        const char* alert;     // the alert title's key, "" for none
        const char* stored_pw; // "!pw!" afterwards
        const char* stored_em; // "!empw!" afterwards
        bool leaves;
    };
    const Case cases[] = {
        {"a passcode with its address", "4711", "anna@example.org", "anna@example.org", "", "4711",
         "anna@example.org", true},
        {"a leading word stays with the address", "4711", "mine anna@example.org", "mine anna@example.org",
         "", "4711", "mine anna@example.org", true},
        {"the addresses differ", "4711", "anna@example.org", "anna@example.com", "lg_pwr_notsame", "old",
         "old@example.org", false},
        {"no address", "4711", "", "", "lg_pwr_emailreq", "old", "old@example.org", false},
        {"not an address", "4711", "anna@example.o", "anna@example.o", "lg_pwr_notvalid", "old",
         "old@example.org", false},
        {"an empty passcode switches the lock off", "", "", "different", "lg_pw_info", "", "old@example.org",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "old"));
        EXPECT_TRUE(core::db_insertpref(0, "!empw!", "old@example.org"));
        EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "1"));
        open_screen();
        EXPECT_EQ(screen()->passcode_field()->text(), "") << "the stored passcode is never shown";
        EXPECT_EQ(screen()->email_field()->text(), "old@example.org");
        EXPECT_EQ(screen()->repeat_field()->text(), "old@example.org");
        screen()->passcode_field()->setText(c.passcode);
        screen()->email_field()->setText(c.email);
        screen()->repeat_field()->setText(c.repeat);
        screen()->save();
        settle(100);
        if (*c.alert)
            EXPECT_EQ(alert_titles(), std::vector<std::string>{l10n::lg(c.alert)});
        else
            EXPECT_TRUE(native::alerts().empty());
        // Switching the lock off stores an empty passcode and keeps the recovery address, so in
        // the last row only the first of these two values changes.
        EXPECT_EQ(pref("!pw!"), c.stored_pw);
        EXPECT_EQ(pref("!empw!"), c.stored_em);
        EXPECT_EQ(pref("!tchID!"), "1") << "saving never touches the fingerprint switch";
        // An alert does not imply staying: the last row shows its notice and leaves for the
        // settings all the same.
        EXPECT_EQ(scene(), c.leaves ? "pelun-prefs" : "pelun-password");
        if (!c.leaves)
            EXPECT_EQ(screen()->email_field()->text(), c.email) << "the fields keep what was typed";
        else
            EXPECT_TRUE(native::textFields().empty());
        // Alerts left open would be counted among the titles of the next round.
        while (!native::alerts().empty())
            answer_alert(1);
        open("pelun");
    }
}

TEST_F(PasswordTest, TheFingerprintSwitchStoresAtOnceWhereTheDeviceOffersIt) {
    open_screen();
    EXPECT_EQ(screen()->touch_switch(), nullptr) << "an Android phone offers no fingerprint login";
    EXPECT_EQ(pref("!tchID!"), "<none>");

    restart_on("iphone");
    open_screen();
    ASSERT_NE(screen()->touch_switch(), nullptr);
    EXPECT_EQ(screen()->touch_switch()->name, "touch switch off");
    tap(screen()->touch_switch());
    EXPECT_EQ(pref("!tchID!"), "1");
    EXPECT_EQ(screen()->touch_switch()->name, "touch switch on");
    EXPECT_EQ(pref("!ac!"), "1") << "the change is marked";
    EXPECT_EQ(pref("!pw!"), "<none>") << "the switch works without a passcode";
    tap(screen()->touch_switch());
    EXPECT_EQ(pref("!tchID!"), "0");
    // A value the switch itself never writes here. The screen is left and opened again so that it
    // reads the stored value anew; "yes" then shows as off, since only "1" means on.
    EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "yes"));
    open("pelun");
    open_screen();
    EXPECT_EQ(screen()->touch_switch()->name, "touch switch off");
    tap(screen()->touch_switch());
    EXPECT_EQ(pref("!tchID!"), "1") << "anything but 1 turns into 1";
}

// What is typed stays in the field until save is called, so both ways out must leave the stored
// 4711 alone.
TEST_F(PasswordTest, TheBackKeyAndTheLockLeaveWithoutStoring) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "4711"));
    open_screen();
    screen()->passcode_field()->setText("9999");
    Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "back"}}});
    settle(100);
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(pref("!pw!"), "4711");
    EXPECT_TRUE(native::textFields().empty());

    // A resume that the lock takes over: the fields leave with the screen.
    open_screen();
    // Sets the suspension 61 seconds back, long enough for the lock to take over on resume. It
    // also needs a stored passcode, and 4711 is still there because the back key stored nothing.
    app::state().suspendTime = core::now_seconds() - 61;
    Runtime::get().dispatch(Event{"system", Json{{"type", "applicationResume"}}});
    settle(100);
    EXPECT_EQ(scene(), "pelun-getpassword");
    ASSERT_EQ(native::textFields().size(), 1u) << "only the lock's own field is left";
    EXPECT_EQ(native::textFields()[0]->name, "passcode");
    EXPECT_EQ(pref("!pw!"), "4711");
}

class PwEmailTest : public UsersFixture {
  protected:
    PwEmailScene* screen() { return module<PwEmailScene>("pelun-pwemail"); }
    void open_screen() {
        open("pelun-pwemail");
        ASSERT_NE(screen(), nullptr);
    }
};

// Unlike the passcode screen, two empty fields are reported here as not valid and not as a missing
// address: they pass the comparison and then fail the address test.
TEST_F(PwEmailTest, SavesOnlyTheAddressAndRemindsWhenLeftEmpty) {
    struct Case {
        const char* name;
        const char* email;
        const char* repeat;
        const char* alert; // the alert title's key, "" for none
        const char* stored;
        bool leaves;
    };
    // The comparison is exact and trims nothing: in the third row a single trailing space makes
    // the fields differ, although either text would pass the address test.
    const Case cases[] = {
        {"a valid address", "anna@example.org", "anna@example.org", "", "anna@example.org", true},
        {"only the first field is tested", "see anna@example.org", "see anna@example.org", "",
         "see anna@example.org", true},
        {"the fields differ", "anna@example.org", "anna@example.org ", "lg_pwr_notsame", "<none>", false},
        {"two empty fields are equal but no address", "", "", "lg_pwr_notvalid", "<none>", false},
        {"not an address", "anna@example", "anna@example", "lg_pwr_notvalid", "<none>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_deletepref(0, "!empw!"));
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "4711"));
        EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "1"));
        open_screen();
        EXPECT_EQ(screen()->email_field()->text(), "") << "both fields start empty";
        screen()->email_field()->setText(c.email);
        screen()->repeat_field()->setText(c.repeat);
        screen()->save();
        settle(100);
        if (*c.alert)
            EXPECT_EQ(alert_titles(), std::vector<std::string>{l10n::lg(c.alert)});
        else
            EXPECT_TRUE(native::alerts().empty()) << "no reminder after a save";
        EXPECT_EQ(pref("!empw!"), c.stored);
        EXPECT_EQ(pref("!pw!"), "4711");
        EXPECT_EQ(pref("!tchID!"), "1");
        EXPECT_EQ(scene(), c.leaves ? "pelun-prefs" : "pelun-pwemail");
        while (!native::alerts().empty())
            answer_alert(1);
        open("pelun");
    }

    // Leaving by the back control with the first field empty reminds the
    // user; the reminder stands over the settings hub.
    open_screen();
    // Filling just the second field shows that the reminder depends on the first one.
    screen()->repeat_field()->setText("anna@example.org");
    screen()->backBtnRelease();
    settle(100);
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(alert_titles(), std::vector<std::string>{l10n::lg("lg_pw_recovery")});
    EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_pwr_remember"));
    // Answered here so that the empty list checked at the end speaks for the lock's way out alone.
    answer_alert(1);

    // The lock's way out shows no reminder.
    open_screen();
    // The passcode from the last round of the loop is still stored, which the lock needs to take
    // over. The first field is empty again, so leaving by the back control would have brought the
    // reminder.
    app::state().suspendTime = core::now_seconds() - 61;
    Runtime::get().dispatch(Event{"system", Json{{"type", "applicationResume"}}});
    settle(100);
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_TRUE(native::alerts().empty());
}

} // namespace

} // namespace userstest
