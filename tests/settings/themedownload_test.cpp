/*
 * The gallery's theme download against a loopback server: for every answer
 * of the theme request and of the wallpaper request, whether the theme is
 * stored, what becomes of the wallpaper and the start colours, and the end
 * state the gallery watches. A download that fails or brings damaged data
 * leaves the colours, the wallpaper and the start colours as they were.
 * Also the theme text check on its own, and the two theme pages: which
 * pages may start what a tagged link asks for, the hand-over of the upload
 * form, and the gallery from a tagged link to the calendar.
 */
#include "settings_fixture.h"

#include "core/reset.h"
#include "platform/device/files.h"
#include "platform/native/webview.h"
#include "settings/reset_for_tests.h"
#include "settings/themedownload.h"
#include "settings/themepages.h"
#include "settings/themestate.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <map>

using namespace settingstest;

namespace {

// This one path answers both with the gallery page and with the theme text. In the page tests
// below, the route tells them apart by a query that begins with "themeid=".
constexpr const char* k_theme_path = "/themes/_download_theme.php";

// The order matters: the first key holds the theme id and the ten after it the colours, so
// stored() gives the id at index 0 and colour part n at index n.
const char* const k_keys[] = {"!ic0!", "!ic1!", "!ic2!", "!ic3!", "!ic4!", "!ic5!",
                              "!ic6!", "!ic7!", "!ic8!", "!ic9!", "!ic10!"};

// A theme text with these ten colours and that id.
std::string theme_text(const std::vector<std::string>& colours, const std::string& id) {
    // The position of a tag decides its colour part: names[i] belongs to "!ic(i+1)!", so "month"
    // at index 1 is stored under "!ic2!" and "alpham" at index 7 under "!ic8!". Another order here
    // would break every comparison with k_sunrise.
    static const char* names[] = {"bg",   "month", "wkdays", "days",   "ibar",
                                  "temp", "alpha", "alpham", "alphai", "alphap"};
    std::string out = "<?xml version=\"1.0\"?><theme><data>";
    // A short list simply leaves the later tags out, so {"11111111"} gives a text with nothing but
    // "bg" and the id.
    for (std::size_t i = 0; i < colours.size() && i < 10; ++i)
        out += std::string("<") + names[i] + ">" + colours[i] + "</" + names[i] + ">";
    // The id element is written even for an empty id, so the cases without an id test an empty
    // element and not an absent one.
    out += "<id>" + id + "</id></data></theme>";
    return out;
}

// Ten different values of eight hex digits, so that two colours stored in each other's place would
// show up in the comparison.
const std::vector<std::string> k_sunrise = {"11111111", "22222222", "33333333", "44444444", "55555555",
                                            "66666666", "77777777", "88888888", "99999999", "aaaaaaaa"};

// A small real JPEG picture of w x h pixels.
std::string jpeg_bytes(int w, int h, std::uint32_t colour) {
    Pixmap pm;
    pm.width = w;
    pm.height = h;
    // The cast comes before the product, so that width times height is computed in std::size_t and
    // not in int.
    pm.pixels.assign(static_cast<std::size_t>(w) * h, colour);
    // write_image writes to a path and not to memory, so the picture takes a detour over the
    // temporary folder. The file is removed at the end, because the next call uses the same name.
    const std::string path = path_for_file("picture.jpg", Folder::Temporary);
    EXPECT_TRUE(write_image(pm, path, ImageFormat::jpeg, 0.9));
    std::string bytes;
    EXPECT_TRUE(read_file("picture.jpg", Folder::Temporary, bytes));
    EXPECT_TRUE(remove_file("picture.jpg", Folder::Temporary));
    return bytes;
}

// "(none)" stands for a missing file, so that a deleted wallpaper can be compared like any other
// content.
std::string wallpaper_bytes() {
    std::string bytes;
    if (!read_file("Images/dphoto-wallpaper.jpg", Folder::Documents, bytes))
        return "(none)";
    return bytes;
}

class ThemeDownloadTest : public SettingsFixture {
  protected:
    // The base fixture is set up first, because the steps after it build on its environment. The
    // two wallpapers differ in size and colour, so their bytes tell which of them is in place
    // after a download.
    void SetUp() override {
        SettingsFixture::SetUp();
        settings::reset_for_tests();
        network::set_server_base_url(m_server.base_url());
        m_server.route("GET", "/", reply(200, "up"));
        m_old_wallpaper = jpeg_bytes(24, 32, 0xff204060);
        m_new_wallpaper = jpeg_bytes(30, 40, 0xffc08020);
    }
    void TearDown() override {
        settings::reset_for_tests();
        SettingsFixture::TearDown();
    }

