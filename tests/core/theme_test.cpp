/*
 * Tests of the theme colours: the three list styles, theme 50's palette and
 * colour roles, the globals that stay after leaving theme 50, and the
 * hexadecimal pairs of the individual theme's colour texts.
 */
#include "core/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using core::Colour;
using core::ListStyle;

// Every test starts from a process that has never seen theme 50.
class ThemeColoursTest : public ::testing::Test {
  protected:
    // The theme colours live in one object that core::theme() gives by reference, so an assignment
    // through it resets the whole process. Without this, the optional palette colours that a theme
    // 50 test leaves behind would make the emptiness checks of WhiteStyle depend on the order of
    // the tests.
    void SetUp() override { core::theme() = core::ThemeColours{}; }
    // The reset is repeated after the test, so that tests in the same process that do not use this
    // fixture start from default colours too.
    void TearDown() override { core::theme() = core::ThemeColours{}; }
};

// The style hangs on exact theme numbers, not on ranges: 16, 18 and 19 are white while 17, between
// them, is dark. The neighbours 15, 20, 49 and 51 pin the edges, and 18.5 shows that a fraction is
// neither rounded nor cut down to 18.
TEST_F(ThemeColoursTest, ThemeNumberSelectsListStyle) {
    struct Case {
        double theme;
        ListStyle style;
    };
    const Case cases[] = {
        {16, ListStyle::White}, {18, ListStyle::White},  {19, ListStyle::White}, {50, ListStyle::Palette},
        {0, ListStyle::Dark},   {1, ListStyle::Dark},    {3, ListStyle::Dark},   {15, ListStyle::Dark},
        {17, ListStyle::Dark},  {20, ListStyle::Dark},   {49, ListStyle::Dark},  {51, ListStyle::Dark},
        {-1, ListStyle::Dark},  {18.5, ListStyle::Dark},
    };
    for (const Case& c : cases) {
        // std::to_string writes a double with six decimals, so a failure for 18.5 is reported
        // under "theme 18.500000".
        SCOPED_TRACE("theme " + std::to_string(c.theme));
        EXPECT_EQ(core::list_style_for(c.theme), c.style);
    }
}

// A theme can arrive as text or as a number, and both ways must end in the same globals. The text
// is judged by its numeric value and not letter by letter, which is why "18.0" and " 18" have to
// give the white style just as 18 does.
TEST_F(ThemeColoursTest, ThemeAsTextOrNumberGivesTheSameStyle) {
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {{"18", 18}, {"16", 16},   {"19", 19}, {"50", 50},
                          {"3", 3},   {"18.0", 18}, {" 18", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("theme text \"") + c.text + "\"");
        // Both readings start from fresh defaults. Theme 50 leaves its palette behind, so without
        // the two resets one call could inherit values from the call before it and hide a
        // difference.
        core::theme() = core::ThemeColours{};
        core::setglobalcolors(c.text);
        // This has to be a copy. The global object is reset and filled again two lines on, and a
        // reference would then compare the second result with itself. The number's result below
        // can stay a reference, since nothing changes it before the checks.
        const core::ThemeColours from_text = core::theme();
        core::theme() = core::ThemeColours{};
        core::setglobalcolors(c.number);
        const core::ThemeColours& from_number = core::theme();
        // The page background tells the three styles apart on its own: 255 in each channel for
        // white, 0 for dark and 251 for theme 50. The other fields check that the rest of the
        // style came along with it.
        EXPECT_EQ(from_text.listpageback, from_number.listpageback);
        EXPECT_EQ(from_text.listtextcolor, from_number.listtextcolor);
        EXPECT_EQ(from_text.listcattext, from_number.listcattext);
        EXPECT_EQ(from_text.listnavbarimg, from_number.listnavbarimg);
        EXPECT_EQ(from_text.derirColours.has_value(), from_number.derirColours.has_value());
    }
}

// Text that is not a number as a whole falls back to the dark style. "18abc" must not count as its
// leading 18, "1 8" must not be joined to 18, and "white" is not understood as the name of a
// style.
TEST_F(ThemeColoursTest, TextThatIsNoNumberGivesDarkStyle) {
    for (const char* text : {"", "abc", "18abc", "white", "1 8"}) {
        SCOPED_TRACE(std::string("theme text \"") + text + "\"");
        // The white style is set first because the defaults are dark as well. If unreadable text
        // were ignored instead of choosing dark, the checks would still pass from fresh defaults,
        // but here they would find the white values of theme 18.
        core::setglobalcolors(18);
        core::setglobalcolors(text);
        EXPECT_EQ(core::theme().listpageback, Colour(0, 0, 0, 255));
        EXPECT_EQ(core::theme().listbtn, "graphics/theme0/bg_bt_black.png");
        EXPECT_FALSE(core::theme().derirColours);
    }
}

