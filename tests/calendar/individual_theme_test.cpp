/*
 * The calendar's values of the individual theme from the active user's ten
 * colour parts, or from the start colours when she has none of her own.
 */
#include "calendar/pelun.h"
#include "core/db.h"
#include "core/state.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

namespace {

// The database is opened after the core set-up, so that a test can store preferences for the
// active user before it asks for the theme.
class IndividualThemeTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
    }
};

void expect_rgba(const platform::Rgba& got, const platform::Rgba& want) {
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.a, want.a);
}

} // namespace

TEST_F(IndividualThemeTest, EachPartHasItsPlace) {
    const char* parts[] = {"10203040", "50607080", "90a0b0c0", "d0e0f001", "02030405",
                           "06070809", "ff00002d", "11111111", "00000066", "00000080"};
    // The keys count from 1: i = 0 stores "10203040" under "!ic1!", and i = 9 stores "00000080"
    // under "!ic10!".
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(
            core::db_insertpref(core::prefs().actuserid, "!ic" + std::to_string(i + 1) + "!", parts[i]));
    const calendar::CalendarTheme t = calendar::calendar_theme("18");
    expect_rgba(t.backgroundColour, {0x10, 0x20, 0x30, 0x40});
    // The title takes red, green and blue from its part but not the last byte: 0x80 was stored,
    // yet alpha is expected as 200.
    expect_rgba(t.titleColour, {0x50, 0x60, 0x70, 200});
    expect_rgba(t.weekdayColour, {0x90, 0xa0, 0xb0, 0xc0});
    expect_rgba(t.dayNumberColour, {0xd0, 0xe0, 0xf0, 0x01});
    expect_rgba(t.infoTextColour, {0x02, 0x03, 0x04, 0x05});
    expect_rgba(t.iconColour, {0x06, 0x07, 0x08, 0x09});
    // 0x2d is 45, so 45 / 255 + 0.01 gives about 0.186.
    EXPECT_DOUBLE_EQ(t.cellAlpha, 0x2d / 255.0 + 0.01);
    EXPECT_EQ(t.cellImage, "/bg_days_w.png") << "red 255 selects the white day cells";
    // The last byte of the ninth part counts here: 0x66 is 102, and 102 / 255 + 0.01 gives 0.41.
    EXPECT_DOUBLE_EQ(t.infoBarAlpha, 0x66 / 255.0 + 0.01);
}

TEST_F(IndividualThemeTest, WithoutPartsOfHerOwnTheStartColoursCount) {
    core::globals().theme_indi_org1 = "204060ff"; // as a download leaves it
    const calendar::CalendarTheme t = calendar::calendar_theme("18");
    expect_rgba(t.backgroundColour, {0x20, 0x40, 0x60, 0xff});
    expect_rgba(t.titleColour, {0xdf, 0xfe, 0x14, 200});
    EXPECT_EQ(t.cellImage, "/bg_days.png");
    EXPECT_DOUBLE_EQ(t.cellAlpha, 0x2d / 255.0 + 0.01);
}
