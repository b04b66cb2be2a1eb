/*
 * The welcome screen, the first-start help page and the older first-start
 * flow, built headless on the app's scene manager with the real database.
 */
#include "app/services.h"
#include "app/state.h"
#include "community/community_fixture.h"
#include "community/firststart.h"
#include "community/firststart_old.h"
#include "community/welcome.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/host_stubs.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using communitytest::ScreenFixture;

namespace {

class OnboardingTest : public ScreenFixture {};

// A stand-in screen that keeps the params of the change that opened it.
class KeptParamsScene : public app::PlaceholderScene {
  public:
    Json params;

  protected:
    void prepare(const Json& handed) override { params = handed; }
};

const char* const k_restore_label = "I would like to restore my \"Pelun X Backup\" from the server.";
const char* const k_new_user_label = "I'm new to Pelun X,\nor I would like to restore my backup data later.";

} // namespace

TEST_F(OnboardingTest, TheWelcomeShowsTheTwoChoicesOnTheTitlePlateLook) {
    open("pelun-welcome");
    ASSERT_EQ(current(), "pelun-welcome");
    auto* welcome = screen<community::WelcomeScene>("pelun-welcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(find_text("Welcome"));
    EXPECT_TRUE(find_text(k_restore_label));
    EXPECT_TRUE(find_text(k_new_user_label));
    EXPECT_FALSE(ui::kit().backBtn) << "the welcome has no way back";

    // The buttons: centred, at a third and two thirds of the visible height.
    struct Case {
        GroupPtr button;
        double share;
    };
    // The shares apply to the visible area, hence the min_vis offsets: a visible height of 1000
    // puts the buttons at 330 and 660, each plus min_vis_y.
    for (const Case& c : {Case{welcome->restore_button(), 0.33}, Case{welcome->new_user_button(), 0.66}}) {
        SCOPED_TRACE(c.share);
        ASSERT_TRUE(c.button);
        EXPECT_NEAR(c.button->x, ui::min_vis_x() + ui::visible_width() / 2, 0.01);
        EXPECT_NEAR(c.button->y, ui::min_vis_y() + ui::visible_height() * c.share, 0.01);
        // Child 1 is measured as the button's plate and child 2 as its label, so the order in
        // which the welcome fills the group matters to this test.
        const Bounds b = c.button->child(1)->contentBounds();
        EXPECT_NEAR(b.xMax - b.xMin, ui::visible_width() * 0.6, 0.5);
        // The height is a share of the visible width, not of the height, and is then corrected by
        // the unstretch scale. A width of 768 gives a button 460.8 wide and 253.44 times that
        // scale high.
        EXPECT_NEAR(b.yMax - b.yMin, ui::visible_width() * 0.33 * ui::unstretch_scale(), 0.5);
        // The label stays inside its button, also when it wraps.
        const Bounds label = c.button->child(2)->contentBounds();
        EXPECT_GE(label.yMin, b.yMin);
        EXPECT_LE(label.yMax, b.yMax);
    }
}

TEST_F(OnboardingTest, TheFallbackLabelsShowWhenTheLanguageHasNoWording) {
    // The texts have to be gone before the screen is opened, so that its labels are made without
    // them.
    l10n::clear_language_texts();
    open("pelun-welcome");
    EXPECT_TRUE(find_text(k_restore_label));
    EXPECT_TRUE(find_text(k_new_user_label));
}

TEST_F(OnboardingTest, TheChoicesLeadOnAndWriteNothing) {
    struct Case {
        const char* name;
        bool restore;
        const char* next;
        bool no_backup_id;
    };
    // Takes the name the welcome changes to for a restore, so the change lands in a scene that
    // keeps the params where the test can compare them.
    app::register_scene<KeptParamsScene>("pelun-backup-pelun");
    for (const Case& c : {Case{"restore", true, "pelun-backup-pelun", true},
                          Case{"new user", false, "pelun-firststart", false}}) {
        SCOPED_TRACE(c.name);
        open("pelun-welcome");
        auto* welcome = screen<community::WelcomeScene>("pelun-welcome");
        ASSERT_NE(welcome, nullptr);
        const auto prefs_before = dump_table("prefs");
        tap_on(*(c.restore ? welcome->restore_button() : welcome->new_user_button()));
        // Both are checked before any time passes: the tap itself has to drop the listener and the
        // view. After advance the welcome pointer isn't used again, as another screen has taken
        // its place.
        EXPECT_FALSE(welcome->has_system_listener());
        EXPECT_FALSE(welcome->view()) << "the welcome removed its view before the change";
        advance(600);
        EXPECT_EQ(current(), c.next);
        if (c.no_backup_id) {
            auto* backup = screen<KeptParamsScene>("pelun-backup-pelun");
            ASSERT_NE(backup, nullptr);
            EXPECT_EQ(backup->params, (Json{{"emptyBackupId", true}}))
                << "the id of the backup to restore is to be typed";
        }
        EXPECT_EQ(dump_table("prefs"), prefs_before);
    }
}

TEST_F(OnboardingTest, TheHelpPageShowsItsTextAndOkOpensTheCalendar) {
    open("pelun-firststart");
    auto* help = screen<community::FirstStartScene>("pelun-firststart");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->help_text());
    EXPECT_EQ(help->help_text()->text(), l10n::lg("lg_welcinfo"));
    EXPECT_NEAR(help->help_text()->y, ui::min_vis_y() + ui::visible_height() * 0.4, 0.01);
    ASSERT_TRUE(help->ok_button());
    const Bounds text = help->help_text()->contentBounds();
    const Bounds ok = help->ok_button()->contentBounds();
    // The gap runs from the bottom of the text to the top of the button, so it holds however many
    // lines the text wraps to. A visible height of 1000 asks for 100, give or take 1.
    EXPECT_NEAR(ok.yMin - text.yMax, ui::visible_height() * 0.1, 1.0);
    EXPECT_TRUE(find_text("OK"));
    const auto prefs_before = dump_table("prefs");
    tap_on(*help->ok_button());
    advance(600);
    EXPECT_EQ(current(), "pelun");
    EXPECT_EQ(dump_table("prefs"), prefs_before) << "the calendar, not the help page, ends the first start";
}

