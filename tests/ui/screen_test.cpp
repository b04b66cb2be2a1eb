/*
 * A test screen with every control of the kit, rendered headless under the
 * modern theme: a title bar, a list with a header and cards, justified text
 * in Latin and Arabic, a wheel, a joystick and a slider. The picture is
 * written as a PNG ("pelun-ui-screen.png", in the test's own folder, so that
 * runs side by side never share a file) and a few of its pixels are checked.
 */
#include "ui_fixture.h"

#include "ui/button.h"
#include "ui/joystick.h"
#include "ui/justify.h"
#include "ui/navbar.h"
#include "ui/picker.h"
#include "ui/slider.h"
#include "ui/tableview.h"

#include <cmath>
#include <filesystem>

namespace uitest {
namespace {

namespace fs = std::filesystem;

// A 128 x 32 wheel mask: opaque white with the top and bottom rows fading to black.
void write_wheel_mask(const fs::path& file) {
    Pixmap mask;
    mask.width = 128;
    mask.height = 32;
    mask.pixels.resize(128 * 32);
    for (int y = 0; y < 32; ++y) {
        int edge = std::min(y, 31 - y);
        std::uint32_t v = edge >= 6 ? 255u : std::uint32_t(edge * 40);
        for (int x = 0; x < 128; ++x)
            mask.pixels[std::size_t(y * 128 + x)] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(write_image(mask, file.string(), ImageFormat::png));
}

Rgba pixel(const Pixmap& p, int x, int y) {
    std::uint32_t v = p.pixels.at(std::size_t(y * p.width + x));
    return {double((v >> 16) & 0xff), double((v >> 8) & 0xff), double(v & 0xff), double(v >> 24)};
}

void expect_colour(const Pixmap& p, int x, int y, const core::Colour& c) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    Rgba got = pixel(p, x, y);
    EXPECT_NEAR(got.r, c.r, 3);
    EXPECT_NEAR(got.g, c.g, 3);
    EXPECT_NEAR(got.b, c.b, 3);
}

class ScreenTest : public UiTest {};

TEST_F(ScreenTest, EveryControlOnOneScreen) {
    set_theme(50);
    // Resources of this screen: the wheel's mask; every other picture is
    // missing here and draws as a placeholder.
    fs::path res = fs::path(documents()) / "res";
    write_wheel_mask(res / "graphics" / "pickerMask.png");
    set_folders(res.string(), documents(), documents() + "/tmp");

    auto view = Display::newGroup(nullptr);
    auto back = Display::newRect(view.get(), 0, 0, 768, 1024);
    ui::fill_with(*back, core::theme().listbackcolor);

    ui::tableView::ListOptions o;
    o.data = {{{"name", "Cycle length"}, {"category", "Cycle"}},
              {{"name", "Period length"}, {"category", "Cycle"}},
              {{"name", "Luteal phase"}, {"category", "Cycle"}}};
    o.cat = "category";
    o.isDerirHeader = true;
    o.top = 101;
    o.defaultImage = "graphics/theme50/listItemBg.png";
    o.over = "graphics/theme50/listItemBg_over.png";
    o.callback = [](const Json& row) {
        TextOptions t;
        t.text = row.value("name", "");
        t.font = system_font;
        t.fontSize = 30;
        auto text = Display::newText(nullptr, t);
        ui::fill_with(*text, core::theme().listtextcolorDerir);
        text->anchorX = 0;
        text->x = 40;
        text->y = 45;
        return text;
    };
    auto list = ui::tableView::newList(o);
    view->insert(list->group());

    auto bar = ui::navbar::create(*view, "UI kit");
    (void)bar;

    const double text_top = 470;
    ui::justify::JustifyOptions latin;
    latin.text = "Pelun keeps the diary of the cycle on this device. Every line of this paragraph but the "
                 "last one is spread over the full width of the block, word by word.";
    latin.fontSize = 22;
    latin.maxWidth = 728;
    latin.fillColor = ui::rgba(core::theme().listtextcolorDerir);
    auto latin_block = ui::justify::justifyFull(latin, view.get());
    latin_block.group->x = 20;
    latin_block.group->y = text_top;

    ui::justify::JustifyOptions arabic;
    arabic.text = "يحفظ هذا التطبيق مذكرات الدورة على هذا الجهاز، وكل سطر من هذه الفقرة ما عدا الأخير "
                  "يمتد على عرض الكتلة كاملا كلمة بعد كلمة من اليمين إلى اليسار.";
    arabic.fontSize = 22;
    arabic.maxWidth = 728;
    arabic.rtl = true;
    arabic.fillColor = ui::rgba(core::theme().listtextcolorDerir);
    auto arabic_block = ui::justify::justifyFull(arabic, view.get());
    arabic_block.group->x = 20;
    arabic_block.group->y = text_top + latin_block.height;

    auto wheel = ui::newPicker::create(view.get(), 20, 690, 200, 265,
                                       {"January", "February", "March", "April", "May", "June"});
    wheel.picker->setIndex(3);

    ui::JoystickOptions jo;
    jo.parent = view.get();
    jo.height = 280;
    jo.startValue = 60;
    jo.marks.topString = "+";
    jo.marks.bottomStr = "-";
    auto joystick = ui::Joystick::create(jo);
    joystick->group()->x = 380;
    joystick->group()->y = 822;

    ui::SliderOptions so;
    so.parent = view.get();
    so.height = 280;
    so.startPos = 0.7;
    auto slider = ui::Slider::create(so);
    slider->group()->x = 640;
    slider->group()->y = 822;

    Runtime::get().advance(100);
    Pixmap picture = render_screen();
    fs::path out = fs::path(documents()) / "pelun-ui-screen.png";
    ASSERT_TRUE(write_image(picture, out.string(), ImageFormat::png));
    ASSERT_EQ(picture.width, 768);

    // The bar, a card of the list, the wheel's band, the slider's level and
    // its empty part, the joystick's knob.
    expect_colour(picture, 700, 20, core::theme().listpageback);
    auto card_y = int(list->row_at(1)->contentBounds().yMin + 40);
    expect_colour(picture, 600, card_y, ui::derir().rowBG);
    expect_colour(picture, 30, 822, *core::theme().colourCyan);
    expect_colour(picture, 640, 940, ui::derir().sliderLineFG);
    expect_colour(picture, 640, 690, ui::derir().sliderLineBG);
    expect_colour(picture, 380, 822, ui::derir().sliderDotFill);
    // Latin starts at the left edge of its block, Arabic ends at the right edge.
    EXPECT_DOUBLE_EQ(latin_block.group->child(1)->contentBounds().xMin, 20);
    EXPECT_DOUBLE_EQ(arabic_block.group->child(1)->contentBounds().xMax, 748);
}

// The title bar with its back button under the modern theme, and the bar of
// a classic theme with a screen's own back button beside it, written as
// "pelun-ui-bar-50.png" and "pelun-ui-bar-0.png".
TEST_F(ScreenTest, TitleBarsUnderTheModernAndTheClassicThemes) {
    for (int theme : {50, 0}) {
        SCOPED_TRACE(theme);
        Display::reset();
        set_theme(theme);
        auto view = Display::newGroup(nullptr);
        auto back = Display::newRect(view.get(), 0, 0, 768, 1024);
        ui::fill_with(*back, core::theme().listbackcolor);
        auto made = ui::navbar::create(*view, "Cycle history");
        if (theme == 50) {
            // As the screens do: a title rectangle over the left third is the back button.
            auto title_rect = Display::newRect(view.get(), 0, 0, ui::visible_width() / 3, 101);
            ui::fill_with(*title_rect, ui::derir().titleRect);
            made.title->toFront();
            made.title->x = title_rect->x;
            made.title->y = title_rect->y + 10;
            if (made.title->width() > title_rect->width())
                made.title->xScale = made.title->yScale = 0.95 * title_rect->width() / made.title->width();
            ui::backButton::create(*view, *title_rect, [](const TouchEvent&) {});
        } else {
            ui::ButtonOptions b;
            b.parent = view.get();
            b.defaultFile = core::theme().listbackbtn;
            auto button = ui::newImageButton(b);
            button->x = std::floor(button->width() / 2) + button->width() - 95;
            button->y = 40 + 5;
        }
        Pixmap picture = render_screen();
        fs::path out = fs::path(documents()) / ("pelun-ui-bar-" + std::to_string(theme) + ".png");
        ASSERT_TRUE(write_image(picture, out.string(), ImageFormat::png));
        if (theme == 50) {
            expect_colour(picture, 700, 20, core::theme().listpageback);
            expect_colour(picture, 250, 95, ui::derir().titleRect);
        }
    }
}

} // namespace
} // namespace uitest