    // The stored colours and id of the active user, "(none)" where absent.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        for (const char* k : k_keys)
            out.push_back(pref(k));
        return out;
    }
    std::vector<std::string> start_colours() {
        std::vector<std::string> out;
        // The parts count from 1 while the result counts from 0, so part 1 lands at index 0 and
        // the whole vector compares directly with k_sunrise.
        for (int i = 1; i <= 10; ++i)
            out.push_back(core::theme_indi_org(i));
        return out;
    }
    // Starts a download and waits until it has ended. A failed ASSERT leaves only this helper and
    // not the test that called it, so the checks after the call still run.
    void run_download(const std::string& id) {
        ASSERT_TRUE(settings::download_theme(id));
        ASSERT_TRUE(settle_io());
        ASSERT_FALSE(settings::theme_download_running());
    }

    testsupport::FakeServer m_server;
    std::string m_old_wallpaper, m_new_wallpaper;
};

} // namespace

// The check works on the text alone, without a server or a database. Its second argument is the id
// to fall back on when the text brings none.
TEST(ThemeTextCheckTest, OnlyAWholeThemeOfSoundValuesPasses) {
    struct Case {
        const char* name;
        std::string text;
        const char* fallback;
        bool ok;
        const char* id;
    };
    std::vector<std::string> bad_colour = k_sunrise;
    // Still eight characters long, so only the check for hex digits can refuse it, not the one for
    // the length.
    bad_colour[3] = "4444zz44";
    std::vector<std::string> short_colour = k_sunrise;
    short_colour[0] = "1111111";
    std::vector<std::string> long_colour = k_sunrise;
    long_colour[9] = "aaaaaaaaa";
    std::vector<std::string> spaced = k_sunrise;
    // Nine characters, of which the last eight are sound. A number parser that skips leading
    // blanks would accept this value.
    spaced[1] = " 22222222";
    std::vector<std::string> upper = k_sunrise;
    upper[2] = "ABCDEF12";
    std::vector<std::string> empty_bg = k_sunrise;
    // An empty element counts as a colour that was not given and does not spoil the theme, unlike
    // one with seven or nine digits.
    empty_bg[0] = "";
    // With an empty id and the fallback "40" the result is id "40"; with an empty fallback the
    // same text is refused. The cut-off text ends after 60 characters: 34 for the opening, 51 with
    // the whole "bg" element, then "<month>22", so it breaks off inside the second colour.
    const Case cases[] = {
        {"a whole theme", theme_text(k_sunrise, "12"), "", true, "12"},
        {"capitals", theme_text(upper, "12"), "", true, "12"},
        {"an empty colour keeps its default", theme_text(empty_bg, "12"), "", true, "12"},
        {"fewer colours", theme_text({"11111111"}, "12"), "", true, "12"},
        {"a colour that is no hex number", theme_text(bad_colour, "12"), "", false, ""},
        {"seven digits", theme_text(short_colour, "12"), "", false, ""},
        {"nine digits", theme_text(long_colour, "12"), "", false, ""},
        {"a blank before the digits", theme_text(spaced, "12"), "", false, ""},
        {"an id that climbs folders", theme_text(k_sunrise, "../12"), "", false, ""},
        {"an id with a query", theme_text(k_sunrise, "12?x=1"), "", false, ""},
        {"no id, none before", theme_text(k_sunrise, ""), "", false, ""},
        {"no id, the last download's", theme_text(k_sunrise, ""), "40", true, "40"},
        {"no data element", "<theme><bg>11111111</bg><id>12</id></theme>", "", false, ""},
        {"no XML", "No input file specified.\n", "", false, ""},
        {"a cut-off text", theme_text(k_sunrise, "12").substr(0, 60), "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused text must also give an empty id, even where the text itself names a sound one.
        // The reason in check.why is printed when the verdict is not the expected one.
        const settings::ThemeCheck check = settings::check_theme_text(c.text, c.fallback);
        EXPECT_EQ(check.ok, c.ok) << check.why;
        EXPECT_EQ(check.id, c.id);
    }
}

TEST(ThemeIdTest, AGalleryIdIsDigitsOnly) {
    struct Case {
        const char* url;
        const char* id;
        bool ok;
    };
    // id_of only cuts out what follows the tag and judges nothing: "dl:theme:12a" gives "12a",
    // which is_theme_id then refuses. The case with 19 digits consists of digits alone and is
    // refused all the same, so the length has a limit too.
    const Case cases[] = {
        {"dl:theme:12", "12", true},
        {"https://example.org/x?dl:theme:7", "7", true},
        {"dl:theme:", "", false},
        {"dl:theme:12a", "12a", false},
        {"dl:theme:../../x", "../../x", false},
        {"dl:theme:12&a=1", "12&a=1", false},
        {"dl:theme:-1", "-1", false},
        {"dl:theme:1234567890123456789", "1234567890123456789", false},
        {"dl:theme", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string id = settings::ThemesDownloadScene::id_of(c.url);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(settings::is_theme_id(id), c.ok);
    }
}

// Runs every answer of the two requests through a whole download. The rule behind the table is all
// or nothing: colours, start colours and wallpaper change together or not at all.
TEST_F(ThemeDownloadTest, OnlyAWholeAndSoundDownloadChangesTheTheme) {
    struct Case {
        const char* name;
        testsupport::FakeResponse theme;
        // No value means that the theme answer already ends the download, so the wallpaper must
        // not be requested; the request count at the end of the loop proves it.
        std::optional<testsupport::FakeResponse> wallpaper; // none: not asked for
        bool ok;
        const char* wallpaper_after; // "old", "new" or "none"
    };
    const std::string good = theme_text(k_sunrise, "12");
    std::vector<std::string> bad = k_sunrise;
    // Seven digits in part 7. The six sound colours before it must not be stored either.
    bad[6] = "0000002";
    // One byte above the limit. The theme text that is too large is made in a similar way: a whole
    // theme followed by as many blanks as the limit allows characters, so only its size can be the
    // reason for the refusal.
    testsupport::FakeResponse too_large = reply(200, std::string(settings::k_wallpaper_limit + 1, 'x'));
    const Case cases[] = {
        {"a whole theme", reply(200, good), reply(200, m_new_wallpaper), true, "new"},
        {"a theme without a wallpaper", reply(200, good), reply(404, "not found"), true, "none"},
        {"a server error", reply(500, good), std::nullopt, false, "old"},
        {"no body", reply(200, ""), std::nullopt, false, "old"},
        {"no input file", reply(200, "No input file specified.\n"), std::nullopt, false, "old"},
        {"a damaged colour", reply(200, theme_text(bad, "12")), std::nullopt, false, "old"},
        {"an id that climbs folders", reply(200, theme_text(k_sunrise, "../../x")), std::nullopt, false,
         "old"},
        {"no theme at all", reply(200, "<html><body>Sorry</body></html>"), std::nullopt, false, "old"},
        {"a theme text too large", reply(200, good + std::string(settings::k_theme_text_limit, ' ')),
         std::nullopt, false, "old"},
        {"a wallpaper that is no picture", reply(200, good), reply(200, "<html>not a picture</html>"), false,
         "old"},
        {"a wallpaper that only begins as one", reply(200, good), reply(200, m_new_wallpaper.substr(0, 40)),
         false, "old"},
        {"a wallpaper server error", reply(200, good), reply(500, "oops"), false, "old"},
        {"a wallpaper too large", reply(200, good), too_large, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log of the server is emptied for each case, because the checks below count the
        // requests and look at the first one.
        m_server.clear_requests();
        // Every case starts from the start colours of a fresh start.
        core::reset_for_tests();
        // After the reset of the core, the link stub, a silent log and the database are put in
        // place before the first pref is written.
        testsupport::shell_link_stub().install();
        core::globals().log = [](const std::string&) {};
        open_database();
        settings::reset_for_tests();
        set_theme("3");
        // One colour is stored and the others are absent, so a failed download has to keep the
        // stored row and must not add rows for the missing ones.
        set_pref("!ic2!", "ff00107f");
        ASSERT_TRUE(write_file("Images/dphoto-wallpaper.jpg", Folder::Documents, m_old_wallpaper));
        // Both snapshots are taken after the prefs are set and before the download starts; a
        // failed case is compared with them.
        const std::vector<std::string> colours_before = stored();
        const std::vector<std::string> defaults_before = start_colours();
        // The routes of earlier cases stay in the server. A wallpaper request that should not
        // happen could therefore still get an answer, and only the number of requests gives it
        // away.
        m_server.route("GET", k_theme_path, c.theme);
        if (c.wallpaper)
            m_server.route("GET", "/themes/images/theme_12.jpg", *c.wallpaper);

        run_download("12");
        // The end state is "1" for a stored theme and "-1" for a failure of any kind; while a
        // download runs it is "0".
        EXPECT_EQ(settings::theme_screens().gotnet_themes, c.ok ? "1" : "-1");
        // The download stores the theme, but it does not make it active.
        EXPECT_EQ(pref("!th!"), "3");
        if (c.ok) {
            // Built in the order of k_keys: first the id, then the ten colours.
            std::vector<std::string> expected = {"12"};
            expected.insert(expected.end(), k_sunrise.begin(), k_sunrise.end());
            EXPECT_EQ(stored(), expected);
            EXPECT_EQ(start_colours(), k_sunrise);
        } else {
            EXPECT_EQ(stored(), colours_before);
            EXPECT_EQ(start_colours(), defaults_before);
        }
        // A 404 for the wallpaper means that the theme has none, so the old picture is removed. A
        // 500, damaged data or too many bytes fail the whole download, and the old picture stays.
        const std::string expected_wallpaper = std::string(c.wallpaper_after) == "old"   ? m_old_wallpaper
                                               : std::string(c.wallpaper_after) == "new" ? m_new_wallpaper
                                                                                         : "(none)";
        // Compared inside EXPECT_TRUE, so that a mismatch does not print the bytes of two
        // pictures.
        EXPECT_TRUE(wallpaper_bytes() == expected_wallpaper);
        // The file that takes the wallpaper during the download must be gone after a failure as
        // well as after a success.
        EXPECT_FALSE(core::fileexists(settings::k_wallpaper_download_file));
        // The theme request asks for the id, with the time.
        const auto requests = m_server.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].path, k_theme_path);
        // rfind with position 0 tests for a prefix. The value after "a=" is the time and differs
        // from run to run, so it is left out of the comparison.
        EXPECT_EQ(requests[0].query.rfind("themeid=12&a=", 0), 0u) << requests[0].query;
        EXPECT_EQ(requests.size(), c.wallpaper ? 2u : 1u);
    }
}

TEST_F(ThemeDownloadTest, AThemeTextLeavesOutWhatItDoesNotName) {
    // Without "alpham" and with an empty "bg", parts 8 and 1 keep their start
    // colours, which are stored all the same.
    m_server.route("GET", k_theme_path,
                   reply(200, "<theme><data><bg></bg><month>22222222</month><id>31</id></data></theme>"));
    // The 404 stands for a theme without a wallpaper, so the download still ends with "1".
    m_server.route("GET", "/themes/images/theme_31.jpg", reply(404, ""));
    run_download("31");
    EXPECT_EQ(settings::theme_screens().gotnet_themes, "1");
    EXPECT_EQ(pref("!ic0!"), "31");
    EXPECT_EQ(pref("!ic1!"), "6a6a6a9f");
    EXPECT_EQ(pref("!ic2!"), "22222222");
    EXPECT_EQ(pref("!ic8!"), "0000002d");
    // A user without colours of her own sees the downloaded ones as defaults
    // until the next start.
    EXPECT_EQ(core::theme_indi_org(2), "22222222");
}

TEST_F(ThemeDownloadTest, OneDownloadAtATimeAndABadIdAsksForNothing) {
    // The delayed answer keeps the first download running while the second one is tried.
    m_server.route("GET", k_theme_path, reply(200, theme_text(k_sunrise, "12"), 300));
    m_server.route("GET", "/themes/images/theme_12.jpg", reply(404, ""));
    ASSERT_TRUE(settings::download_theme("12"));
    EXPECT_TRUE(settings::theme_download_running());
    EXPECT_EQ(settings::theme_screens().gotnet_themes, "0");
    // The refused call must not disturb the running download. The count of 2 further down covers
    // the theme and the wallpaper of "12" and leaves no room for a request for "13".
    EXPECT_FALSE(settings::download_theme("13"));
    ASSERT_TRUE(settle_io());
    EXPECT_EQ(settings::theme_screens().gotnet_themes, "1");
    EXPECT_EQ(m_server.request_count(), 2u);

    m_server.clear_requests();
    // A bad id is not refused like a second download: the call returns true, but the end state is
    // "-1" at once, before any waiting. A caller that watches only the end state thus learns of
    // the failure.
    ASSERT_TRUE(settings::download_theme("12/../13"));
    EXPECT_EQ(settings::theme_screens().gotnet_themes, "-1");
    EXPECT_FALSE(settings::theme_download_running());
    // Gives a request that was sent by mistake the time to arrive before the count is read.
    settle_io();
    EXPECT_EQ(m_server.request_count(), 0u);
}

TEST(ThemePageTest, OnlyTheAppsOwnThemePagesCount) {
    struct Case {
        const char* server;
        const char* page;
        bool counts;
    };
    const Case cases[] = {
        {"https://app.example.org", "https://app.example.org/themes/_upload_theme.php?al=1", true},
        {"https://app.example.org", "https://APP.example.org/themes/_download_theme.php", true},
        {"https://app.example.org", "https://app.example.org:443/themes/gallery.php#top", true},
        {"https://app.example.org", "http://app.example.org/themes/_upload_theme.php", false},
        {"https://app.example.org", "https://app.example.org.evil.net/themes/_upload_theme.php", false},
        {"https://app.example.org", "https://evil.net/themes/_upload_theme.php", false},
        {"https://app.example.org", "https://app.example.org@evil.net/themes/x.php", false},
        {"https://app.example.org", "https://app.example.org:8443/themes/x.php", false},
        {"https://app.example.org", "https://app.example.org/info/", false},
        {"https://app.example.org", "https://app.example.org/themes", false},
        {"https://app.example.org", "https://app.example.org/themes/../info/x.php", false},
        {"https://app.example.org", "https://app.example.org/other/themes/x.php", false},
        {"https://app.example.org", "file:///themes/x.html", false},
        {"https://app.example.org", "", false},
        {"https://app.example.org/base", "https://app.example.org/base/themes/x.php", true},
        {"https://app.example.org/base", "https://app.example.org/themes/x.php", false},
        // A server on the loopback address (a test set-up) may speak plain http.
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123/themes/_upload_theme.php", true},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8124/themes/_upload_theme.php", false},
        {"http://app.example.org", "http://app.example.org/themes/_upload_theme.php", false},
    };
    // The server address is global state, so it is kept here and put back after the loop for the
    // tests that follow.
    const std::string before = network::server_base_url();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.page);
        network::set_server_base_url(c.server);
        EXPECT_EQ(settings::is_app_theme_page(c.page), c.counts);
    }
    network::set_server_base_url(before);
}

