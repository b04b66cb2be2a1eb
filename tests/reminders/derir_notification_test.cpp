/*
 * The reminder settings screen `derir-notification`: the kinds it switches,
 * the days-before steppers, the badge label, the time display, where it
 * leads, and that opening and leaving plan the phone's notifications.
 */
#include "reminders/derir_notification.h"

#include "core/planner.h"
#include "core/text.h"
#include "reminders_fixture.h"

namespace remtest {
namespace {

// Seeds preferences and diary rows, opens the reminder settings scene, then works it through its
// own methods or the device keys. Results are read back from the stored preference, its loaded
// copy in core::prefs(), the drawn nodes and the notifications the phone holds. Preferences and
// diary rows that shape the screen must be in place before open_screen(), because opening reads
// them and may correct them. Loops reuse one database, so each pass sets or drops the rows its
// case depends on.
class NotificationScreen : public RemindersFixture {
  protected:
    // Looked up anew on each call, so a loop that reopens the scene does not hold a pointer from
    // an earlier visit.
    reminders::DerirNotificationScene* screen() {
        return module<reminders::DerirNotificationScene>("derir-notification");
    }
    void open_screen() { open("derir-notification"); }
    // A diary with a period start, so that period and ovulation reminders exist.
    static void with_period() { EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", "")); }
    // The entry lies before the fixture's day, 15 January 2026, so the diary counts as pregnant
    // when the screen opens.
    static void pregnant() { EXPECT_TRUE(core::db_insert("2025-12-01", "!pr!", "")); }
    // Matches a part of the alert, so wording around the phrase does not matter; an empty text
    // would count every notification.
    int planned_with_text(const std::string& text) {
        int n = 0;
        for (const auto& note : notifications().scheduled())
            if (note.options.alert.find(text) != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(NotificationScreen, KindsSwitchOnAndOff) {
    struct Case {
        const char* label;
        std::optional<std::string> stored;
        std::vector<std::string> taps;
        std::string expected;
    };
    // Each character of the stored value is one kind: 6 the pill, 1 the period, 2 the ovulation.
    // Switching off removes every copy of the digit, switching on appends it, so "126" becomes
    // "26" and then "261". A missing row starts as "0", which is why the pill gives "06".
    const std::vector<Case> cases = {
        {"no row, the pill on", std::nullopt, {"pill"}, "06"},
        {"no row, the pill on and off", std::nullopt, {"pill", "pill"}, "0"},
        {"the period off", "126", {"period"}, "26"},
        {"the period off and on again", "126", {"period", "period"}, "261"},
        {"every occurrence goes", "1612", {"period"}, "62"},
        {"the ovulation on", "6", {"ovulation"}, "62"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the previous case left, so that a case without a value really starts
        // without a row.
        drop_pref("!nf!");
        if (c.stored)
            set_pref("!nf!", *c.stored);
        open_screen();
        // Clears the change mark after opening, so that the "1" expected below can only come from
        // the taps.
        core::saveanychange("0");
        for (const auto& row : c.taps)
            screen()->toggle(row);
        EXPECT_EQ(pref("!nf!"), c.expected);
        EXPECT_EQ(core::prefs().actnotification, c.expected);
        EXPECT_EQ(pref("!ac!", "0"), "1") << "the reminders are marked for planning";
        // The first tap picks the digit to look for, which works because each case taps one row
        // only. Two taps on the pill end in "0", which holds no '6', so the switch must be off.
        const bool on = c.expected.find(c.taps.front() == "pill"     ? '6'
                                        : c.taps.front() == "period" ? '1'
                                                                     : '2') != std::string::npos;
        EXPECT_NE(image_of(c.taps.front() + " switch").find(on ? "switch_on.png" : "switch_off.png"),
                  std::string::npos);
    }
}

TEST_F(NotificationScreen, TheRowsFollowPregnancyRingAndDevice) {
    struct Case {
        const char* label;
        bool pregnant;
        bool ring;
        std::string device;
        bool simulator;
        std::vector<std::string> shown;
    };
    // The badge row needs an iPhone or the simulator, the ring row needs the ring schedule, and a
    // pregnancy puts the due date and week rows in place of period and ovulation.
    const std::vector<Case> cases = {
        {"Android", false, false, "android", false, {"pill", "period", "ovulation", "footer", ""}},
        {"the Android simulator has a badge",
         false,
         false,
         "android",
         true,
         {"pill", "period", "ovulation", "badge", "footer", ""}},
        {"iPhone", false, false, "iphone", false, {"pill", "period", "ovulation", "badge", "footer", ""}},
        {"the ring schedule on",
         false,
         true,
         "iphone",
         false,
         {"pill", "period", "ovulation", "nuvaring", "badge", "footer", ""}},
        {"pregnant",
         true,
         false,
         "iphone",
         false,
         {"pill", "pregDueDate", "pregWeek", "badge", "footer", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        use_device(c.device, c.simulator);
        // Empties the diary before the optional pregnancy entry, so the cases do not depend on
        // their order.
        core::db().prepare("DELETE FROM data").step();
        if (c.pregnant)
            pregnant();
        set_pref("!nro!", c.ring ? "1" : "0");
        open_screen();
        std::vector<std::string> shown;
        // Height alone tells a shown row from a hidden one, since hidden rows keep their place in
        // the list.
        for (const auto& row : screen()->table()->rows())
            if (row.height > 0)
                shown.push_back(row.id);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(screen()->table()->rows().size(), reminders::DerirNotificationScene::row_ids().size())
            << "a row not shown stays in the list without height";
        EXPECT_FALSE(find("header title")) << "no partner header while the service is dormant";
    }
}

TEST_F(NotificationScreen, StepperStaysWithinOneToSeven) {
    with_period();
    set_pref("!nfd!", "12");
    set_pref("!nfod!", "1");
    open_screen();
    EXPECT_EQ(pref("!nfd!"), "7") << "an older screen's 12 is cut to 7 when the screen opens";
    EXPECT_EQ(text_of("period days"), "7");
    // A button that cannot move the number further is drawn at half opacity: at 7 that is plus,
    // while minus stays full.
    EXPECT_DOUBLE_EQ(find("period plus")->alpha, 0.5);
    EXPECT_DOUBLE_EQ(find("period minus")->alpha, 1);
    struct Step {
        const char* row;
        int by;
        const char* key;
        const char* stored;
    };
    // The steps build on each other. The period stays at 7 on plus and then drops to 6; the
    // ovulation stays at 1 on minus and then rises to 2.
    const Step steps[] = {
        {"period", 1, "!nfd!", "7"},
        {"period", -1, "!nfd!", "6"},
        {"ovulation", -1, "!nfod!", "1"},
        {"ovulation", 1, "!nfod!", "2"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.row) + " " + std::to_string(s.by));
        // Cleared before every step, because even a step stopped at the limit, such as 7 plus 1,
        // must set the mark again.
        core::saveanychange("0");
        screen()->step(s.row, s.by);
        EXPECT_EQ(pref(s.key), s.stored);
        EXPECT_EQ(pref("!ac!", "0"), "1");
        EXPECT_EQ(text_of(std::string(s.row) + " days"), s.stored);
    }
    // The loaded copy holds the numbers as integers and must follow the stored text.
    EXPECT_EQ(core::prefs().NfDays, 6);
    EXPECT_EQ(core::prefs().NfOvuDays, 2);
}

TEST_F(NotificationScreen, TheOvulationStepperShowsTheDaysTheRemindersUse) {
    with_period();
    set_pref("!nfd!", "3");
    // Without its own row the ovulation falls back to the period's 3. The first step then writes 3
    // + 1 = 4 under the ovulation key and leaves the period alone.
    drop_pref("!nfod!");
    open_screen();
    EXPECT_EQ(text_of("ovulation days"), "3") << "never set: the period's number serves both";
    screen()->step("ovulation", 1);
    EXPECT_EQ(pref("!nfod!"), "4");
    EXPECT_EQ(text_of("period days"), "3");
}

TEST_F(NotificationScreen, BadgeLabelFitsThePregnancyState) {
    struct Case {
        const char* stored;
        bool pregnant;
        int entry;
        bool reset;
    };
    // A kind that does not fit, such as "2" in a pregnancy or "6" outside one, falls back to entry
    // 1 and asks for a reset. "0" and an empty value also give entry 1, but without a reset, as
    // there is nothing to correct.
    const Case cases[] = {
        {"1", false, 1, false}, {"2", false, 2, false}, {"34", false, 3, false}, {"6", false, 1, true},
        {"2", true, 1, true},   {"5", true, 5, false},  {"0", true, 1, false},   {"", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stored ") + c.stored + (c.pregnant ? " pregnant" : ""));
        const reminders::BadgeLabel label = reminders::badge_label_for(c.stored, c.pregnant);
        EXPECT_EQ(label.entry, c.entry);
        EXPECT_EQ(label.reset, c.reset);
    }
    // On the screen a kind that does not fit is stored as "0".
    use_device("iphone");
    // The entry has to precede opening, because the misfit is corrected while the screen opens.
    // The iPhone is chosen since a plain Android device shows no badge row.
    pregnant();
    set_pref("!bg!", "2");
    open_screen();
    EXPECT_EQ(pref("!bg!"), "0");
    EXPECT_EQ(core::prefs().actbadge, "0");
    EXPECT_EQ(text_of("badge label"), "None");
}

TEST_F(NotificationScreen, TimeShowsTwoDigitsInTheUsersDigits) {
    struct Case {
        const char* stored;
        const char* language;
        const char* hour;
        const char* minute;
    };
    // Single digits are padded, so "7:5" shows as 07 and 05. In language 3 the expected texts are
    // the UTF-8 bytes of that language's own digits, two bytes for each digit.
    const Case cases[] = {
        {"7:5", "1", "07", "05"},
        {"07:05", "1", "07", "05"},
        {"21:30", "3", "\xd9\xa2\xd9\xa1", "\xd9\xa3\xd9\xa0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        set_pref("!nft!", c.stored);
        set_pref("!la!", c.language);
        // The stored row and the loaded copy are separate, so the language is set in both.
        core::prefs().actlanguage = c.language;
        open_screen();
        EXPECT_EQ(text_of("reminder hour"), c.hour);
        EXPECT_EQ(text_of("reminder minute"), c.minute);
    }
    // Stored values keep ASCII digits in language 3.
    screen()->step("period", -1);
    // This test stores no day count, so the step goes from the default 5 down to 4.
    EXPECT_EQ(pref("!nfd!"), "4");
    EXPECT_EQ(text_of("period days"), "\xd9\xa4");
}

TEST_F(NotificationScreen, LeavesForWhereTheUserCameFrom) {
    struct Case {
        const char* from;
        const char* target;
    };
    // The screen returns to the scene it was opened from, except that the sign-up scene is passed
    // over in favour of "pelun".
    const Case cases[] = {
        {"pelun", "pelun"}, {"pelun-prefs", "pelun-prefs"}, {"derir-introduction", "pelun"}};
    // A placeholder is enough here, as the scene only has to count as the previous one. It is
    // unregistered after the loop so that it does not reach later tests.
    app::register_placeholders({"derir-introduction"});
    for (const auto& c : cases) {
        for (const char* way : {"button", "key"}) {
            SCOPED_TRACE(std::string(c.from) + " by the " + way);
            // Opened first so that it becomes the scene the settings screen remembers as its
            // origin.
            open(c.from);
            open_screen();
            if (std::string(way) == "button")
                screen()->backBtnRelease();
            else
                EXPECT_TRUE(press_key("back"));
            settle();
            EXPECT_EQ(scene(), c.target);
        }
    }
    app::unregister_module("derir-introduction");
    // The menu key leads where the back key does.
    open("pelun");
    open_screen();
    EXPECT_TRUE(press_key("menu"));
    settle();
    EXPECT_EQ(scene(), "pelun");
}

TEST_F(NotificationScreen, TheBackKeyWhileAPickerIsOpenClosesOnlyThePicker) {
    open("pelun-prefs");
    open_screen();
    screen()->open_time_picker();
    ASSERT_TRUE(reminders::derirTimePickerPopup::is_open());
    press_key("back");
    // A short wait shows that the first press took effect on the picker and started no scene
    // change. The longer wait below lets the closing finish before the second press, which then
    // leaves the screen.
    settle(100);
    EXPECT_FALSE(reminders::derirTimePickerPopup::is_open());
    EXPECT_EQ(scene(), "derir-notification");
    settle(300);
    press_key("back");
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
}

TEST_F(NotificationScreen, OpeningAndLeavingPlanTheReminders) {
    with_period();
    set_pref("!nf!", "6");
    // Dropping this row makes the coming visit count as the first one.
    drop_pref("!setnot!", "0");
    // The planner takes the kinds from the mirror, as the app has them loaded.
    core::loadbasicprefs();
    open("pelun-prefs");
    open_screen();
    // The first visit plans without the come-back notices; from then on they come.
    EXPECT_EQ(pref("!setnot!", "0"), "1");
    EXPECT_EQ(planned_with_text(l10n::lg("lg_n_whereu")), 0);
    EXPECT_EQ(planned_with_text(l10n::lg("lg_n_takep")), 44) << "the pill fills the plan from tomorrow on";
    // k_start is 10:00, so 21 hours later is 7:00 the next day.
    EXPECT_EQ(notifications().scheduled().front().due, k_start + 21 * 3600) << "tomorrow at 7:00";
    // Adds the period to the pill. The new plan is checked only after leaving, which is when it is
    // made again.
    screen()->toggle("period");
    screen()->backBtnRelease();
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(planned_with_text(l10n::lg("lg_n_whereu")), 1) << "leaving plans again, with the notices";
    EXPECT_GT(planned_with_text(l10n::lg("lg_n_pstarttoday")), 0) << "the period reminder is planned";
    // What the phone holds is exactly the plan the planner computes.
    // (The come-back notices count from the planning time, a moment ago:
    // the times are compared to the minute.)
    const double now = Runtime::get().clock().epoch_seconds();
    auto minute = [](double t) { return std::floor(t / 60); };
    std::vector<std::pair<double, std::string>> planned, held;
    // The planner gives delays from now while the phone holds absolute times, so the delay is
    // added to one clock reading before both are cut to whole minutes.
    for (const auto& n : core::plan_notifications())
        planned.emplace_back(minute(now + n.delay), n.options.alert);
    for (const auto& n : notifications().scheduled())
        held.emplace_back(minute(n.due), n.options.alert);
    // Sorting takes the order out of the comparison, yet a missing or doubled notification still
    // makes the lists differ.
    std::sort(planned.begin(), planned.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(planned, held);
}

TEST_F(NotificationScreen, ResumeUnderThePasscodeClosesThePickersFirst) {
    open_screen();
    screen()->open_badge_picker();
    ASSERT_TRUE(reminders::derirBadgePickerPopup::is_open());
    set_pref("!pw!", "1234", "0");
    // The checks come straight after the event, without settle(), so the picker and its dimming
    // must be gone before the handler returns and not after an animation.
    system_event("applicationResume");
    EXPECT_FALSE(reminders::derirBadgePickerPopup::is_open());
    EXPECT_FALSE(ui::touchBlocker::rectangle()) << "no dimming stays over the lock screen";
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
}

TEST_F(NotificationScreen, ToggleKindTable) {
    struct Case {
        const char* kinds;
        char digit;
        const char* expected;
    };
    // "606" loses both sixes and keeps "0", while a digit not yet there goes to the end, as in
    // "13" to "132".
    const Case cases[] = {{"", '6', "6"}, {"0", '6', "06"}, {"606", '6', "0"}, {"13", '2', "132"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        EXPECT_EQ(reminders::toggle_kind(c.kinds, c.digit), c.expected);
    }
}

} // namespace
} // namespace remtest
