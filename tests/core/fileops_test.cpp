/*
 * Tests of the shared file operations in a temporary documents folder: the
 * screen picture saved as JPEG at the device's pixel size, the removal of
 * the temporary backup files, the file test, and the connectivity probe
 * against a loopback server and a port where nothing listens.
 */
#include "core/fileops.h"

#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/closed_port.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

using namespace core;
namespace fs = std::filesystem;

namespace {

using testsupport::closed_port;

// Stands in for the language table that the connectivity alert reads its title, message and button
// from. The transparent std::less<> lets find() take the stub's string_view key directly, without
// building a std::string first.
const std::map<std::string, std::string, std::less<>> k_texts{
    {"lg_chat_network", "No Connection"},
    {"lg_chat_network2", "Please check your internet connection and try again."},
    {"lg_ok", "OK"},
};

// Runs each test with a display of known size, an empty documents folder and stubbed texts. The
// server address is global state, so it is kept in m_base and put back afterwards.
class FileOpsTest : public testsupport::CoreFixture {
  protected:
    // The address is saved before a test can point it at its own server. The 540 by 1080 display
    // configured here is the picture size the screenshot test expects.
    void SetUp() override {
        CoreFixture::SetUp();
        m_base = platform::network::server_base_url();
        platform::Display::reset();
        platform::Display::configure(540, 1080, 0);
        platform::install_render_services();
        platform::native::reset();
        // A key that is not in the table gives an empty text, so an alert that asked for a wrong
        // key would fail the comparison with the expected words.
        testsupport::shell_link_stub().on.language_text = [](std::string_view key) {
            auto it = k_texts.find(key);
            return it == k_texts.end() ? std::string() : it->second;
        };
    }

    // Requests still under way are cancelled first, so that none of them completes against a
    // restored address or a reset platform. The base fixture goes last, the reverse of SetUp.
    void TearDown() override {
        platform::network::cancel_all();
        platform::network::set_server_base_url(m_base);
        platform::reset_for_tests();
        CoreFixture::TearDown();
    }

    fs::path doc(const std::string& name) const { return fs::path(documents()) / name; }

    // Leaves one filled rectangle as the only thing on the display. The reset comes after
    // configure() in SetUp, and the pictures are still expected at 540 by 1080, so the configured
    // size has to outlast it.
    static void fill_screen(platform::Rgba colour) {
        platform::Display::reset();
        auto rect = platform::Display::newRect(nullptr, 0, 0, 768, 1024);
        rect->setFillColor(colour.r, colour.g, colour.b, colour.a);
    }

  private:
    std::string m_base;
};

// JPEG is lossy, so each channel may be off by up to, but not including, 24: for a wanted red of
// 200, 223 passes and 224 does not. Alpha is not compared.
bool near(platform::Rgba got, platform::Rgba want) {
    return std::abs(got.r - want.r) < 24 && std::abs(got.g - want.g) < 24 && std::abs(got.b - want.b) < 24;
}

// Pixels lie row by row, so the index is y * width + x: in a picture 540 wide, (270, 540) is entry
// 291870. The coordinates are not checked, so the caller has to keep them inside the picture.
platform::Rgba pixel(const platform::Pixmap& pm, int x, int y) {
    const std::uint32_t p = pm.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pm.width) +
                                      static_cast<std::size_t>(x)];
    // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest 8. Alpha is given as 255
    // whatever the pixel holds, as near() ignores it.
    return {static_cast<double>((p >> 16) & 0xff), static_cast<double>((p >> 8) & 0xff),
            static_cast<double>(p & 0xff), 255};
}

} // namespace

TEST_F(FileOpsTest, ScreenPictureAtTheDevicePixelSize) {
    // The folder must be absent at the start, so that the picture below proves screenshot()
    // creates it on its own.
    EXPECT_FALSE(fs::exists(doc("Images")));
    fill_screen({200, 30, 30, 255});
    screenshot("Images/screenshot.jpg");
    ASSERT_TRUE(fs::is_regular_file(doc("Images/screenshot.jpg")));
    platform::Pixmap first = platform::read_image(doc("Images/screenshot.jpg").string());
    ASSERT_EQ(first.width, 540);
    ASSERT_EQ(first.height, 1080);
    EXPECT_TRUE(near(pixel(first, 270, 540), {200, 30, 30, 255}));

    // A second picture under the same name replaces the first.
    fill_screen({30, 30, 200, 255});
    screenshot("Images/screenshot.jpg");
    platform::Pixmap second = platform::read_image(doc("Images/screenshot.jpg").string());
    ASSERT_EQ(second.width, 540);
    // This point is close to the bottom left corner, where the first picture was checked at its
    // centre. It shows that the fill reaches the lower edge of the tall screen.
    EXPECT_TRUE(near(pixel(second, 10, 1070), {30, 30, 200, 255}));
    EXPECT_TRUE(fileexists("Images/screenshot.jpg"));
}