namespace {

// The two page screens against the loopback server, which serves the form,
// the gallery, a page outside the theme folder and the themes.
class ThemePagesTest : public ThemeDownloadTest {
  protected:
    void SetUp() override {
        ThemeDownloadTest::SetUp();
        auto page = [](const std::string& title, const std::string& link) {
            return reply(200, "<html><head><title>" + title + "</title></head><body><a href=\"" + link +
                                  "\">go</a></body></html>");
        };
        m_server.route("GET", "/themes/_upload_theme.php", page("Upload", "pelun:themeupload?al=1&a=5"));
        // The handler reads m_theme when a request comes in. A test can therefore give it another
        // answer after SetUp, as long as it does so before it follows the gallery link.
        m_server.route("GET", k_theme_path, [this](const testsupport::FakeRequest& r) {
            if (r.query.rfind("themeid=", 0) == 0)
                return m_theme;
            return reply(200, "<html><head><title>Gallery</title></head><body>Themes</body></html>");
        });
        m_server.route("GET", "/themes/images/theme_12.jpg", reply(200, m_new_wallpaper));
        // The link on this page is sound in itself. Only the place of the page, outside the theme
        // folder, keeps it from counting.
        m_server.route("GET", "/elsewhere.html", page("Elsewhere", "dl:theme:12"));
        m_theme = reply(200, theme_text(k_sunrise, "12"));
        set_theme("3");
        ASSERT_TRUE(write_file("Images/dphoto-wallpaper.jpg", Folder::Documents, m_old_wallpaper));
    }