TEST_F(OnboardingTest, ASizeChangeRebuildsOnlyTheScreenThatIsShown) {
    for (const char* name : {"pelun-welcome", "pelun-firststart"}) {
        SCOPED_TRACE(name);
        open(name);
        auto* scene = dynamic_cast<app::Scene*>(app::director().current_module());
        ASSERT_NE(scene, nullptr);
        const int builds = scene->builds();
        Runtime::get().dispatch(Event{"resize", {}});
        advance(600);
        EXPECT_EQ(current(), name);
        // Fetched again instead of reusing scene, so the check doesn't depend on whether a rebuild
        // keeps the object. The count must rise by exactly one, which also catches a resize that
        // rebuilds twice.
        auto* again = dynamic_cast<app::Scene*>(app::director().current_module());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->builds(), builds + 1);
    }
}

TEST_F(OnboardingTest, KeysGoOnToTheSystemAndAResumeWithThePasscodeRuleLocks) {
    app::state().androidbackbutton = 1;
    store_passcode();
    for (const char* name : {"pelun-welcome", "pelun-firststart", "pelun-firststart_old"}) {
        SCOPED_TRACE(name);
        open(name);
        auto* scene = dynamic_cast<app::Scene*>(app::director().current_module());
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->has_key_listener());
        // Dispatch returns false when no listener has used up the event, which leaves the key to
        // the system. The screens do have a key listener, so it is the listener that declines.
        EXPECT_FALSE(Runtime::get().dispatch(Event{"key", {{"keyName", "back"}, {"phase", "up"}}}));
        EXPECT_FALSE(Runtime::get().dispatch(Event{"key", {{"keyName", "menu"}, {"phase", "up"}}}));
        advance(100);
        EXPECT_EQ(current(), name);
        // Comes last in each round, as it ends on the lock screen; the next round opens its own
        // screen from there.
        away_for(61);
        advance(600);
        EXPECT_EQ(current(), "pelun-getpassword");
    }
}

TEST_F(OnboardingTest, TheOlderFlowSetsTheModernThemeAndOpensTheCalendar) {
    open("pelun-firststart_old");
    auto* flow = screen<community::FirstStartOldScene>("pelun-firststart_old");
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->step(), community::FirstStartOldScene::Step::info);
    // Starts from another theme, so that the 50 found afterwards must come from info_ok.
    use_theme("19");
    flow->info_ok();
    advance(20);
    EXPECT_EQ(core::db_getvaluepref("1", "!sNTA!", ""), "1");
    EXPECT_EQ(core::db_getvaluepref("1", "!th!", ""), "50");
    EXPECT_EQ(core::prefs().acttheme, "50");
    advance(600);
    EXPECT_EQ(current(), "pelun");
}

