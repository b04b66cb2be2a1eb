/*
 * The theme table of the older calendars and their value helpers (see
 * look.h).
 */
#include "legacy/look.h"

#include "calendar/pelun.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/theme.h"
#include "core/value.h"
#include "ui/kit.h"

#include <cmath>
#include <cstdio>

namespace legacy {

using platform::Rgba;

namespace {

// The components stay on the 0 to 255 scale, as in the literal rows of the theme table, so stored
// and fixed colours can be mixed in one look.
Rgba colour_of(const std::string& hex) {
    const auto v = calendar::getdeccol(hex);
    return {double(v[0]), double(v[1]), double(v[2]), double(v[3])};
}

// The alpha pair of a stored colour as an opacity; a missing pair reads 0,
// and the 0.01 keeps a fully transparent part touchable.
double alpha_of(const std::string& hex) {
    return calendar::getdeccol(hex)[3] / 255.0 + 0.01;
}

// Fills the look of theme 18 from ten stored colours of the current user. Slots 2 and 7 each serve
// twice: slot 2 gives the title colour and the arrow opacity, slot 7 the cell opacity and the cell
// picture. Slots 8 to 10 give just their alpha pair.
void individual_theme(LegacyLook& look) {
    auto pref = [](int i) {
        return core::db_getvaluepref(core::prefs().actuserid, core::keys::ic(i), core::theme_indi_org(i));
    };
    calendar::CalendarTheme& t = look.theme;
    t.imageFolder = t.iconFolder = "graphics/theme999";
    look.fill = colour_of(pref(1));
    const Rgba title = colour_of(pref(2));
    // The title takes red, green and blue from slot 2 but a fixed alpha of 200; the stored alpha
    // goes to the arrows instead.
    t.titleColour = {title.r, title.g, title.b, 200};
    look.arrowAlpha = alpha_of(pref(2));
    t.weekdayColour = colour_of(pref(3));
    t.dayNumberColour = colour_of(pref(4));
    t.infoTextColour = colour_of(pref(5));
    t.iconColour = colour_of(pref(6));
    t.cellAlpha = alpha_of(pref(7));
    // The first component alone picks the picture: 255 takes the "_w" file whatever green and blue
    // are, and 254 already takes the other one.
    t.cellImage = calendar::getdeccol(pref(7))[0] == 255 ? "/bg_days_w.png" : "/bg_days.png";
    look.titleBarAlpha = alpha_of(pref(8));
    t.infoBarAlpha = alpha_of(pref(9));
    look.iconAlpha = alpha_of(pref(10));
}

// Rounds to the given decimals and pads with zeros. snprintf stops at the buffer size, so a very
// large number is cut off rather than written past the end.
std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

} // namespace

// Starts from the defaults of LegacyLook and overwrites what a theme changes, so a field that a
// branch leaves out keeps its default. Ids are compared as text: "01" would not match "1".
LegacyLook legacy_look(const std::string& id, Variant variant) {
    LegacyLook look;
    calendar::CalendarTheme& t = look.theme;
    const bool second = variant == Variant::second;
    struct Row {
        const char* id;
        Rgba fill;
        bool icons5; // the second calendar's icons of "graphics/theme5"
    };
    static const Row plain[] = {
        {"1", {0, 0, 0, 235}, true},   {"2", {0, 17, 49, 204}, true},     {"3", {85, 0, 0, 204}, true},
        {"4", {0, 46, 6, 204}, true},  {"5", {69, 0, 73, 204}, true},     {"6", {76, 60, 0, 204}, true},
        {"7", {0, 0, 0, 255}, true},   {"8", {0, 30, 100, 255}, false},   {"9", {85, 0, 0, 255}, false},
        {"10", {0, 86, 6, 255}, true}, {"11", {190, 40, 170, 255}, true}, {"12", {96, 80, 0, 255}, false},
    };
    for (const Row& r : plain)
        if (id == r.id) {
            look.fill = r.fill;
            // The first calendar ignores the flag, so it keeps the default icon folder for all
            // twelve rows; the second does so for 8, 9 and 12.
            if (second && r.icons5)
                t.iconFolder = "graphics/theme5";
            if (id == "1")
                t.cellAlpha = 0.45;
            return look;
        }
    if (id == "13") {
        // A fill with opacity 0 is still a set value, so the test at the end copies it into
        // backgroundColour. An unknown id leaves fill empty and that step is skipped.
        look.fill = Rgba{0, 0, 0, 0};
        t.imageFolder = "graphics/theme1";
        t.titleColour = {255, 255, 255, 255};
    } else if (id == "14") {
        look.fill = Rgba{0, 0, 0, 0};
        t.imageFolder = "graphics/theme2";
        t.iconFolder = "graphics/theme2";
        t.titleColour = {117, 58, 23, 255};
        look.titleOffsetY = 10;
        t.iconColour = {0, 0, 0, 130};
        t.embossedTitle = true;
    } else if (id == "15") {
        look.fill = Rgba{0, 0, 0, 0};
        t.imageFolder = "graphics/theme3";
        t.titleColour = {255, 255, 255, 255};
        t.dayNumberColour = t.infoTextColour = t.iconColour = {0, 0, 0, 190};
    } else if (id == "16") {
        look.fill = Rgba{255, 255, 255, 0};
        t.imageFolder = "graphics/theme4";
        t.titleColour = {255, 0, 0, 255};
        t.weekdayColour = {0, 0, 0, 255};
        t.dayNumberColour = t.infoTextColour = {0, 0, 0, 190};
        t.iconColour = {0, 0, 0, 130};
    } else if (id == "17") {
        look.fill = Rgba{255, 255, 255, 0};
        t.cellAlpha = 0.3;
        t.imageFolder = "graphics/theme5";
        if (second)
            t.iconFolder = "graphics/theme5";
        t.titleColour = {255, 0, 0, 255};
        t.weekdayColour = {255, 255, 255, 255};
        t.iconColour = {255, 255, 255, 130};
    } else if (id == "18") {
        individual_theme(look);
    } else if (id == "19") {
        look.fill = Rgba{106, 106, 106, 159};
        t.imageFolder = "graphics/theme999";
        t.titleColour = {223, 254, 20, 170};
        t.weekdayColour = {255, 255, 255, 188};
        t.dayNumberColour = {255, 255, 255, 191};
        t.infoTextColour = {255, 255, 255, 209};
        t.iconColour = {255, 255, 255, 255};
        // The same formula as alpha_of, with the alpha written as a number: 25 / 255 + 0.01 is
        // about 0.108.
        t.cellAlpha = t.infoBarAlpha = 25 / 255.0 + 0.01;
        look.titleBarAlpha = 17 / 255.0 + 0.01;
        look.iconAlpha = 210 / 255.0 + 0.01;
    } else if (second && id == core::globals().derirThemeID) {
        // Reached by the second calendar alone. The first calendar, asked for the same id, falls
        // through every branch and keeps the defaults.
        look.flat = true;
        look.fill = ui::rgba(core::palette::colourWhite);
        t.backgroundColour = *look.fill;
        t.iconFolder = "graphics/theme50";
        t.imageFolder = "graphics/theme999";
        t.titleColour = ui::rgba(core::palette::colourYellow);
        t.weekdayColour = t.dayNumberColour = ui::rgba(core::palette::colourDarkBrown);
        t.infoTextColour = t.iconColour = ui::rgba(core::palette::colourBlue);
        t.cellAlpha = t.infoBarAlpha = 25 / 255.0 + 0.01;
        look.iconAlpha = 210 / 255.0 + 0.01;
    }
    // Any other id keeps the defaults over the plain background picture.
    if (look.fill)
        t.backgroundColour = *look.fill;
    return look;
}

// Rounds as well as pads: 36.5 with two decimals gives "36.50", 36.57 with one gives "36.6".
std::string add_zeros(double x, int decimals) {
    return fixed(x, decimals);
}

// 98.6 becomes "37.00" on the first calendar and "37.0" on the second.
std::string fahrenheit_to_celsius(const std::string& fahrenheit, Variant variant) {
    const auto f = core::to_number(fahrenheit);
    if (!f)
        return fahrenheit;
    return fixed((*f - 32) * 5 / 9, variant == Variant::first ? 2 : 1);
}

// 150 becomes 68.04 and is written "68.0". Text that is no number is handed back unchanged.
std::string pounds_to_kilogram(const std::string& pounds) {
    const auto lb = core::to_number(pounds);
    if (!lb)
        return pounds;
    return fixed(*lb * 0.45359237, 1);
}

std::string pounds_to_stone(const std::string& pounds, Variant variant) {
    const auto lb = core::to_number(pounds);
    // Infinity and NaN must be stopped here, because converting them to an integer below would be
    // undefined.
    if (!lb || !std::isfinite(*lb))
        return pounds;
    // Fractions of a pound are dropped before the split, so 150.9 counts as 150: 150 % 14 leaves
    // 10, and (150 - 10) / 14 gives 10 stones.
    const long long whole = static_cast<long long>(std::floor(*lb));
    const long long stones = (whole - whole % 14) / 14;
    return core::number_text(stones) + " st " + core::number_text(whole % 14) +
           (variant == Variant::first ? " lbs" : " lb");
}

std::optional<Rgba> nextpeindays_to_RGB(int days) {
    if (days >= 0)
        return std::nullopt;
    // This test has to come before the table lookup; -8 would otherwise index the ramp at -1.
    if (days < -7)
        return Rgba{255, 72, 16, 255};
    static const Rgba ramp[] = {{255, 114, 29, 200}, {255, 144, 54, 200}, {238, 187, 32, 200},
                                {255, 222, 90, 200}, {241, 255, 89, 180}, {220, 255, 176, 200},
                                {207, 255, 198, 255}};
    // Days -7 to -1 map to entries 0 to 6, so the ramp needs exactly seven colours. One day
    // overdue takes the last, palest entry.
    return ramp[days + 7];
}

// Finds the largest and second channel from the sixth of the colour circle the hue lies in, then
// shifts all three to the wanted lightness. Hue 120 with saturation 1 and lightness 0.5 gives c =
// 1, hp = 2, x = 0 and so pure green.
std::array<double, 4> hsl_to_rgb(double h, double s, double l, double a) {
    if (h < 0 || h > 360 || s < 0 || s > 1 || l < 0 || l > 1)
        return {0, 0, 0, a};
    const double c = (1 - std::abs(2 * l - 1)) * s;
    const double hp = h / 60;
    const double x = c * (1 - std::abs(std::fmod(hp, 2) - 1));
    double r = 0, g = 0, b = 0;
    // Hue 360 gives hp = 6 and lands in the last branch with x = 0, which is the same red as hue
    // 0.
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    // Centres the channels on the lightness: with s = 1 and l = 0.75, c is 0.5 and m is 0.5, so
    // they lie between 0.5 and 1.
    const double m = l - c / 2;
    return {r + m, g + m, b + m, a};
}

} // namespace legacy