    // Opens a page screen and waits for its page.
    native::WebViewPtr open_page(const std::string& name) {
        // settle_io lets the page load before the view is returned. The check here is not fatal,
        // so callers must test the pointer themselves before they use it.
        open(name);
        settle_io();
        native::WebViewPtr popup = native::webPopup();
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    void navigate(const std::string& url) {
        // The view is looked up for every step, because an earlier link may have left the screen
        // and closed it. Without a view the step is skipped.
        if (auto popup = native::webPopup())
            popup->navigate(url);
        settle_io();
    }

    testsupport::FakeResponse m_theme;
};

} // namespace

TEST_F(ThemePagesTest, TheUploadFormHandsTheIndividualThemeToTheCalendar) {
    native::WebViewPtr popup = open_page("pelun-themes-upload");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "Upload");
    const std::string address = popup->url();
    // The address ends with the time, so only the part before it is compared.
    EXPECT_EQ(address.rfind(m_server.base_url() + "/themes/_upload_theme.php?al=1&av=3.312&a=", 0), 0u);

    // Everything after the question mark must reach the calendar unchanged, including "name=x",
    // which the screen does not need to know.
    navigate("pelun:themeupload?al=1&av=3.312&a=5&name=x");
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(settings::theme_screens().themeuploadreststring, "al=1&av=3.312&a=5&name=x");
    // The theme in use is remembered before "!th!" becomes "18", the value of the individual
    // theme. The stored pref and acttheme differ on purpose at this point: "18" is stored while
    // "3" is still active.
    EXPECT_EQ(settings::theme_screens().remembertheme, "3");
    EXPECT_EQ(app::state().dothemescreenshot, "1");
    EXPECT_EQ(pref("!th!"), "18");
    EXPECT_EQ(core::prefs().acttheme, "3") << "the calendar takes the new theme itself";
    EXPECT_EQ(native::webPopup(), nullptr) << "leaving closes the page";
}