TEST_F(OnboardingTest, TheOlderFlowOffersTheThemesWithoutTheModernLook) {
    // With this flag off, selectStartTheme stops at the theme step, and the flow goes on only when
    // selectThemeGo gets a choice.
    core::globals().derirUIAvailable = false;
    open("pelun-firststart_old");
    auto* flow = screen<community::FirstStartOldScene>("pelun-firststart_old");
    ASSERT_NE(flow, nullptr);
    flow->selectStartTheme();
    EXPECT_EQ(flow->step(), community::FirstStartOldScene::Step::theme);
    flow->selectThemeGo("17");
    EXPECT_EQ(core::db_getvaluepref("1", "!th!", ""), "17");
    advance(600);
    EXPECT_EQ(current(), "pelun");
}

TEST(BackupFieldTest, TheEmailAndIdTestsOfTheOlderFlow) {
    struct Case {
        const char* text;
        bool email;
    };
    // The part after the @ needs a dot and an ending of more than one letter, so example.c fails
    // while example.de passes. Blanks around the address don't count.
    for (const Case& c : {Case{"me@example.de", true}, Case{"a.b+c@mail.example.info", true},
                          Case{"me@localhost", false}, Case{"me.example.org", false}, Case{"", false},
                          Case{"me@example.c", false}, Case{"  me@example.org  ", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(community::valid_backup_email(c.text), c.email);
    }
    // Sixteen characters are enough and fifteen fall short. The characters need not be
    // hexadecimal, as the id ending in X in the next test shows.
    EXPECT_TRUE(community::valid_backup_id("0123456789abcdef"));
    EXPECT_FALSE(community::valid_backup_id("0123456789abcde"));
}

TEST_F(OnboardingTest, TheOlderFlowStoresEachValidFieldAndAlertsForEachWrongOne) {
    // With the extended intro on, info_ok leads to the backup question; in the theme test above it
    // goes on to the calendar.
    app::state().showfirststartextendedintro = true;
    open("pelun-firststart_old");
    auto* flow = screen<community::FirstStartOldScene>("pelun-firststart_old");
    ASSERT_NE(flow, nullptr);
    flow->info_ok();
    advance(20);
    EXPECT_EQ(flow->step(), community::FirstStartOldScene::Step::wannahavebackup);
    flow->setautobackup();
    ASSERT_TRUE(flow->email_field());
    ASSERT_TRUE(flow->id_field());
    EXPECT_GE(flow->id_field()->text().size(), 16u) << "a new id is proposed";

    struct Case {
        const char* email;
        const char* id;
        std::vector<std::string> alerts;
        const char* stored_email;
        const char* stored_id;
    };
    // The rows build on each other, so their order matters. Row two has a bad address and a good
    // id: the address of row one stays and the id changes. Row three does the reverse with an id
    // of 15 characters. Row four fails in both fields and leaves both stored values alone.
    const std::vector<Case> cases = {
        {"me@example.de", "0123456789abcdef", {}, "me@example.de", "0123456789abcdef"},
        {"me@example",
         "0123456789abcdeX",
         {l10n::lg("lg_pwr_notvalid")},
         "me@example.de",
         "0123456789abcdeX"},
        {"you@example.org",
         "short-id-15byte",
         {l10n::lg("lg_pwr_bidshort")},
         "you@example.org",
         "0123456789abcdeX"},
        {"nobody",
         "tiny",
         {l10n::lg("lg_pwr_notvalid"), l10n::lg("lg_pwr_bidshort")},
         "you@example.org",
         "0123456789abcdeX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        // Empties the recorded alerts, since titles is compared as a whole and the alerts of an
        // earlier row would show up in it.
        native::reset();
        flow->email_field()->setText(c.email);
        flow->id_field()->setText(c.id);
        // checkfielddata judges the fields one by one: a wrong field raises its alert and makes
        // the result false but doesn't keep the other from being stored. The address's alert comes
        // before the id's.
        EXPECT_EQ(flow->checkfielddata(), c.alerts.empty());
        std::vector<std::string> titles;
        for (const auto& a : native::alerts())
            titles.push_back(a.title);
        EXPECT_EQ(titles, c.alerts);
        EXPECT_EQ(core::db_getvaluepref(0, "!pelbem!", ""), c.stored_email);
        EXPECT_EQ(core::db_getvaluepref(0, "!pelbid!", ""), c.stored_id);
    }
}

TEST_F(OnboardingTest, TheOlderFlowsRestoreRunsSilentlyThroughTheBackupModule) {
    int restores = 0;
    testsupport::community_host().on.silent_forceload_restore = [&] { ++restores; };
    // Set to 1 beforehand, so that the 0 checked below shows the restore cleared it.
    core::backup_globals().errorjumppelun = 1;
    open("pelun-firststart_old");
    auto* flow = screen<community::FirstStartOldScene>("pelun-firststart_old");
    ASSERT_NE(flow, nullptr);
    flow->setautobackup();
    flow->email_field()->setText("me@example.de");
    flow->id_field()->setText("0123456789abcdef");
    flow->backup_restore();
    advance(5);
    // The hook holds a reference to the local counter, so it must not stay in the shared host once
    // this function has returned.
    testsupport::community_host().on.silent_forceload_restore = nullptr;
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(core::backup_globals().errorjumppelun, 0);
    EXPECT_EQ(flow->step(), community::FirstStartOldScene::Step::restoring);
    EXPECT_FALSE(flow->panel());
    EXPECT_FALSE(flow->has_system_listener());
    EXPECT_TRUE(native::textFields().empty());
}

TEST_F(OnboardingTest, OnPhoneAndTabletTheLabelsStayInsideTheirButtons) {
    struct Case {
        const char* device;
        int width, height;
    };
    for (const Case& c : {Case{"android", 1080, 2160}, Case{"ipad", 1536, 2048}}) {
        SCOPED_TRACE(c.device);
        // The director is unloaded first and loaded again only after the device, the size and the
        // theme are set, so that no screen built for the former display is carried into the new
        // one.
        app::unload_director();
        Display::reset();
        set_device(*find_profile(c.device));
        Display::configure(c.width, c.height, 0);
        use_theme("50");
        app::load_director();
        open("pelun-welcome");
        auto* welcome = screen<community::WelcomeScene>("pelun-welcome");
        ASSERT_NE(welcome, nullptr);
        const Pixmap p = render_screen();
        ASSERT_EQ(p.width, c.width);
        const DisplayMetrics& m = Display::metrics();
        const Rgba bg = ui::rgba(ui::derir().deleteBG);
        // Packs the colour like the picture's pixels, with full alpha in the top byte, then red,
        // green and blue. For r 255, g 128, b 0 that is 0xffff8000.
        const std::uint32_t bg_pixel = 0xff000000u | (static_cast<std::uint32_t>(bg.r) << 16) |
                                       (static_cast<std::uint32_t>(bg.g) << 8) |
                                       static_cast<std::uint32_t>(bg.b);
        // The bands of pixels right above and below each button show the
        // plain background: no part of a label reaches out of its button.
        for (const GroupPtr& button : {welcome->restore_button(), welcome->new_user_button()}) {
            const Bounds b = button->child(1)->contentBounds();
            // Bounds are in content units and the picture in pixels, hence the scale. Two pixels
            // are left off at each side to keep rounding at the edges out of the band.
            const int x0 = static_cast<int>(b.xMin * m.xScale()) + 2;
            const int x1 = static_cast<int>(b.xMax * m.xScale()) - 2;
            int stray = 0;
            // Each band is ten rows high. A top edge at pixel 100 gives rows 88 to 97 and a bottom
            // edge at 300 gives rows 303 to 312, so the rows touching the edge aren't counted.
            for (int y :
                 {static_cast<int>(b.yMin * m.yScale()) - 12, static_cast<int>(b.yMax * m.yScale()) + 3})
                for (int row = y; row < y + 10; ++row)
                    for (int x = x0; x < x1; ++x)
                        if (p.pixels[static_cast<std::size_t>(row) * p.width + x] != bg_pixel)
                            ++stray;
            EXPECT_EQ(stray, 0) << button->name;
        }
    }
}
