/*
 * Tests of the renderer: colours at known points of rendered scenes (fills,
 * gradients, opacity, transforms, images, tints, masks, texts), the mapping
 * of the design canvas onto the device's pixels, text measurement against
 * what is drawn, the captures and image files, and a golden picture of a
 * test scene with shapes, pictures and texts in several scripts.
 *
 * Set PELUN_UPDATE_GOLDEN=1 to write the golden picture anew after an
 * intended change of the drawing.
 */
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/render/unicode.h"
#include "platform/reset.h"
#include "support/golden.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Both paths come from the build's definitions, so the tests find their pictures whatever folder
// they are started from.
const std::string resources = std::string(PELUN_RESOURCE_DIR);
const std::string golden_dir = std::string(PELUN_SOURCE_DIR) + "/tests/platform/golden";

// Channels run from 0 to 255 with alpha kept apart. They are signed so that differences can be
// negative and -1 can mark a point outside the picture.
struct Colour {
    int r = 0, g = 0, b = 0, a = 0;
};

// Lets the assertions print the colour found, which is what a failed comparison needs to be
// understood.
std::ostream& operator<<(std::ostream& os, const Colour& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The unpremultiplied colour of one pixel.
Colour pixel(const Pixmap& pm, int x, int y) {
    // A point outside gives -1 in every channel. Its alpha is 256 away from an opaque one, so it
    // cannot pass for an opaque colour within the tolerances used here.
    if (x < 0 || y < 0 || x >= pm.width || y >= pm.height)
        return {-1, -1, -1, -1};
    // Rows follow each other without gaps. The row is widened before the multiplication, so the
    // index is not computed in int.
    const std::uint32_t p = pm.pixels[std::size_t(y) * pm.width + x];
    const int a = int(p >> 24);
    // Undoes the premultiplication: a stored 64 under alpha 128 is 64 * 255 / 128 = 127.5, rounded
    // to 128. A fully transparent pixel has no colour to recover and gives 0, which also avoids
    // dividing by zero.
    auto un = [a](std::uint32_t c) { return a ? int(std::lround(c * 255.0 / a)) : 0; };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), a};
}

// The pixel under a point of the design canvas.
Colour at(const Pixmap& pm, double cx, double cy) {
    const auto& m = Display::metrics();
    // Rounding down picks the pixel that contains the point: on a screen 540 wide the scale is 540
    // / 768 = 0.703125, so canvas x 100 is 70.3 and lies in column 70.
    return pixel(pm, int(std::floor(cx * m.xScale())), int(std::floor(cy * m.yScale())));
}

// Each channel is compared on its own and the tolerance itself still passes. Alpha counts like the
// others, so a transparent pixel never matches an opaque colour of the same tone at a small
// tolerance.
bool near(const Colour& c, const Colour& want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance && std::abs(c.a - want.a) <= tolerance;
}

