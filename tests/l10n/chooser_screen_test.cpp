/*
 * The language chooser and the help-translate page run headless in this
 * process, driven by the script chooser.pls: the scene manager of the app
 * shell, the real database and the language module. The settings hub, from
 * which the chooser is opened and to which it returns, is built elsewhere;
 * a small stand-in screen takes its place here. It shows what the hub shows
 * of the language: its title, the language row with the active language's
 * label, and the cycle length through the digits of the language, laid out
 * from the right edge while Arabic is active.
 */
#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/chooselang.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "l10n/translate.h"
#include "platform/backends/driver.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"
#include "ui/tableview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

// Stand-in for the settings hub: the rows it shows of the language.
class PrefsStandIn : public app::Scene {
  protected:
    // Texts, digits and layout direction are read once, while the rows are built. A change of
    // language therefore shows only when this scene is built again.
    void build(Group& view, const Json&) override {
        const bool rtl = l10n::mirrored_layout();
        const double w = Display::metrics().contentWidth;
        // The helper captures the locals by reference, which is sound only because it is called
        // within build. The touch listener outlives that call and so keeps its own copy of tap.
        auto row = [&](double y, const std::string& left, const std::string& right,
                       std::function<void()> tap) {
            auto bg = Display::newRect(&view, 20, y, w - 40, 90);
            bg->setFillColor(60, 60, 70);
            for (int side = 0; side < 2; ++side) {
                TextOptions o;
                o.text = side == 0 ? left : right;
                o.fontSize = 30;
                TextPtr t = Display::newText(&view, o);
                t->setTextColor(255, 255, 255);
                // An element placed at x from the left edge is placed at x
                // from the right edge in the mirrored layout.
                const bool at_left = (side == 0) != rtl;
                // An anchor of 0 holds the text by its left edge and 1 by its right edge, so both
                // texts grow towards the middle of the row. With a content width of 640, the label
                // starts at 50 in the normal layout and ends at 590 in the mirrored one, where the
                // value takes the left side.
                t->anchorX = at_left ? 0 : 1;
                t->x = at_left ? 50 : w - 50;
                t->y = y + 45;
            }
            if (tap)
                bg->addTouchListener([tap](const TouchEvent& e) {
                    // Only the end of a touch runs the action, so one tap changes the scene once.
                    // The listener still returns true for every phase.
                    if (e.phase == TouchPhase::ended)
                        tap();
                    return true;
                });
        };
        row(150, l10n::lg("lg_p_language"),
            l10n::option_entry(l10n::option_lists().myLangs, l10n::actlanguage_number()),
            [this] { gotoscene("pelun-chooselang"); });
        // The cycle length is passed twice: through numbersToLang for the digits shown, and as a
        // plain number to lgformat, which picks the form of the word for days. The empty function
        // at the end leaves this row without a touch listener.
        row(260, l10n::lg("lg_p_cyclelengh"),
            core::numbersToLang(core::prefs().cyclelength) + " " +
                core::lgformat(l10n::lg("lg_p_days"), core::prefs().cyclelength),
            {});
    }
    std::string title() const override { return l10n::lg("lg_p_preferences"); }
};

class ChooserScreenTest : public testsupport::HeadlessApp {
  protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        l10n::setlocallanguage();
        app::register_scene<PrefsStandIn>("pelun-prefs");
        app::director().changeScene("pelun-prefs");
        Runtime::get().advance(500);
    }
    void TearDown() override {
        HeadlessApp::TearDown();
        app::unregister_module("pelun-prefs");
    }

    // Runs a driver script with $OUT standing for the folder of screenshots.
    int run(const std::string& script, const std::string& name) {
        return run_script(script, name, out_dir());
    }

    // The script writes its screenshots here and the test looks for them here, so both go through
    // this function. Creating a folder that exists already is no error, which allows repeated
    // calls.
    static fs::path out_dir() {
        fs::path dir = testsupport::build_folder() / "l10n-screens";
        fs::create_directories(dir);
        return dir;
    }

    // The result is null when the module is absent or is of another type, so the tests assert on
    // it before they use it.
    l10n::ChooseLangScene* chooser() {
        return dynamic_cast<l10n::ChooseLangScene*>(app::director().module("pelun-chooselang"));
    }
};