TEST_F(ThemeColoursTest, WhiteStyle) {
    core::setglobalcolors("18");
    // The reference shows the live globals, so it reads what the call above has just set. A later
    // setglobalcolors in the same test would change what it shows.
    const core::ThemeColours& t = core::theme();
    EXPECT_EQ(t.listpagetoptxt, Colour(255, 0, 0, 255));
    EXPECT_EQ(t.listpageback, Colour(255, 255, 255, 255));
    EXPECT_EQ(t.listcatbackcol, Colour(250, 250, 250, 255));
    EXPECT_EQ(t.listcatbackcol2, Colour(255, 255, 255, 255));
    // The gradient colours are given with three values and no alpha. That is part of what is
    // compared: Colour(245, 245, 245, 255) would not be equal, although both are drawn opaque.
    EXPECT_EQ(t.listcatbackgrad1, Colour(245, 245, 245));
    EXPECT_EQ(t.listcatbackgrad2, Colour(200, 200, 200));
    EXPECT_EQ(t.listcattext, Colour(0, 0, 0, 50));
    EXPECT_EQ(t.listbackcolor, Colour(255, 255, 255, 255));
    EXPECT_EQ(t.listtextcolor, Colour(70, 70, 70, 255));
    EXPECT_EQ(t.listtext2color, Colour(100, 100, 100, 255));
    EXPECT_EQ(t.listadbottombox, Colour(255, 255, 255, 255));
    EXPECT_EQ(t.listmoodbar, Colour(255, 0, 0, 150));
    EXPECT_EQ(t.listnavbarimg, "graphics/theme0/navBar_white.png");
    EXPECT_EQ(t.listcalbtn, "graphics/theme0/backButton2white.png");
    EXPECT_EQ(t.listtrashbtn, "graphics/theme0/trash_btn2white.png");
    EXPECT_EQ(t.listbackbtn, "graphics/theme0/backButton_backwhite.png");
    EXPECT_EQ(t.listmailbtn, "graphics/theme0/mail_btn2white.png");
    EXPECT_EQ(t.listsortbtn, "graphics/theme0/sort_btnwhite.png");
    EXPECT_EQ(t.listlnkbtn, "graphics/theme0/bg_listbtnwhite.png");
    EXPECT_EQ(t.listaddbtn, "graphics/theme0/addButtonwhite.png");
    EXPECT_EQ(t.listbtn, "graphics/theme0/bg_bt_white.png");
    // These optional fields are filled by theme 50 alone among the styles. They are empty here
    // because the fixture cleared them and theme 18 leaves them untouched, not because the white
    // style empties them.
    EXPECT_FALSE(t.listcattextDerir);
    EXPECT_FALSE(t.listtextcolorDerir);
    EXPECT_FALSE(t.colourWhite);
    EXPECT_FALSE(t.derirColours);
}