// The smallest pixel rectangle holding every pixel that differs from the
// background colour; width 0 when there is none.
struct PixelBox {
    // Both corners belong to the box, hence the + 1 in the sizes; the default corners 0 and -1
    // therefore give width and height 0.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

PixelBox ink_box(const Pixmap& pm, const Colour& background) {
    // The box starts inside out, with its low corner past the picture and its high corner before
    // it, so the first differing pixel sets all four sides.
    PixelBox box{pm.width, pm.height, -1, -1};
    for (int y = 0; y < pm.height; ++y)
        for (int x = 0; x < pm.width; ++x)
            if (!near(pixel(pm, x, y), background, 8)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    // Nothing was found. Without this the inside-out start would be returned, and its width would
    // be negative instead of 0.
    if (box.x1 < 0)
        return {};
    return box;
}

// Every comparison adds 0 or 1, so the result is the number of pixels within the tolerance.
int count_colour(const Pixmap& pm, const Colour& c, int tolerance) {
    int n = 0;
    for (int y = 0; y < pm.height; ++y)
        for (int x = 0; x < pm.width; ++x)
            n += near(pixel(pm, x, y), c, tolerance);
    return n;
}

std::string read_bytes(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    // The buffer is made at full length and cut to what was really read, so a shorter file gives a
    // shorter text and one that cannot be opened gives an empty one.
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(std::size_t(in.gcount()));
    return s;
}

// The first bytes of a PNG file whose header claims the given size.
std::string png_header(std::uint32_t w, std::uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // The length is passed because the bytes contain zeros; built from the bare literal, the
    // string would end at the first of them.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // Both numbers are written with the highest byte first, as PNG wants them: 100000 is
    // 0x000186A0 and becomes the bytes 00 01 86 A0.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            s += char((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return s;
}

// Gives each test an empty stage on a 768 x 1024 screen and folders of its own. At that size one
// canvas unit is one pixel, so coordinates can be read as pixels; a test about scaling configures
// another screen itself.
class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh private folder per test, so that runs side by side never share one.
        m_folder = std::make_unique<testsupport::TempFolder>(
            "pelun-render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_dir = m_folder->path();
        // Documents and temporary files go into the test's own folder, while the pictures are read
        // from the shared resources.
        set_folders(resources, (m_dir / "docs").string(), (m_dir / "tmp").string());
        install_render_services();
        // Whatever an earlier test left in the process is cleared before the screen size is set,
        // so the size given next is the one in force.
        platform::reset_for_tests();
        Display::configure(768, 1024, 0);
    }
    void TearDown() override {
        // The display is emptied while the files behind its pictures still exist; the folder goes
        // afterwards.
        platform::reset_for_tests();
        m_folder.reset();
    }
    // Paths start at the test's folder, not at the temporary folder inside it. A picture to be
    // loaded through Folder::Temporary must therefore be named with "tmp/" in front.
    std::string temp(const std::string& name) const { return (m_dir / name).string(); }

    // Placed by its top-left corner and put on the stage straight away, so a test may drop the
    // result and the rectangle is still drawn. The paint is set directly, which lets a test pass
    // channel values outside 0 to 255.
    static ShapePtr rect(double l, double t, double w, double h, Rgba c) {
        auto r = Display::newRect(nullptr, l, t, w, h);
        r->fill = Paint::solid(c);
        return r;
    }

    std::unique_ptr<testsupport::TempFolder> m_folder;
    fs::path m_dir;
};

// ---- fills, opacity and visibility ------------------------------------------

TEST_F(RenderTest, FillsOpacityAndVisibility) {
    // Objects are drawn in the order they are made, so this white sheet lies under the rest and
    // the blended colours below are worked out against white.
    rect(0, 0, 768, 1024, {255, 255, 255, 255});
    rect(10, 10, 100, 100, {200, 40, 30, 255});
    // Alpha 128 lets 127 / 255 of the white through: red and green become 127, and blue stays 255
    // because both colours have it in full.
    rect(120, 10, 100, 100, {0, 0, 255, 128}); // half-transparent colour
    auto faded = rect(230, 10, 100, 100, {0, 0, 0, 255});
    faded->alpha = 0.5;
    auto group = Display::newGroup();
    group->alpha = 0.5;
    auto inner = rect(340, 10, 100, 100, {0, 0, 0, 255});
    // Inserting takes the rectangle off the stage and into the group. The two alphas multiply to
    // 0.25, so three quarters of the white remain: 255 * 0.75 = 191.
    group->insert(inner);
    inner->alpha = 0.5; // 0.25 overall
    auto hidden = rect(450, 10, 100, 100, {0, 0, 0, 255});
    hidden->isVisible = false;
    auto clear = rect(560, 10, 100, 100, {0, 0, 0, 255});
    clear->alpha = 0;
    auto stroked = rect(10, 200, 200, 100, {255, 255, 0, 255});
    stroked->setStrokeColor(0, 128, 0);
    // The stroke lies centred on the outline, 5 units to each side, so the point at x 10 is stroke
    // and the point in the middle is fill.
    stroked->strokeWidth = 10;
    auto no_fill = rect(300, 200, 100, 100, {0, 0, 0, 255});
    no_fill->fill = Paint::none();
    no_fill->setStrokeColor(255, 0, 255);
    // Two units of this stroke reach inside, over x 298 to 302, which is why the point at 301
    // shows it and the one at 350 shows the white sheet.
    no_fill->strokeWidth = 4;

    const Pixmap pm = render_screen();
    ASSERT_EQ(pm.width, 768);
    ASSERT_EQ(pm.height, 1024);
    struct Case {
        const char* what;
        double x, y;
        Colour want;
    } cases[] = {
        {"solid", 60, 60, {200, 40, 30, 255}},
        {"colour alpha", 170, 60, {127, 127, 255, 255}},
        {"object alpha", 280, 60, {128, 128, 128, 255}},
        {"alpha multiplied down the group", 390, 60, {191, 191, 191, 255}},
        {"invisible", 500, 60, {255, 255, 255, 255}},
        {"alpha 0", 610, 60, {255, 255, 255, 255}},
        {"outside every object", 700, 600, {255, 255, 255, 255}},
        {"stroke on the edge", 10, 250, {0, 128, 0, 255}},
        {"fill inside the stroke", 110, 250, {255, 255, 0, 255}},
        {"stroke without fill", 301, 250, {255, 0, 255, 255}},
        {"no fill", 350, 250, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(near(at(pm, c.x, c.y), c.want, 3)) << at(pm, c.x, c.y) << " want " << c.want;
    }
}

TEST_F(RenderTest, ScreenBackgroundIsOpaqueBlack) {
    const Pixmap pm = render_screen();
    // Tolerance 0, as nothing is blended here: an empty stage must give black with full alpha, not
    // a transparent picture.
    EXPECT_TRUE(near(at(pm, 384, 512), {0, 0, 0, 255}, 0));
}

TEST_F(RenderTest, GradientRunsFromTopToBottom) {
    auto r = Display::newRect(nullptr, 100, 100, 200, 400);
    r->setFillGradient({255, 0, 0, 255}, {0, 0, 255, 255});
    // Turned upside down, the gradient turns with the object.
    auto turned = Display::newRect(nullptr, 400, 100, 200, 400);
    turned->setFillGradient({255, 0, 0, 255}, {0, 0, 255, 255});
    // The rectangle turns about its centre at (500, 300) and so fills the same area, now with blue
    // at the top.
    turned->rotation = 180;
    const Pixmap pm = render_screen();
    // The points lie a pixel or two inside the ends of a run 400 units long, where the colour is
    // about one level from pure; the tolerance of 4 covers that.
    EXPECT_TRUE(near(at(pm, 200, 101), {255, 0, 0, 255}, 4)) << at(pm, 200, 101);
    EXPECT_TRUE(near(at(pm, 200, 498), {0, 0, 255, 255}, 4)) << at(pm, 200, 498);
    EXPECT_TRUE(near(at(pm, 200, 300), {128, 0, 127, 255}, 4)) << at(pm, 200, 300);
    EXPECT_TRUE(near(at(pm, 500, 101), {0, 0, 255, 255}, 4)) << at(pm, 500, 101);
    EXPECT_TRUE(near(at(pm, 500, 498), {255, 0, 0, 255}, 4)) << at(pm, 500, 498);
}

TEST_F(RenderTest, RoundedRectanglesCirclesLinesAndPolygons) {
    // With radius 50 the corner's arc is centred on (150, 150). The point (103, 103) is about 66
    // units from there, so it is cut off, while (102, 200) on the straight edge is filled.
    auto rr = Display::newRoundedRect(nullptr, 100, 100, 200, 200, 50);
    rr->setFillColor(255, 0, 0);
    // The rim is 100 units from the centre: (500, 103) is 97 away and green, (405, 105) is about
    // 134 away and black although it lies in the circle's box.
    auto c = Display::newCircle(nullptr, 500, 200, 100);
    c->setFillColor(0, 255, 0);
    auto line = Display::newLine(nullptr, 100, 500, 300, 500);
    // The line turns down from its end at (300, 500). With width 10 it covers 5 units on each
    // side, so the point 20 below the first segment stays black.
    line->append(300, 700);
    line->setStrokeColor(0, 0, 255);
    line->strokeWidth = 10;
    // A triangle pointing up, centred on (550, 600).
    auto tri = Display::newPolygon(nullptr, 550, 600, {{0, -100}, {100, 100}, {-100, 100}});
    // Ten units below its tip the triangle is only 10 wide, so the point 90 to the left at that
    // height is inside the box but outside the shape.
    tri->setFillColor(255, 255, 0);

    const Pixmap pm = render_screen();
    const Colour black{0, 0, 0, 255};
    struct Case {
        const char* what;
        double x, y;
        Colour want;
    } cases[] = {
        {"rounded rect centre", 200, 200, {255, 0, 0, 255}},
        {"rounded rect edge middle", 102, 200, {255, 0, 0, 255}},
        {"rounded rect corner is cut", 103, 103, black},
        {"circle centre", 500, 200, {0, 255, 0, 255}},
        {"circle near its rim", 500, 103, {0, 255, 0, 255}},
        {"circle box corner", 405, 105, black},
        {"line first segment", 200, 500, {0, 0, 255, 255}},
        {"line appended segment", 300, 600, {0, 0, 255, 255}},
        {"beside the line", 200, 520, black},
        {"polygon middle", 550, 650, {255, 255, 0, 255}},
        {"polygon box corner outside the triangle", 460, 510, black},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_TRUE(near(at(pm, cs.x, cs.y), cs.want, 3)) << at(pm, cs.x, cs.y);
    }
}

// ---- transforms and the stretched canvas ------------------------------------

TEST_F(RenderTest, TransformsMoveTurnScaleAndMirror) {
    // A 100 x 20 bar whose left part is red and right part blue.
    auto bar = [](double cx, double cy) {
        // The halves are laid out around the group's origin, so every turn, scaling or mirroring
        // of the group pivots on the place where they meet.
        auto g = Display::newGroup();
        auto left = Display::newRect(g.get(), -50, -10, 50, 20);
        left->setFillColor(255, 0, 0);
        auto right = Display::newRect(g.get(), 0, -10, 50, 20);
        right->setFillColor(0, 0, 255);
        g->x = cx;
        g->y = cy;
        return g;
    };
    auto plain = bar(150, 100);
    auto turned = bar(400, 150);
    // The y axis points down, so a positive angle turns clockwise: the point 30 to the left of the
    // middle comes to lie 30 above it, at (400, 120).
    turned->rotation = 90; // clockwise: the red end goes up
    auto mirrored = bar(150, 300);
    mirrored->xScale = -1;
    auto big = bar(500, 400);
    big->xScale = 2;
    // The bar now reaches 100 to each side and 30 up and down, so 28 below the middle is still
    // blue and 110 to the right is past the end.
    big->yScale = 3;
    auto flipped = bar(150, 500);
    flipped->xScale = -1;
    // The order shows: mirrored first, the red end goes right and the turn takes it down. Turned
    // first, red would go up and mirroring left and right would leave it there.
    flipped->rotation = 90; // mirrored first, then turned

    // Anchors: a rect placed by its top-left corner.
    auto anchored = Display::newRect(nullptr, 0, 0, 100, 100);
    anchored->setFillColor(0, 255, 0);
    anchored->anchorX = 0;
    // Anchors of 0 make x and y the top-left corner, so the square spans 600 to 700 by 700 to 800.
    // With a centred anchor it would end at x 650 and the far corner tested below would be black.
    anchored->anchorY = 0;
    anchored->x = 600;
    anchored->y = 700;

    const Pixmap pm = render_screen();
    const Colour red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Case {
        const char* what;
        double x, y;
        Colour want;
    } cases[] = {
        {"plain left", 120, 100, red},
        {"plain right", 180, 100, blue},
        {"turned upper end", 400, 120, red},
        {"turned lower end", 400, 180, blue},
        {"turned, beside", 430, 150, black},
        {"mirrored left", 120, 300, blue},
        {"mirrored right", 180, 300, red},
        {"scaled left", 420, 400, red},
        {"scaled right", 580, 400, blue},
        {"scaled height", 580, 428, blue},
        {"scaled, beyond", 610, 400, black},
        {"mirrored then turned upper end", 150, 470, blue},
        {"mirrored then turned lower end", 150, 530, red},
        {"anchor top-left", 605, 705, green},
        {"anchor top-left far corner", 695, 795, green},
        {"left of the anchored rect", 595, 750, black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(near(at(pm, c.x, c.y), c.want, 3)) << at(pm, c.x, c.y);
    }
}

TEST_F(RenderTest, CanvasIsStretchedOntoThePixelsInEachDirection) {
    struct Case {
        int w, h;
    } devices[] = {{768, 1024}, {1080, 2160}, {640, 1136}, {1536, 2048}, {1024, 768}};
    for (const auto& d : devices) {
        SCOPED_TRACE(std::to_string(d.w) + "x" + std::to_string(d.h));
        // Each device starts from an empty stage, so the rectangle drawn for the one before does
        // not appear again.
        Display::reset();
        Display::configure(d.w, d.h, 0);
        const auto& m = Display::metrics();
        auto r = rect(100, 200, 300, 100, {255, 128, 0, 255});
        const Pixmap pm = render_screen();
        ASSERT_EQ(pm.width, d.w);
        ASSERT_EQ(pm.height, d.h);
        const double xs = m.xScale(), ys = m.yScale();
        // The margins keep the probes off edge pixels that are only partly covered. At 1080 pixels
        // the scale is 1.40625: the edges fall on 140.6 and 562.5, and the probes on 142 and 560.
        const int left = int(std::ceil(100 * xs)) + 1, right = int(std::floor(400 * xs)) - 2;
        const int top = int(std::ceil(200 * ys)) + 1, bottom = int(std::floor(300 * ys)) - 2;
        EXPECT_TRUE(near(pixel(pm, left, top), {255, 128, 0, 255}, 2));
        EXPECT_TRUE(near(pixel(pm, right, bottom), {255, 128, 0, 255}, 2));
        // Three pixels back from the inner probe is column 139 in that example, just outside the
        // edge at 140.6, so a rectangle drawn a little too wide is noticed.
        EXPECT_TRUE(near(pixel(pm, left - 3, top), {0, 0, 0, 255}, 2));
        EXPECT_TRUE(near(pixel(pm, right, bottom + 4), {0, 0, 0, 255}, 2));
        // The whole canvas reaches every edge of the screen.
        Display::reset();
        // The size comes from the metrics and not from fixed numbers, so the check also holds for
        // the landscape screen.
        rect(0, 0, m.contentWidth, m.contentHeight, {10, 20, 30, 255});
        const Pixmap full = render_screen();
        EXPECT_TRUE(near(pixel(full, 0, 0), {10, 20, 30, 255}, 1));
        // The last pixel is the one a scale rounded down would leave black.
        EXPECT_TRUE(near(pixel(full, d.w - 1, d.h - 1), {10, 20, 30, 255}, 1));
    }
}

TEST_F(RenderTest, DegenerateValuesAreSkippedAndTheRestStillDraws) {
    auto zero = rect(0, 0, 100, 100, {255, 0, 0, 255});
    // A scale of 0 makes a transform that cannot be inverted, so nothing can be drawn through it.
    zero->xScale = 0;
    auto nan = rect(0, 0, 100, 100, {255, 0, 0, 255});
    nan->rotation = std::nan("");
    auto nan_alpha = rect(0, 0, 100, 100, {255, 0, 0, 255});
    nan_alpha->alpha = std::nan("");
    auto inf = rect(0, 0, 100, 100, {255, 0, 0, 255});
    // An infinite position has no pixel, and converting it to a pixel number would be undefined.
    inf->x = HUGE_VAL;
    auto group = Display::newGroup();
    group->yScale = 0;
    // The child would cover the whole screen in red, so the black point checked at (700, 900)
    // shows that a group squeezed flat draws none of its children.
    group->insert(rect(0, 0, 768, 1024, {255, 0, 0, 255}));
    // Taken channel by channel: not a number counts as 0, 900 is held at 255 and -5 at 0, so the
    // square comes out pure green.
    auto bad_colour = rect(300, 300, 50, 50, {std::nan(""), 900, -5, 255});
    auto empty_poly = Display::newPolygon(nullptr, 10, 10, {});
    auto empty_text = Display::newText(nullptr, {"", 0, 0, 0, 0, "Helvetica", 30});
    auto tiny = Display::newText(nullptr, {"tiny", 0, 0, 0, 0, "Helvetica", 1e-9});
    auto huge = Display::newText(nullptr, {"huge", 0, 0, 0, 0, "Helvetica", 1e12});
    // Hidden straight after it is made, so what is tried here is creating a text of such a size,
    // not drawing it.
    huge->isVisible = false;
    // Made last and therefore drawn after the faulty objects; it shows only if none of them ended
    // the drawing early.
    rect(500, 500, 100, 100, {0, 255, 0, 255});

    const Pixmap pm = render_screen();
    EXPECT_TRUE(near(at(pm, 550, 550), {0, 255, 0, 255}, 1));
    EXPECT_TRUE(near(at(pm, 700, 900), {0, 0, 0, 255}, 1));
    EXPECT_TRUE(near(at(pm, 325, 325), {0, 255, 0, 255}, 1)) << "channels are clamped to 0..255";
}

// ---- images ----------------------------------------------------------------

TEST_F(RenderTest, ImagesAreScaledCroppedTintedAndMirrored) {
    // quad.png: 64 x 64, red top-left, green top-right, blue bottom-left, white bottom-right.
    auto natural = Display::newImage(nullptr, "test/quad.png", Folder::Resource, 0, 0);
    // A picture that was not found would draw a placeholder and fail the colour checks in a
    // confusing way, so its absence stops the test here.
    ASSERT_FALSE(natural->missing());
    EXPECT_DOUBLE_EQ(natural->width(), 64);
    auto big = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 200, 100);
    big->x = 300;
    big->y = 100; // spans 200..400 by 50..150
    auto jpeg = Display::newImageRect(nullptr, "test/quad.jpg", Folder::Resource, 128, 128);
    jpeg->x = 600;
    jpeg->y = 100; // 536..664 by 36..164
    auto crop = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 100, 100);
    // The source rectangle is given in the picture's own pixels, while the size of 100 x 100 is
    // what it is stretched to on the canvas.
    crop->source_rect = Bounds{32, 0, 64, 32}; // the green quarter
    crop->x = 100;
    crop->y = 300;
    auto tinted = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 128, 128);
    // The tint multiplies each channel: white times blue is blue, and red or green times blue
    // leaves nothing, hence black.
    tinted->setFillColor(0, 0, 255); // white becomes blue, red becomes black
    tinted->x = 300;
    tinted->y = 300;
    auto mirrored = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 128, 128);
    mirrored->xScale = -1;
    mirrored->x = 500;
    mirrored->y = 300;
    auto faded = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 128, 128);
    // A white tint changes no colour, only the alpha: white at 128 of 255 over the black screen
    // gives 128 in each channel.
    faded->setFillColor(255, 255, 255, 128); // white tint with half alpha
    faded->x = 700;
    faded->y = 300;
    auto alpha_png = Display::newImageRect(nullptr, "test/halfred.png", Folder::Resource, 100, 100);
    alpha_png->x = 100;
    alpha_png->y = 500;

    const Pixmap pm = render_screen();
    const Colour red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
        black{0, 0, 0, 255};
    struct Case {
        const char* what;
        double x, y;
        Colour want;
        // JPEG is lossy and blurs the borders between the quarters, so its points are allowed 24
        // levels where the PNG ones are allowed 2.
        int tolerance;
    } cases[] = {
        {"natural size top-left", 10, 10, red, 2},
        {"natural size bottom-right", 60, 60, white, 2},
        {"natural size ends at 64", 70, 10, black, 2},
        {"stretched top-left", 210, 60, red, 2},
        {"stretched top-right", 390, 60, green, 2},
        {"stretched bottom-left", 210, 140, blue, 2},
        {"stretched bottom-right", 390, 140, white, 2},
        {"jpeg top-left", 550, 50, red, 24},
        {"jpeg top-right", 650, 50, green, 24},
        {"jpeg bottom-left", 550, 150, blue, 24},
        {"jpeg bottom-right", 650, 150, white, 24},
        {"source rect shows one quarter", 60, 260, green, 2},
        {"source rect, other corner", 140, 340, green, 2},
        {"tint on white", 350, 350, blue, 2},
        {"tint on red", 250, 250, black, 2},
        {"tint on green", 350, 250, black, 2},
        {"mirrored top-left shows green", 450, 250, green, 2},
        {"mirrored top-right shows red", 550, 250, red, 2},
        {"tint alpha", 750, 350, {128, 128, 128, 255}, 3},
        {"png alpha", 100, 500, {128, 0, 0, 255}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(near(at(pm, c.x, c.y), c.want, c.tolerance)) << at(pm, c.x, c.y);
    }
}

