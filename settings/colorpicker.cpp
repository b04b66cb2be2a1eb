/*
 * The colour picker (see colorpicker.h).
 */
#include "settings/colorpicker.h"

#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/render/render.h"
#include "settings/look.h"
#include "settings/themestate.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// The sample covers y from 130 to 300 (215 plus and minus 85), which keeps it clear of the alpha
// row at 360.
constexpr double k_sample_w = 600, k_sample_h = 170, k_sample_y = 215;
constexpr double k_alpha_y = 360;

} // namespace

// Gives 0 for whatever is not a whole number from 1 to 10: "7" gives 7, while "0", "11", "2.5" or
// a text that is no number give 0.
int ColorPickerScene::part_number() const {
    const auto n = core::to_number(m_part);
    if (!n || *n != std::floor(*n) || *n < 1 || *n > 10)
        return 0;
    return static_cast<int>(*n);
}

std::string ColorPickerScene::key() const {
    return colour_key(m_part);
}

std::string ColorPickerScene::written() const {
    return core::colour_text(m_colour.r, m_colour.g, m_colour.b, m_colour.a);
}

// For a part outside 1 to 10 this is entry 0, the title that the parts list gives its wallpaper
// row.
std::string ColorPickerScene::title() const {
    return l10n::option_entry(l10n::option_lists().colorPart, part_number());
}

void ColorPickerScene::prepare(const Json&) {
    // The title names the part, so it is read before anything is drawn.
    m_part = theme_screens().colorpart;
}

void ColorPickerScene::build(Group& view, const Json&) {
    const int number = part_number();
    // A part outside 1 to 10 starts from the first part's start colour.
    const std::string stored =
        core::db_getvaluepref(core::prefs().actuserid, key(), core::theme_indi_org(number == 0 ? 1 : number));
    const core::Colour c = core::colour_of_text(stored);
    // Set before the sample and the slider are made, since both take their first state from it.
    m_colour = {c.r, c.g, c.b, c.alpha()};

    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    ImagePtr back = Display::newImageRect(&view, "graphics/theme0/bg_pelun.jpg", Folder::Resource, k_sample_w,
                                          k_sample_h);
    if (back) {
        back->x = cx;
        back->y = k_sample_y;
        back->name = "sample background";
    }
    m_sample =
        Display::newRect(&view, cx - k_sample_w / 2, k_sample_y - k_sample_h / 2, k_sample_w, k_sample_h);
    m_sample->setStrokeColor(64, 64, 64);
    m_sample->strokeWidth = 3;
    m_sample->name = "sample";
    show_sample();

    const bool rtl = l10n::mirrored_layout();
    const core::Colour label_colour = core::theme().listcattext;
    TextOptions o;
    o.text = "Alpha: ";
    o.font = app::state().systemFontBold;
    o.fontSize = 30 * font_resize();
    TextPtr label = Display::newText(&view, o);
    label->setTextColor(label_colour.r, label_colour.g, label_colour.b, 190);
    label->anchorX = rtl ? 1 : 0;
    label->x = rtl ? cx + k_sample_w / 2 : cx - k_sample_w / 2;
    label->y = k_alpha_y;
    label->name = "alpha label";

    native::SliderOptions so;
    const double slider_w = k_sample_w - label->width() - 40;
    // With a label 100 wide the slider gets 600 - 100 - 40 = 460 and starts at cx - 180, which
    // leaves 20 free on either side of it. A very long label cannot push it below a width of 100.
    so.width = std::max(100.0, slider_w);
    so.left = rtl ? cx - k_sample_w / 2 + 20 : cx + k_sample_w / 2 - so.width - 20;
    so.top = k_alpha_y - 32;
    so.value = m_colour.a / 255.0 * 100;
    so.listener = [this](const native::SliderEvent& e) { alpha_changed(e.value); };
    m_slider = native::newSlider(&view, so);

    const bool alpha_part = number >= 7 && number <= 10;
    m_wheel = Display::newImage(
        &view, alpha_part ? "graphics/theme999/bw_wheel.png" : "graphics/theme0/colorwheel.jpg",
        Folder::Resource);
    // The picture's sizes are divisors below. Without a usable wheel the slider still works.
    if (m_wheel && m_wheel->width() > 0 && m_wheel->height() > 0) {
        // Three times the picture's width, and round on the screen whatever
        // its shape, as far as the room above the banner allows.
        const DisplayMetrics& m = Display::metrics();
        const double top = k_alpha_y + 45;
        const double bottom = ui::min_vis_y() + ui::visible_height() - app::state().bannerHeight - 10;
        // The size is worked out in screen pixels and turned back into units for each axis, which
        // keeps the wheel round where the two scales differ. With both scales 1, a picture 200
        // wide and a room of 500, the smaller of 600 and 500 wins.
        const double pixels = std::min(3 * m_wheel->width() * m.xScale(), (bottom - top) * m.yScale());
        m_wheel->xScale = pixels / m.xScale() / m_wheel->width();
        m_wheel->yScale = pixels / m.yScale() / m_wheel->height();
        m_wheel->x = cx;
        m_wheel->y = top + pixels / m.yScale() / 2;
        m_wheel->name = "wheel";
        m_wheel->addTouchListener([this](const TouchEvent& e) {
            // Only the lifting of the finger takes a colour, so a drag over the wheel stores once,
            // at its last point.
            if (e.phase == TouchPhase::ended)
                wheel_touched(e.x, e.y);
            return true;
        });
    }
    add_banner_strip(view);
    add_preview_button(view, [this] { preview(); });
}

