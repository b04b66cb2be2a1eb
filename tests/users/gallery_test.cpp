/*
 * The lock, passcode, privacy and user screens and both consent pop-ups on a
 * phone and a tablet, in the theme-50 look and two classic looks, in
 * English and Arabic, written to users-screens/ for a person to look at.
 * Each screen is also checked for texts that run off the screen's sides,
 * which is how cut-off titles and labels show.
 */
#include "users_fixture.h"

#include "support/temp_folder.h"
#include "users/consent_panel.h"
#include "users/getpassword.h"
#include "users/username.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace userstest {

namespace {

// Helpers for taking one checked picture. The screen must be open and at rest before shoot is
// called, since neither the check nor the picture waits for anything.
class GalleryTest : public UsersFixture {
  protected:
    // Walks the display tree from the stage down and returns one line per visible text that
    // crosses the left or right edge, with its x range. Texts that run off the top or bottom are
    // not reported.
    static std::vector<std::string> texts_off_the_sides() {
        const auto& m = Display::metrics();
        // One unit of slack on each side keeps rounding from counting: with origin 0 and width
        // 320, a text from -0.5 to 320.8 passes and one that ends at 321.5 is reported.
        const double left = m.screenOriginX - 1, right = m.screenOriginX + m.viewableContentWidth + 1;
        std::vector<std::string> out;
        // A std::function, because the lambda has to call itself by name for nested groups.
        std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
            // Returning before the children are visited skips the whole subtree of a hidden or
            // fully transparent group.
            if (!o.isVisible || o.alpha <= 0)
                return;
            if (o.kind() == DisplayObject::Kind::Group) {
                for (const auto& child : static_cast<const Group&>(o).children())
                    if (child)
                        walk(*child);
                return;
            }
            if (o.kind() != DisplayObject::Kind::Text)
                return;
            const Bounds b = o.contentBounds();
            const std::string& text = static_cast<const TextObject&>(o).text();
            if (!text.empty() && (b.xMin < left || b.xMax > right))
                out.push_back(text + " at " + std::to_string(b.xMin) + ".." + std::to_string(b.xMax));
        };
        walk(Display::stage());
        return out;
    }

    static std::filesystem::path out_dir() {
        std::filesystem::path dir = testsupport::build_folder() / "users-screens";
        std::filesystem::create_directories(dir);
        return dir;
    }

    // Both checks are EXPECTs, so a cut-off text still gets its picture and the run goes on to the
    // next screen.
    void shoot(const std::string& name) {
        EXPECT_EQ(texts_off_the_sides(), std::vector<std::string>{}) << name;
        EXPECT_EQ(run_script("shot $OUT/" + name + ".png\n", "gallery.pls", out_dir()), 0) << name;
    }

    // Sets the texts and the stored language number together; any value but "ar" gives English.
    void use_language(const std::string& lang) {
        l10n::setlg_global();
        if (lang == "ar") {
            l10n::setlg_ar();
            core::prefs().actlanguage = "3";
        } else {
            l10n::setlg_en();
            core::prefs().actlanguage = "1";
        }
    }
};

// Takes 15 pictures for each of 12 combinations, 180 in all. The tag, such as android-50-en, keeps
// their file names apart.
TEST_F(GalleryTest, EveryScreenAndPopUp) {
    for (const char* device : {"android", "ipad"}) {
        for (const char* theme : {"50", "19", "2"}) {
            for (const char* lang : {"en", "ar"}) {
                const std::string tag = std::string(device) + "-" + theme + "-" + lang;
                SCOPED_TRACE(tag);
                restart_on(device);
                set_theme(theme);
                use_language(lang);
                EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
                // The lock screen shows its recovery control only when an address is stored, so
                // this puts it in the picture.
                EXPECT_TRUE(core::db_insertpref(0, "!empw!", "anna@example.org"));
                app::plxconfig().pr_request = true;
                app::plxconfig().pr_delete = true;

                open("pelun-getpassword");
                // The passcode field takes the focus 500 ms after the build; 600 ms gets past
                // that.
                settle(600);
                shoot("lock-" + tag);
                // The field is left empty, which counts as a wrong passcode. The fifth wrong try
                // starts the 30 s wait whose text the next picture shows.
                for (int i = 0; i < 5; ++i) {
                    module<users::GetPasswordScene>("pelun-getpassword")->login();
                    while (!native::alerts().empty())
                        answer_alert(1);
                }
                shoot("lock-wait-" + tag);

                open("pelun-password");
                shoot("password-" + tag);
                open("pelun-pwemail");
                shoot("pwemail-" + tag);
                open("pelun-privacy-settings");
                shoot("privacy-" + tag);

                // The user screens, with names in three scripts.
                core::prefs().actuserid = "1";
                EXPECT_TRUE(core::db_insertUser("Zoë \"Z\" O'Brien"));
                EXPECT_TRUE(core::db_insertUser("مريم"));
                open("pelun-usermanagement");
                shoot("usermanagement-" + tag);
                open(users::open_username(0));
                shoot("username-create-" + tag);
                open(users::open_username(2));
                shoot("username-rename-" + tag);
                // Stored under user 1, the current user set above, and before the screen that is
                // to show them is opened.
                EXPECT_TRUE(core::db_insertpref(1, "!o_bd!", "1990-04-03"));
                EXPECT_TRUE(core::db_insertpref(1, "!o_he!", "168"));
                EXPECT_TRUE(core::db_insertpref(1, "!o_co!", "CI"));
                open("pelun-userdata");
                shoot("userdata-" + tag);
                open("pelun-sharestats");
                shoot("sharestats-" + tag);
                open("pelun-sharestats-cambridgenew");
                settle(300);
                // Alerts are answered first so that none is left open over the screen.
                while (!native::alerts().empty())
                    answer_alert(1);
                shoot("research-" + tag);

                open("pelun");
                EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "0"));
                users::termsPopup::show();
                users::termsPopup::panel()->toggle(1);
                shoot("terms-" + tag);
                tap(users::termsPopup::panel()->refuse_button());
                shoot("terms-refusal-" + tag);
                // Each pop-up is hidden before the next one is shown, as the text check walks the
                // whole stage and would include one left behind.
                users::termsPopup::hide();
                users::termsPopupBackupCommunity::show("community");
                shoot("community-" + tag);
                users::termsPopupBackupCommunity::hide();
                users::termsPopupBackupCommunity::show("backup");
                shoot("backup-" + tag);
                users::termsPopupBackupCommunity::hide();
            }
        }
    }
}

} // namespace

} // namespace userstest
