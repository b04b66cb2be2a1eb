/*
 * The art as the app shows it: for the classic look and the flat modern look
 * a test screen lays every icon of its folder over the look's background, in
 * a grid, at the largest device's resolution, and writes the picture to
 * showcase/ in the build folder for a person to look at. The tests also hold
 * the rules the screens rely on: no picture is empty, and the flat pictures
 * that the app tints are white shapes only.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

const fs::path resource_dir = fs::path(PELUN_RESOURCE_DIR);

// Pictures of a folder, by their path relative to the resource folder.
std::vector<std::string> pictures_in(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& item : fs::directory_iterator(resource_dir / folder)) {
        const auto ext = item.path().extension();
        if (item.is_regular_file() && (ext == ".png" || ext == ".jpg"))
            out.push_back(folder + "/" + item.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Unpremultiplied channels of one pixel.
struct Px {
    int r, g, b, a;
};
Px px(const Pixmap& pm, int x, int y) {
    const std::uint32_t p = pm.pixels[std::size_t(y) * pm.width + x];
    const int a = int(p >> 24);
    auto un = [a](std::uint32_t c) { return a ? int(std::lround(c * 255.0 / a)) : 0; };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), a};
}

class Showcase : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder = std::make_unique<testsupport::TempFolder>("pelun-showcase");
        m_dir = m_folder->path();
        set_folders(resource_dir.string(), (m_dir / "docs").string(), (m_dir / "tmp").string());
        install_render_services();
        Display::reset();
        Display::configure(1536, 2048, 0);
    }
    void TearDown() override {
        Display::reset();
        clear_render_caches();
        m_folder.reset();
    }

    // Lays the pictures out in a grid below a title band, each fitted into
    // its cell with its own proportions, and writes the screen.
    void lay_out(const std::vector<std::string>& pictures,
                 const std::function<void(ImageObject&, int)>& style, const std::string& out_name) {
        const int columns = 12;
        const double cell = 768.0 / columns, top = 40;
        int i = 0;
        for (const std::string& p : pictures) {
            double w = 0, h = 0;
            ASSERT_TRUE(image_file_size((resource_dir / p).string(), w, h)) << p;
            const double s = std::min((cell - 10) / w, (cell - 10) / h);
            auto img = Display::newImageRect(nullptr, p, Folder::Resource, w * s, h * s);
            ASSERT_TRUE(img) << p;
            img->x = cell * (i % columns) + cell / 2;
            img->y = top + cell * (i / columns) + cell / 2;
            style(*img, i);
            ++i;
        }
        const fs::path out_dir = testsupport::build_folder() / "showcase";
        fs::create_directories(out_dir);
        ASSERT_TRUE(write_image(render_screen(), (out_dir / out_name).string(), ImageFormat::png));
    }

    std::unique_ptr<testsupport::TempFolder> m_folder;
    fs::path m_dir;
};

} // namespace

TEST_F(Showcase, ClassicIconsOnTheDefaultBackground) {
    // The calendar's own placement: the background at the top left, stretched 1.6 across.
    auto bg = Display::newImage(nullptr, "graphics/theme0/bg_pelun.jpg", Folder::Resource, 0, 0);
    ASSERT_TRUE(bg);
    bg->xScale = 1.6;
    bg->anchorX = 0;
    bg->anchorY = 0;
    bg->x = 0;
    bg->y = 0;
    std::vector<std::string> pictures;
    for (const auto& p : pictures_in("graphics/theme0"))
        if (p.find("bg_pelun") == std::string::npos)
            pictures.push_back(p);
    for (const auto& p : pictures_in("graphics/moonphases"))
        pictures.push_back(p);
    lay_out(
        pictures, [](ImageObject&, int) {}, "classic_theme0.png");
}

TEST_F(Showcase, FlatIconsTintedOnTheFlatBackground) {
    auto bg = Display::newRect(nullptr, 0, 0, 768, 1662);
    bg->setFillColor(251, 251, 251);
    // The tints of the flat look's roles, taken in turn: blue, brown, pink,
    // green and dark brown, as the calendar and the lists colour their icons.
    const Rgba tints[] = {
        {85, 135, 162, 255}, {158, 96, 67, 255}, {255, 141, 141, 255}, {70, 155, 16, 255}, {73, 53, 48, 255}};
    std::vector<std::string> pictures = pictures_in("graphics/theme50");
    for (const auto& p : pictures_in("graphics/theme50/moonphases"))
        pictures.push_back(p);
    lay_out(
        pictures,
        [&](ImageObject& img, int i) {
            // The moon phases and the pictures with colours of their own stay untinted.
            const std::string& path = img.path();
            const bool own_colours = path.find("moonphases") != std::string::npos ||
                                     path.find("selectb_") != std::string::npos ||
                                     path.find("list_facebook") != std::string::npos;
            if (!own_colours)
                img.fill = Paint::solid(tints[i % 5]);
        },
        "flat_theme50.png");
}

TEST_F(Showcase, CalendarBackgroundsOfEveryFolder) {
    // One column per background folder: its background with a day cell,
    // weekday cell, month arrows, title and info bar on top.
    const char* folders[] = {"theme0", "theme1", "theme2", "theme3", "theme4", "theme5", "theme999"};
    double x = 0;
    const double w = 768.0 / 7;
    for (const char* f : folders) {
        const std::string dir = std::string("graphics/") + f;
        const std::string ext = (std::string(f) == "theme0" || std::string(f) == "theme2") ? ".jpg" : ".png";
        auto bg = Display::newImageRect(nullptr, dir + "/bg_pelun" + ext, Folder::Resource, w, 1024);
        ASSERT_TRUE(bg) << f;
        bg->x = x + w / 2;
        bg->y = 512;
        const char* parts[] = {"/bgtop.png",     "/bg_wkdaytop.png",     "/bg_days.png",
                               "/bg_days_w.png", "/button_l_normal.png", "/button_r_normal.png",
                               "/pelun-ad.png"};
        double y = 60;
        for (const char* part : parts) {
            auto img = Display::newImageRect(nullptr, dir + part, Folder::Resource, w - 10, 80);
            ASSERT_TRUE(img) << dir + part;
            img->x = x + w / 2;
            img->y = y;
            y += 100;
        }
        const std::string bar =
            std::string(f) == "theme2" ? "graphics/theme2/bg_infobar.jpg" : dir + "/bg_infobar.png";
        auto info = Display::newImageRect(nullptr, bar, Folder::Resource, w, 200);
        ASSERT_TRUE(info) << bar;
        info->x = x + w / 2;
        info->y = 900;
        x += w;
    }
    const fs::path out_dir = testsupport::build_folder() / "showcase";
    fs::create_directories(out_dir);
    ASSERT_TRUE(write_image(render_screen(), (out_dir / "backgrounds.png").string(), ImageFormat::png));
}

TEST(ResourceArt, NoPictureIsEmpty) {
    // The transparent touch area is the one picture meant to show nothing.
    for (const auto& item : fs::recursive_directory_iterator(resource_dir)) {
        const auto ext = item.path().extension();
        const std::string rel = fs::relative(item.path(), resource_dir).generic_string();
        if (!item.is_regular_file() || (ext != ".png" && ext != ".jpg") || rel.rfind("test/", 0) == 0 ||
            item.path().filename() == "button_trans.png")
            continue;
        SCOPED_TRACE(rel);
        const Pixmap pm = read_image(item.path().string());
        ASSERT_GT(pm.width, 0);
        const auto visible =
            std::count_if(pm.pixels.begin(), pm.pixels.end(), [](std::uint32_t p) { return (p >> 24) > 16; });
        EXPECT_GT(visible, 0);
    }
}

TEST(ResourceArt, FlatPicturesAreWhiteShapesForTheTint) {
    // The flat look colours its icons by multiplying with a role colour, so
    // they must be white wherever they show; only these keep colours of their own.
    const std::set<std::string> coloured = {"list_facebook.png",   "selectb_on.png", "selectb_off.png",
                                            "selectb_on_pink.png", "listItemBg.png", "listItemBg_over.png"};
    for (const auto& item : fs::directory_iterator(resource_dir / "graphics/theme50")) {
        const std::string name = item.path().filename().string();
        if (!item.is_regular_file() || item.path().extension() != ".png" || coloured.count(name))
            continue;
        SCOPED_TRACE(name);
        const Pixmap pm = read_image(item.path().string());
        ASSERT_GT(pm.width, 0);
        int off_white = 0;
        for (int y = 0; y < pm.height; ++y)
            for (int x = 0; x < pm.width; ++x) {
                const Px p = px(pm, x, y);
                // Edge pixels of low alpha round to any shade; judge the solid ones.
                if (p.a > 128 && (p.r < 240 || p.g < 240 || p.b < 240))
                    ++off_white;
            }
        EXPECT_EQ(off_white, 0);
    }
}
