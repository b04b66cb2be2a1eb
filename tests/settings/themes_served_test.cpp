/*
 * The theme upload and the theme gallery through the app itself: the
 * headless pelun runs the driver scripts tests/scenarios/served/themes_*.pls
 * against a loopback server that plays the app's server (the upload form and
 * the gallery pages, the upload and picture requests, the theme texts and
 * their wallpapers, and a news item whose link opens the gallery).
 * Afterwards the server's log, the app's database and its files tell what
 * was sent and what was stored.
 */
#include "support/app_run.h"
#include "support/fake_server.h"
#include "support/temp_folder.h"

#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::FakeRequest;
using testsupport::FakeResponse;

namespace {

FakeResponse answer(int status, std::string body, std::string type = "text/html") {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers = {{"Content-Type", std::move(type)}};
    return r;
}

// Reads in binary mode, so that no byte of a picture is changed. A file that cannot be opened
// gives an empty string, which then fails the comparison with a real picture.
std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A JPEG picture of w x h pixels: a sky from blue to rose.
std::string picture(const fs::path& file, int w, int h) {
    platform::Pixmap pm;
    pm.width = w;
    pm.height = h;
    pm.pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer steps that stay below 256, so the shifted channels cannot run into each
            // other. With h = 160, the top row has r = 60 and b = 200, the bottom row r = 60 + 178
            // = 238 and b = 200 - 79 = 121.
            const std::uint32_t r = 60 + 180 * y / h, g = 80 + 40 * x / w, b = 200 - 80 * y / h;
            pm.pixels[static_cast<std::size_t>(y) * w + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    EXPECT_TRUE(platform::write_image(pm, file.string(), platform::ImageFormat::jpeg, 0.9));
    // The file stays where it was written; the returned bytes are what the tests later compare
    // with it or with an upload.
    return bytes_of(file);
}

class ThemesServedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The name of the test is part of the folder, so the tests do not share a database.
        // Whatever an earlier run left there is removed before the app starts.
        m_dir =
            testsupport::build_folder() /
            ("themes-served-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The first start writes the database and its defaults.
        std::ofstream(m_dir / "first.pls") << "wait 3100\n";
        // This start gets another address than that of m_server, so it leaves no requests in the
        // log that the tests read.
        const auto first = testsupport::run_pelun(m_dir, m_dir / "first.pls", "http://127.0.0.1:9");
        ASSERT_EQ(first.status, 0) << first.err;
        m_db = m_dir / "docs" / "pelun.db";
        std::string why;
        // Works on the database that the first start has just written. The old rows are deleted
        // before the new ones go in, so no pref ends up with two rows. User '0' holds the prefs of
        // the whole app, user '1' those of the active user.
        ASSERT_TRUE(testsupport::run_sql(
            m_db,
            "DELETE FROM prefs WHERE pref IN ('!fs!', '!th!', '!ic2!', '!pelbem!', '!tm_ver!');"
            "INSERT INTO prefs (userid, pref, value) VALUES ('0', '!fs!', '0'),"
            " ('1', '!th!', '3'), ('1', '!ic2!', 'ff00107f'),"
            " ('0', '!pelbem!', 'backup@example.org'),"
            // The consent was given, so the calendar asks for none.
            " ('0', '!tm_ver!', '1');",
            why))
            << why;
        fs::create_directories(m_dir / "docs" / "Images");
        // Replaces whatever wallpaper the first start may have left, and keeps its bytes as the
        // reference for "unchanged".
        m_old_wallpaper = picture(m_dir / "docs" / "Images" / "dphoto-wallpaper.jpg", 120, 160);
        m_server.route("GET", "/", answer(200, "up"));
    }

    // Every run uses the same folder, so a second run in one test starts with the database and the
    // files that the first one left behind.
    testsupport::AppRun run(const char* script) {
        return testsupport::run_pelun(m_dir, fs::path(PELUN_SOURCE_DIR) / "tests/scenarios/served" / script,
                                      m_server.base_url());
    }
    // Method and path must both match, because the upload form and the upload itself share one
    // path and differ only in GET and POST.
    std::vector<FakeRequest> requests(const std::string& method, const std::string& path) {
        std::vector<FakeRequest> out;
        for (const auto& r : m_server.requests())
            if (r.method == method && r.path == path)
                out.push_back(r);
        return out;
    }
    std::string pref(const std::string& key, const std::string& user = "1") {
        return testsupport::stored_pref(m_db, user, key);
    }

    testsupport::FakeServer m_server;
    fs::path m_dir, m_db;
    std::string m_old_wallpaper;
};

} // namespace

