/*
 * The UI kit's shared helpers: visible-area geometry from the display
 * metrics, the theme checks and colour conversions.
 */
#include "ui/kit.h"

#include "core/state.h"
#include "core/value.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

#include <cmath>

namespace ui {

using platform::Display;

// Created on the first call, so it is ready whenever it is asked for. All callers share and may
// change this one object.
KitGlobals& kit() {
    static KitGlobals globals;
    return globals;
}

double content_width() {
    return Display::metrics().contentWidth;
}
double min_vis_x() {
    return Display::metrics().screenOriginX;
}
double min_vis_y() {
    return Display::metrics().screenOriginY;
}
// The origin is taken off twice, once for each side, which assumes equal margins. An origin of -20
// with a viewable width of 640 gives 680.
double visible_width() {
    return Display::metrics().viewableContentWidth - min_vis_x() - min_vis_x();
}
double visible_height() {
    return Display::metrics().viewableContentHeight - min_vis_y() - min_vis_y();
}
double overhang() {
    return Display::metrics().contentWidth - Display::metrics().viewableContentWidth;
}

// A screen of 1080 by 2160 pixels has a ratio of 2 and gives about 0.67. The cast keeps the
// fraction, as a whole-number division would turn 1920 / 1080 into 1. Without usable pixel sizes
// pictures stay unscaled.
double unstretch_scale() {
    const auto& m = Display::metrics();
    if (m.pixelWidth <= 0 || m.pixelHeight <= 0)
        return 1;
    return 1.333 / (static_cast<double>(m.pixelHeight) / m.pixelWidth);
}

bool is_theme50() {
    return core::prefs().acttheme == core::globals().derirThemeID;
}
std::string theme50_folder() {
    return "graphics/theme" + core::globals().derirThemeID + "/";
}

// Callers need no check for missing colours, since a shared default record stands in for them.
const core::DerirColours& derir() {
    static const core::DerirColours none{};
    const auto& d = core::theme().derirColours;
    return d ? *d : none;
}

int active_language() {
    auto n = core::to_number(core::prefs().actlanguage);
    return n ? static_cast<int>(*n) : 0;
}

platform::Rgba rgba(const core::Colour& c) {
    return c.to_rgba();
}
platform::Rgba rgba(const std::optional<core::Colour>& c, platform::Rgba fallback) {
    return c ? c->to_rgba() : fallback;
}

void fill_with(platform::DisplayObject& obj, const core::Colour& c) {
    obj.fill = platform::Paint::solid(rgba(c));
}
// A colour that is not set falls back to opaque black, the default of the conversion.
void fill_with(platform::DisplayObject& obj, const std::optional<core::Colour>& c) {
    obj.fill = platform::Paint::solid(rgba(c));
}

// Measures the drawn glyphs, not the text boxes, and scales their bounds by each text's own
// vertical scale. An upper text at 100 whose glyphs reach 20 down ends at 120; a lower one at 150
// whose glyphs reach 25 up starts at 125, so the gap is 5.
double text_gap(const platform::TextObject& upper, const platform::TextObject& lower) {
    const double bottom = upper.y + platform::text_ink_bounds(upper).yMax * upper.yScale;
    const double top = lower.y + platform::text_ink_bounds(lower).yMin * lower.yScale;
    return top - bottom;
}

// Glyphs that overlap by 4 with a wanted gap of 2 are short by 6, so each text moves 3 and the
// middle of the pair stays put. Texts already far enough apart are not drawn together.
void keep_apart(platform::TextObject& upper, platform::TextObject& lower, double gap) {
    const double touch = gap - text_gap(upper, lower);
    if (touch > 0) {
        upper.y -= touch / 2;
        lower.y += touch / 2;
    }
}

} // namespace ui
