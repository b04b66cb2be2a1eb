/*
 * The theme upload against a loopback server: the theme request with its
 * headers and every parameter of its query, each encoded once, then the
 * pictures; for every answer the server can give, whether pictures are
 * sent, which message the user gets, what happens to the capture, and that
 * the activity indicator is off at the end.
 */
#include "settings_fixture.h"

#include "platform/device/files.h"
#include "settings/reset_for_tests.h"
#include "settings/themestate.h"
#include "settings/themeupload.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace settingstest;

namespace {

// The explicit lengths must match the literals: 4 escaped bytes and 12 characters make 16 here,
// and 4 and 14 make 18 below. A larger number would read past the end. The two texts differ so
// that a mixed-up picture is noticed.
const std::string k_capture("\xff\xd8\xff\xe0 the capture", 16);
const std::string k_wallpaper("\xff\xd8\xff\xe0 the wallpaper", 18);

// Each test gets its own server and a freshly installed native layer, so that recorded requests,
// alerts and the indicator start empty.
class ThemeUploadTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        settings::reset_for_tests();
        network::set_server_base_url(m_server.base_url());
        native::reset();
        native::install();
    }
    void TearDown() override {
        settings::reset_for_tests();
        SettingsFixture::TearDown();
    }

    // Filters the recorded requests by method, which keeps the connection check, a GET, out of the
    // counts. The result is a copy and stays valid after the server's record is cleared.
    std::vector<testsupport::FakeRequest> sent(const std::string& method) {
        std::vector<testsupport::FakeRequest> out;
        for (const auto& r : m_server.requests())
            if (r.method == method)
                out.push_back(r);
        return out;
    }

    testsupport::FakeServer m_server;
};

} // namespace

TEST(ThemeUploadQueryTest, EveryParameterPassesInItsOrderEachEncodedOnce) {
    struct Case {
        const char* query;
        const char* sent;
    };
    // The result is as if the query were split at "&" and "=", each part decoded once and then
    // encoded again. So "1%26x%3D2" becomes "1&x=2" and goes out as "1%26x%3d2", still one value.
    // Hex digits come out in lower case, and "." and "-" are encoded too. A line end turns into
    // "%0d%0a" and cannot start a new header. Pieces without a name are dropped, a name without
    // "=" gains one, and a "%" without two hex digits is taken literally and becomes "%25".
    const Case cases[] = {
        {"", ""},
        {"al=1&av=3.312&a=1768471200", "al=1&av=3%2e312&a=1768471200"},
        {"a=5&av=2&al=3", "a=5&av=2&al=3"},
        {"al=1&name=My%20Theme&author=x&a=5", "al=1&name=My%20Theme&author=x&a=5"},
        {"al=1%26x%3D2", "al=1%26x%3d2"},
        {"x%3Dy=1", "x%3dy=1"},
        {"al=1\r\nX-Injected: yes", "al=1%0d%0aX%2dInjected%3a%20yes"},
        {"al=1&al=2", "al=1&al=2"},
        {"name=a&b", "name=a&b="},
        {"al", "al="},
        {"&&a=1&=x&", "a=1"},
        {"av=%zz&a=%4", "av=%25zz&a=%254"},
        {"a=1#fragment?x", "a=1%23fragment%3fx"},
        {"AL=1&Av=2", "AL=1&Av=2"},
        {"name=Zo%C3%A9", "name=Zo%c3%a9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("query \"") + c.query + "\"");
        EXPECT_EQ(settings::upload_query(c.query), c.sent);
    }
}

TEST(ThemeUploadAnswerTest, MessageAndNumberOfTheNewTheme) {
    struct Case {
        const char* body;
        bool ok;
        const char* message;
        const char* id;
    };
    // An answer counts only with "OK!" ahead of "#sqlid:" and digits alone after it; a line end
    // behind the number is allowed. The message is the text before the mark. The strictness about
    // digits matters because the number becomes part of the picture names, so "../77" must not
    // pass. A refused answer leaves message and number empty.
    const Case cases[] = {
        {"Your theme is saved. OK!#sqlid:77", true, "Your theme is saved. OK!", "77"},
        {"OK!#sqlid:77\r\n", true, "OK!", "77"},
        {"#sqlid:77 OK!", false, "", ""},
        {"OK! but no number", false, "", ""},
        {"Saved #sqlid:77", false, "", ""},
        {"OK!#sqlid:", false, "", ""},
        {"OK!#sqlid:7a", false, "", ""},
        {"OK!#sqlid:../77", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("body \"") + c.body + "\"");
        const settings::ThemeUploadAnswer a = settings::read_theme_upload_answer(c.body);
        EXPECT_EQ(a.ok, c.ok);
        EXPECT_EQ(a.message, c.message);
        EXPECT_EQ(a.id, c.id);
    }
}