TEST_F(ThemesServedTest, TheUploadSendsTheThemeAndItsPictures) {
    std::string why;
    ASSERT_TRUE(testsupport::run_sql(m_db, "UPDATE users SET username = 'quorvanplisket' WHERE id = 1;", why))
        << why;
    // The note in the link holds an encoded line break followed by text in the form of a header,
    // to show that a parameter cannot become a header of the upload request.
    m_server.route("GET", "/themes/_upload_theme.php",
                   answer(200, "<html><head><title>Theme upload</title></head><body>"
                               "<p>Share your individual theme with everyone.</p>"
                               "<a href=\"pelun:themeupload?al=1&av=3.312&a=1768471200&name=Sky%20Blue"
                               "&note=a%0d%0aX-Extra:%201\">Upload my theme</a></body></html>"));
    // The number after "#sqlid:" names the pictures that follow: 77 leads to "theme_77.jpg" and
    // "theme_77_thumb.jpg".
    m_server.route("POST", "/themes/_upload_theme.php",
                   answer(200, "Thank you, your theme is online! OK!#sqlid:77"));
    // The capture's answer comes first, so that the capture is deleted.
    m_server.route("PUT", "/themes/_upload_images.php", [](const FakeRequest& r) {
        FakeResponse stored = answer(200, "stored " + r.header("photoname"));
        if (r.header("photoname") == "theme_77.jpg")
            stored.delay_ms = 400;
        return stored;
    });

    const auto app = run("themes_upload.pls");
    ASSERT_EQ(app.status, 0) << app.out << app.err;

    const auto uploads = requests("POST", "/themes/_upload_theme.php");
    ASSERT_EQ(uploads.size(), 1u);
    // The values are encoded anew on their way: "3.312" arrives as "3%2e312" and "X-Extra:" as
    // "X%2dExtra%3a", while "%20" and "%0d%0a" arrive as they were.
    const FakeRequest& upload = uploads[0];
    // Every parameter goes on; the line break of one stays inside its value.
    EXPECT_EQ(upload.query, "al=1&av=3%2e312&a=1768471200&name=Sky%20Blue&note=a%0d%0aX%2dExtra%3a%201");
    EXPECT_EQ(upload.header("eMail"), "backup@example.org");
    EXPECT_EQ(upload.header("thcol1"), "6a6a6a9f");
    // The colour that SetUp stored for the user.
    EXPECT_EQ(upload.header("thcol2"), "ff00107f");
    EXPECT_EQ(upload.header("thcol10"), "000000ff");
    EXPECT_FALSE(upload.has_header("X-Extra"));

    const auto pictures = requests("PUT", "/themes/_upload_images.php");
    ASSERT_EQ(pictures.size(), 2u);
    // Sorted by photo name, so the checks do not depend on which of the two uploads arrives first.
    // A missing name gives an empty string and fails the comparison.
    std::map<std::string, std::string> by_name;
    for (const auto& p : pictures)
        by_name[p.header("photoname")] = p.header("filename");
    EXPECT_EQ(by_name["theme_77_thumb.jpg"], "Images/screenshot.jpg");
    EXPECT_EQ(by_name["theme_77.jpg"], "Images/dphoto-wallpaper.jpg");
    for (const auto& p : pictures) {
        if (p.header("photoname") == "theme_77.jpg")
            EXPECT_TRUE(p.body == m_old_wallpaper);
        else
            EXPECT_EQ(p.body.substr(0, 3), "\xff\xd8\xff") << "the capture is a JPEG picture";
    }
    // The theme of before is back; the capture went to the server.
    EXPECT_EQ(pref("!th!"), "3");
    EXPECT_FALSE(fs::exists(m_dir / "docs" / "Images" / "screenshot.jpg"));
    EXPECT_TRUE(fs::exists(m_dir / "themes-upload-sent.png"));
}