TEST_F(ThemeColoursTest, DarkStyle) {
    // Start from the white style so that every global has to change.
    core::setglobalcolors(16);
    // The number 3 stands for the themes without a style of their own. It gives the dark style as
    // the fallback, in the same way as 0, 17 or 51 in the table of list styles.
    core::setglobalcolors(3);
    const core::ThemeColours& t = core::theme();
    EXPECT_EQ(t.listpagetoptxt, Colour(255, 255, 255, 255));
    EXPECT_EQ(t.listpageback, Colour(0, 0, 0, 255));
    EXPECT_EQ(t.listcatbackcol, Colour(130, 130, 130, 100));
    EXPECT_EQ(t.listcatbackcol2, Colour(0, 0, 0, 255));
    EXPECT_EQ(t.listcatbackgrad1, Colour(105, 105, 105));
    EXPECT_EQ(t.listcatbackgrad2, Colour(30, 30, 30));
    EXPECT_EQ(t.listcattext, Colour(255, 255, 255));
    // The dark category text has three values, while the white style's has the alpha 50. The check
    // makes sure that no alpha is carried over from the white style set before.
    EXPECT_FALSE(t.listcattext.has_alpha());
    EXPECT_EQ(t.listbackcolor, Colour(0, 0, 0, 255));
    EXPECT_EQ(t.listtextcolor, Colour(200, 200, 200, 255));
    EXPECT_EQ(t.listtext2color, Colour(150, 150, 150, 255));
    EXPECT_EQ(t.listadbottombox, Colour(0, 0, 0, 255));
    EXPECT_EQ(t.listmoodbar, Colour(255, 255, 255, 150));
    EXPECT_EQ(t.listnavbarimg, "graphics/theme0/navBar.png");
    EXPECT_EQ(t.listcalbtn, "graphics/theme0/backButton2.png");
    EXPECT_EQ(t.listtrashbtn, "graphics/theme0/trash_btn2.png");
    EXPECT_EQ(t.listbackbtn, "graphics/theme0/backButton_back.png");
    EXPECT_EQ(t.listmailbtn, "graphics/theme0/mail_btn2.png");
    EXPECT_EQ(t.listsortbtn, "graphics/theme0/sort_btn.png");
    EXPECT_EQ(t.listlnkbtn, "graphics/theme0/bg_listbtn.png");
    EXPECT_EQ(t.listaddbtn, "graphics/theme0/addButton.png");
    EXPECT_EQ(t.listbtn, "graphics/theme0/bg_bt_black.png");
    EXPECT_FALSE(t.derirColours);
}

TEST_F(ThemeColoursTest, DefaultsBeforeFirstCallAreDarkStyle) {
    // The defaults are copied before the call because setglobalcolors writes into the very object
    // that core::theme() refers to. With a reference, before and after would be the same object
    // and the test could not fail.
    const core::ThemeColours before = core::theme();
    core::setglobalcolors(3);
    const core::ThemeColours& after = core::theme();
    EXPECT_EQ(before.listpageback, after.listpageback);
    EXPECT_EQ(before.listcatbackgrad1, after.listcatbackgrad1);
    EXPECT_EQ(before.listcattext, after.listcattext);
    EXPECT_EQ(before.listtextcolor, after.listtextcolor);
    EXPECT_EQ(before.listmoodbar, after.listmoodbar);
    EXPECT_EQ(before.listbtn, after.listbtn);
}

