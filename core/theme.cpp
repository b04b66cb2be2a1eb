/*
 * Theme colours: fills the theme globals from the theme number and converts
 * the hexadecimal pairs of the individual theme's colour texts.
 */
#include "core/theme.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace core {

// Turns the active theme number into one shared set of colours and images, and translates single
// colours to and from hexadecimal text. A theme given as text is first parsed to a number, the
// number picks a list style, and setglobalcolors then overwrites the object behind theme() in
// place, so a colour copied out earlier keeps its old value. The hexadecimal functions touch no
// shared state: writing rounds and clamps, reading puts 0 for a pair it cannot parse, and
// is_colour_text is the strict test.
platform::Rgba Colour::to_rgba() const {
    return {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b),
            static_cast<double>(alpha())};
}

// The object is built with the dark-style defaults on the first call and is never replaced, only
// written to, so a reference held across a theme change shows the new values.
ThemeColours& theme() {
    static ThemeColours t;
    return t;
}

namespace {

constexpr double kDerirThemeId = 50;

// The unqualified names are the constants of the palette namespace, not the optional globals in
// ThemeColours. A role left out here would keep the default Colour, which is opaque black. Roles
// share constants: a new colourCyan changes the confirm button, the active toggle and three slider
// parts together.
DerirColours derir_roles() {
    using namespace palette;
    DerirColours d;
    d.navHeaderTitle = colourYellow;
    d.backButton = colourLightBrown;
    d.chDayArrows = colourDarkBrown;
    d.trashButton = colourLightBrown;
    d.listArrows = colourDarkBrown;
    d.listItemOn = colourDarkBrown;
    d.listItemOff = colourLightBrown;
    d.positiveResult = colourGreen;
    d.negativeResult = colourPink;
    d.neutralResult = colourDarkYellow;
    d.titleRect = colourCerise;
    d.confirmButton = colourCyan;
    d.confirmButtonText = colourWhite;
    d.generalImage = colourDarkBrown;
    d.toggleButtonOn = colourCyan;
    d.toggleButtonOff = colourLightGrey;
    d.toggleButtonTextOn = colourWhite;
    d.toggleButtonTextOff = colourDarkBrown;
    d.rowBG = colourLightGrey;
    d.sliderLineBG = colourLightGrey;
    d.sliderLineFG = colourCyan;
    d.sliderValueText = colourCyan;
    d.sliderMinMaxText = colourBlue;
    d.sliderDotStroke = colourCyan;
    d.sliderDotFill = colourWhite;
    d.sliderArrows = colourGrey;
    d.male = colourBlue;
    d.female = colourPink;
    d.tableOverColour = colourCerise;
    d.deleteBG = colourLightGrey;
    d.aboutDots = colourDarkestGrey;
    return d;
}

// Gives each optional palette global a value. Nothing in setglobalcolors empties them again,
// unlike derirColours.
void set_palette(ThemeColours& t) {
    t.colourWhite = palette::colourWhite;
    t.colourDarkBlue = palette::colourDarkBlue;
    t.colourBlue = palette::colourBlue;
    t.colourLightBlue = palette::colourLightBlue;
    t.colourCyan = palette::colourCyan;
    t.colourYellow = palette::colourYellow;
    t.colourDarkYellow = palette::colourDarkYellow;
    t.colourLightBrown = palette::colourLightBrown;
    t.colourBrown = palette::colourBrown;
    t.colourDarkBrown = palette::colourDarkBrown;
    t.colourGreen = palette::colourGreen;
    t.colourPink = palette::colourPink;
    t.colourCerise = palette::colourCerise;
    t.colourDarkestGrey = palette::colourDarkestGrey;
    t.colourDarkGrey = palette::colourDarkGrey;
    t.colourGrey = palette::colourGrey;
    t.colourLightGrey = palette::colourLightGrey;
    t.colourOlive = palette::colourOlive;
    t.colourPeach = palette::colourPeach;
    t.colourBlack = palette::colourBlack;
}

// The button and bar images of the white style; every other style uses the
// dark images.
void set_images(ThemeColours& t, ListStyle style) {
    const bool white = style == ListStyle::White;
    t.listnavbarimg = white ? "graphics/theme0/navBar_white.png" : "graphics/theme0/navBar.png";
    t.listcalbtn = white ? "graphics/theme0/backButton2white.png" : "graphics/theme0/backButton2.png";
    t.listtrashbtn = white ? "graphics/theme0/trash_btn2white.png" : "graphics/theme0/trash_btn2.png";
    t.listbackbtn =
        white ? "graphics/theme0/backButton_backwhite.png" : "graphics/theme0/backButton_back.png";
    t.listmailbtn = white ? "graphics/theme0/mail_btn2white.png" : "graphics/theme0/mail_btn2.png";
    t.listsortbtn = white ? "graphics/theme0/sort_btnwhite.png" : "graphics/theme0/sort_btn.png";
    t.listlnkbtn = white ? "graphics/theme0/bg_listbtnwhite.png" : "graphics/theme0/bg_listbtn.png";
    t.listaddbtn = white ? "graphics/theme0/addButtonwhite.png" : "graphics/theme0/addButton.png";
    t.listbtn = white ? "graphics/theme0/bg_bt_white.png" : "graphics/theme0/bg_bt_black.png";
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A theme number given as text, read as a number the way the settings store
// it ("18", " 18", "18.0"). Nothing when the text is no number.
std::optional<double> text_to_number(std::string_view text) {
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // No character was consumed, as with an empty text or "abc"; without this test the 0 from
    // strtod would pass for a theme number.
    if (end == begin)
        return std::nullopt;
    // strtod skips leading blanks itself but stops at trailing ones. "18 " therefore passes, while
    // "18x" leaves the x and is refused below.
    while (*end && is_space(*end))
        ++end;
    if (*end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

ListStyle list_style_for(double acttheme) {
    // Exact comparison works because small whole numbers have exact doubles; 18.5 or a NaN matches
    // nothing and ends in the dark style.
    if (acttheme == 16 || acttheme == 18 || acttheme == 19)
        return ListStyle::White;
    if (acttheme == kDerirThemeId)
        return ListStyle::Palette;
    return ListStyle::Dark;
}

void setglobalcolors(double acttheme) {
    ThemeColours& t = theme();
    const ListStyle style = list_style_for(acttheme);
    // Cleared before the switch because only the Palette branch fills it again; otherwise the
    // roles would outlive a change from theme 50 to another theme.
    t.derirColours.reset();
    set_images(t, style);
    switch (style) {
    case ListStyle::White:
        t.listpagetoptxt = {255, 0, 0, 255};
        t.listpageback = {255, 255, 255, 255};
        t.listcatbackcol = {250, 250, 250, 255};
        t.listcatbackcol2 = {255, 255, 255, 255};
        // Gradient stops are given three values in each branch, so has_alpha() stays false. Adding
        // 255 would look the same but compare unequal.
        t.listcatbackgrad1 = {245, 245, 245};
        t.listcatbackgrad2 = {200, 200, 200};
        t.listcattext = {0, 0, 0, 50};
        t.listbackcolor = {255, 255, 255, 255};
        t.listtextcolor = {70, 70, 70, 255};
        t.listtext2color = {100, 100, 100, 255};
        t.listadbottombox = {255, 255, 255, 255};
        t.listmoodbar = {255, 0, 0, 150};
        break;
    case ListStyle::Palette:
        set_palette(t);
        t.listpagetoptxt = palette::colourWhite;
        t.listpageback = palette::colourWhite;
        t.listcatbackcol = {130, 130, 130, 100};
        t.listcatbackcol2 = {0, 0, 0, 255};
        t.listcatbackgrad1 = {105, 105, 105};
        t.listcatbackgrad2 = {30, 30, 30};
        t.listcattext = palette::colourDarkBrown;
        t.listcattextDerir = palette::colourWhite;
        t.listbackcolor = palette::colourWhite;
        t.listtextcolor = palette::colourWhite;
        t.listtextcolorDerir = palette::colourDarkBrown;
        t.listtext2color = palette::colourDarkBrown;
        t.listadbottombox = palette::colourWhite;
        t.listmoodbar = {255, 255, 255, 150};
        t.derirColours = derir_roles();
        break;
    case ListStyle::Dark:
        // These values repeat the member defaults in ThemeColours; change both together, or the
        // look before the first call will differ from the dark style set here.
        t.listpagetoptxt = {255, 255, 255, 255};
        t.listpageback = {0, 0, 0, 255};
        t.listcatbackcol = {130, 130, 130, 100};
        t.listcatbackcol2 = {0, 0, 0, 255};
        t.listcatbackgrad1 = {105, 105, 105};
        t.listcatbackgrad2 = {30, 30, 30};
        t.listcattext = {255, 255, 255};
        t.listbackcolor = {0, 0, 0, 255};
        t.listtextcolor = {200, 200, 200, 255};
        t.listtext2color = {150, 150, 150, 255};
        t.listadbottombox = {0, 0, 0, 255};
        t.listmoodbar = {255, 255, 255, 150};
        break;
    }
}

void setglobalcolors(std::string_view acttheme) {
    // A text that is no number matches none of the styled themes.
    setglobalcolors(text_to_number(acttheme).value_or(-1));
}

std::string decToHex(double n) {
    static constexpr char digits[] = "0123456789abcdef";
    int v = 0;
    // Clamping comes before lround so that a huge number cannot overflow the conversion.
    // Infinities and NaN skip it: positive infinity becomes 255, the others stay 0.
    if (std::isfinite(n))
        v = static_cast<int>(std::lround(std::clamp(n, 0.0, 255.0)));
    else if (n > 0)
        v = 255;
    // v is within 0-255, so both indices stay within 0-15. For 106.4, v is 106, giving 6 and 10,
    // which is "6a".
    return {digits[v / 16], digits[v % 16]};
}

std::optional<long long> hexToDec(std::string_view digits) {
    // Fifteen digits stay well inside a 64-bit number; colour pairs have two.
    if (digits.empty() || digits.size() > 15)
        return std::nullopt;
    long long v = 0;
    for (char c : digits) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit shifts the earlier ones up one hexadecimal place: "2d" goes from 2 to 2 * 16
        // + 13 = 45.
        v = v * 16 + d;
    }
    return v;
}

Colour colour_of_text(std::string_view text) {
    int v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        // Stops at the first incomplete pair, so a single leftover character is ignored and the
        // remaining values stay 0.
        if (text.size() < i * 2 + 2)
            break;
        // Pairs fail independently: "ffzz1080" gives 255, 0, 16, 128.
        v[i] = static_cast<int>(hexToDec(text.substr(i * 2, 2)).value_or(0));
    }
    // The alpha is set even when its pair is missing, so "ff8000" gets alpha 0, not the opaque
    // default of a three-value colour.
    return {v[0], v[1], v[2], v[3]};
}

// Each part has exactly two digits, so the result passes is_colour_text and colour_of_text reads
// the rounded values back.
std::string colour_text(double red, double green, double blue, double alpha) {
    return decToHex(red) + decToHex(green) + decToHex(blue) + decToHex(alpha);
}

bool is_colour_text(std::string_view text) {
    // The length test also rejects the empty text, for which all_of alone would be true. The cast
    // is needed because isxdigit is undefined for negative char values.
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

} // namespace core
