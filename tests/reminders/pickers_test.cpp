/*
 * The time and badge pickers of the reminder settings: where their wheels
 * start, what OK stores in the modern and the classic look, and that the
 * ways of closing without OK store nothing.
 */
#include "reminders/derir_pickerpopups.h"

#include "reminders_fixture.h"

namespace remtest {
namespace {

using namespace reminders;

// Opens the two pickers directly through their static functions, without a settings screen around
// them. A test sets the look and the stored key, shows a picker, turns its wheel with choose() and
// ends with ok() or another way of closing. It then compares the stored key with the mirrors, the
// change mark and the number of callback runs. Pop-ups closed in a loop get 300 ms to finish
// before the next one is shown.
class Pickers : public RemindersFixture {};

// The modern look, theme "50", stores plain numbers such as "21:5", while the classic ones, "19"
// and "5", pad to "21:05". The change mark compares texts and not times: OK on 7:00 turns "7:0"
// into "07:00" in the classic look and counts as a change.
TEST_F(Pickers, TimeStoredByLook) {
    struct Case {
        const char* label;
        const char* theme;
        const char* stored;
        int hour, minute;
        const char* expected;
        const char* change;
    };
    const Case cases[] = {
        {"modern, the same time", "50", "7:0", 7, 0, "7:0", "0"},
        {"classic, the same time padded", "19", "7:0", 7, 0, "07:00", "1"},
        {"modern", "50", "7:0", 21, 5, "21:5", "1"},
        {"classic", "5", "7:0", 21, 5, "21:05", "1"},
        {"classic, padded already", "19", "21:05", 21, 5, "21:05", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set_theme(c.theme);
        set_pref("!nft!", c.stored);
        core::loadbasicprefs();
        core::saveanychange("0");
        int called = 0;
        derirTimePickerPopup::show([&] { ++called; });
        derirTimePickerPopup::choose(c.hour, c.minute);
        derirTimePickerPopup::ok();
        EXPECT_FALSE(derirTimePickerPopup::is_open());
        EXPECT_EQ(pref("!nft!"), c.expected);
        EXPECT_EQ(core::prefs().NfHour + ":" + core::prefs().NfMinute, c.expected);
        EXPECT_EQ(pref("!ac!", "0"), c.change);
        // The callback runs after OK even when the time was the same and no change was marked.
        EXPECT_EQ(called, 1);
        settle(300);
    }
}

// Padded and plain hours must lead to the same place on the wheel in both looks. The hours begin
// at 0, which puts 7 on the eighth entry.
TEST_F(Pickers, TimeWheelsStartOnTheMirrors) {
    for (const char* theme : {"50", "19"}) {
        for (const char* stored : {"07:30", "7:30"}) {
            SCOPED_TRACE(std::string(theme) + " " + stored);
            set_theme(theme);
            set_pref("!nft!", stored);
            core::loadbasicprefs();
            derirTimePickerPopup::show();
            EXPECT_EQ(derirTimePickerPopup::hour(), 7) << "entry 8 of the hours";
            EXPECT_EQ(derirTimePickerPopup::minute(), 30);
            derirTimePickerPopup::hide();
            settle(300);
        }
    }
}

// Unlike the time picker, this one does not compare with the old value before it sets the mark.
TEST_F(Pickers, BadgeStoredForThePregnancyState) {
    struct Case {
        int pregnant;
        int entry;
        const char* expected;
    };
    // In a pregnancy the wheel's entries stand for the kinds 1, 5 and 6, so entry 3 stores "6".
    // Otherwise the entry number is the kind itself.
    const Case cases[] = {{1, 3, "6"}, {1, 2, "5"}, {1, 1, "1"}, {0, 3, "3"}, {0, 4, "4"}, {0, 1, "1"}};
    for (const char* theme : {"50", "5"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(theme) + (c.pregnant ? " pregnant " : " not pregnant ") +
                         std::to_string(c.entry));
            set_theme(theme);
            core::saveanychange("0");
            derirBadgePickerPopup::show(c.pregnant);
            derirBadgePickerPopup::choose(c.entry);
            derirBadgePickerPopup::ok();
            EXPECT_EQ(pref("!bg!"), c.expected);
            EXPECT_EQ(core::prefs().actbadge, c.expected);
            EXPECT_EQ(pref("!ac!", "0"), "1") << "OK always marks the reminders";
            settle(300);
        }
    }
}

TEST_F(Pickers, BadgeWheelStartEntry) {
    struct Case {
        std::optional<std::string> stored;
        int pregnant;
        int entry;
    };
    // With two digits stored the second one counts here: "24" starts on entry 4, and "56" in a
    // pregnancy on entry 3, the place of kind 6. A value that is not offered, such as "2" in a
    // pregnancy, starts on entry 1, as do "0" and a missing key.
    const Case cases[] = {{"0", 0, 1}, {std::nullopt, 0, 1}, {"3", 0, 3}, {"24", 0, 4},
                          {"5", 1, 2}, {"56", 1, 3},         {"2", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("none") + (c.pregnant ? " pregnant" : ""));
        drop_pref("!bg!");
        if (c.stored)
            set_pref("!bg!", *c.stored);
        // The calculation is checked by itself first and then through the opened wheel, so a
        // failure shows which of the two went wrong.
        EXPECT_EQ(derirBadgePickerPopup::start_entry(core::db_getvaluepref("1", "!bg!", "1"), c.pregnant),
                  c.entry);
        derirBadgePickerPopup::show(c.pregnant);
        EXPECT_EQ(derirBadgePickerPopup::entry(), c.entry);
        derirBadgePickerPopup::hide();
        settle(300);
    }
}

TEST_F(Pickers, ClosingWithoutOkStoresNothing) {
    set_pref("!nft!", "7:0");
    core::loadbasicprefs();
    // Not reset between the rounds, as it has to stay 0 through all of them.
    int called = 0;
    struct Way {
        const char* label;
        std::function<void()> act;
    };
    const std::vector<Way> ways = {
        {"the back key", [] { press_key("back"); }},
        {"the menu key", [] { press_key("menu"); }},
        {"the close cross", [] { tap_object(find("close area")); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.label);
        derirTimePickerPopup::show([&] { ++called; });
        // Differs from the stored 7:00, so a closing that stored the wheel would be noticed.
        derirTimePickerPopup::choose(9, 15);
        // A touch on the dimming outside the panel does nothing.
        tap_at(20, 1000);
        settle(50);
        ASSERT_TRUE(derirTimePickerPopup::is_open());
        EXPECT_TRUE(ads::globals().popupIsOpen);
        w.act();
        settle(50);
        EXPECT_FALSE(derirTimePickerPopup::is_open());
        EXPECT_TRUE(ads::globals().popupIsOpen) << "the flag clears 250 ms after the pop-up closed";
        // 50 ms have passed since the closing, so this brings the total to 300 ms, beyond the
        // delay of the flag.
        settle(250);
        EXPECT_FALSE(ads::globals().popupIsOpen);
        EXPECT_EQ(pref("!nft!"), "7:0");
        EXPECT_EQ(called, 0);
    }
}

TEST_F(Pickers, ASecondShowBuildsNothingNew) {
    derirBadgePickerPopup::show(0);
    derirBadgePickerPopup::choose(3);
    const ObjectPtr first = find("badge picker");
    int called = 0;
    // The open picker is kept, but the callback is replaced: the first show() passed none, and
    // this one must run on OK.
    derirBadgePickerPopup::show(0, [&] { ++called; });
    EXPECT_EQ(find("badge picker"), first);
    EXPECT_EQ(derirBadgePickerPopup::entry(), 3) << "the open wheel stays where it was turned";
    derirBadgePickerPopup::ok();
    EXPECT_EQ(called, 1) << "the latest callback runs";
}

} // namespace
} // namespace remtest
