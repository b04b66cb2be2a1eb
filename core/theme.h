/*
 * Theme colours: the colour and image globals that list screens, settings
 * screens, editors and pop-ups draw with. `setglobalcolors` fills them from
 * the active theme number: themes 16, 18 and 19 take the white list style,
 * theme 50 (the flat modern look) its own palette with named colour roles,
 * every other theme the dark list style. `decToHex` and `hexToDec` convert
 * between the two-digit hexadecimal pairs of the individual theme's colour
 * texts ("6a6a6a9f") and colour values.
 */
#pragma once

#include "platform/display/display.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

// A colour on the 0-255 scale. A colour given with three values has no alpha
// and draws opaque; the difference is kept because some globals are
// three-value lists (gradient stops) and others carry their own alpha.
struct Colour {
    constexpr Colour() = default;
    // Three values: no alpha, opaque.
    constexpr Colour(int red, int green, int blue) : r(red), g(green), b(blue) {}
    constexpr Colour(int red, int green, int blue, int alpha_) : r(red), g(green), b(blue), a(alpha_) {}

    int r = 0;
    int g = 0;
    int b = 0;
    std::optional<int> a;

    int alpha() const { return a.value_or(255); }
    bool has_alpha() const { return a.has_value(); }
    platform::Rgba to_rgba() const;
    bool operator==(const Colour&) const = default;
};

// The colour roles of the flat modern theme.
struct DerirColours {
    Colour navHeaderTitle;
    Colour backButton;
    Colour chDayArrows;
    Colour trashButton;
    Colour listArrows;
    Colour listItemOn;
    Colour listItemOff;
    Colour positiveResult;
    Colour negativeResult;
    Colour neutralResult;
    Colour titleRect;
    Colour confirmButton;
    Colour confirmButtonText;
    Colour generalImage;
    Colour toggleButtonOn;
    Colour toggleButtonOff;
    Colour toggleButtonTextOn;
    Colour toggleButtonTextOff;
    Colour rowBG;
    Colour sliderLineBG;
    Colour sliderLineFG;
    Colour sliderValueText;
    Colour sliderMinMaxText;
    Colour sliderDotStroke;
    Colour sliderDotFill;
    Colour sliderArrows;
    Colour male;
    Colour female;
    Colour tableOverColour;
    Colour deleteBG;
    Colour aboutDots;
    bool operator==(const DerirColours&) const = default;
};

// The theme globals. Until the first `setglobalcolors` they hold the dark
// list style. The palette globals and the two "Derir" text colours exist
// only once theme 50 has been set in this process (empty before); a later
// switch to another theme leaves them as they are. `derirColours` is empty
// under every theme but 50.
struct ThemeColours {
    Colour listpagetoptxt{255, 255, 255, 255};
    Colour listpageback{0, 0, 0, 255};
    Colour listcatbackcol{130, 130, 130, 100};
    Colour listcatbackcol2{0, 0, 0, 255};
    Colour listcatbackgrad1{105, 105, 105};
    Colour listcatbackgrad2{30, 30, 30};
    Colour listcattext{255, 255, 255};
    std::optional<Colour> listcattextDerir;
    Colour listbackcolor{0, 0, 0, 255};
    Colour listtextcolor{200, 200, 200, 255};
    std::optional<Colour> listtextcolorDerir;
    Colour listtext2color{150, 150, 150, 255};
    Colour listadbottombox{0, 0, 0, 255};
    Colour listmoodbar{255, 255, 255, 150};

    std::string listnavbarimg = "graphics/theme0/navBar.png";
    std::string listcalbtn = "graphics/theme0/backButton2.png";
    std::string listtrashbtn = "graphics/theme0/trash_btn2.png";
    std::string listbackbtn = "graphics/theme0/backButton_back.png";
    std::string listmailbtn = "graphics/theme0/mail_btn2.png";
    std::string listsortbtn = "graphics/theme0/sort_btn.png";
    std::string listlnkbtn = "graphics/theme0/bg_listbtn.png";
    std::string listaddbtn = "graphics/theme0/addButton.png";
    std::string listbtn = "graphics/theme0/bg_bt_black.png";