// Theme 50 sets two layers: the named palette colours, and the list colours that are drawn from
// them or shared with the dark style. The palette is compared with literal numbers here, so a
// changed constant shows up in this test.
TEST_F(ThemeColoursTest, PaletteStyleAndPalette) {
    core::setglobalcolors(50);
    const core::ThemeColours& t = core::theme();
    struct PaletteCase {
        const char* name;
        // The table refers to the optional fields instead of copying them, so it reads the live
        // globals and must not outlive the theme object.
        const std::optional<Colour>& global;
        Colour expected;
    };
    const PaletteCase palette[] = {
        {"colourWhite", t.colourWhite, {251, 251, 251, 255}},
        {"colourDarkBlue", t.colourDarkBlue, {55, 105, 132, 255}},
        {"colourBlue", t.colourBlue, {85, 135, 162, 255}},
        {"colourLightBlue", t.colourLightBlue, {126, 195, 208, 255}},
        {"colourCyan", t.colourCyan, {151, 213, 224, 255}},
        {"colourYellow", t.colourYellow, {246, 210, 88, 255}},
        {"colourDarkYellow", t.colourDarkYellow, {236, 180, 58, 255}},
        {"colourLightBrown", t.colourLightBrown, {209, 175, 148, 255}},
        {"colourBrown", t.colourBrown, {158, 96, 67, 255}},
        {"colourDarkBrown", t.colourDarkBrown, {73, 53, 48, 255}},
        {"colourGreen", t.colourGreen, {70, 155, 16, 255}},
        {"colourPink", t.colourPink, {255, 141, 141, 255}},
        {"colourCerise", t.colourCerise, {155, 4, 126, 255}},
        {"colourDarkestGrey", t.colourDarkestGrey, {128, 128, 128, 255}},
        {"colourDarkGrey", t.colourDarkGrey, {179, 179, 179, 255}},
        {"colourGrey", t.colourGrey, {213, 213, 213, 255}},
        {"colourLightGrey", t.colourLightGrey, {243, 243, 243, 255}},
        {"colourOlive", t.colourOlive, {236, 230, 187, 255}},
        {"colourPeach", t.colourPeach, {239, 206, 197, 255}},
        {"colourBlack", t.colourBlack, {0, 0, 0, 255}},
    };
    for (const PaletteCase& c : palette) {
        SCOPED_TRACE(c.name);
        // The ASSERT leaves the test when the colour is empty, because the next line dereferences
        // the optional and that is undefined without a value.
        ASSERT_TRUE(c.global.has_value());
        EXPECT_EQ(*c.global, c.expected);
    }

    // The palette's white is 251 in each channel, not 255. A list colour of 255 here would
    // therefore come from the white style and not from the palette.
    const Colour white{251, 251, 251, 255};
    const Colour dark_brown{73, 53, 48, 255};
    EXPECT_EQ(t.listpagetoptxt, white);
    EXPECT_EQ(t.listpageback, white);
    // The category backgrounds and gradients are the dark style's values, not palette colours. The
    // mood bar further down is shared with the dark style in the same way.
    EXPECT_EQ(t.listcatbackcol, Colour(130, 130, 130, 100));
    EXPECT_EQ(t.listcatbackcol2, Colour(0, 0, 0, 255));
    EXPECT_EQ(t.listcatbackgrad1, Colour(105, 105, 105));
    EXPECT_EQ(t.listcatbackgrad2, Colour(30, 30, 30));
    EXPECT_EQ(t.listcattext, dark_brown);
    // The two fields ending in Derir are optional. Comparing an optional with a plain colour is
    // false when it is empty, so these lines check presence and value together without a
    // dereference.
    EXPECT_EQ(t.listcattextDerir, white);
    EXPECT_EQ(t.listbackcolor, white);
    EXPECT_EQ(t.listtextcolor, white);
    EXPECT_EQ(t.listtextcolorDerir, dark_brown);
    EXPECT_EQ(t.listtext2color, dark_brown);
    EXPECT_EQ(t.listadbottombox, white);
    EXPECT_EQ(t.listmoodbar, Colour(255, 255, 255, 150));
    // Theme 50 uses the dark style's images.
    EXPECT_EQ(t.listnavbarimg, "graphics/theme0/navBar.png");
    EXPECT_EQ(t.listbtn, "graphics/theme0/bg_bt_black.png");
    EXPECT_EQ(t.listaddbtn, "graphics/theme0/addButton.png");
}

