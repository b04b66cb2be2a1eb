/*
 * The theme list against a real database: its rows in the main list and the
 * two sub-lists, the upload row that the server or a user name switches on,
 * the mark of the active theme, what each tap chooses and stores, the back
 * controls and keys with the kept sub-list, and the entry at the end of a
 * theme upload that puts the theme of before back and sends the upload to
 * a loopback server.
 */
#include "settings_fixture.h"

#include "ads/globals.h"
#include "core/services.h"
#include "platform/device/files.h"
#include "settings/reset_for_tests.h"
#include "settings/themes.h"
#include "settings/themestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace settingstest;
using settings::ThemesScene;
using RowKind = ThemesScene::RowKind;

namespace {

// Puts the state that decides the rows at a known start before each test: the modern theme on
// offer, no upload row, the main list and no upload hand-over. A test changes what it needs and
// then calls open(), so any setting has to be made before the scene is opened.
class ThemesTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        core::globals().derirUIAvailable = true;
        ads::globals().themedownupload = "0";
        app::state().themespart = "0";
        app::state().dothemescreenshot = "0";
        settings::reset_for_tests();
        core::services().googleAnalytics = &m_analytics;
    }
    // The analytics service points at a member of this object, so it is cleared here; left set, it
    // would dangle once the test object is destroyed. The base class goes last, after the state
    // laid on top of it.
    void TearDown() override {
        core::services().googleAnalytics = nullptr;
        ads::globals().themedownupload = "0";
        settings::reset_for_tests();
        SettingsFixture::TearDown();
    }

    // Looked up at each call instead of being kept, so the helpers below read the scene that is
    // registered at that moment.
    ThemesScene* themes() { return module<ThemesScene>("pelun-themes"); }

    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& r : themes()->myData())
            out.push_back(r.title);
        return out;
    }
    std::vector<std::string> marked() {
        std::vector<std::string> out;
        for (const auto& r : themes()->myData())
            if (r.active)
                out.push_back(r.title);
        return out;
    }
    // Returns a pointer into the scene's own row data, so it has to be fetched again after each
    // open(). With equal titles the first row wins; an unknown title gives null.
    const ThemesScene::Row* row_titled(const std::string& title) {
        for (const auto& r : themes()->myData())
            if (r.title == title)
                return &r;
        return nullptr;
    }
    // The built row of the list at that display position.
    GroupPtr built_row(const ThemesScene::Row& row) {
        auto list = themes()->list();
        // Display positions count from 1. Each row is scrolled to the top and the list synced
        // before row_at() is asked, so that a row outside the visible part gets built too. The
        // match is by the id in the group's tag; a group without an id reads as 0. The list stays
        // scrolled to the row that was found.
        for (int i = 1; i <= list->row_count(); ++i) {
            list->setYPos(list->row_top(i));
            list->sync_rows();
            if (GroupPtr g = list->row_at(i); g && g->tag.value("id", 0) == row.id)
                return g;
        }
        return nullptr;
    }

    RecordingAnalytics m_analytics;
};

} // namespace