// Counts the pixels of the rectangle whose colour is within a small distance.
int pixels_near(const Pixmap& p, int x0, int y0, int x1, int y1, Rgba colour) {
    // The right and bottom limits are exclusive, and nothing is clipped: the caller must pass a
    // rectangle that lies within the pixmap.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Rows lie one after another, and the cast makes the index be computed in size_t, not
            // in int. Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the bits above
            // are ignored.
            const std::uint32_t px = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            const double r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
            // The three channel differences are added up. Against pure green, (10, 245, 5) is 10 +
            // 10 + 5 = 25 away and counts, while (10, 240, 5) is 30 away and does not.
            if (std::abs(r - colour.r) + std::abs(g - colour.g) + std::abs(b - colour.b) < 30)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(ChooserScreenTest, DriverScriptPicksArabicAndTheHubIsMirroredWithArabicIndicDigits) {
    std::ifstream file(std::string(PELUN_SOURCE_DIR) + "/tests/l10n/chooser.pls");
    std::stringstream script;
    script << file.rdbuf();
    // A script file that could not be opened also ends up as an empty text, so this stops the test
    // before it runs a script without steps.
    ASSERT_FALSE(script.str().empty());
    ASSERT_EQ(run(script.str(), "chooser.pls"), 0);

    EXPECT_EQ(l10n::actlanguage_number(), 3);
    // Reads the stored preference as well as the active number, so a choice that changed only the
    // memory would fail here.
    EXPECT_EQ(core::db_getvaluepref("1", "!la!", ""), "3");
    for (const char* shot : {"chooser-english.png", "prefs-arabic.png", "chooser-arabic.png"})
        EXPECT_TRUE(fs::exists(out_dir() / shot)) << shot;
}

TEST_F(ChooserScreenTest, ListsTheThirtyLanguagesAndTheHelpRow) {
    app::director().changeScene("pelun-chooselang");
    Runtime::get().advance(600);
    ASSERT_NE(chooser(), nullptr);
    const auto& rows = chooser()->myData();
    ASSERT_EQ(rows.size(), 31u);
    // These are the language numbers in display order, which differ from the row positions: the
    // third row is number 10, Spanish, and the sixth is number 3, Arabic. The closing 99 belongs
    // to the help row, which is no language.
    const std::vector<int> order{1,  2,  10, 7,  12, 3,  4,  15, 5,  6,  8,  9,  11, 13, 14, 16,
                                 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 99};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].idtask, order[i]);
        EXPECT_EQ(rows[i].id, static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i].category, i < 30 ? "Languages" : "Volunteers wanted");
    }
    EXPECT_EQ(rows[2].title, "es  : Español");
    EXPECT_EQ(rows[30].title, "Help to translate");
    EXPECT_EQ(chooser()->myDataCounter(), 31);
}

TEST_F(ChooserScreenTest, ChoosingTheActiveLanguageStillStoresReloadsAndReports) {
    struct Recorder : core::AnalyticsClient {
        void logEvent(const nlohmann::json& r) override { events.push_back(r); }
        std::vector<nlohmann::json> events;
    } analytics;
    core::services().googleAnalytics = &analytics;
    app::director().changeScene("pelun-chooselang");
    Runtime::get().advance(600);
    ASSERT_NE(chooser(), nullptr);
    // Cleared after the chooser has opened, so that the 1 expected below can come only from what
    // happens once the row is chosen.
    core::store().anychangebeforeautobackup = 0;
    chooser()->choose_row(1); // English, already active
    Runtime::get().advance(600);
    // The recorder is a local of this test, so the pointer to it is taken back once the choice has
    // been carried out.
    core::services().googleAnalytics = nullptr;
    EXPECT_EQ(app::director().getCurrScene(), "pelun-prefs");
    std::vector<nlohmann::json> language_events;
    // Events of other categories may pass through the same client and are left out of the count.
    // Reading with a default also copes with an event that has no category.
    for (const auto& e : analytics.events)
        if (e.value("category", "") == "Language")
            language_events.push_back(e);
    ASSERT_EQ(language_events.size(), 1u);
    EXPECT_EQ(language_events[0]["label"], "ChangedLanguage");
    EXPECT_EQ(language_events[0]["value"], 1);
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
    EXPECT_EQ(core::db_getvaluepref("1", "!la!", ""), "1");
}