TEST_F(ThemePagesTest, ATaggedLinkCountsOnlyOnTheAppsThemePageAndOnlyOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> steps; // navigations in order
        bool hands_over;
    };
    const Case cases[] = {
        {"from the form", {"pelun:themeupload?a=1"}, true},
        {"a link without a query", {"pelun:themeupload"}, true},
        {"from a page outside the theme folder", {"/elsewhere.html", "pelun:themeupload?a=1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The app state outlives a case, so the flag and the theme are set back; otherwise the
        // hand-over of an earlier case would count for this one.
        app::state().dothemescreenshot = "0";
        set_theme("3");
        native::WebViewPtr popup = open_page("pelun-themes-upload");
        ASSERT_NE(popup, nullptr);
        for (const std::string& step : c.steps)
            navigate(step);
        EXPECT_EQ(app::state().dothemescreenshot, c.hands_over ? "1" : "0");
        EXPECT_EQ(pref("!th!"), c.hands_over ? "18" : "3");
        EXPECT_EQ(scene(), c.hands_over ? "pelun" : "pelun-themes-upload");
    }

    // Twice the same link: the second is the last address reported.
    app::state().dothemescreenshot = "0";
    set_theme("3");
    open_page("pelun-themes-upload");
    auto* screen = module<settings::ThemesUploadScene>("pelun-themes-upload");
    ASSERT_NE(screen, nullptr);
    int handovers = 0;
    // Time moves on by only 1 after each link, without settling, and the flag is cleared after
    // each look. A second hand-over would set it anew and make the count 2.
    for (int i = 0; i < 2; ++i) {
        native::webPopup()->navigate("pelun:themeupload?a=1");
        Runtime::get().advance(1);
        if (app::state().dothemescreenshot == "1")
            ++handovers;
        app::state().dothemescreenshot = "0";
    }
    EXPECT_EQ(handovers, 1);
}

TEST_F(ThemePagesTest, TheGalleryDownloadsIntoTheIndividualTheme) {
    native::WebViewPtr popup = open_page("pelun-themes-download");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "Gallery");
    // The theme waits a moment, so that the wait is still on a few frames on.
    m_theme = reply(200, theme_text(k_sunrise, "12"), 300);
    // Calls the view directly and not the navigate helper, whose settle_io would finish the
    // download before the activity indicator could be checked.
    popup->navigate("dl:theme:12");
    Runtime::get().advance(50);
    EXPECT_TRUE(native::activityIndicatorOn());
    settle_io();
    EXPECT_FALSE(native::activityIndicatorOn());
    EXPECT_EQ(scene(), "pelun");
    // Unlike the upload, which leaves the switch to the calendar, the gallery has made the new
    // theme active by the time the calendar is open.
    EXPECT_EQ(core::prefs().acttheme, "18");
    EXPECT_EQ(pref("!th!"), "18");
    EXPECT_EQ(pref("!ic1!"), "11111111");
    EXPECT_TRUE(wallpaper_bytes() == m_new_wallpaper);
    EXPECT_TRUE(native::alerts().empty());
}