TEST_F(ThemesTest, TheMainListAndItsUploadRow) {
    using l10n::lg;
    // The modern theme has to stay first: the expected list drops it by starting one element later
    // when it is not offered.
    const std::vector<std::string> basic = {"White 2018", lg("lg_thc_pelunwhite"), lg("lg_thc_pelunblack"),
                                            "Pelun Sunrise", lg("lg_thc_woodendesk")};
    struct Case {
        const char* name;
        const char* themedownupload;
        const char* user;
        bool modern_offered;
        bool upload;
    };
    // The upload row needs the server value "2" or the one user name, whatever the server says.
    // The name is compared with its case, so the same name with a capital letter and server value
    // "1" gives no row. The last case shows that the modern theme and the upload row do not depend
    // on each other.
    const Case cases[] = {
        {"server says 0", "0", "Anna", true, false},
        {"server says 1", "1", "Anna", true, false},
        {"server says 2", "2", "Anna", true, true},
        {"the user name", "0", "quorvanplisket", true, true},
        {"a name that is almost it", "1", "Quorvanplisket", true, false},
        {"without the modern theme", "2", "Anna", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads::globals().themedownupload = c.themedownupload;
        core::globals().derirUIAvailable = c.modern_offered;
        // The name is written to the user row in the database before open(), because that is where
        // the screen takes it from.
        core::db().run("UPDATE users SET username = ? WHERE id = 1", {std::string(c.user)});
        open("pelun-themes");
        ASSERT_NE(themes(), nullptr);
        // With the modern theme offered this copies all five basic titles; without it the copy
        // starts at index 1 and holds four.
        std::vector<std::string> expected(basic.begin() + (c.modern_offered ? 0 : 1), basic.end());
        expected.push_back(lg("lg_th_indi"));
        if (c.upload)
            expected.push_back("Upload Theme");
        expected.push_back(lg("lg_th_trans"));
        expected.push_back(lg("lg_th_plain"));
        EXPECT_EQ(titles(), expected);
        // The headers, in their order.
        std::vector<std::string> headers;
        // Only a change of category adds a header, so the six to eight rows shrink to three names.
        // A category whose rows were split by another one would show up twice and fail the
        // comparison.
        for (const auto& r : themes()->myData())
            if (headers.empty() || headers.back() != r.category)
                headers.push_back(r.category);
        EXPECT_EQ(headers, (std::vector<std::string>{lg("lg_th_basic"), lg("lg_th_indi"), lg("lg_th_more")}));
    }
}

TEST_F(ThemesTest, TheSubListsHoldTheTransparentAndThePlainThemes) {
    using l10n::lg;
    struct Case {
        const char* part;
        std::vector<const char*> keys;
        const char* header;
    };
    // The order of the keys is the order of the rows, and it matches the theme numbers: red is
    // third in both lists, which makes it theme 3 among the transparent themes and 6 + 3 = 9 among
    // the plain ones.
    const Case cases[] = {
        {"1",
         {"lg_thc_dblack", "lg_thc_blue", "lg_thc_red", "lg_thc_green", "lg_thc_pink", "lg_thc_gold"},
         "lg_th_trans"},
        {"2",
         {"lg_thc_pblack", "lg_thc_pblue", "lg_thc_pred", "lg_thc_pgreen", "lg_thc_ppink", "lg_thc_pgold"},
         "lg_th_plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        app::state().themespart = c.part;
        open("pelun-themes");
        std::vector<std::string> expected;
        for (const char* k : c.keys)
            expected.push_back(lg(k));
        EXPECT_EQ(titles(), expected);
        for (const auto& r : themes()->myData()) {
            EXPECT_EQ(r.category, lg(c.header));
            // Each icon takes its theme's swatch.
            GroupPtr g = built_row(r);
            ASSERT_NE(g, nullptr);
            ObjectPtr icon = find_named(*g, "icon");
            ASSERT_NE(icon, nullptr);
            // The swatch is optional, since not every theme number need have one; each theme of
            // the two sub-lists must. Comparing the icon with the swatch of the row's own theme
            // catches icons that are shifted against their titles.
            const auto swatch = ThemesScene::swatch(r.theme);
            ASSERT_TRUE(swatch);
            EXPECT_EQ(icon->fill.top.r, swatch->r);
            EXPECT_EQ(icon->fill.top.g, swatch->g);
            EXPECT_EQ(icon->fill.top.b, swatch->b);
        }
    }
}

TEST_F(ThemesTest, TheActiveThemeIsMarked) {
    using l10n::lg;
    struct Case {
        const char* theme;
        const char* part;
        std::vector<std::string> marked;
    };
    // In the main list a theme of a sub-list marks the row that leads there: 3 and 6 mark the
    // transparent row, 7 and 12 the plain one. Themes 13 and 15 have no row and mark nothing, as
    // does a text that is no number. The theme is compared as a number, so "3.0" marks red just as
    // "3" does. In a sub-list only its own themes count: 9 is unmarked in view 1 and marked in
    // view 2.
    const Case cases[] = {
        {"50", "0", {"White 2018"}},
        {"16", "0", {lg("lg_thc_pelunwhite")}},
        {"17", "0", {lg("lg_thc_pelunblack")}},
        {"19", "0", {"Pelun Sunrise"}},
        {"14", "0", {lg("lg_thc_woodendesk")}},
        {"18", "0", {lg("lg_th_indi")}},
        {"3", "0", {lg("lg_th_trans")}},
        {"6", "0", {lg("lg_th_trans")}},
        {"7", "0", {lg("lg_th_plain")}},
        {"12", "0", {lg("lg_th_plain")}},
        {"13", "0", {}},
        {"15", "0", {}},
        {"no number", "0", {}},
        {"3", "1", {lg("lg_thc_red")}},
        {"3.0", "1", {lg("lg_thc_red")}},
        {"9", "1", {}},
        {"9", "2", {lg("lg_thc_pred")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " in view " + c.part);
        set_theme(c.theme);
        app::state().themespart = c.part;
        open("pelun-themes");
        EXPECT_EQ(marked(), c.marked);
    }
}

TEST_F(ThemesTest, TheMarkIsAGreenFrameOrInTheModernLookAFilledRow) {
    // One theme of the older look and the modern one, as the mark is drawn differently in each.
    // Theme 17 is active in neither round and serves as the unmarked row.
    for (const std::string theme : {"16", "50"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        open("pelun-themes");
        const ThemesScene::Row* active = themes()->row_of_theme(std::stoi(theme));
        const ThemesScene::Row* other = themes()->row_of_theme(17);
        ASSERT_TRUE(active && other);
        GroupPtr g = built_row(*active);
        ASSERT_NE(g, nullptr);
        ObjectPtr mark = find_named(*g, "active mark");
        ASSERT_NE(mark, nullptr);
        // The modern look fills the row with the colour of a switched-on toggle. The other look
        // must leave the fill empty, or the frame would cover the row it surrounds.
        if (theme == "50") {
            const core::Colour on = ui::derir().toggleButtonOn;
            EXPECT_EQ(mark->fill.top.r, on.r);
            EXPECT_EQ(mark->fill.top.b, on.b);
        } else {
            EXPECT_EQ(mark->fill.kind, Paint::Kind::None);
            EXPECT_EQ(mark->stroke.g, 255);
            EXPECT_EQ(mark->stroke.r, 0);
            EXPECT_EQ(mark->strokeWidth, 2);
        }
        // The mark must be absent from an inactive row, not merely invisible, so the lookup by
        // name has to give null.
        GroupPtr plain = built_row(*other);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(find_named(*plain, "active mark"), nullptr);
    }
}

TEST_F(ThemesTest, EachTapChoosesStoresAndLeaves) {
    using l10n::lg;
    // Needed for the upload case below, which would otherwise find no row with that title.
    ads::globals().themedownupload = "2";
    struct Case {
        const char* name;
        const char* part;
        std::string title;
        bool on_edit;
        const char* theme_after; // stored and in force
        const char* part_after;
        const char* scene;
    };
    // Every case starts from theme 17, so "17" afterwards means that the tap stored nothing new:
    // this holds for the edit icon, the upload and the two rows that open a sub-list. Those two
    // set the view and stay in this scene. Choosing a theme inside a sub-list sets the view back
    // to "0", so the next opening starts in the main list.
    const Case cases[] = {
        {"the modern theme", "0", "White 2018", false, "50", "0", "pelun"},
        {"a basic theme", "0", lg("lg_thc_pelunwhite"), false, "16", "0", "pelun"},
        {"the sunrise", "0", "Pelun Sunrise", false, "19", "0", "pelun"},
        {"the individual theme", "0", lg("lg_th_indi"), false, "18", "0", "pelun"},
        {"its edit icon", "0", lg("lg_th_indi"), true, "17", "0", "pelun-colorparts"},
        {"the upload", "0", "Upload Theme", false, "17", "0", "pelun-themes-upload"},
        {"the transparent themes", "0", lg("lg_th_trans"), false, "17", "1", "pelun-themes"},
        {"the plain themes", "0", lg("lg_th_plain"), false, "17", "2", "pelun-themes"},
        {"a transparent theme", "1", lg("lg_thc_red"), false, "3", "0", "pelun"},
        {"a plain theme", "2", lg("lg_thc_pgold"), false, "12", "0", "pelun"},
    };
    // The two target scenes are registered as placeholders so that the change of scene can
    // complete without their real modules. They are taken out again at the end, so that later
    // tests do not find them.
    app::register_placeholders({"pelun-colorparts", "pelun-themes-upload"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_theme("17");
        app::state().themespart = c.part;
        open("pelun-themes");
        const ThemesScene::Row* row = row_titled(c.title);
        ASSERT_NE(row, nullptr);
        // Cleared after open() and before the tap, so that only hits caused by the tap are
        // counted.
        m_analytics.hits.clear();
        themes()->choose_row(row->id, c.on_edit);
        settle();
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(core::prefs().acttheme, c.theme_after);
        // The theme is checked twice, in the preferences held in memory and in the stored value,
        // since a tap could update one without the other.
        EXPECT_EQ(pref("!th!"), c.theme_after);
        EXPECT_EQ(app::state().themespart, c.part_after);
        // The colours follow the theme in force.
        EXPECT_EQ(core::theme().listpageback,
                  core::list_style_for(std::stod(c.theme_after)) == core::ListStyle::White
                      ? core::Colour(255, 255, 255, 255)
                  : core::list_style_for(std::stod(c.theme_after)) == core::ListStyle::Palette
                      ? core::palette::colourWhite
                      : core::Colour(0, 0, 0, 255));
        // One theme event; the scene manager adds its screen views.
        std::vector<nlohmann::json> theme_hits;
        for (const auto& hit : m_analytics.hits)
            if (hit.value("category", "") == "Theme")
                theme_hits.push_back(hit);
        // The event is sent even when the theme stays the same. A tap on the upload row, for
        // instance, reports "17", the theme in force, as both action and value.
        ASSERT_EQ(theme_hits.size(), 1u);
        EXPECT_EQ(theme_hits[0], (nlohmann::json{{"category", "Theme"},
                                                 {"label", "ChangedTheme"},
                                                 {"action", c.theme_after},
                                                 {"value", c.theme_after}}));
    }
    app::unregister_module("pelun-colorparts");
    app::unregister_module("pelun-themes-upload");
}

TEST_F(ThemesTest, AReleaseOnTheEditIconOpensTheColourParts) {
    app::register_placeholders({"pelun-colorparts"});
    // Both looks are tried, as the hit area of the icon has to fit the row layout of each.
    for (const std::string theme : {"17", "50"}) {
        for (const bool on_icon : {true, false}) {
            SCOPED_TRACE(theme + (on_icon ? " on the icon" : " on the title"));
            set_theme(theme);
            open("pelun-themes");
            const ThemesScene::Row* row = themes()->row_of_theme(18);
            ASSERT_NE(row, nullptr);
            GroupPtr g = built_row(*row);
            ASSERT_NE(g, nullptr);
            ObjectPtr target = find_named(*g, on_icon ? "edit" : "title");
            ASSERT_NE(target, nullptr);
            // The event names the whole row as its target, and only the coordinates differ between
            // icon and title. The scene must therefore tell them apart by position; the middle of
            // the drawn object is used so that the test does not depend on fixed coordinates.
            const Bounds b = target->contentBounds();
            TouchEvent e;
            e.phase = TouchPhase::ended;
            e.x = (b.xMin + b.xMax) / 2;
            e.y = (b.yMin + b.yMax) / 2;
            e.target = g;
            EXPECT_TRUE(themes()->listButtonRelease(e));
            settle();
            EXPECT_EQ(scene(), on_icon ? "pelun-colorparts" : "pelun");
            // On the icon the stored theme stays as it was, and only the colour parts open. On the
            // title the individual theme, 18, is chosen.
            EXPECT_EQ(pref("!th!"), on_icon ? theme : "18");
        }
    }
    app::unregister_module("pelun-colorparts");
}

TEST_F(ThemesTest, BackControlsKeysAndTheKeptSubList) {
    struct Case {
        const char* name;
        const char* part;
        std::function<void(ThemesScene&)> act;
        const char* scene;
        const char* part_after;
    };
    // The arrow goes up one level: from a sub-list to the main list, and from there to the
    // preferences. The back and menu keys go straight to the preferences and leave the view as it
    // is, so "2" stays "2".
    const Case cases[] = {
        {"back arrow in the main list", "0", [](ThemesScene& t) { t.backBtnRelease(); }, "pelun-prefs", "0"},
        {"back arrow in a sub-list", "2", [](ThemesScene& t) { t.backBtnRelease(); }, "pelun-themes", "0"},
        {"back key in a sub-list", "2", [](ThemesScene&) { key("back"); }, "pelun-prefs", "2"},
        {"menu key in a sub-list", "1", [](ThemesScene&) { key("menu"); }, "pelun-prefs", "1"},
        {"back key in the main list", "0", [](ThemesScene&) { key("back"); }, "pelun-prefs", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::state().themespart = c.part;
        open("pelun-themes");
        ASSERT_NE(themes(), nullptr);
        c.act(*themes());
        settle();
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(app::state().themespart, c.part_after);
    }
    // The next opening shows the sub-list that was left by a key.
    app::state().themespart = "2";
    open("pelun-themes");
    key("back");
    settle();
    open("pelun-themes");
    // The first plain theme in the first row proves that view "2" was kept; the main list would
    // begin with a basic theme.
    EXPECT_EQ(themes()->myData().front().title, l10n::lg("lg_thc_pblack"));
}

TEST_F(ThemesTest, TheThemeChosenInASubListShowsInTheMainListNextTime) {
    app::state().themespart = "1";
    open("pelun-themes");
    // Theme 3 is the third transparent theme. Choosing it stores "3" and resets the view, so the
    // second open() shows the main list, where the row of the transparent themes carries the mark
    // in its place.
    themes()->choose_row(themes()->row_of_theme(3)->id);
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(pref("!th!"), "3");
    open("pelun-themes");
    EXPECT_EQ(marked(), (std::vector<std::string>{l10n::lg("lg_th_trans")}));
}

// The last step of an upload: the calendar has captured itself in the
// individual theme and opens the list with the hand-over mark "2".
class ThemesUploadEntryTest : public ThemesTest {
  protected:
    void SetUp() override {
        ThemesTest::SetUp();
        // Sends the app's requests to the loopback server. The base SetUp has already run by then,
        // so its resets cannot undo this.
        network::set_server_base_url(m_server.base_url());
        // The answer waits a moment, so that the wait is still on when the
        // screen has been drawn.
        m_server.route("POST", "/themes/_upload_theme.php", reply(200, "Saved OK!#sqlid:5", 1000));
        // The picture's answer carries the number 5 that the theme request was given, as the
        // picture is named after it.
        m_server.route("PUT", "/themes/_upload_images.php", reply(200, "theme_5_thumb.jpg"));
        m_server.route("GET", "/", reply(200, "up"));
    }
    testsupport::FakeServer m_server;
};

TEST_F(ThemesUploadEntryTest, TheThemeOfBeforeComesBackAndTheUploadGoesOut) {
    // One modern theme and one of the older look, so that the title block tells which theme the
    // screen was drawn in.
    for (const std::string before : {"50", "3"}) {
        SCOPED_TRACE(before);
        m_server.clear_requests();
        native::reset();
        native::install();
        // The state at the end of a capture: the individual theme is in force, the earlier theme
        // is remembered and the mark is "2". All of it has to be set before open(), which uses up
        // the mark and starts the upload.
        set_theme("18");
        EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "mail@example.org"));
        set_pref("!ic4!", "12345678");
        settings::theme_screens().remembertheme = before;
        settings::theme_screens().themeuploadreststring = "al=1&av=3.312&a=99&name=Mine";
        app::state().dothemescreenshot = "2";
        // The space after the last escape is needed: a hex escape takes in every hex digit that
        // follows, and the "c" of "capture" is one.
        ASSERT_TRUE(write_file("Images/screenshot.jpg", Folder::Documents, "\xff\xd8\xff capture"));
        open("pelun-themes");
        EXPECT_EQ(core::prefs().acttheme, before);
        EXPECT_EQ(pref("!th!"), before);
        EXPECT_EQ(app::state().dothemescreenshot, "0");
        // The screen is drawn in the theme of before: the modern look has its title block.
        ASSERT_NE(themes(), nullptr);
        EXPECT_EQ(find_named(*themes()->view(), "title block") != nullptr, before == "50");
        // This check only holds because the theme answer is held back for 1000 ms; settle_io()
        // then waits for the whole upload to finish.
        EXPECT_TRUE(native::activityIndicatorOn());
        ASSERT_TRUE(settle_io());
        EXPECT_FALSE(native::activityIndicatorOn());

        // Kept in a local copy, because the upload pointer below refers to an element of it.
        const auto requests = m_server.requests();
        const testsupport::FakeRequest* upload = nullptr;
        int pictures = 0, probes = 0;
        for (const auto& r : requests) {
            if (r.method == "POST")
                upload = &r;
            if (r.method == "PUT")
                ++pictures;
            if (r.method == "GET" && r.path == "/")
                ++probes;
        }
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(upload->query, "al=1&av=3%2e312&a=99&name=Mine");
        EXPECT_EQ(upload->header("eMail"), "mail@example.org");
        // Colour 4 comes from the preference stored above; colours 1 and 10 have none and go out
        // with their default values.
        EXPECT_EQ(upload->header("thcol1"), "6a6a6a9f");
        EXPECT_EQ(upload->header("thcol4"), "12345678");
        EXPECT_EQ(upload->header("thcol10"), "000000ff");
        // Only the capture was written to the device, so a single picture is sent.
        EXPECT_EQ(pictures, 1);
        EXPECT_EQ(probes, 1) << "the connection check";
        ASSERT_EQ(native::alerts().size(), 1u);
        EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_p_calthemes"));
        // The user sees the answer "Saved OK!#sqlid:5" only up to the "#sqlid:" mark.
        EXPECT_EQ(native::alerts()[0].message, "Saved OK!");
        EXPECT_FALSE(core::fileexists("Images/screenshot.jpg"));
        // A later entry finds no hand-over and sends nothing.
        m_server.clear_requests();
        open("pelun-themes");
        settle_io();
        EXPECT_EQ(m_server.request_count(), 0u);
    }
}