TEST_F(ThemeUploadTest, TheThemeRequestCarriesTheColoursAndTheMailAddress) {
    // This answer has no "OK!", so the upload ends after the theme request and the test sees that
    // request alone.
    m_server.route("POST", "/themes/_upload_theme.php", reply(200, "nothing"));
    EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "backup@example.org"));
    set_pref("!ic2!", "ff00107f");
    set_pref("!ic9!", "ABCDEF12");
    // With no stored colour 3, the value in the globals has to be sent, so thcol3 is expected as
    // "11223344".
    delete_pref("!ic3!");
    core::globals().theme_indi_org3 = "11223344"; // as a downloaded theme leaves it
    settings::theme_screens().themeuploadreststring = "al=1&av=3.312&a=7&x=1";
    settings::dothemeupload();
    // The call returns before the answer is in, so the indicator must be on here and off once
    // settle_io() has run.
    EXPECT_TRUE(native::activityIndicatorOn());
    ASSERT_TRUE(settle_io());
    const auto posts = sent("POST");
    ASSERT_EQ(posts.size(), 1u);
    const testsupport::FakeRequest& r = posts[0];
    EXPECT_EQ(r.path, "/themes/_upload_theme.php");
    EXPECT_EQ(r.query, "al=1&av=3%2e312&a=7&x=1");
    EXPECT_EQ(r.header("Content-Type"), "text/html");
    EXPECT_EQ(r.header("eMail"), "backup@example.org");
    // Colours 2 and 9 come from the preferences, with their letter case kept, and colour 3 from
    // the globals. The other seven have neither and show the defaults.
    const std::map<std::string, std::string> colours = {
        {"thcol1", "6a6a6a9f"}, {"thcol2", "ff00107f"}, {"thcol3", "11223344"}, {"thcol4", "ffffffa5"},
        {"thcol5", "ffffffd1"}, {"thcol6", "ffffffff"}, {"thcol7", "0000002d"}, {"thcol8", "0000002d"},
        {"thcol9", "ABCDEF12"}, {"thcol10", "000000ff"}};
    for (const auto& [name, value] : colours) {
        SCOPED_TRACE(name);
        EXPECT_EQ(r.header(name), value);
    }
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(native::activityIndicatorOn());

    // Without a backup address the header is there and empty; an empty
    // query leaves the "?" alone.
    m_server.clear_requests();
    EXPECT_TRUE(core::db_deletepref(0, "!pelbem!"));
    settings::theme_screens().themeuploadreststring = "";
    settings::dothemeupload();
    ASSERT_TRUE(settle_io());
    ASSERT_EQ(sent("POST").size(), 1u);
    // Presence is checked apart from the value, since an empty header and no header at all are
    // different requests.
    EXPECT_TRUE(sent("POST")[0].has_header("eMail"));
    EXPECT_EQ(sent("POST")[0].header("eMail"), "");
    EXPECT_EQ(sent("POST")[0].target, "/themes/_upload_theme.php?");
}