TEST_F(ThemesServedTest, TheGalleryDownloadsASharedThemeAndRefusesADamagedOne) {
    // Counted up before use, so the first news item has the number 41 and no number comes twice.
    // The shared pointer lets every copy of the handler count on the same value.
    auto news = std::make_shared<std::atomic<int>>(40);
    m_server.route("GET", "/!extras/pelunx_infobartext.php", [news](const FakeRequest&) {
        return answer(200,
                      std::to_string(++*news) + "*New themes in the gallery*pelun:pelun-themes-download*n1");
    });
    m_server.route("GET", "/themes/_download_theme.php", [](const FakeRequest& r) {
        // The "&" belongs to the prefix, so that an id such as 120 does not match. Queries without
        // a known id get the gallery page.
        if (r.query.rfind("themeid=12&", 0) == 0)
            return answer(200,
                          "<?xml version=\"1.0\"?><theme><data><bg>30507080</bg><month>ffd04aff</month>"
                          "<wkdays>ffffffdd</wkdays><days>ffffffee</days><ibar>fff0e0ff</ibar>"
                          "<temp>ffffffff</temp><alpha>ff00004d</alpha><alpham>0000002d</alpham>"
                          "<alphai>00000066</alphai><alphap>000000ff</alphap><id>12</id></data></theme>",
                          "text/xml");
        // The first colour is sound and the second is not. The sound one must not be stored
        // either, which the unchanged "!ic1!" proves after the first run.
        if (r.query.rfind("themeid=13&", 0) == 0)
            return answer(200,
                          "<theme><data><bg>30507080</bg><month>no colour</month><id>13</id></data></theme>",
                          "text/xml");
        return answer(200, "<html><head><title>Theme gallery</title></head><body><p>Shared themes</p>"
                           "<a href=\"dl:theme:12\">Sunrise theme</a><a href=\"dl:theme:13\">Broken theme</a>"
                           "</body></html>");
    });
    const std::string new_wallpaper = picture(m_dir / "served-wallpaper.jpg", 240, 320);
    m_server.route("GET", "/themes/images/theme_12.jpg", answer(200, new_wallpaper, "image/jpeg"));
    // The wallpaper of the damaged theme could be had, so a missing request for it shows that the
    // app stopped at the theme text.
    m_server.route("GET", "/themes/images/theme_13.jpg", answer(200, new_wallpaper, "image/jpeg"));
    std::string why;
    ASSERT_TRUE(
        testsupport::run_sql(m_db,
                             "DELETE FROM prefs WHERE pref = '!ic1!';"
                             "INSERT INTO prefs (userid, pref, value) VALUES ('1', '!ic1!', '01020304');",
                             why))
        << why;

    // The damaged theme: told, and nothing changed.
    auto app = run("themes_download.pls");
    ASSERT_EQ(app.status, 0) << app.out << app.err;
    EXPECT_EQ(requests("GET", "/themes/images/theme_13.jpg").size(), 0u);
    EXPECT_EQ(pref("!th!"), "3");
    EXPECT_EQ(pref("!ic1!"), "01020304");
    // stored_pref gives an empty string here: the refused theme has not left its id behind.
    EXPECT_EQ(pref("!ic0!"), "");
    EXPECT_TRUE(bytes_of(m_dir / "docs" / "Images" / "dphoto-wallpaper.jpg") == m_old_wallpaper);

    // The whole theme: stored, active, with its wallpaper.
    app = run("themes_download_again.pls");
    ASSERT_EQ(app.status, 0) << app.out << app.err;
    EXPECT_EQ(pref("!th!"), "18");
    EXPECT_EQ(pref("!ic0!"), "12");
    EXPECT_EQ(pref("!ic1!"), "30507080");
    // "alpha" is the seventh tag and "alphap" the tenth, so their values belong under "!ic7!" and
    // "!ic10!".
    EXPECT_EQ(pref("!ic7!"), "ff00004d");
    EXPECT_EQ(pref("!ic10!"), "000000ff");
    EXPECT_TRUE(bytes_of(m_dir / "docs" / "Images" / "dphoto-wallpaper.jpg") == new_wallpaper);
    EXPECT_TRUE(fs::exists(m_dir / "themes-gallery-individual.png"));
}