TEST_F(ChooserScreenTest, TheHelpRowChangesNoPreference) {
    app::director().changeScene("pelun-chooselang");
    Runtime::get().advance(600);
    ASSERT_NE(chooser(), nullptr);
    // The whole table is compared, not just the language entry, so a change to any other
    // preference would show too.
    const auto before = dump_table("prefs");
    chooser()->choose_row(31);
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-translate");
    EXPECT_EQ(dump_table("prefs"), before);
}

TEST_F(ChooserScreenTest, TheActiveLanguageIsMarkedAndTheRowsStayLeftToRight) {
    EXPECT_TRUE(core::db_insertpref("1", "!la!", "3"));
    // The fixture has already loaded a language, so the newly stored number takes effect only
    // through another load. The chooser is opened after that and marks Arabic.
    l10n::setlocallanguage();
    app::director().changeScene("pelun-chooselang");
    Runtime::get().advance(600);
    Pixmap p = render_screen();
    // The Arabic row is the sixth language row; its marker is green. The
    // English row's marker is not.
    ASSERT_NE(chooser(), nullptr);
    auto list = chooser()->list();
    ASSERT_TRUE(list);
    int green_rows = 0;
    for (int position = 1; position <= list->row_count(); ++position) {
        GroupPtr row = list->row_at(position);
        if (!row)
            continue;
        // The marker and the title lie two levels down, inside a group that is itself a child of
        // the row. Children that are not groups are passed over.
        for (const ObjectPtr& child : row->children()) {
            auto* group = dynamic_cast<Group*>(child.get());
            if (!group)
                continue;
            for (const ObjectPtr& part : group->children()) {
                if (part->name == "marker" && part->fill.top.g == 255 && part->fill.top.r == 0)
                    ++green_rows;
                if (part->name == "title") {
                    EXPECT_EQ(part->anchorX, 0) << "rows keep their left edge";
                }
            }
        }
    }
    EXPECT_EQ(green_rows, 1);
    // The loop above looks only at the objects. Counting green pixels shows that the marker also
    // reaches the rendered screen.
    EXPECT_GT(pixels_near(p, 0, 0, p.width, p.height, {0, 255, 0, 255}), 1000);
}

TEST_F(ChooserScreenTest, TheHelpPageOpensItsServerPageWithANewTimeEachVisit) {
    // The fraction of a second is cut off, not rounded: a time ending in 600.7 gives 600 in the
    // address, not 601.
    EXPECT_EQ(l10n::help_translate_url(1768467600.7),
              "http://127.0.0.1:9/!extras/redirectforpelun.php?rd=6&a=1768467600");
    app::director().changeScene("pelun-translate");
    Runtime::get().advance(600);
    ASSERT_EQ(app::director().getCurrScene(), "pelun-translate");
    auto popup = native::webPopup();
    ASSERT_TRUE(popup);
    auto* page = dynamic_cast<l10n::TranslateScene*>(app::director().module("pelun-translate"));
    ASSERT_NE(page, nullptr);
    const std::string first = page->page_url();
    EXPECT_EQ(first, "http://127.0.0.1:9/!extras/redirectforpelun.php?rd=6&a=1768467600");
    EXPECT_EQ(popup->viewHeight(), Display::metrics().contentHeight - 90);

    // No server answers: one alert tells the user.
    Runtime::get().advance(3000);
    auto alerts = native::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "No Connection");

    // Back leads to the settings hub and closes the page.
    auto* scene = dynamic_cast<l10n::TranslateScene*>(app::director().module("pelun-translate"));
    ASSERT_NE(scene, nullptr);
    scene->backBtnRelease();
    Runtime::get().advance(600);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-prefs");
    EXPECT_FALSE(native::webPopup());

    // The address carries whole seconds, so the clock has to pass into a later second before the
    // second visit can have a different one.
    Runtime::get().advance(5000);
    app::director().changeScene("pelun-translate");
    Runtime::get().advance(600);
    ASSERT_TRUE(native::webPopup());
    // The module is looked up again instead of using the pointer from the first visit, since that
    // scene has been left in the meantime.
    page = dynamic_cast<l10n::TranslateScene*>(app::director().module("pelun-translate"));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->page_url(), first);
}