TEST_F(FileOpsTest, AScreenPictureThatCannotBeSavedLeavesNoFile) {
    fill_screen({200, 30, 30, 255});
    // The name leads to the parent of the documents folder, so that is where a stray file would
    // turn up.
    screenshot("../outside.jpg");
    EXPECT_FALSE(fs::exists(fs::path(documents()).parent_path() / "outside.jpg"));
    // A folder in the way of the file.
    fs::create_directories(doc("Images/taken.jpg"));
    // A folder already has this name. It must survive the attempt, and fileexists() must still say
    // false, because it accepts files and not folders.
    screenshot("Images/taken.jpg");
    EXPECT_TRUE(fs::is_directory(doc("Images/taken.jpg")));
    EXPECT_FALSE(fileexists("Images/taken.jpg"));
}

TEST_F(FileOpsTest, TemporaryBackupFiles) {
    struct Case {
        bool mail, imported;
    };
    // All four combinations are tried. The last one has neither file, so remove_backupfiles() must
    // also cope with nothing to delete.
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mail) + std::to_string(c.imported));
        if (c.mail) {
            ASSERT_TRUE(platform::write_file(k_backup_mail_file, platform::Folder::Documents, "<backup/>"));
        }
        if (c.imported) {
            ASSERT_TRUE(platform::write_file(k_imported_file, platform::Folder::Documents, "<backup/>"));
        }
        // An unrelated XML file in the same folder must stay, which rules out a removal by file
        // extension.
        ASSERT_TRUE(platform::write_file("other.xml", platform::Folder::Documents, "kept"));
        remove_backupfiles();
        EXPECT_FALSE(fs::exists(doc(k_backup_mail_file)));
        EXPECT_FALSE(fs::exists(doc(k_imported_file)));
        EXPECT_TRUE(fs::exists(doc("other.xml")));
    }
}

TEST_F(FileOpsTest, FileTest) {
    ASSERT_TRUE(platform::write_file("Images/day.jpg", platform::Folder::Documents, "jpeg"));
    ASSERT_TRUE(platform::write_file("notes.txt", platform::Folder::Documents, ""));
    // The empty notes.txt counts as a file. "Images/../notes.txt" would resolve to that same file
    // inside the folder and is still false, so a parent step is refused wherever it ends up.
    const std::pair<const char*, bool> cases[] = {
        {"Images/day.jpg", true},
        {"notes.txt", true},
        {"Images/none.jpg", false},
        {"missing.txt", false},
        {"../notes.txt", false},
        {"/etc/passwd", false},
        {"", false},
        {"Images/../notes.txt", false},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileexists(name), expected);
    }
}

TEST_F(FileOpsTest, ConnectivityProbe) {
    // The request goes over a real socket and its query is compared with the current time below,
    // so the clock has to run.
    testsupport::use_real_clock();
    testsupport::FakeServer server;
    testsupport::FakeResponse missing;
    missing.status = 404;
    missing.body = "not here";
    server.route("GET", "/", missing);
    platform::network::set_server_base_url(server.base_url());

    checkforinternet();
    // The caller does not wait: nothing is shown before the answer.
    EXPECT_TRUE(platform::native::alerts().empty());
    ASSERT_TRUE(testsupport::run_loop_until([] { return platform::network::in_flight() == 0; }));
    ASSERT_EQ(server.request_count(), 1u);
    const auto r = server.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/");
    // rfind with position 0 matches only at the start, so this is a prefix test. It must hold
    // before the two characters are cut off below.
    ASSERT_EQ(r.query.rfind("a=", 0), 0u);
    // The rest after "a=" is a time in epoch seconds: "a=1700000000" gives 1700000000. The 30
    // seconds allow for the delay between sending and checking.
    const double sent = std::stod(r.query.substr(2));
    EXPECT_NEAR(sent, platform::Runtime::get().clock().epoch_seconds(), 30);
    // Any status counts as reachable.
    EXPECT_TRUE(platform::native::alerts().empty());

    // Nothing listens on this port, so the connection itself fails. That, and not an error status
    // such as the 404 above, is what brings up the alert.
    platform::network::set_server_base_url("http://127.0.0.1:" + std::to_string(closed_port()));
    checkforinternet();
    ASSERT_TRUE(testsupport::run_loop_until([] { return platform::network::in_flight() == 0; }));
    auto shown = platform::native::alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "No Connection");
    EXPECT_EQ(shown[0].message, "Please check your internet connection and try again.");
    EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
}