void ColorPickerScene::show_sample() {
    if (!m_sample)
        return;
    // The fill is opaque and the alpha is set on the object alone. In both places it would count
    // twice: 127 would look like about a quarter instead of a half.
    m_sample->setFillColor(m_colour.r, m_colour.g, m_colour.b, 255);
    m_sample->alpha = m_colour.a / 255.0;
}

void ColorPickerScene::wheel_touched(double x, double y) {
    // What the user sees there is what is taken.
    const Rgba seen = color_at(x, y);
    // Fractions are cut off, so 254.9 becomes 254, and the clamp keeps each channel within the two
    // hex digits it is written with.
    auto channel = [](double v) { return static_cast<int>(std::clamp(std::floor(v), 0.0, 255.0)); };
    m_colour.r = channel(seen.r);
    m_colour.g = channel(seen.g);
    m_colour.b = channel(seen.b);
    show_sample();
    store();
    // The analytics service may be absent; the colour is stored before this either way.
    if (auto* ga = core::services().googleAnalytics) {
        const std::string text = written();
        ga->logEvent({{"category", "ColorPicked"}, {"label", m_part}, {"action", text}, {"value", text}});
    }
}

void ColorPickerScene::alpha_changed(double v) {
    v = std::clamp(v, 0.0, 100.0);
    // A slider value of 50 gives 127.5 and is stored as 127; 100 gives 255. The tiny addition
    // keeps a product that should be whole from falling just below it, so 127 turned into a slider
    // value and back does not become 126.
    m_colour.a = static_cast<int>(std::floor(v / 100.0 * 255.0 + 1e-9));
    if (m_sample)
        m_sample->alpha = v / 100.0;
    store();
}

// The whole colour is written each time, so a touch on the wheel keeps the slider's alpha and a
// slider move keeps the wheel's colour.
void ColorPickerScene::store() {
    if (!core::db_insertpref(core::prefs().actuserid, key(), written()))
        core::tell_not_saved();
}

void ColorPickerScene::preview() {
    start_theme_preview(*this, "2");
}

void ColorPickerScene::on_remove(app::RemoveReason reason) {
    if (reason != app::RemoveReason::comefromsuspend)
        app::state().photosuspend = 0;
    // show_sample() and alpha_changed() test m_sample, so a late call after the removal finds
    // nothing to draw on.
    m_sample.reset();
    m_slider.reset();
    m_wheel.reset();
}

} // namespace settings
