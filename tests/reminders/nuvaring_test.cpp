/*
 * The contraceptive ring schedule `pelun-nuvaring`: what its wheels show
 * and store, the switch, the insertion day kept when the schedule is
 * switched on, and the ring days that the calendar and the planner take
 * from it.
 */
#include "reminders/nuvaring.h"

#include "core/cycle.h"
#include "core/planner.h"
#include "reminders_fixture.h"

namespace remtest {
namespace {

using reminders::NuvaringScene;

// Sets the ring preferences, opens the schedule and turns its six wheels: year, month and day of
// insertion, then days in, years in and ring-free days. Wheel entries count from 1. The screen's
// button stores the wheels while the back and menu keys discard them, and the switch writes at
// once. The later tests pass the stored schedule on to the cycle calculation and the planner,
// which read the copy in core::prefs(), so core::loadbasicprefs() must run after the preferences
// are set.
class RingSchedule : public RemindersFixture {
  protected:
    NuvaringScene* screen() { return module<NuvaringScene>("pelun-nuvaring"); }
    void open_screen() { open("pelun-nuvaring"); }
    static void no_ring_keys() {
        for (const char* key : {"!nro!", "!nrd!", "!nrout!", "!nrin!"})
            drop_pref(key);
    }
    // Leaves by the way that stores the wheels; press_key() is the way that does not.
    void leave_by_button() {
        screen()->backBtnRelease();
        settle();
    }
};

TEST_F(RingSchedule, ThereAreNoKeysAtFirst) {
    for (const char* theme : {"50", "19"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        // Needed in each pass, because leaving by the button in the first pass has stored the date
        // and durations.
        no_ring_keys();
        open_screen();
        EXPECT_FALSE(screen()->switched_on());
        // Today, 21 days and 0 years in, 7 ring-free days.
        EXPECT_EQ(screen()->years()[static_cast<std::size_t>(screen()->wheel_entry(1) - 1)], 2026);
        EXPECT_EQ(screen()->wheel_entry(2), 1);
        EXPECT_EQ(screen()->wheel_entry(3), 15);
        // The day wheel starts at its zero entry, so 21 days stand at entry 22. The two wheels
        // after it have a label first, so 0 years stand at entry 2 and 7 days at entry 9.
        EXPECT_EQ(screen()->wheel_entry(4), 22);
        EXPECT_EQ(screen()->wheel_entry(5), 2);
        EXPECT_EQ(screen()->wheel_entry(6), 9);
        leave_by_button();
        EXPECT_EQ(scene(), "pelun-prefs");
        EXPECT_EQ(pref("!nrd!"), "2026-01-15");
        EXPECT_EQ(pref("!nrout!"), "21");
        EXPECT_EQ(pref("!nrin!"), "7");
        // Leaving stores the date and durations even with the schedule off, but does not create
        // the switch's own row.
        EXPECT_EQ(pref("!nro!"), "(none)");
        EXPECT_EQ(pref("!ac!", "0"), "1");
    }
}

TEST_F(RingSchedule, DurationsOnTheWheels) {
    struct Case {
        long long nrout, nrin;
        int in_days, in_years, free_days;
        long long stored_out, stored_in;
    };
    // A year counts as 365 days, so 400 splits into 1 year and 35 days. The years stop at 9, so
    // 3650 shows as 9 years and 365 days, which is also the largest duration: 5000 is cut to it.
    // Ring-free days end at 99 and negative values become 0.
    const Case cases[] = {
        {21, 7, 21, 0, 7, 21, 7},         {365, 7, 0, 1, 7, 365, 7},         {400, 0, 35, 1, 0, 400, 0},
        {3650, 99, 365, 9, 99, 3650, 99}, {5000, 150, 365, 9, 99, 3650, 99}, {-3, -1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nrout) + " in, " + std::to_string(c.nrin) + " free");
        const reminders::RingWheels w = reminders::ring_wheels_for(c.nrout, c.nrin);
        EXPECT_EQ(w.in_days, c.in_days);
        EXPECT_EQ(w.in_years, c.in_years);
        EXPECT_EQ(w.free_days, c.free_days);
        set_pref("!nrout!", std::to_string(c.nrout));
        set_pref("!nrin!", std::to_string(c.nrin));
        open_screen();
        EXPECT_EQ(screen()->wheel_entry(4), c.in_days + 1);
        EXPECT_EQ(screen()->wheel_entry(5), c.in_years + 2);
        EXPECT_EQ(screen()->wheel_entry(6), c.free_days + 2);
        leave_by_button();
        // The stored total is put together again from the wheels, such as 1 * 365 + 35 = 400, so
        // opening and leaving alters only values out of range.
        EXPECT_EQ(pref("!nrout!"), std::to_string(c.stored_out));
        EXPECT_EQ(pref("!nrin!"), std::to_string(c.stored_in));
    }
}

TEST_F(RingSchedule, TheLabelEntriesCountAsNothing) {
    open_screen();
    // The first entry of each duration wheel must be stored as 0, not as a negative number from
    // the label's offset.
    screen()->choose(4, 1);
    screen()->choose(5, 1);
    screen()->choose(6, 1);
    leave_by_button();
    EXPECT_EQ(pref("!nrout!"), "0");
    EXPECT_EQ(pref("!nrin!"), "0");
}

TEST_F(RingSchedule, TheYearWheelReachesNextYearAndTheStoredYear) {
    struct Case {
        const char* stored;
        int first, last;
    };
    // The wheel runs from 15 years before 2026 to one year after it, 2011 to 2027. A stored year
    // outside that range widens the nearer end: 2009 moves the start, 2031 the end.
    const Case cases[] = {{"2026-01-15", 2011, 2027}, {"2009-03-01", 2009, 2027}, {"2031-06-30", 2011, 2031}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        set_pref("!nrd!", c.stored);
        open_screen();
        ASSERT_FALSE(screen()->years().empty());
        EXPECT_EQ(screen()->years().front(), c.first);
        EXPECT_EQ(screen()->years().back(), c.last);
        leave_by_button();
        EXPECT_EQ(pref("!nrd!"), c.stored) << "leaving stores the day it showed";
    }
    // Next year can be chosen.
    set_pref("!nrd!", "2026-01-15");
    open_screen();
    // With entries counted from 1, the size of the list is its last entry, 2027. The month and day
    // stay as they were.
    screen()->choose(1, static_cast<int>(screen()->years().size()));
    leave_by_button();
    EXPECT_EQ(pref("!nrd!"), "2027-01-15");
}

TEST_F(RingSchedule, TheSwitch) {
    struct Case {
        const char* label;
        std::optional<std::string> nro;
        std::optional<std::string> nf;
        bool on_after;
        std::string nf_after;
    };
    // Switching off also takes the ring kind 3 out of the reminders, so "136" becomes "16", and a
    // missing row becomes "0". Switching on does not add the kind.
    const std::vector<Case> cases = {
        {"off with 136", "1", "136", false, "16"},
        {"off without kinds", "1", std::nullopt, false, "0"},
        {"on leaves the kinds", "0", "16", true, "16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        drop_pref("!nf!");
        if (c.nf)
            set_pref("!nf!", *c.nf);
        // Read without a check, so every case must give a value for the switch.
        set_pref("!nro!", *c.nro);
        open_screen();
        // Cleared after opening so that the mark checked below comes from the switch.
        core::saveanychange("0");
        screen()->toggle();
        EXPECT_EQ(screen()->switched_on(), c.on_after);
        EXPECT_EQ(pref("!nro!"), c.on_after ? "1" : "0");
        EXPECT_EQ(core::prefs().nuvaring, c.on_after ? "1" : "0");
        EXPECT_EQ(pref("!nf!"), c.nf_after);
        EXPECT_EQ(pref("!ac!", "0"), "1");
        EXPECT_TRUE(find(c.on_after ? "ring switch on" : "ring switch off"));
    }
}

TEST_F(RingSchedule, SwitchedOnWithoutADayKeepsTodayAsTheOrigin) {
    no_ring_keys();
    open_screen();
    screen()->toggle();
    EXPECT_EQ(pref("!nrd!"), "2026-01-15") << "stored at the moment it is switched on";
    // The back key leaves without storing the wheels, yet the origin stays.
    press_key("back");
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");
    // A week later the ring days still count from that day: the 15th and
    // every 28th day from it are insertion days.
    testsupport::use_virtual_clock(k_start + 7 * 86400);
    // Reloaded under the later clock: an origin taken from the current day would now be the 22nd
    // and not the 15th.
    core::loadbasicprefs();
    EXPECT_EQ(core::prefs().nuvaringdate, "2026-01-15");
    // No durations were stored, so the defaults of 21 and 7 apply. 12 February is 28 days after
    // the origin and starts a new ring, 5 February is day 21 and takes it out, and 19 February,
    // day 35, is neither.
    EXPECT_EQ(core::calc_actdaynuva(core::prefs().nuvaringdate, "2026-02-12"), "in");
    EXPECT_EQ(core::calc_actdaynuva(core::prefs().nuvaringdate, "2026-02-05"), "out");
    EXPECT_EQ(core::calc_actdaynuva(core::prefs().nuvaringdate, "2026-02-19"), "");
}

TEST_F(RingSchedule, TheKeysStoreNothingOfTheWheels) {
    set_pref("!nrd!", "2025-12-01");
    set_pref("!nrout!", "21");
    set_pref("!nrin!", "7");
    for (const char* key : {"back", "menu"}) {
        SCOPED_TRACE(key);
        open_screen();
        // These entries mean the 20th, 29 days in and 1 ring-free day. Each differs from the
        // stored value, so a key that stored a wheel would be noticed.
        screen()->choose(3, 20);
        screen()->choose(4, 30);
        screen()->choose(6, 3);
        EXPECT_TRUE(press_key(key));
        settle();
        EXPECT_EQ(scene(), "pelun-prefs");
        EXPECT_EQ(pref("!nrd!"), "2025-12-01");
        EXPECT_EQ(pref("!nrout!"), "21");
        EXPECT_EQ(pref("!nrin!"), "7");
    }
}

TEST_F(RingSchedule, RingDaysAreMarkedAndReminded) {
    // The schedule on from the 1st of January, 21 days in and 7 out; the
    // ring reminder on.
    set_pref("!nro!", "1");
    set_pref("!nrd!", "2026-01-01");
    set_pref("!nrout!", "21");
    set_pref("!nrin!", "7");
    set_pref("!nf!", "3");
    core::loadbasicprefs();
    // Removal on the 22nd, insertion on the 29th of January and the 26th of February.
    struct Day {
        const char* key;
        const char* what;
    };
    // Counted from 1 January, day 21 is the 22nd and day 28 the 29th; one round later, days 49 and
    // 56 are 19 and 26 February. The day after a removal has no mark.
    const Day days[] = {{"2026-01-22", "out"},
                        {"2026-01-29", "in"},
                        {"2026-02-19", "out"},
                        {"2026-02-26", "in"},
                        {"2026-01-23", ""}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.key);
        EXPECT_EQ(core::calc_actdaynuva(core::prefs().nuvaringdate, d.key), d.what);
    }
    core::setNotifications();
    std::vector<std::string> when;
    // Keeps only the ring alerts, compared as whole texts, and joins each with its local time so
    // that order, day and hour are checked together.
    for (const auto& n : notifications().scheduled())
        if (n.options.alert == core::lgformat(l10n::lg("lg_nf_nuvain"), "") ||
            n.options.alert == core::lgformat(l10n::lg("lg_nf_nuvaout"), ""))
            when.push_back(format_time("%Y-%m-%d %H:%M", n.due) + " " + n.options.alert);
    // Guards the two index reads below and asks for more than one round of ring reminders in the
    // plan.
    ASSERT_GE(when.size(), 4u);
    EXPECT_EQ(when[0], "2026-01-22 07:00 " + core::lgformat(l10n::lg("lg_nf_nuvaout"), ""));
    EXPECT_EQ(when[1], "2026-01-29 07:00 " + core::lgformat(l10n::lg("lg_nf_nuvain"), ""));
    // With the schedule switched off there are none.
    open_screen();
    screen()->toggle();
    // The phone keeps its earlier notifications until they are planned again, so this call has to
    // come between the switch and the check.
    core::setNotifications();
    for (const auto& n : notifications().scheduled())
        EXPECT_EQ(n.options.alert.find(l10n::lg("lg_nf_nuvain")), std::string::npos);
}

} // namespace
} // namespace remtest