TEST_F(RenderTest, PicturesDrawnMuchSmallerKeepTheirPlaceAndColours) {
    // Drawn at an eighth of its size, and the green quarter of it at a
    // sixteenth, on a phone screen where the canvas is stretched unevenly.
    Display::configure(1080, 2160, 0);
    auto small = Display::newImage(nullptr, "test/quad.png", Folder::Resource, 100, 100);
    // Dividing by the screen's scale cancels it: 64 * (0.125 / 1.40625) * 1.40625 is 8 pixels
    // across, and the y scale does the same in the other direction.
    small->xScale = 8 / 64.0 / Display::metrics().xScale();
    small->yScale = 8 / 64.0 / Display::metrics().yScale();
    auto crop = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 4, 4);
    crop->source_rect = Bounds{32, 0, 64, 32};
    crop->x = 300;
    crop->y = 300;
    auto tinted = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 8, 8);
    tinted->setFillColor(255, 0, 0);
    tinted->x = 400;
    tinted->y = 400;
    const Pixmap pm = render_screen();
    const Bounds b = small->contentBounds();
    const auto& m = Display::metrics();
    // The bounds are in canvas units and are turned into pixels here, because a picture 8 pixels
    // wide leaves no room for an error of several pixels.
    const int left = int(std::lround(b.xMin * m.xScale())), top = int(std::lround(b.yMin * m.yScale()));
    // Each quarter is 4 pixels wide, so offsets 1 and 6 fall inside different quarters and away
    // from the border between them.
    EXPECT_TRUE(near(pixel(pm, left + 1, top + 1), {255, 0, 0, 255}, 24)) << pixel(pm, left + 1, top + 1);
    EXPECT_TRUE(near(pixel(pm, left + 6, top + 1), {0, 255, 0, 255}, 24)) << pixel(pm, left + 6, top + 1);
    EXPECT_TRUE(near(pixel(pm, left + 1, top + 6), {0, 0, 255, 255}, 24)) << pixel(pm, left + 1, top + 6);
    EXPECT_TRUE(near(pixel(pm, left + 6, top + 6), {255, 255, 255, 255}, 24)) << pixel(pm, left + 6, top + 6);
    EXPECT_TRUE(near(at(pm, 300, 300), {0, 255, 0, 255}, 8)) << at(pm, 300, 300);
    // The picture spans 396 to 404, so 398 lies in its red quarter and 402 in its white one; under
    // a red tint both become red.
    EXPECT_TRUE(near(at(pm, 398, 398), {255, 0, 0, 255}, 24)) << "red stays red under a red tint";
    EXPECT_TRUE(near(at(pm, 402, 402), {255, 0, 0, 255}, 24)) << "white turns red";
}

TEST_F(RenderTest, MissingImageDrawsAPlaceholderBox) {
    auto img = Display::newImageRect(nullptr, "test/no-such-picture.png", Folder::Resource, 200, 200);
    ASSERT_TRUE(img->missing());
    img->x = 300;
    img->y = 300;
    // With no file there is no natural size to take, yet something must still be drawn at the
    // given place.
    auto natural = Display::newImage(nullptr, "test/also-missing.png", Folder::Resource, 500, 500);
    ASSERT_TRUE(natural->missing());
    const Pixmap pm = render_screen();
    // The box spans 200 to 400: the points are its middle, where the cross lies, the field 50
    // above it, and its left border one unit in.
    const Colour centre = at(pm, 300, 300), field = at(pm, 300, 250), border = at(pm, 201, 300);
    // Only rough limits are checked, so the exact shades of the placeholder can change without
    // breaking the test.
    EXPECT_GT(centre.r, 150) << centre;
    EXPECT_LT(centre.g, 80) << "a red cross " << centre;
    EXPECT_GT(field.r, 180) << field;
    EXPECT_GT(field.g, 180) << "a light box " << field;
    EXPECT_LT(border.r, 120) << "a dark border " << border;
    EXPECT_GT(at(pm, 500 + 25, 500 + 50).g, 180) << "the natural-size placeholder shows too";
    EXPECT_TRUE(near(at(pm, 150, 300), {0, 0, 0, 255}, 1));
}