TEST_F(ThemeColoursTest, ColourRolesOfThemeFifty) {
    core::setglobalcolors(50);
    // The roles exist as one optional record. The test must stop here if it is missing, as the
    // reference on the next line would otherwise point into an empty optional.
    ASSERT_TRUE(core::theme().derirColours);
    const core::DerirColours& d = *core::theme().derirColours;
    namespace p = core::palette;
    struct Case {
        const char* role;
        const Colour& value;
        Colour expected;
    };
    // The expected values are the palette constants, so the table ties each role to a palette name
    // and not to numbers. Several roles share a colour: confirmButton, toggleButtonOn and
    // sliderLineFG are all cyan, for example.
    const Case cases[] = {
        {"navHeaderTitle", d.navHeaderTitle, p::colourYellow},
        {"backButton", d.backButton, p::colourLightBrown},
        {"chDayArrows", d.chDayArrows, p::colourDarkBrown},
        {"trashButton", d.trashButton, p::colourLightBrown},
        {"listArrows", d.listArrows, p::colourDarkBrown},
        {"listItemOn", d.listItemOn, p::colourDarkBrown},
        {"listItemOff", d.listItemOff, p::colourLightBrown},
        {"positiveResult", d.positiveResult, p::colourGreen},
        {"negativeResult", d.negativeResult, p::colourPink},
        {"neutralResult", d.neutralResult, p::colourDarkYellow},
        {"titleRect", d.titleRect, p::colourCerise},
        {"confirmButton", d.confirmButton, p::colourCyan},
        {"confirmButtonText", d.confirmButtonText, p::colourWhite},
        {"generalImage", d.generalImage, p::colourDarkBrown},
        {"toggleButtonOn", d.toggleButtonOn, p::colourCyan},
        {"toggleButtonOff", d.toggleButtonOff, p::colourLightGrey},
        {"toggleButtonTextOn", d.toggleButtonTextOn, p::colourWhite},
        {"toggleButtonTextOff", d.toggleButtonTextOff, p::colourDarkBrown},
        {"rowBG", d.rowBG, p::colourLightGrey},
        {"sliderLineBG", d.sliderLineBG, p::colourLightGrey},
        {"sliderLineFG", d.sliderLineFG, p::colourCyan},
        {"sliderValueText", d.sliderValueText, p::colourCyan},
        {"sliderMinMaxText", d.sliderMinMaxText, p::colourBlue},
        {"sliderDotStroke", d.sliderDotStroke, p::colourCyan},
        {"sliderDotFill", d.sliderDotFill, p::colourWhite},
        {"sliderArrows", d.sliderArrows, p::colourGrey},
        {"male", d.male, p::colourBlue},
        {"female", d.female, p::colourPink},
        {"tableOverColour", d.tableOverColour, p::colourCerise},
        {"deleteBG", d.deleteBG, p::colourLightGrey},
        {"aboutDots", d.aboutDots, p::colourDarkestGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(c.value, c.expected);
    }
    // One role is also compared with plain numbers. The table alone would still pass if a palette
    // constant and the role made from it changed together.
    EXPECT_EQ(d.titleRect, Colour(155, 4, 126, 255));
}

// Leaving theme 50 treats its globals in two ways. The list colours are overwritten and the role
// record is emptied, but the palette and the two Derir colours stay filled. Code that asks whether
// theme 50 is active must therefore look at derirColours and not at a palette colour.
TEST_F(ThemeColoursTest, LeavingThemeFiftyKeepsPaletteAndEmptiesRoles) {
    core::setglobalcolors(50);
    core::setglobalcolors(3);
    const core::ThemeColours& t = core::theme();
    EXPECT_EQ(t.listpageback, Colour(0, 0, 0, 255));
    EXPECT_EQ(t.listtextcolor, Colour(200, 200, 200, 255));
    EXPECT_EQ(t.listcattext, Colour(255, 255, 255));
    EXPECT_FALSE(t.derirColours);
    ASSERT_TRUE(t.colourCyan);
    EXPECT_EQ(*t.colourCyan, Colour(151, 213, 224, 255));
    // The values left over are those of theme 50: its white of 251 and its dark brown, although
    // listcattext and listtextcolor already hold dark style colours.
    EXPECT_EQ(t.listcattextDerir, Colour(251, 251, 251, 255));
    EXPECT_EQ(t.listtextcolorDerir, Colour(73, 53, 48, 255));

    // Back to theme 50: the roles come back.
    core::setglobalcolors("50");
    EXPECT_TRUE(core::theme().derirColours);
    // The white style behaves like the dark one on leaving: the roles go and the palette stays.
    core::setglobalcolors("19");
    EXPECT_FALSE(core::theme().derirColours);
    EXPECT_TRUE(core::theme().colourWhite);
}

// A colour remembers whether it was given three or four values. Without the fourth it reports an
// alpha of 255 and converts to an opaque platform colour, yet has_alpha() stays false and equality
// keeps the two forms apart.
TEST_F(ThemeColoursTest, ThreeValueColourIsOpaque) {
    const Colour grad{245, 245, 245};
    EXPECT_FALSE(grad.has_alpha());
    EXPECT_EQ(grad.alpha(), 255);
    const platform::Rgba rgba = grad.to_rgba();
    EXPECT_EQ(rgba.r, 245);
    EXPECT_EQ(rgba.a, 255);
    const Colour half{0, 0, 0, 50};
    EXPECT_TRUE(half.has_alpha());
    EXPECT_EQ(half.to_rgba().a, 50);
    // An opaque four-value colour is still a different list from three values.
    EXPECT_NE(Colour(1, 2, 3), Colour(1, 2, 3, 255));
}

// The result is two lower-case digits for whatever number comes in. Values are rounded to the
// nearest whole number, so 44.6 becomes 45 and "2d" while 44.4 becomes 44 and "2c". They are also
// held within 0 to 255, which turns 1000 into "ff" and -1 into "00". NaN gives "00".
TEST(ThemeHexTest, DecToHex) {
    struct Case {
        double n;
        const char* hex;
    };
    const Case cases[] = {
        {0, "00"},
        {255, "ff"},
        {10, "0a"},
        {45, "2d"},
        {16, "10"},
        {15, "0f"},
        {159, "9f"},
        {209, "d1"},
        {1, "01"},
        {254, "fe"},
        // Out of range or fractional values keep the two digits.
        {-1, "00"},
        {256, "ff"},
        {1000, "ff"},
        {44.6, "2d"},
        {44.4, "2c"},
        {std::numeric_limits<double>::infinity(), "ff"},
        {-std::numeric_limits<double>::infinity(), "00"},
        {std::numeric_limits<double>::quiet_NaN(), "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        EXPECT_EQ(core::decToHex(c.n), c.hex);
    }
}

// The whole text must consist of hexadecimal digits in either case; a sign, a blank, a "0x" prefix
// or an empty text gives no value. Fifteen digits are still read, but sixteen times "f" is
// refused, a number that would not fit into a signed 64-bit integer.
TEST(ThemeHexTest, HexToDec) {
    struct Case {
        const char* digits;
        std::optional<long long> value;
    };
    const Case cases[] = {
        {"ff", 255},
        {"2d", 45},
        {"00", 0},
        {"0a", 10},
        {"FF", 255},
        {"6a6a6a9f", 0x6a6a6a9fLL},
        {"0", 0},
        {"fffffffffffffff", 0xfffffffffffffffLL},
        {"", std::nullopt},
        {"g0", std::nullopt},
        {"-1", std::nullopt},
        {"0x10", std::nullopt},
        {" ff", std::nullopt},
        {"ffffffffffffffff", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("digits \"") + c.digits + "\"");
        EXPECT_EQ(core::hexToDec(c.digits), c.value);
    }
}

TEST(ThemeHexTest, ColourTextRoundTrip) {
    // A colour text is read pair by pair and written by joining the pairs.
    const char* texts[] = {"6a6a6a9f", "dffe14d1", "ffffffbc", "ffffffa5", "ffffffd1",
                           "ffffffff", "0000002d", "0000002d", "00000033", "000000ff"};
    for (const std::string text : texts) {
        SCOPED_TRACE(text);
        std::string written;
        // Two digits are taken at a time, giving red, green, blue and alpha. "dffe14d1" is read as
        // 223, 254, 20 and 209, and writing these in the same order must give the text back.
        for (std::size_t i = 0; i < 8; i += 2) {
            const auto v = core::hexToDec(text.substr(i, 2));
            ASSERT_TRUE(v);
            written += core::decToHex(static_cast<double>(*v));
        }
        EXPECT_EQ(written, text);
    }
    // Going through all 256 byte values catches a lost leading zero: 5 must be written as "05", or
    // the pairs of a colour text would shift against each other.
    for (int n = 0; n <= 255; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(core::hexToDec(core::decToHex(n)), n);
    }
}

TEST(ThemeHexTest, ColourOfText) {
    struct Case {
        const char* text;
        Colour colour;
        bool strict; // eight hexadecimal digits
    };
    // Pairs are cut at fixed places before they are read, so one bad character spoils its own pair
    // only. " fffffff" splits into " f", "ff", "ff" and "ff" and gives red 0. A missing pair
    // counts as 0 too, which makes "ffffff" fully transparent, and digits after the eighth are
    // ignored.
    const Case cases[] = {
        {"6a6a6a9f", {106, 106, 106, 159}, true},
        {"ff00107f", {255, 0, 16, 127}, true},
        {"FFFFFFBC", {255, 255, 255, 188}, true},
        {"000000ff", {0, 0, 0, 255}, true},
        // What a damaged or foreign text gives: every unreadable pair is 0.
        {"", {0, 0, 0, 0}, false},
        {"ffffff", {255, 255, 255, 0}, false},
        {"ffzzffff", {255, 0, 255, 255}, false},
        {"ff-1ffff", {255, 0, 255, 255}, false},
        {"ffffffff00", {255, 255, 255, 255}, false},
        {" fffffff", {0, 255, 255, 255}, false},
        {"fffffff\n", {255, 255, 255, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(core::colour_of_text(c.text), c.colour);
        // The strict check is separate from reading. "ffffffff00" gives a complete white, but with
        // ten digits it is no colour text, so a caller who must tell damaged text from a real
        // colour needs both functions.
        EXPECT_EQ(core::is_colour_text(c.text), c.strict);
    }
    // The arguments are red, green, blue and alpha. 16 becomes "10" and 127 becomes "7f", the
    // reverse of the "ff00107f" row in the table.
    EXPECT_EQ(core::colour_text(255, 0, 16, 127), "ff00107f");
    EXPECT_EQ(core::colour_text(0, 0, 0, 0), "00000000");
}

} // namespace