TEST_F(ThemePagesTest, AFailedDownloadIsToldAndChangesNoTheme) {
    std::vector<std::string> bad = k_sunrise;
    // Eight characters, so the length is right and the content alone makes the download fail.
    bad[0] = "not hex!";
    m_theme = reply(200, theme_text(bad, "12"));
    // A stored colour of its own in the very part that is damaged, so that both an overwrite and a
    // removal would be noticed.
    set_pref("!ic1!", "01020304");
    native::WebViewPtr popup = open_page("pelun-themes-download");
    ASSERT_NE(popup, nullptr);
    popup->navigate("dl:theme:12");
    settle_io();
    EXPECT_FALSE(native::activityIndicatorOn());
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, "Error while Theme Download");
    EXPECT_EQ(native::alerts()[0].message, "Please try again later");
    EXPECT_EQ(native::alerts()[0].buttons, (std::vector<std::string>{"OK"}));
    // A failure leads to the calendar just as a success does; the alert and the unchanged theme
    // make the difference.
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(core::prefs().acttheme, "3");
    EXPECT_EQ(pref("!th!"), "3");
    EXPECT_EQ(pref("!ic1!"), "01020304");
    EXPECT_TRUE(wallpaper_bytes() == m_old_wallpaper);
}

TEST_F(ThemePagesTest, GalleryLinksThatDoNotCount) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
    };
    // The first case has the right page and a bad id, the second a good id and the wrong page, so
    // each of the two conditions is tested alone.
    const Case cases[] = {
        {"an id that is no number", {"dl:theme:12;rm"}},
        {"from a page outside the theme folder", {"/elsewhere.html", "dl:theme:12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_page("pelun-themes-download");
        // Emptied only after the screen is open, because the gallery page itself comes from the
        // path of the theme requests.
        m_server.clear_requests();
        for (const std::string& step : c.steps)
            navigate(step);
        EXPECT_EQ(scene(), "pelun-themes-download");
        EXPECT_FALSE(native::activityIndicatorOn());
        EXPECT_EQ(pref("!th!"), "3");
        // Page loads may still appear in the log; only a query that begins with "themeid=" would
        // be a theme request.
        for (const auto& r : m_server.requests())
            EXPECT_NE(r.query.rfind("themeid=", 0), 0u) << "no theme was asked for";
    }
}

TEST_F(ThemePagesTest, LeavingTheGalleryDuringADownloadKeepsTheThemeButStoresIt) {
    m_theme = reply(200, theme_text(k_sunrise, "12"), 400);
    native::WebViewPtr popup = open_page("pelun-themes-download");
    ASSERT_NE(popup, nullptr);
    popup->navigate("dl:theme:12");
    // 50 is well below the delay of 400, so the answer is still outstanding when the back key is
    // pressed.
    Runtime::get().advance(50);
    EXPECT_TRUE(native::activityIndicatorOn());
    key("back");
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_FALSE(native::activityIndicatorOn()) << "the next screen can be touched";
    // Lets the download end after its screen has gone. It still stores the colours, but "!th!"
    // stays "3", because making the theme active is up to the gallery screen.
    settle_io();
    EXPECT_EQ(settings::theme_screens().gotnet_themes, "1");
    EXPECT_EQ(pref("!ic1!"), "11111111");
    EXPECT_EQ(pref("!th!"), "3");
    EXPECT_EQ(scene(), "pelun-prefs");
}

TEST_F(ThemePagesTest, APageThatCannotBeLoadedIsToldAndTheBackControlsLeave) {
    // Takes the place of the upload form that SetUp serves, so the page load fails while the
    // server itself can be reached.
    m_server.route("GET", "/themes/_upload_theme.php", reply(404, "gone"));
    open_page("pelun-themes-upload");
    ASSERT_FALSE(native::alerts().empty());
    EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_chat_network"));
    EXPECT_EQ(native::alerts()[0].message, l10n::lg("lg_chat_network2"));

    struct Case {
        const char* screen;
        std::function<void()> act;
        const char* to;
    };
    // The arrow leads one step back to "pelun-themes", the back and menu keys to "pelun-prefs".
    // The lambdas look up the screen only when they run, because the loop opens it just before.
    const Case cases[] = {
        {"pelun-themes-upload",
         [this] { module<settings::ThemePageScene>("pelun-themes-upload")->backBtnRelease(); },
         "pelun-themes"},
        {"pelun-themes-upload", [] { key("back"); }, "pelun-prefs"},
        {"pelun-themes-download", [] { key("menu"); }, "pelun-prefs"},
        {"pelun-themes-download",
         [this] { module<settings::ThemePageScene>("pelun-themes-download")->backBtnRelease(); },
         "pelun-themes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " to " + c.to);
        open_page(c.screen);
        c.act();
        settle();
        EXPECT_EQ(scene(), c.to);
        // The web view lies over the scene as an object of its own, so its end is checked apart
        // from the change of scene.
        EXPECT_EQ(native::webPopup(), nullptr);
    }
}
