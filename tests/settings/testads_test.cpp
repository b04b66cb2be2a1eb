/*
 * The test ad string screen against a real database: the field with the
 * stored string or the default, the button that stores exactly what was
 * typed and asks again for an empty field, the ways back that store
 * nothing, and the field gone with the lock screen.
 */
#include "settings_fixture.h"

#include "settings/settestadstring.h"

#include <gtest/gtest.h>

using namespace settingstest;
using settings::SetTestAdStringScene;

namespace {

class TestAdsTest : public SettingsFixture {
  protected:
    SetTestAdStringScene* screen() { return module<SetTestAdStringScene>("pelun-settestadstring"); }
    // Replaces the field's text as a user would, by typing.
    void type(const std::string& text) {
        auto field = screen()->field();
        ASSERT_TRUE(field);
        while (!field->text().empty())
            field->delete_back();
        if (!text.empty())
            field->type_text(text);
    }
};

} // namespace

TEST_F(TestAdsTest, TheButtonStoresWhatWasTyped) {
    struct Case {
        const char* name;
        const char* stored; // before; nullptr: no row
        const char* typed;  // nullptr: the field as it opened
        std::string shown;  // the field on opening
        std::string after;  // stored afterwards
        bool leaves;
    };
    const Case cases[] = {
        {"the default as it is", nullptr, nullptr, SetTestAdStringScene::k_default,
         SetTestAdStringScene::k_default, true},
        {"the stored string", "1*2*3", nullptr, "1*2*3", "1*2*3", true},
        {"a new string", "1*2*3", "5*60*10*2880*0*1*aa*bb*0", "1*2*3", "5*60*10*2880*0*1*aa*bb*0", true},
        {"blanks are not empty", nullptr, "   ", SetTestAdStringScene::k_default, "   ", true},
        {"quotes stay as typed", nullptr, "a'b\"c*--", SetTestAdStringScene::k_default, "a'b\"c*--", true},
        {"an empty field asks again", "1*2*3", "", "1*2*3", "1*2*3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_current();
        while (!native::alerts().empty())
            native::answerAlert(1);
        if (c.stored)
            set_pref("!tadstr!", c.stored, "0");
        else
            delete_pref("!tadstr!", "0");
        open("pelun-settestadstring");
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->field()->text(), c.shown);
        EXPECT_EQ(native::keyboardFocus(), screen()->field());
        if (c.typed)
            type(c.typed);
        screen()->set_pressed();
        settle();
        EXPECT_EQ(pref("!tadstr!", "0"), c.after);
        EXPECT_EQ(scene(), c.leaves ? "pelun-prefs" : "pelun-settestadstring");
        if (!c.leaves) {
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts().front().title, "cant be empty");
            EXPECT_EQ(native::alerts().front().message, "try again");
            EXPECT_EQ(native::alerts().front().buttons, std::vector<std::string>{"OK"});
        } else {
            // The way out takes the keyboard and the field away.
            EXPECT_FALSE(native::keyboardFocus());
        }
    }
}

TEST_F(TestAdsTest, TheWaysBackStoreNothing) {
    for (const char* way : {"arrow", "back", "menu"}) {
        SCOPED_TRACE(way);
        delete_pref("!tadstr!", "0");
        open("pelun-settestadstring");
        type("9*9*9");
        if (std::string(way) == "arrow")
            screen()->backBtnRelease();
        else
            key(way);
        settle();
        EXPECT_EQ(scene(), "pelun-prefs");
        EXPECT_EQ(pref("!tadstr!", "0"), "(none)");
        EXPECT_FALSE(native::keyboardFocus());
    }
}

TEST_F(TestAdsTest, TheFieldLeavesWithTheLockAndStaysOnAResize) {
    open("pelun-settestadstring");
    const int builds = screen()->builds();
    resize();
    settle();
    EXPECT_EQ(screen()->builds(), builds);
    EXPECT_TRUE(screen()->field());
    store_passcode();
    auto field = screen()->field();
    away_for(61);
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_TRUE(field->removed());
    EXPECT_FALSE(native::keyboardFocus());
}