TEST_F(ThemeUploadTest, EveryAnswerEndsTheWait) {
    struct Picture {
        int status = 200;
        std::string body;
        double delay_ms = 0;
    };
    struct Case {
        const char* name;
        bool closed; // no server listens
        int status;
        const char* body;
        bool capture, wallpaper; // the files on the device
        Picture thumb, full;     // the answers to the two pictures
        // The number of picture requests expected, whether they succeed or not.
        int puts;
        std::optional<std::string> message; // the alert, when one comes
        bool capture_after;
    };
    // The cases hold plain pointers into this string, so it has to outlive them and must not be
    // changed.
    const std::string ok = "Thank you. OK!#sqlid:77";
    const Picture took_thumb{200, "stored theme_77_thumb.jpg"};
    const Picture took_full{200, "stored theme_77.jpg"};
    // In the first five cases the theme is not accepted: no picture goes out, no alert comes and
    // the capture stays. After that the order of the answers counts. The first stored picture
    // brings the alert, and the capture is deleted only when it is that picture. With the capture
    // held back 400 ms, the wallpaper's answer comes first and the capture remains, although it is
    // stored as well.
    const Case cases[] = {
        {"no connection", true, 0, "", true, true, {}, {}, 0, std::nullopt, true},
        {"a server error", false, 500, "Internal error", true, true, {}, {}, 0, std::nullopt, true},
        {"no OK", false, 200, "Saved #sqlid:77", true, true, {}, {}, 0, std::nullopt, true},
        {"no number", false, 200, "OK!", true, true, {}, {}, 0, std::nullopt, true},
        {"an empty number", false, 200, "OK!#sqlid:", true, true, {}, {}, 0, std::nullopt, true},
        {"no picture on the device", false, 200, ok.c_str(), false, false, {}, {}, 0, std::nullopt, false},
        {"the capture alone",
         false,
         200,
         ok.c_str(),
         true,
         false,
         took_thumb,
         {},
         1,
         "Thank you. OK!",
         false},
        {"the wallpaper alone",
         false,
         200,
         ok.c_str(),
         false,
         true,
         {},
         took_full,
         1,
         "Thank you. OK!",
         false},
        {"both, the capture first",
         false,
         200,
         ok.c_str(),
         true,
         true,
         took_thumb,
         {200, "stored theme_77.jpg", 400},
         2,
         "Thank you. OK!",
         false},
        {"both, the wallpaper first",
         false,
         200,
         ok.c_str(),
         true,
         true,
         {200, "stored theme_77_thumb.jpg", 400},
         took_full,
         2,
         "Thank you. OK!",
         true},
        {"both fail",
         false,
         200,
         ok.c_str(),
         true,
         true,
         {500, "full"},
         {500, "full"},
         2,
         std::nullopt,
         true},
        {"the capture fails",
         false,
         200,
         ok.c_str(),
         true,
         true,
         {500, "full"},
         {200, "stored theme_77.jpg", 200},
         2,
         "Thank you. OK!",
         true},
        {"a number with a line end",
         false,
         200,
         "OK!#sqlid:77\r\n",
         true,
         false,
         took_thumb,
         {},
         1,
         "OK!",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        native::install();
        m_server.clear_requests();
        // Cases leave different files behind, so both are removed first. The removal must also
        // succeed when the file is already gone, as after the case with the capture alone.
        ASSERT_TRUE(remove_file("Images/screenshot.jpg", Folder::Documents));
        ASSERT_TRUE(remove_file("Images/dphoto-wallpaper.jpg", Folder::Documents));
        if (c.capture) {
            ASSERT_TRUE(write_file("Images/screenshot.jpg", Folder::Documents, k_capture));
        }
        if (c.wallpaper) {
            ASSERT_TRUE(write_file("Images/dphoto-wallpaper.jpg", Folder::Documents, k_wallpaper));
        }
        // Set anew for each case, because the first one points the app at a port where nothing
        // listens.
        network::set_server_base_url(c.closed ? std::string("http://127.0.0.1:9") : m_server.base_url());
        m_server.route("POST", "/themes/_upload_theme.php", reply(c.status, c.body));
        // Copied for the handler, which stays registered with the server after this round and even
        // after the list of cases is gone.
        const Picture thumb = c.thumb, full = c.full;
        m_server.route("PUT", "/themes/_upload_images.php", [thumb, full](const testsupport::FakeRequest& r) {
            // Both pictures go to the same path, so the name in the header decides which answer is
            // given.
            const Picture& p = r.header("photoname").find("_thumb") != std::string::npos ? thumb : full;
            return reply(p.status, p.body, p.delay_ms);
        });

        settings::dothemeupload();
        ASSERT_TRUE(settle_io());
        EXPECT_FALSE(native::activityIndicatorOn());
        const auto puts = sent("PUT");
        EXPECT_EQ(static_cast<int>(puts.size()), c.puts);
        for (const auto& put : puts) {
            // The file name tells which picture this is; its target name and its bytes must then
            // belong to the same one. The 77 in the name is the number from the theme answer.
            const bool is_thumb = put.header("filename") == "Images/screenshot.jpg";
            EXPECT_EQ(put.header("photoname"), is_thumb ? "theme_77_thumb.jpg" : "theme_77.jpg");
            if (!is_thumb) {
                EXPECT_EQ(put.header("filename"), "Images/dphoto-wallpaper.jpg");
            }
            EXPECT_EQ(put.header("Content-Type"), "image/jpeg");
            EXPECT_EQ(put.body, is_thumb ? k_capture : k_wallpaper);
        }
        if (c.message) {
            // Exactly one alert, even when both pictures are stored.
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts()[0].title, l10n::lg("lg_p_calthemes"));
            EXPECT_EQ(native::alerts()[0].message, *c.message);
            EXPECT_EQ(native::alerts()[0].buttons, (std::vector<std::string>{l10n::lg("lg_ok")}));
        } else {
            EXPECT_TRUE(native::alerts().empty());
        }
        // A capture that was never written cannot exist afterwards, hence the "and". The
        // wallpaper, in contrast, must survive every case, as it is the user's own picture and not
        // made for the upload.
        EXPECT_EQ(core::fileexists("Images/screenshot.jpg"), c.capture && c.capture_after);
        EXPECT_EQ(core::fileexists("Images/dphoto-wallpaper.jpg"), c.wallpaper);
    }
}