TEST_F(RenderTest, DamagedImageFilesCountAsMissing) {
    // Some damage shows only when the pixels are read: the size in the
    // header may still be fine.
    enum class Header { unreadable, readable };
    struct Case {
        const char* name;
        std::string bytes;
        Header header;
    } cases[] = {
        {"empty.png", "", Header::unreadable},
        {"text.png", "this is no picture at all", Header::unreadable},
        {"truncated.png", read_bytes(resources + "/test/quad.png", 40), Header::readable},
        {"header-only.jpg", "\xff\xd8\xff\xe0garbage", Header::unreadable},
        {"enormous.png", png_header(100000, 100000), Header::unreadable},
        {"zero.png", png_header(0, 10), Header::unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp(std::string("tmp/") + c.name);
        // The stream ends with the statement, so the bytes are on disk before the file is read.
        std::ofstream(path, std::ios::binary) << c.bytes;
        double w = 0, h = 0;
        EXPECT_EQ(image_file_size(path, w, h), c.header == Header::readable);
        EXPECT_TRUE(read_image(path).pixels.empty());
        Display::reset();
        auto img = Display::newImageRect(nullptr, c.name, Folder::Temporary, 100, 100);
        img->x = 100;
        img->y = 100;
        const Pixmap pm = render_screen();
        // The box spans 50 to 150, so this point lies on its light field, between the border and
        // the middle of the cross.
        EXPECT_GT(at(pm, 100, 75).g, 180) << "a placeholder box shows";
    }
    // A JPEG cut short decodes what is there, and never crashes.
    const std::string cut = temp("tmp/cut.jpg");
    // The first 200 bytes of a good JPEG; how much a decoder makes of them is left open.
    std::ofstream(cut, std::ios::binary) << read_bytes(resources + "/test/quad.jpg", 200);
    const Pixmap partial = read_image(cut);
    // Both outcomes are accepted: no pixels at all, or a picture with the width its header
    // promises. A picture of some other width is not.
    EXPECT_TRUE(partial.pixels.empty() || partial.width == 64);
}

TEST_F(RenderTest, GroupMaskShowsOnlyWhereTheMaskIsLight) {
    // mask.png: 64 x 64, black with a white 32 x 32 square in the middle.
    auto g = Display::newGroup();
    g->x = 200;
    g->y = 200;
    // The rectangle is centred on the group's origin and far larger than the mask, so every black
    // point near it is the mask's doing.
    g->insert(rect(-200, -200, 400, 400, {0, 255, 0, 255}));
    g->setMask("test/mask.png");
    ASSERT_TRUE(g->mask().has_value());

    auto scaled = Display::newGroup();
    scaled->x = 550;
    scaled->y = 200;
    scaled->insert(rect(-200, -200, 400, 400, {255, 0, 0, 255}));
    scaled->setMask("test/mask.png");
    scaled->maskScaleX = 4;
    // The mask is stretched to 256 x 128 and its white square to 128 x 64. Moved 10 to the right,
    // the white part spans 496 to 624 by 168 to 232, which the four points of this group test from
    // both sides.
    scaled->maskScaleY = 2;
    scaled->maskX = 10;

    const Pixmap pm = render_screen();
    const Colour green{0, 255, 0, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
    struct Case {
        const char* what;
        double x, y;
        Colour want;
    } cases[] = {
        {"white middle shows", 200, 200, green},
        {"inside the square", 185, 215, green},
        {"black border hides", 225, 200, black},
        {"outside the mask image hides", 300, 200, black},
        {"scaled mask, wide middle", 550 + 10 + 60, 200, red},
        {"scaled mask, left part", 550 + 10 - 60, 200 + 25, red},
        {"scaled mask, above the square", 560, 200 - 40, black},
        {"scaled mask, past its end", 560 + 70, 200, black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(near(at(pm, c.x, c.y), c.want, 3)) << at(pm, c.x, c.y);
    }
}

TEST_F(RenderTest, ImageCachesFollowChangesOfTheFile) {
    const std::string path = temp("tmp/changing.png");
    rect(0, 0, 10, 10, {255, 0, 0, 255});
    // At one pixel to the unit the capture is exactly 10 x 10 pixels, which the size check below
    // relies on.
    ASSERT_TRUE(write_image(render_bounds({0, 0, 10, 10}), path, ImageFormat::png));
    double w = 0, h = 0;
    // The size is asked for before the file changes, so a remembered answer exists that would be
    // wrong later.
    ASSERT_TRUE(image_file_size(path, w, h));
    EXPECT_EQ(w, 10);
    Display::reset();
    auto img = Display::newImageRect(nullptr, "changing.png", Folder::Temporary, 100, 100);
    img->x = 100;
    img->y = 100;
    EXPECT_TRUE(near(at(render_screen(), 100, 100), {255, 0, 0, 255}, 1));

    // The app writes the file again, larger and in another colour.
    Display::reset();
    rect(0, 0, 20, 30, {0, 0, 255, 255});
    ASSERT_TRUE(write_image(render_bounds({0, 0, 20, 30}), path, ImageFormat::png));
    // The time is pushed 5 s ahead because both writes can fall within one step of the file
    // system's clock, and the change could then not be seen from the time alone.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    ASSERT_TRUE(image_file_size(path, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 30);
    Display::reset();
    img = Display::newImageRect(nullptr, "changing.png", Folder::Temporary, 100, 100);
    img->x = 100;
    img->y = 100;
    EXPECT_TRUE(near(at(render_screen(), 100, 100), {0, 0, 255, 255}, 1));

    fs::remove(path);
    // A remembered size must not answer for a file that is gone.
    EXPECT_FALSE(image_file_size(path, w, h));
}

// A picture that covers the whole screen is kept resampled for it, and a
// frame over it is not cleared first; the screen must still show exactly
// what a direct draw shows (a capture of the whole screen draws directly).
TEST_F(RenderTest, ScreenCoveringPicturesDrawAsADirectDrawDoes) {
    // The tablet's screen: the picture is drawn at no less than its size
    // along one axis, so it is decoded whole, as a direct draw decodes it.
    Display::configure(1536, 2048, 0);
    // The red sheet shows wherever the picture is transparent or does not reach, so such places
    // differ from both the picture and the black screen.
    rect(0, 0, 768, 1024, {200, 0, 0, 255});
    auto wallpaper =
        Display::newImage(nullptr, "graphics/theme999/bg_background_sunrise.jpg", Folder::Resource);
    ASSERT_FALSE(wallpaper->missing());
    // A half-transparent object above the picture, so the frames also have to blend correctly over
    // a wallpaper that came from a copy.
    auto marker = rect(300, 400, 40, 40, {0, 0, 255, 180});
    struct Case {
        const char* what;
        double alpha, grow, shift;
    };
    const Case cases[] = {
        {"fitted to the screen", 1, 1, 0},     {"half transparent", 0.5, 1, 0},
        {"larger than the screen", 1, 1.3, 0}, {"larger and moved", 1, 1.3, 37.25},
        {"moved off one edge", 1, 1, 20},
    };
    // One frame is handed to every call and still holds the last picture drawn. If the clearing
    // were skipped where the wallpaper does not cover the screen, old pixels would remain and the
    // comparison would fail.
    Pixmap frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wallpaper->alpha = c.alpha;
        // Whatever the picture's own size, it is drawn 768 * grow wide. At 1.3 that is 998.4,
        // which leaves 115.2 over on each side, so a shift of 37.25 still covers the screen; at 1
        // a shift of 20 leaves a strip open.
        wallpaper->xScale = 768 / wallpaper->width() * c.grow;
        wallpaper->yScale = 1024 / wallpaper->height() * c.grow;
        wallpaper->x = 384 + c.shift;
        wallpaper->y = 512 + c.shift / 2;
        // The first frame at a place makes the copy, the next ones use it.
        for (int i = 0; i < 3; ++i) {
            render_screen(frame);
            const Pixmap direct = render_bounds({0, 0, 768, 1024});
            ASSERT_EQ(frame.width, direct.width);
            ASSERT_EQ(frame.height, direct.height);
            // Exact equality is asked for here, not closeness: using the kept copy must not change
            // a single bit.
            EXPECT_TRUE(frame.pixels == direct.pixels) << "frame " << i;
        }
    }
    // In a masked group, which shows it through the mask only.
    auto masked = Display::newGroup();
    // Inserting takes the wallpaper off the stage, so from here on it is seen only through the
    // group's mask.
    masked->insert(wallpaper);
    masked->setMask("test/mask.png");
    masked->maskX = 384;
    masked->maskY = 512;
    // The mask's white square of 32 units becomes 128 wide in the middle of the screen; everywhere
    // else the red sheet must show.
    masked->maskScaleX = masked->maskScaleY = 4;
    wallpaper->alpha = 1;
    wallpaper->xScale = 768 / wallpaper->width();
    wallpaper->yScale = 1024 / wallpaper->height();
    wallpaper->x = 384;
    wallpaper->y = 512;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("masked");
        render_screen(frame);
        EXPECT_TRUE(frame.pixels == render_bounds({0, 0, 768, 1024}).pixels) << "frame " << i;
    }
    masked->removeSelf();

    // Without the picture the reused frame shows the black screen again.
    wallpaper->removeSelf();
    marker->removeSelf();
    // The red sheet was not kept in a variable. It is the only child left, and the stage counts
    // its children from 1.
    Display::stage().child(1)->removeSelf();
    render_screen(frame);
    // This pixel was red or wallpaper in the frames before, so black here proves that a reused
    // frame is cleared once nothing covers it.
    EXPECT_TRUE(near(pixel(frame, 540, 1080), {0, 0, 0, 255}, 0));
}

// The largest difference of one colour channel between two pictures of one size.
int largest_difference(const Pixmap& a, const Pixmap& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Both pictures need the same size. Where `b` were smaller its pixels would read as
            // -1, so the callers compare the sizes first.
            const Colour p = pixel(a, x, y), q = pixel(b, x, y);
            worst = std::max(
                {worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

// Smaller pictures that stay at their place are kept scaled at their drawn
// size and only blended in by later frames; every frame must show what a
// direct draw shows, within a level of rounding, also once a picture moved
// or its file changed.
TEST_F(RenderTest, PicturesKeptAtTheirDrawnSizeDrawAsADirectDrawDoes) {
    Display::configure(1080, 2160, 0);
    rect(0, 0, 768, 1024, {30, 60, 120, 255});
    struct Case {
        const char* what;
        const char* file;
        // Most of these places and sizes are fractions, so the kept copies have to hold the right
        // share of a pixel at their edges too.
        double x, y, w, h, alpha;
        bool tinted;
    };
    const Case cases[] = {
        {"half transparent, whole pixels", "test/picture.png", 100, 100, 64, 64, 0.5, false},
        {"at a fraction of a pixel", "test/quad.png", 200.3, 150.7, 101.1, 77.9, 0.8, false},
        {"tinted", "test/picture.png", 300.25, 400.5, 48, 48, 1, true},
        {"drawn at a tenth of its size", "test/quad.jpg", 500.6, 600.1, 12.3, 9.7, 0.3, false},
        {"with transparency of its own", "test/halfred.png", 50.5, 800.5, 90, 90, 0.6, false},
    };
    // The objects are kept so that they can be moved later in the test.
    std::vector<ObjectPtr> pictures;
    for (const Case& c : cases) {
        auto img = Display::newImageRect(nullptr, c.file, Folder::Resource, c.w, c.h);
        ASSERT_FALSE(img->missing()) << c.file;
        img->x = c.x;
        img->y = c.y;
        img->alpha = c.alpha;
        if (c.tinted)
            img->setFillColor(255, 120, 40);
        pictures.push_back(img);
    }
    Pixmap frame;
    // Four frames in a row cover both the drawing at a new place and the later frames that blend
    // in a kept copy; each is compared with a direct capture of the same scene.
    auto expect_direct = [&](const char* when) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(when) + ", frame " + std::to_string(i));
            render_screen(frame);
            const Pixmap direct = render_bounds({0, 0, 768, 1024});
            ASSERT_EQ(frame.width, direct.width);
            ASSERT_EQ(frame.height, direct.height);
            // Scaling first and blending afterwards rounds once more than a single draw, so two
            // levels of difference are allowed, where the wallpaper test allows none.
            EXPECT_LE(largest_difference(frame, direct), 2);
        }
    };
    expect_direct("at their places");
    // Each moves a little and then stays at its new place.
    for (auto& p : pictures) {
        // On this screen 7.5 units are 10.55 pixels and 3.25 units are 6.86, so each picture lands
        // at another fraction of a pixel and its old copy no longer fits.
        p->x += 7.5;
        p->y -= 3.25;
    }
    expect_direct("moved");
    // A picture whose file changes is drawn from the new file.
    const std::string path = temp("tmp/cell.png");
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 200, 0, 255}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Display::reset();
        rect(0, 0, 20, 20, colours[i]);
        ASSERT_TRUE(write_image(render_bounds({0, 0, 20, 20}), path, ImageFormat::png));
        // The first round adds nothing and the second 5 s, so the two files have different times
        // even when they are written within the same moment.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5 * i));
        Display::reset();
        auto img = Display::newImageRect(nullptr, "cell.png", Folder::Temporary, 60, 60);
        img->x = 100.5;
        img->y = 100.5;
        // Only the last of three frames is checked. If a copy made from the red file were still in
        // use in the second round, it would show red where green is expected.
        for (int k = 0; k < 3; ++k)
            render_screen(frame);
        EXPECT_TRUE(
            near(at(frame, 100, 100), {int(colours[i].r), int(colours[i].g), int(colours[i].b), 255}, 1));
    }
}

