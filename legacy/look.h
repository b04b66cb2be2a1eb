/*
 * The looks of the two older month calendars `pelunv1` and `pelunv2`: the
 * colour table of each theme (text colours, cell and bar opacities, image
 * folders), the fill laid over the background picture, and the small
 * value helpers both screens share (unit texts, the overdue colour ramp,
 * the hue conversion of the idle pulse).
 *
 * The two screens read the theme table of the live calendar's era, which
 * differs from the live calendar's own in a few rows (icon folders, the
 * grey theme 19, no look of its own for unknown ids), so it is kept here.
 */
#pragma once

#include "calendar/daycells.h"
#include "platform/display/display.h"

#include <array>
#include <optional>
#include <string>

namespace legacy {

// Which of the two older calendars asks.
enum class Variant { first, second };

struct LegacyLook {
    calendar::CalendarTheme theme;
    // The fill of the full-screen rectangle over the background picture;
    // none for themes that leave the picture as it is.
    std::optional<platform::Rgba> fill;
    double iconAlpha = 1;
    double titleBarAlpha = 1;
    double arrowAlpha = 1;
    double titleOffsetY = 0;
    // The flat look (theme 50, second calendar only).
    bool flat = false;
};

LegacyLook legacy_look(const std::string& theme, Variant variant);

// `add_zeros(x, n)`: x as text with n decimals.
std::string add_zeros(double x, int decimals);
// `fahrenheit_to_celsius`: (F − 32) × 5 / 9; two decimals on the first
// calendar, one on the second. A text that is no number comes back as it is.
std::string fahrenheit_to_celsius(const std::string& fahrenheit, Variant variant);
// `pounds_to_kilogram`: one decimal.
std::string pounds_to_kilogram(const std::string& pounds);
// `pounds_to_stone`: stones and the pounds left over, "10 st 10 lb" (the
// first calendar writes " lbs").
std::string pounds_to_stone(const std::string& pounds, Variant variant);

// `nextpeindays_to_RGB`: the colour of an overdue text, for negative days.
std::optional<platform::Rgba> nextpeindays_to_RGB(int days);

// `hsl_to_rgb`: r, g, b on the 0 to 1 scale and a unchanged; black for a
// hue outside 0 to 360 or a saturation or lightness outside 0 to 1.
std::array<double, 4> hsl_to_rgb(double h, double s, double l, double a);

} // namespace legacy