TEST_F(ChooserScreenTest, AResumeThatAsksForThePasscodeLeavesNothingActingBehindTheLockScreen) {
    app::state().androidbackbutton = 1;
    // The scene manager needs a scene under this name to change to when the passcode is asked for.
    // The placeholder fills that place until it is unregistered at the end.
    app::register_placeholders({"pelun-getpassword"});
    store_passcode();
    struct Case {
        const char* scene;
    };
    for (const Case& c : std::vector<Case>{{"pelun-chooselang"}, {"pelun-translate"}}) {
        SCOPED_TRACE(c.scene);
        app::director().changeScene(c.scene);
        Runtime::get().advance(600);
        ASSERT_EQ(app::director().getCurrScene(), c.scene);
        auto* scene = dynamic_cast<app::Scene*>(app::director().current_module());
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->has_key_listener());
        // Only the help page has a web popup, so the expected answer before the pause depends on
        // the scene.
        const bool page = std::string(c.scene) == "pelun-translate";
        EXPECT_EQ(static_cast<bool>(native::webPopup()), page);

        away_for(61);
        // These three checks come before the next advance on purpose: the listeners and the popup
        // must already be gone when the resume returns, not only once the lock screen has
        // appeared.
        EXPECT_FALSE(scene->has_key_listener());
        EXPECT_FALSE(scene->has_system_listener());
        EXPECT_FALSE(native::webPopup());
        Runtime::get().advance(600);
        EXPECT_EQ(app::director().getCurrScene(), "pelun-getpassword");
        // The back key now reaches the lock screen only.
        Runtime::get().dispatch(Event{"key", {{"phase", "up"}, {"keyName", "back"}}});
        Runtime::get().advance(600);
        EXPECT_NE(app::director().getCurrScene(), "pelun-prefs");
        // Back to the hub, so that the second scene starts from the same place as the first.
        app::director().changeScene("pelun-prefs");
        Runtime::get().advance(600);
    }
    app::unregister_module("pelun-getpassword");
}

TEST_F(ChooserScreenTest, TheBackAndMenuKeysLeadToTheSettingsHub) {
    app::state().androidbackbutton = 1;
    for (const char* key : {"back", "menu"}) {
        for (const char* scene : {"pelun-chooselang", "pelun-translate"}) {
            SCOPED_TRACE(std::string(scene) + " " + key);
            app::director().changeScene(scene);
            Runtime::get().advance(600);
            ASSERT_EQ(app::director().getCurrScene(), scene);
            // Another key is passed on and changes nothing.
            Runtime::get().dispatch(Event{"key", {{"phase", "up"}, {"keyName", "volumeUp"}}});
            Runtime::get().advance(600);
            ASSERT_EQ(app::director().getCurrScene(), scene);
            // The return value has to be true as well: the scene must report the key as handled,
            // besides changing to the hub.
            EXPECT_TRUE(Runtime::get().dispatch(Event{"key", {{"phase", "up"}, {"keyName", key}}}));
            Runtime::get().advance(600);
            EXPECT_EQ(app::director().getCurrScene(), "pelun-prefs");
            EXPECT_FALSE(native::webPopup());
        }
    }
}