// The copies of a screen's pictures (the screen-sized wallpaper and the
// smaller pictures kept at their drawn size) belong to the screen: they stay
// while it takes its view down for a change and while another screen only
// covers it, and go once it is gone or lies two screens back. A screen that
// shows again draws from them what a direct draw shows.
TEST_F(RenderTest, CopiesOfACoveredScreenStayAndThoseOfAScreenGoneGo) {
    Display::configure(1536, 2048, 0);
    using L = ScreenLeft;
    struct Case {
        const char* what;
        // One entry for each change of screen, telling what becomes of the screen that was showing
        // until then.
        std::vector<L> changes; // from the first screen on, each to a plain screen
        bool kept;
    };
    // The rule in three cases: one covering screen keeps the copies, a screen gone loses them at
    // once, and a second covering screen puts the first one too far back.
    const Case cases[] = {
        {"covered", {L::covered}, true},
        {"gone", {L::gone}, false},
        {"two screens back", {L::covered, L::covered}, false},
    };
    // The first screen's view, built anew each time it shows.
    std::vector<std::string> files;
    // Each call builds new objects from the same files and notes their full paths, since the
    // question about kept copies is asked by path.
    auto build = [&files] {
        auto view = Display::newGroup();
        auto wallpaper = Display::newImageRect(view.get(), "graphics/theme999/bg_background_sunrise.jpg",
                                               Folder::Resource, 768, 1024);
        wallpaper->x = 384;
        wallpaper->y = 512;
        auto picture = Display::newImageRect(view.get(), "test/picture.png", Folder::Resource, 64, 64);
        picture->x = 200.5;
        picture->y = 300.5;
        picture->alpha = 0.5;
        files = {wallpaper->path(), picture->path()};
        return view;
    };
    Pixmap frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no copies at all, or those of the case before would satisfy the
        // first check.
        clear_render_caches();
        Display::reset();
        auto view = build();
        // Drawn twice, so that the pictures have stayed at their place for a second frame before
        // their copies are asked about.
        render_screen(frame);
        render_screen(frame);
        for (const std::string& f : files)
            ASSERT_TRUE(keeps_copies_of(f)) << f;
        // The screen takes its view down before the change.
        view->removeSelf();
        // This frame draws neither picture. Not being used in a frame must not be a reason to drop
        // a copy, as the screen may put its view back.
        render_screen(frame);
        for (const std::string& f : files)
            EXPECT_TRUE(keeps_copies_of(f)) << f << " while the screen is current";
        for (const L left : c.changes) {
            // Emptying the stage is part of every change here, also in the covered case where the
            // copies must stay, so it must not drop them by itself.
            Display::reset();
            rect(0, 0, 768, 1024, {30, 60, 120, 255});
            // The change is told after the new screen is built and before its first frame, and the
            // argument says what happened to the screen before it.
            screen_changed(left);
            render_screen(frame);
            render_screen(frame);
        }
        for (const std::string& f : files)
            EXPECT_EQ(keeps_copies_of(f), c.kept) << f;
        // The screen shows again, the one over it only covered now.
        Display::reset();
        // The returned group is not needed, because the stage holds the view.
        build();
        screen_changed(L::covered);
        // The direct capture is made once and serves both frames, since nothing moves between
        // them.
        const Pixmap direct = render_bounds({0, 0, 768, 1024});
        for (int i = 0; i < 2; ++i) {
            render_screen(frame);
            ASSERT_EQ(frame.pixels.size(), direct.pixels.size());
            EXPECT_LE(largest_difference(frame, direct), 2) << "frame " << i;
        }
        // In the cases where the copies were dropped they have been made again by now, so the
        // expected answer no longer depends on the case.
        for (const std::string& f : files)
            EXPECT_TRUE(keeps_copies_of(f)) << f << " shown again";
    }
}

TEST_F(RenderTest, ScreenCoveringPictureFollowsChangesOfItsFile) {
    const std::string path = temp("tmp/wallpaper.png");
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    Pixmap frame;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Display::reset();
        rect(0, 0, 20, 30, colours[i]);
        // The picture is one flat colour of 20 x 30 pixels, so after stretching it to the whole
        // screen every point must have that colour.
        ASSERT_TRUE(write_image(render_bounds({0, 0, 20, 30}), path, ImageFormat::png));
        // In the second round the time is moved 5 s on, which keeps the two versions of the file
        // apart when they are written quickly after each other.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5 * i));
        Display::reset();
        auto img = Display::newImageRect(nullptr, "wallpaper.png", Folder::Temporary, 768, 1024);
        img->x = 384;
        img->y = 512;
        render_screen(frame);
        // The second frame is the one checked, as a copy kept at the screen's size can serve it.
        render_screen(frame);
        EXPECT_TRUE(
            near(pixel(frame, 400, 500), {int(colours[i].r), int(colours[i].g), int(colours[i].b), 255}, 1));
    }
}