    std::optional<Colour> colourWhite;
    std::optional<Colour> colourDarkBlue;
    std::optional<Colour> colourBlue;
    std::optional<Colour> colourLightBlue;
    std::optional<Colour> colourCyan;
    std::optional<Colour> colourYellow;
    std::optional<Colour> colourDarkYellow;
    std::optional<Colour> colourLightBrown;
    std::optional<Colour> colourBrown;
    std::optional<Colour> colourDarkBrown;
    std::optional<Colour> colourGreen;
    std::optional<Colour> colourPink;
    std::optional<Colour> colourCerise;
    std::optional<Colour> colourDarkestGrey;
    std::optional<Colour> colourDarkGrey;
    std::optional<Colour> colourGrey;
    std::optional<Colour> colourLightGrey;
    std::optional<Colour> colourOlive;
    std::optional<Colour> colourPeach;
    std::optional<Colour> colourBlack;

    std::optional<DerirColours> derirColours;
};

// The one set of theme globals of the process.
ThemeColours& theme();

// The fixed values of theme 50's palette (what `setglobalcolors` copies into
// the palette globals), for code that needs a palette colour by value.
namespace palette {
inline constexpr Colour colourWhite{251, 251, 251, 255};
inline constexpr Colour colourDarkBlue{55, 105, 132, 255};
inline constexpr Colour colourBlue{85, 135, 162, 255};
inline constexpr Colour colourLightBlue{126, 195, 208, 255};
inline constexpr Colour colourCyan{151, 213, 224, 255};
inline constexpr Colour colourYellow{246, 210, 88, 255};
inline constexpr Colour colourDarkYellow{236, 180, 58, 255};
inline constexpr Colour colourLightBrown{209, 175, 148, 255};
inline constexpr Colour colourBrown{158, 96, 67, 255};
inline constexpr Colour colourDarkBrown{73, 53, 48, 255};
inline constexpr Colour colourGreen{70, 155, 16, 255};
inline constexpr Colour colourPink{255, 141, 141, 255};
inline constexpr Colour colourCerise{155, 4, 126, 255};
inline constexpr Colour colourDarkestGrey{128, 128, 128, 255};
inline constexpr Colour colourDarkGrey{179, 179, 179, 255};
inline constexpr Colour colourGrey{213, 213, 213, 255};
inline constexpr Colour colourLightGrey{243, 243, 243, 255};
inline constexpr Colour colourOlive{236, 230, 187, 255};
inline constexpr Colour colourPeach{239, 206, 197, 255};
inline constexpr Colour colourBlack{0, 0, 0, 255};
} // namespace palette

// The list style a theme number selects.
enum class ListStyle { White, Palette, Dark };
ListStyle list_style_for(double acttheme);

// Sets the theme globals from the theme number `acttheme`. The number may
// come as a number or as its text ("18" and 18 are the same theme); a text
// that is no number selects the dark style, like any theme without a style
// of its own.
void setglobalcolors(double acttheme);
void setglobalcolors(std::string_view acttheme);

// n from 0 to 255 as two lowercase hexadecimal digits ("0a" for 10). A
// fraction is rounded and a value outside 0-255 is clamped, so that a colour
// text always keeps its eight digits.
std::string decToHex(double n);

// The number that the hexadecimal digits stand for ("ff" is 255, "2d" is 45;
// either case). Nothing when the text is empty, holds anything but
// hexadecimal digits, or is too long to be a number.
std::optional<long long> hexToDec(std::string_view digits);

// The colour of an individual theme's colour text, RRGGBBAA ("6a6a6a9f"):
// characters 1-2, 3-4, 5-6 and 7-8 read through hexToDec. A pair that is
// missing or no hexadecimal number reads as 0, as the calendar reads it.
Colour colour_of_text(std::string_view text);
// The colour text of four values, each through decToHex ("ff00107f").
std::string colour_text(double red, double green, double blue, double alpha);
// True for exactly eight hexadecimal digits (either case): the only form a
// colour text takes when it comes from outside.
bool is_colour_text(std::string_view text);

} // namespace core