// A large JPEG drawn at a quarter of its size is decoded smaller for the
// screen; what is drawn stays close to the picture scaled down directly.
TEST_F(RenderTest, LargeJpegCoveringTheScreenIsDecodedAtItsDrawnSize) {
    // Four times 768 x 1024 in each direction, so the scene captured here is exactly four times as
    // large as the screen it is later drawn on.
    Display::configure(3072, 4096, 0);
    auto bg = Display::newRect(nullptr, 0, 0, 768, 1024);
    bg->setFillGradient({250, 120, 20, 255}, {20, 60, 200, 255});
    auto disc = Display::newCircle(nullptr, 384, 512, 200);
    disc->setFillColor(40, 200, 90);
    const std::string path = temp("tmp/large.jpg");
    ASSERT_TRUE(write_image(render_screen(), path, ImageFormat::jpeg, 0.95));
    Display::reset();
    // The screen is made small only after the file is written; the other way round, the JPEG would
    // have the screen's size and there would be nothing to reduce.
    Display::configure(768, 1024, 0);
    auto img = Display::newImageRect(nullptr, "large.jpg", Folder::Temporary, 768, 1024);
    img->x = 384;
    img->y = 512;
    Pixmap frame;
    render_screen(frame);
    const Pixmap direct = render_bounds({0, 0, 768, 1024});
    ASSERT_EQ(frame.pixels.size(), direct.pixels.size());
    int worst = 0;
    // Every seventh pixel in both directions is compared, about 16,000 instead of 786,000, which
    // still samples the whole screen and the rim of the disc.
    for (int y = 0; y < frame.height; y += 7)
        for (int x = 0; x < frame.width; x += 7) {
            const Colour a = pixel(frame, x, y), b = pixel(direct, x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    // The two pictures may have been reduced at different stages of decoding, so they are allowed
    // to differ, most of all along the disc's rim.
    EXPECT_LE(worst, 24);
    EXPECT_TRUE(near(at(frame, 384, 512), {40, 200, 90, 255}, 6));
    // Twenty units down, the gradient is about 2 % on its way: red has fallen from 250 to about
    // 245, which the tolerance of 12 takes in.
    EXPECT_TRUE(near(at(frame, 20, 20), {250, 120, 20, 255}, 12));
}

// ---- texts -------------------------------------------------------------------

TEST_F(RenderTest, FontNamesMapOntoTheInstalledSans) {
    const std::string text = "Measure me, please";
    const double regular = measure_text(text, "Helvetica", 30, 0, TextAlign::left).width;
    const double bold = measure_text(text, "Helvetica-Bold", 30, 0, TextAlign::left).width;
    // The two widths must differ, otherwise the comparisons below could not tell which face a name
    // was given.
    EXPECT_GT(bold, regular);
    struct Case {
        const char* font;
        bool bold;
    } cases[] = {
        {system_font, false}, {"Roboto-Regular.ttf", false}, {"SomeUnknownFont", false},
        {"", false},          {system_font_bold, true},      {"Roboto-Bold.ttf", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        // Equal to the last digit means that the same face was used, not merely a similar one; an
        // unknown name falls back to the regular one.
        EXPECT_DOUBLE_EQ(measure_text(text, c.font, 30, 0, TextAlign::left).width, c.bold ? bold : regular);
    }
}

TEST_F(RenderTest, EveryScriptFindsAFace) {
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"English", "Hello, world"},
        {"German", "Grüße aus Zürich"},
        {"Arabic", "مرحبا بالعالم ١٢٣"},
        {"Thai", "สวัสดีชาวโลก"},
        {"Chinese", "你好，世界"},
        {"Japanese", "こんにちは世界"},
        {"Korean", "안녕하세요 세계"},
        {"Russian", "Привет, мир"},
        // Scripts that none of the named families has: the system's
        // fallback among all installed fonts draws them.
        {"Hindi", "नमस्ते दुनिया"},
        {"Hebrew", "שלום עולם"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A character without a glyph would be drawn as an empty box, which a look at sizes or ink
        // would not notice. The bold name is checked as well, since its fallback may choose other
        // faces.
        EXPECT_EQ(count_missing_glyphs(c.text, "Helvetica"), 0);
        EXPECT_EQ(count_missing_glyphs(c.text, system_font_bold), 0);
    }
}

TEST_F(RenderTest, MeasurementGrowsWithTheTextAndItsWrapping) {
    // A box width of 0 means no wrapping, so this width is the text's own.
    const auto one = measure_text("Cycle", "Helvetica", 24, 0, TextAlign::left);
    const auto longer = measure_text("Cycle length", "Helvetica", 24, 0, TextAlign::left);
    const auto bigger = measure_text("Cycle", "Helvetica", 48, 0, TextAlign::left);
    EXPECT_GT(one.width, 0);
    EXPECT_GT(longer.width, one.width);
    // Twice the size is about twice the width. Glyph widths may be rounded at each size, so 5 % of
    // the single width is allowed.
    EXPECT_NEAR(bigger.width, 2 * one.width, 0.05 * one.width);
    EXPECT_GT(bigger.height, one.height);

    const std::string para = "The quick brown fox jumps over the lazy dog again and again";
    const auto line = measure_text(para, "Helvetica", 24, 0, TextAlign::left);
    const auto wrapped = measure_text(para, "Helvetica", 24, 200, TextAlign::left);
    // A wrapped text is as wide as its box, not as its longest line, so the alignment has the
    // whole box to work with.
    EXPECT_DOUBLE_EQ(wrapped.width, 200);
    // More than two and a half line heights means that the text took at least three lines.
    EXPECT_GT(wrapped.height, 2.5 * line.height);
    const auto two_lines = measure_text("one\ntwo", "Helvetica", 24, 0, TextAlign::left);
    EXPECT_NEAR(two_lines.height, 2 * one.height, 0.1 * one.height);

    // The display tree measures through the renderer.
    auto t = Display::newText(nullptr, {para, 0, 0, 200, 0, "Helvetica", 24});
    EXPECT_DOUBLE_EQ(t->width(), 200);
    // A text object must report the same height as the direct measurement, or layouts made from
    // one would not fit the other.
    EXPECT_DOUBLE_EQ(t->height(), wrapped.height);
}

// Japanese and Thai put no spaces between their words: a wrapped line ends
// at a word's boundary, never inside a word, at every box width that leaves
// room for the word.
TEST_F(RenderTest, JapaneseAndThaiLinesBreakBetweenWords) {
    struct Case {
        const char* language;
        std::string text;
        std::vector<std::string> words; // words that must never be cut
    };
    const Case cases[] = {
        {"Japanese",
         "Pelun X は初めて、\nまたはバックアップデータは後で復元したい。",
         {"データ", "バックアップ"}},
        {"Thai", "แตะวันที่ประจำเดือนครั้งล่าสุดเริ่มมา", {"ครั้ง", "ล่าสุด", "เริ่ม"}},
    };
    for (const Case& c : cases) {
        // Twenty-one widths from 120 to 420. A break in the wrong place may show at one width and
        // not at the next, so a single box would prove little.
        for (double box = 120; box <= 420; box += 15) {
            SCOPED_TRACE(std::string(c.language) + " in a box " + std::to_string(static_cast<int>(box)) +
                         " wide");
            const auto lines = text_lines(c.text, "Helvetica-Bold", 28, box);
            ASSERT_FALSE(lines.empty());
            // The lines are joined with a bar at each break, so a failure message shows where the
            // text was cut.
            std::string joined;
            for (const std::string& line : lines)
                joined += line + "|";
            for (const std::string& word : c.words) {
                // The word must occur in the text itself, or a typing mistake in the table would
                // look like a cut word.
                const std::size_t at = c.text.find(word);
                ASSERT_NE(at, std::string::npos);
                // The word stands whole on one line.
                bool whole = false;
                // A word divided between two lines is found whole in neither, so one line that
                // contains it is enough to pass.
                for (const std::string& line : lines)
                    whole = whole || line.find(word) != std::string::npos;
                EXPECT_TRUE(whole) << word << " is cut: " << joined;
            }
        }
    }
}

TEST_F(RenderTest, DrawnTextLiesInsideItsMeasuredBox) {
    struct Case {
        const char* what;
        std::string text;
        double box_width;
        TextAlign align;
    } cases[] = {
        {"one line", "Measured Hello", 0, TextAlign::left},
        {"two lines centred", "Short\nA longer line", 0, TextAlign::center},
        {"wrapped", "Words that wrap inside a narrow box of text", 300, TextAlign::left},
        {"wrapped right", "Words that wrap inside a narrow box of text", 300, TextAlign::right},
        {"Arabic", "مرحبا بالعالم", 0, TextAlign::left},
        {"Thai", "สวัสดีชาวโลก", 0, TextAlign::left},
        {"Chinese", "你好，世界", 0, TextAlign::left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Display::reset();
        auto t = Display::newText(nullptr, {c.text, 100, 100, c.box_width, 0, "Helvetica", 40, c.align});
        t->setTextColor(255, 255, 255);
        const Pixmap pm = render_screen();
        // White text on the black screen: whatever is not black is ink, including the soft edges
        // of the letters.
        const PixelBox ink = ink_box(pm, {0, 0, 0, 255});
        ASSERT_GT(ink.width(), 0) << "something was drawn";
        const Bounds b = t->contentBounds();
        // The screen is at one pixel to the unit, so the bounds can be compared with pixels
        // directly; 2 pixels are left for soft edges and for strokes that reach a little over
        // their box.
        EXPECT_GE(ink.x0, int(b.xMin) - 2);
        EXPECT_LE(ink.x1, int(b.xMax) + 2);
        EXPECT_GE(ink.y0, int(b.yMin) - 2);
        EXPECT_LE(ink.y1, int(b.yMax) + 2);
        if (c.box_width == 0) { // the box is no wider than the ink needs
            // The opposite check: a box much wider than its ink would pass the ones above. Wrapped
            // texts are left out because their box keeps the given width, however short the lines
            // are.
            EXPECT_GT(ink.width(), 0.85 * b.width());
        }
    }
}

TEST_F(RenderTest, TextAlignmentMeansTheSameEdgeInEveryScript) {
    struct Case {
        const char* what;
        const char* text;
        TextAlign align;
        bool ink_on_the_left;
    } cases[] = {
        {"Latin left", "Hi", TextAlign::left, true},
        {"Latin right", "Hi", TextAlign::right, false},
        {"Arabic left", "مرحبا", TextAlign::left, true},
        {"Arabic right", "مرحبا", TextAlign::right, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Display::reset();
        auto t = Display::newText(nullptr, {c.text, 0, 100, 600, 0, "Helvetica", 40, c.align});
        t->setTextColor(255, 255, 255);
        // The box runs from 0 to 600 and each text is far shorter than half of it, so its ink lies
        // wholly on one side of the middle at 300.
        const PixelBox ink = ink_box(render_screen(), {0, 0, 0, 255});
        ASSERT_GT(ink.width(), 0);
        if (c.ink_on_the_left) {
            // Left means the left edge for Arabic too, although it is written from the right; the
            // alignment does not turn with the script.
            EXPECT_LT(ink.x1, 300);
        } else {
            EXPECT_GT(ink.x0, 300);
        }
    }
}

TEST_F(RenderTest, TextColourBoxClippingAndEmboss) {
    auto plain = Display::newText(nullptr, {"HHHH", 50, 50, 0, 0, "Helvetica-Bold", 80});
    plain->setTextColor(255, 0, 0);
    const std::string para = "Line after line of text that goes on well below the bottom of its box";
    // The box is 250 wide and 60 high and the text needs far more lines than fit, so what happens
    // at its lower edge can be seen.
    auto clipped = Display::newText(nullptr, {para, 50, 300, 250, 60, "Helvetica", 30});
    clipped->setTextColor(0, 255, 0);
    auto embossed = Display::newEmbossedText(nullptr, {"EMBOSS", 50, 600, 0, 0, "Helvetica-Bold", 80});
    embossed->setTextColor(128, 128, 128);
    // The three colours of the embossed text are far apart, so the body, the highlight and the
    // shadow can be counted separately.
    embossed->emboss_highlight = {255, 255, 0, 255};
    embossed->emboss_shadow = {0, 0, 255, 255};

    const Pixmap pm = render_screen();
    EXPECT_GT(count_colour(render_bounds(plain->contentBounds()), {255, 0, 0, 255}, 10), 500);
    const Bounds cb = clipped->contentBounds();
    // A given height is kept although the text is longer; only a height of 0 lets the box follow
    // the text.
    EXPECT_DOUBLE_EQ(cb.height(), 60);
    EXPECT_GT(count_colour(render_bounds(cb), {0, 255, 0, 255}, 10), 100);
    // The strip starts 1 unit below the box and is 5 wider on each side. It ends at 560, above the
    // embossed text at 600, so no other text lies in it.
    const Pixmap below = render_bounds({cb.xMin - 5, cb.yMax + 1, cb.xMax + 5, cb.yMax + 200});
    // The wide tolerance makes the check stricter: even a faint green of 135 would be counted,
    // while black is 255 levels away and is not.
    EXPECT_EQ(count_colour(below, {0, 255, 0, 255}, 120), 0) << "nothing below the box";
    const Pixmap emb = render_bounds(embossed->contentBounds());
    EXPECT_GT(count_colour(emb, {128, 128, 128, 255}, 10), 300);
    // Highlight and shadow show only along the edges of the letters, so far fewer pixels are asked
    // for than for the body.
    EXPECT_GT(count_colour(emb, {255, 255, 0, 255}, 30), 20) << "the highlight shows";
    EXPECT_GT(count_colour(emb, {0, 0, 255, 255}, 30), 20) << "the shadow shows";
    (void)pm;
}

// ---- captures and files ------------------------------------------------------

TEST_F(RenderTest, CapturesOfBoundsAndObjects) {
    Display::configure(540, 960, 0);
    // The white sheet tells the captures apart: a capture of an area includes it, and one of a
    // single object must not.
    rect(0, 0, 768, 1024, {255, 255, 255, 255});
    auto r = rect(100, 100, 200, 100, {0, 0, 255, 255});
    auto g = Display::newGroup();
    g->x = 400;
    g->y = 600;
    auto c = Display::newCircle(g.get(), 0, 0, 80);
    c->setFillColor(255, 0, 0);

    const Pixmap part = render_bounds({100, 100, 300, 200});
    // Partly covered pixels belong to the capture: 100 to 300 units are 70.3 to 210.9 pixels,
    // widened to 70 and 211, which makes 141 columns. The height goes from 93.75 to 187.5 in the
    // same way, which makes 95 rows.
    EXPECT_EQ(part.width, int(std::ceil(300 * 540 / 768.0)) - int(std::floor(100 * 540 / 768.0)));
    EXPECT_EQ(part.height, int(std::ceil(200 * 960 / 1024.0)) - int(std::floor(100 * 960 / 1024.0)));
    EXPECT_TRUE(near(pixel(part, part.width / 2, part.height / 2), {0, 0, 255, 255}, 1));

    // Bounds reaching past the screen are cut at its edge.
    const Pixmap edge = render_bounds({700, 1000, 900, 1200});
    // The left edge at 492.2 is rounded down to 492 and the right one is cut at 540, which leaves
    // 48 columns; the rows run from 937 to 960, which makes 23.
    EXPECT_EQ(edge.width, 540 - int(std::floor(700 * 540 / 768.0)));
    EXPECT_EQ(edge.height, 960 - int(std::floor(1000 * 960 / 1024.0)));
    // This area begins at 800, beyond the canvas width of 768, so nothing of it is on the screen
    // and the capture is empty.
    EXPECT_TRUE(render_bounds({800, 0, 900, 10}).pixels.empty());

    // One object on a transparent background, through its parent's transform.
    const Pixmap circle = render_object(*c);
    // The circle is 160 units across, which gives about 112 by 150 pixels on this uneven screen.
    // The 2 pixels allowed are for rounding outward at both sides.
    EXPECT_NEAR(circle.width, 160 * 540 / 768.0, 2);
    EXPECT_NEAR(circle.height, 160 * 960 / 1024.0, 2);
    EXPECT_TRUE(near(pixel(circle, circle.width / 2, circle.height / 2), {255, 0, 0, 255}, 1));
    EXPECT_EQ(pixel(circle, 1, 1).a, 0) << "the corner outside the circle is transparent";
    const Pixmap group = render_object(*g);
    // The circle is all that the group holds, so both captures must cover the same area.
    EXPECT_EQ(group.width, circle.width);

    // color_at agrees with the full screen.
    const Pixmap screen = render_screen();
    struct Point2 {
        // The last point lies in the corner pixel of the screen: 767 and 1023 become column 539
        // and row 959.
        double x, y;
    } points[] = {{150, 150}, {400, 600}, {10, 10}, {767, 1023}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const Rgba c2 = color_at(p.x, p.y);
        const Colour s = at(screen, p.x, p.y);
        EXPECT_TRUE(near({int(c2.r), int(c2.g), int(c2.b), int(c2.a)}, s, 1)) << s;
    }
    // A point outside the screen has no colour; alpha 0 tells it from black, which is a colour a
    // screen may well show.
    EXPECT_EQ(color_at(-5, 10).a, 0);
    EXPECT_EQ(color_at(10, 2000).a, 0);
}

TEST_F(RenderTest, WrittenFilesReadBackWithTheirSize) {
    Display::configure(540, 960, 0);
    // The object is kept for the captures of one object below; together with its green neighbour
    // it fills the upper half of the screen and leaves the lower half black.
    auto r = rect(0, 0, 384, 512, {255, 0, 0, 255});
    rect(384, 0, 384, 512, {0, 255, 0, 255});
    const Pixmap screen = render_screen();

    const std::string png = temp("screen.png"), jpg = temp("screen.jpg"), low = temp("low.jpg");
    ASSERT_TRUE(write_image(screen, png, ImageFormat::png));
    ASSERT_TRUE(write_image(screen, jpg, ImageFormat::jpeg, 0.9));
    ASSERT_TRUE(write_image(screen, low, ImageFormat::jpeg, 0.1));
    EXPECT_EQ(read_bytes(png, 4), "\x89PNG");
    EXPECT_EQ(read_bytes(jpg, 3), "\xff\xd8\xff");
    EXPECT_LT(fs::file_size(low), fs::file_size(jpg)) << "lower quality, smaller file";

    for (const auto& path : {png, jpg}) {
        SCOPED_TRACE(path);
        double w = 0, h = 0;
        ASSERT_TRUE(image_file_size(path, w, h));
        EXPECT_EQ(w, 540);
        EXPECT_EQ(h, 960);
        const Pixmap back = read_image(path);
        ASSERT_EQ(back.width, 540);
        ASSERT_EQ(back.height, 960);
        EXPECT_TRUE(near(pixel(back, 100, 100), {255, 0, 0, 255}, 8));
        EXPECT_TRUE(near(pixel(back, 400, 100), {0, 255, 0, 255}, 8));
        // Row 800 is below the end of the rectangles at 480, so this point checks that the picture
        // is not upside down.
        EXPECT_TRUE(near(pixel(back, 100, 800), {0, 0, 0, 255}, 8));
    }
    // The comparison works on the stored pixels themselves, which is possible here because the
    // screen is opaque throughout.
    EXPECT_EQ(read_image(png).pixels, screen.pixels) << "PNG is lossless";

    // save_object chooses the format by the file name.
    const std::string saved_jpg = temp("object.JPG"), saved_png = temp("object.png");
    // The capital letters are deliberate: the ending has to be recognised in either case.
    ASSERT_TRUE(save_object(*r, saved_jpg, 0.8));
    ASSERT_TRUE(save_object(*r, saved_png));
    EXPECT_EQ(read_bytes(saved_jpg, 3), "\xff\xd8\xff");
    EXPECT_EQ(read_bytes(saved_png, 4), "\x89PNG");
    const Pixmap obj = read_image(saved_png);
    // 384 units are exactly 270 pixels and 512 exactly 480, so no rounding blurs the expected
    // size.
    EXPECT_EQ(obj.width, 270);
    EXPECT_EQ(obj.height, 480);

    // Failures are reported, and leave no partial file behind.
    EXPECT_FALSE(write_image(screen, temp("no/such/dir/x.png"), ImageFormat::png));
    EXPECT_FALSE(write_image(screen, temp("no/such/dir/x.jpg"), ImageFormat::jpeg));
    // A picture without pixels is refused before the file is made, as the check below for its
    // absence shows.
    EXPECT_FALSE(write_image(Pixmap{}, temp("empty.png"), ImageFormat::png));
    EXPECT_FALSE(fs::exists(temp("empty.png")));
    // It claims 10 x 10 pixels and holds none. Writing it would read past the end of the vector,
    // so the count has to be compared with the size first.
    Pixmap broken{10, 10, {}};
    EXPECT_FALSE(write_image(broken, temp("broken.png"), ImageFormat::png));
    r->removeSelf();
    // The object itself still exists through its pointer, but it is no longer on the display, and
    // saving it is reported as a failure.
    EXPECT_FALSE(save_object(*r, temp("removed.png")));
}

// ---- the test scene -----------------------------------------------------------

// Shapes, a gradient, pictures, a missing picture, a masked group and texts
// in English, Arabic, Thai, Chinese, Japanese and Korean.
void build_test_scene() {
    // The objects are drawn in the order they are made here, so moving a line changes what lies on
    // top, and with it the golden picture.
    auto bg = Display::newRect(nullptr, 0, 0, 768, 1024);
    bg->setFillGradient({236, 242, 252, 255}, {196, 212, 238, 255});

    auto title = Display::newText(nullptr, {"Rendering test scene", 30, 20, 0, 0, "Helvetica-Bold", 44});
    title->setTextColor(40, 40, 80);

    auto band = Display::newRoundedRect(nullptr, 30, 90, 708, 70, 20);
    band->setFillGradient({255, 120, 150, 255}, {120, 40, 160, 255});
    band->setStrokeColor(60, 20, 80);
    band->strokeWidth = 3;

    auto r = Display::newRect(nullptr, 40, 190, 120, 90);
    r->setFillColor(70, 160, 90);
    r->setStrokeColor(20, 60, 30);
    r->strokeWidth = 6;
    auto turned = Display::newRect(nullptr, 200, 195, 100, 80);
    // The slight transparency lets the background's gradient shine through the turned rectangle,
    // so blending and turning are tested together.
    turned->setFillColor(240, 170, 40, 200);
    turned->rotation = 30;
    auto c = Display::newCircle(nullptr, 390, 235, 45);
    c->setFillColor(60, 120, 220);
    c->setStrokeColor(255, 255, 255);
    c->strokeWidth = 4;
    // The corners are given relative to the star's own place, outer and inner points in turn, so
    // its outline has hollows that a convex shape would not test.
    auto star = Display::newPolygon(nullptr, 510, 235,
                                    {{0, -48},
                                     {13, -15},
                                     {46, -15},
                                     {20, 6},
                                     {29, 40},
                                     {0, 20},
                                     {-29, 40},
                                     {-20, 6},
                                     {-46, -15},
                                     {-13, -15}});
    star->setFillColor(250, 210, 30);
    star->setStrokeColor(160, 100, 0);
    star->strokeWidth = 2;
    auto zigzag = Display::newLine(nullptr, 580, 270, 610, 200);
    // Each added point continues from the one before, so the line has three sharp corners and
    // shows how its segments are joined.
    zigzag->append(640, 270);
    zigzag->append(670, 200);
    zigzag->append(700, 270);
    zigzag->setStrokeColor(200, 30, 60);
    zigzag->strokeWidth = 6;

    auto pic = Display::newImageRect(nullptr, "test/picture.png", Folder::Resource, 192, 144);
    pic->x = 136;
    pic->y = 392;
    auto mirrored = Display::newImageRect(nullptr, "test/picture.png", Folder::Resource, 192, 144);
    mirrored->x = 346;
    mirrored->y = 392;
    mirrored->xScale = -1;
    auto quad = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 96, 96);
    quad->x = 510;
    quad->y = 370;
    auto tinted = Display::newImageRect(nullptr, "test/quad.png", Folder::Resource, 96, 96);
    tinted->setFillColor(255, 200, 0);
    tinted->x = 510;
    tinted->y = 430;
    // Halved to 48 units, it spans 406 to 454 and so covers the lowest 12 units of the untinted
    // picture, which ends at 418. This makes the order of drawing visible.
    tinted->xScale = tinted->yScale = 0.5;
    // There is no such file on purpose: the golden picture contains the placeholder as well.
    auto missing = Display::newImageRect(nullptr, "test/not-there.png", Folder::Resource, 110, 110);
    missing->x = 660;
    missing->y = 392;

    auto masked = Display::newGroup();
    masked->x = 660;
    masked->y = 560;
    auto inside = Display::newImageRect(masked.get(), "test/picture.png", Folder::Resource, 160, 120);
    inside->x = 0;
    inside->y = 0;
    masked->setMask("test/mask.png");
    // At three times its size the white part of the mask is 96 units square, smaller than the
    // picture of 160 x 120 inside, so all four sides are cut by it.
    masked->maskScaleX = masked->maskScaleY = 3;

    struct Line {
        const char* text;
        const char* font;
    } lines[] = {
        {"English: Hello, how are you today?", "Helvetica"},
        {"Arabic: مرحبا، كيف حالك اليوم؟", "Helvetica"},
        {"Thai: สวัสดีครับ วันนี้เป็นอย่างไรบ้าง", "Helvetica"},
        {"Chinese: 你好，今天过得怎么样？", "Helvetica"},
        {"Japanese: こんにちは、今日はお元気ですか", system_font},
        {"Korean: 안녕하세요, 오늘 어떠세요?", system_font_bold},
    };
    // The six lines start at 490 and follow every 50 units, the last at 740, which ends above the
    // right-aligned text at 800.
    double top = 490;
    for (const auto& l : lines) {
        auto t = Display::newText(nullptr, {l.text, 30, top, 0, 0, l.font, 30});
        t->setTextColor(30, 30, 50);
        top += 50;
    }
    // The box is 708 wide, far more than the text, so that the alignment to its right edge can be
    // seen.
    auto rtl = Display::newText(
        nullptr, {"نص عربي محاذى إلى اليمين", 30, 800, 708, 0, "Helvetica-Bold", 32, TextAlign::right});
    rtl->setTextColor(120, 20, 40);
    auto para =
        Display::newText(nullptr, {"A centred paragraph wraps inside its box of 420 units and is cut "
                                   "off at the bottom of a box 80 units high, so this end never shows.",
                                   30, 860, 420, 80, "Helvetica", 26, TextAlign::center});
    para->setTextColor(20, 60, 120);
    // Drawn with the same numbers as the paragraph's box, so the picture shows at a glance whether
    // the text keeps inside it.
    auto frame = Display::newRect(nullptr, 30, 860, 420, 80);
    frame->fill = Paint::none();
    frame->setStrokeColor(20, 60, 120, 120);
    frame->strokeWidth = 1;
    auto emboss = Display::newEmbossedText(nullptr, {"Embossed", 480, 880, 0, 0, "Helvetica-Bold", 48});
    emboss->setTextColor(150, 160, 190);
    emboss->emboss_highlight = {255, 255, 255, 255};
    emboss->emboss_shadow = {40, 50, 80, 255};
}

TEST_F(RenderTest, TestSceneMatchesTheGoldenPicture) {
    // A phone-shaped screen, so the canvas is stretched unevenly.
    Display::configure(540, 960, 0);
    build_test_scene();
    const Pixmap pm = render_screen();
    // A comparison point by point makes sense only for pictures of one size, so a wrong size ends
    // the test before it.
    ASSERT_EQ(pm.width, 540);
    ASSERT_EQ(pm.height, 960);
    // A copy to look at, next to the test program.
    EXPECT_TRUE(
        write_image(pm, (testsupport::build_folder() / "render_scene.png").string(), ImageFormat::png));

    // The comparison asks for closeness and not for equality. The picture has been written out by
    // then, so it can be looked at when the comparison fails.
    testsupport::expect_close_to_golden(pm, golden_dir + "/render_scene.png");
}

} // namespace

// Needs no display, no folders and no render services, so it stands outside the fixture as a plain
// test.
TEST(UnicodeText, UpperCaseFollowsTheUnicodeRules) {
    struct Case {
        const char* name;
        std::string text;
        std::string upper;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows it: an
    // "e" or "c" directly after one would become part of the number. The sharp s turns one letter
    // into two, so a result cannot be made letter by letter in place.
    const Case cases[] = {
        {"ASCII", "Enable now 42", "ENABLE NOW 42"},
        {"accented Latin", "\xC3\xA9t\xC3\xA9 \xC4\x9F", "\xC3\x89T\xC3\x89 \xC4\x9E"},
        {"sharp s",
         "stra\xC3\x9F"
         "e",
         "STRASSE"},
        {"Cyrillic", "\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90"},
        {"Greek", "\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92"},
        {"Arabic has no case", "\xD9\x86\xD8\xB9\xD9\x85", "\xD9\x86\xD8\xB9\xD9\x85"},
        {"not UTF-8",
         std::string("ab\xFF"
                     "c",
                     4),
         std::string("AB\xFF"
                     "C",
                     4)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes that are not UTF-8 are passed through unchanged while the letters around them are
        // still converted, so a damaged text neither fails nor loses anything.
        EXPECT_EQ(platform::upper_case(c.text), c.upper);
    }
}
