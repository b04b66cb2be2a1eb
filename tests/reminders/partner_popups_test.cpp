/*
 * The pop-ups of the partner reminder service with the layer switched live
 * (and dormant): the reminder offer, the in-app reminder dialog and the
 * introduction; each with its buttons, its keys, its dimming and its events.
 */
#include "reminders_fixture.h"

namespace remtest {
namespace {

using namespace reminders;

// Shows the partner pop-ups over the calendar scene and checks what an answer leaves behind:
// stored digits, database entries, calls to the service, event labels and the scene reached. A
// test that needs the layer calls set_live(true) first, because show() returns nothing while it is
// dormant. It then taps a named object or presses a key and settles before checking. The pop-ups
// are reached through static functions and share one dimming and one pop-up flag, so a round that
// is followed by another waits some 300 ms for the closing to finish.
class PartnerPopups : public RemindersFixture {
  protected:
    void SetUp() override {
        RemindersFixture::SetUp();
        // Accepting an offer leads to derir-notification, so a screen of that name has to exist
        // for the scene change to arrive.
        app::register_placeholders({"derir-notification", "derir-introduction"});
        // The stand-in screens under the pop-ups take no keys, as the screens
        // with pop-ups ignore them while one is open.
        open_keyless("pelun");
    }
    // The flag is 0 just while the scene opens and 1 again before a pop-up is shown, so a key
    // press reaches the pop-up and not the scene below it.
    void open_keyless(const std::string& name) {
        app::state().androidbackbutton = 0;
        open(name);
        app::state().androidbackbutton = 1;
    }
    // Takes back the placeholders of SetUp before the base fixture is torn down. The names here
    // have to match the ones registered there.
    void TearDown() override {
        for (const char* name : {"derir-notification", "derir-introduction"})
            app::unregister_module(name);
        RemindersFixture::TearDown();
    }
    // Counts the pill entries of 2026-01-15, the day on which the tests' clock starts. A query
    // without a result row gives -1, so it cannot pass for "no entries".
    static int pill_entries() {
        auto count = core::db().prepare("SELECT COUNT(*) FROM data WHERE kind = ? AND day = ?");
        count.bind(1, "!tp!");
        count.bind(2, "2026-01-15");
        return count.step() ? std::stoi(count.text(0)) : -1;
    }
};

// Relies on the layer being dormant from the start, as set_live() is not called here. A refused
// offer must leave no event and no dimming.
TEST_F(PartnerPopups, TheOfferIsNotShownWhileDormant) {
    for (const char* type : {"pill", "period"})
        EXPECT_FALSE(derirHookPopup::show(type));
    EXPECT_FALSE(derirHookPopup::is_open());
    EXPECT_TRUE(m_analytics.events.empty()) << "nothing sent";
    EXPECT_FALSE(ui::touchBlocker::rectangle());
}

TEST_F(PartnerPopups, AcceptingAnOfferSwitchesTheReminderOn) {
    set_live(true);
    struct Case {
        const char* type;
        std::optional<std::string> stored;
        std::string expected;
    };
    // The digit of the type is appended unless it is there already: the pill adds 6, the period 1
    // and ovulation 2. A missing key counts as "0" and gives "06", an empty one gives "6", and
    // "16" stays as it is.
    const std::vector<Case> cases = {{"pill", std::nullopt, "06"},
                                     {"pill", "", "6"},
                                     {"pill", "16", "16"},
                                     {"period", "6", "61"},
                                     {"ovulation", "6", "62"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored.value_or("none"));
        // Accepting leaves for another scene, so the calendar has to be opened again for each
        // case.
        open_keyless("pelun");
        // Dropped and not written empty, because the two lead to different results.
        drop_pref("!nf!");
        if (c.stored)
            set_pref("!nf!", *c.stored);
        // Cleared right before the offer, so the labels compared below are those of this round
        // alone, in the order shown, then accepted.
        m_analytics.events.clear();
        ASSERT_TRUE(derirHookPopup::show(c.type));
        tap_object(find("offer accept"));
        settle();
        EXPECT_FALSE(derirHookPopup::is_open());
        EXPECT_EQ(pref("!nf!"), c.expected);
        EXPECT_EQ(core::prefs().actnotification, c.expected);
        EXPECT_EQ(scene(), "derir-notification") << "the calendar leaves for the reminder settings";
        EXPECT_EQ(m_analytics.labels(),
                  (std::vector<std::string>{std::string("EVENT_NAME_REMINDER_HOOK_SHOWN") + c.type,
                                            std::string("EVENT_NAME_REMINDER_HOOK_ACCEPTED") + c.type}));
    }
}

// The choice is kept under a key of its own type, which is why switching off the pill offer leaves
// the period offer alone. It stops later offers but does not disable the buttons of the open one.
TEST_F(PartnerPopups, AskMeLaterOffStopsThatOffer) {
    set_live(true);
    ASSERT_TRUE(derirHookPopup::show("pill"));
    tap_object(find("ask me later on"));
    settle(50);
    EXPECT_EQ(pref("!neurahookpill!", "0"), "0");
    EXPECT_TRUE(find("ask me later off")) << "the switch flips and the pop-up stays";
    tap_object(find("offer accept"));
    settle();
    EXPECT_EQ(pref("!neurahookpill!", "0"), "0") << "accepting after the switch keeps it";
    // Looks for the digit anywhere in the string, since this test sets no starting value.
    EXPECT_NE(pref("!nf!").find('6'), std::string::npos) << "and switches the reminder on";
    // Lets the accepted offer finish closing, so that the refusal below comes from the switch and
    // not from a pop-up still on its way out.
    settle(300);
    open_keyless("pelun");
    EXPECT_FALSE(derirHookPopup::show("pill")) << "never offered again";
    EXPECT_TRUE(derirHookPopup::show("period")) << "another type still is";
}

// Declining and touching the background report an event of their own, while the two keys close the
// offer silently and leave just the SHOWN event.
TEST_F(PartnerPopups, DecliningCancellingAndTheKeys) {
    set_live(true);
    struct Way {
        const char* label;
        std::function<void()> act;
        std::vector<std::string> events;
    };
    const std::vector<Way> ways = {
        {"decline", [] { tap_object(find("offer decline")); }, {"SHOWN", "DISMISSED"}},
        {"the dimmed background", [] { tap_at(20, 1000); }, {"SHOWN", "CANCELED"}},
        {"the back key", [] { press_key("back"); }, {"SHOWN"}},
        {"the menu key", [] { press_key("menu"); }, {"SHOWN"}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.label);
        // An accepted period offer would turn this into "61", so an unchanged "6" proves that none
        // of these ways accepts.
        set_pref("!nf!", "6");
        m_analytics.events.clear();
        ASSERT_TRUE(derirHookPopup::show("period"));
        w.act();
        settle(50);
        EXPECT_FALSE(derirHookPopup::is_open());
        EXPECT_FALSE(ui::touchBlocker::rectangle());
        // The table holds the middle part of a label: "SHOWN" becomes
        // "EVENT_NAME_REMINDER_HOOK_SHOWNperiod".
        std::vector<std::string> expected;
        for (const auto& e : w.events)
            expected.push_back("EVENT_NAME_REMINDER_HOOK_" + e + "period");
        EXPECT_EQ(m_analytics.labels(), expected);
        EXPECT_EQ(pref("!nf!"), "6") << "nothing stored";
        EXPECT_EQ(scene(), "pelun");
        settle(300);
    }
}

// A second show() returns the group that is already open, so a result that is not null does not
// mean that the requested type is on screen; offer_type() tells which one is.
TEST_F(PartnerPopups, AnOpenOfferKeepsItsType) {
    set_live(true);
    GroupPtr first = derirHookPopup::show("pill");
    ASSERT_TRUE(first);
    EXPECT_EQ(derirHookPopup::show("period"), first);
    EXPECT_EQ(derirHookPopup::offer_type(), "pill");
    EXPECT_EQ(text_of("offer title"), l10n::lg("lg_derirPillTitle"));
}

TEST_F(PartnerPopups, TheDialogNeedsTheLayerLiveOutsideTheSimulator) {
    EXPECT_FALSE(derirNotificationPopup::show("pill"));
    // The second argument makes the device a simulator. The refusal has to be checked before this
    // call, as the layer stays dormant throughout.
    use_device("android", true);
    EXPECT_TRUE(derirNotificationPopup::show("pill")) << "the simulator shows it all the same";
}

// The titles are computed from the clock and the recorded cycle without opening a dialog.
TEST_F(PartnerPopups, DialogTitles) {
    set_live(true);
    EXPECT_TRUE(core::db_insert("2026-01-05", "!sp!", ""));
    core::loadbasicprefs();
    struct Case {
        double day; // days after the 15th of January
        const char* type;
        std::string title;
    };
    // Cycle 28 days from the 5th: the next period on the 2nd of February,
    // the ovulation on the 19th of January.
    const std::vector<Case> cases = {
        {0, "pill", "Time to take your pill!"},
        {18, "period", "Period is expected to start today for you"},
        {17, "period", "Period is expected to start tomorrow for you"},
        {15, "period", "Period is expected to start in 3 days for you"},
        {0, "ovulation", "Ovulation is expected to start in 4 days for you"},
        {0, "something else", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Set from k_start each time, so the offsets of the cases do not add up.
        testsupport::use_virtual_clock(k_start + c.day * 86400);
        EXPECT_EQ(derirNotificationPopup::title_for(c.type), c.title);
    }
}

TEST_F(PartnerPopups, ConfirmingThePillRecordsItAndLeadsToTheCalendar) {
    set_live(true);
    // Starts away from the calendar, so that the first round proves a change of scene.
    open_keyless("pelun-prefs");
    // The second round meets the entry of the first: the count stays at 1, yet the event is sent
    // again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        m_analytics.events.clear();
        ASSERT_TRUE(derirNotificationPopup::show("pill"));
        tap_object(find("reminder confirm"));
        settle();
        EXPECT_FALSE(derirNotificationPopup::is_open());
        EXPECT_EQ(pill_entries(), 1) << "written once; a second confirm updates it";
        EXPECT_EQ(scene(), "pelun");
        EXPECT_EQ(m_analytics.labels(),
                  (std::vector<std::string>{"EVENT_NAME_REMINDER_DONE_FROM_DIALOGpill"}));
        settle(300);
    }
}

TEST_F(PartnerPopups, DialogAnswersAtTheService) {
    set_live(true);
    // The service is started and given time before a reminder is set, so that the answers below
    // have a period reminder to act on.
    reminders::derirManager().start();
    settle(2000);
    sdk::derir_sdk().setReminder({{"reminderType", "period"}, {"snoozeMins", 60}, {"day", 16}});
    open_keyless("pelun-prefs");
    struct Way {
        const char* label;
        std::function<void()> act;
        std::vector<std::string> ops;
        std::vector<std::string> events;
    };
    // A touch outside snoozes at the service just as the snooze button does and differs only in
    // its event. The back key closes the dialog without telling the service or sending an event.
    const std::vector<Way> ways = {
        {"dismiss",
         [] { tap_object(find("reminder confirm")); },
         {"clearNotification"},
         {"EVENT_NAME_REMINDER_DONE_FROM_DIALOGperiod"}},
        {"snooze",
         [] { tap_object(find("reminder snooze")); },
         {"clearNotification", "snoozeReminder"},
         {"EVENT_NAME_REMINDER_SNOOZE_FROM_DIALOGperiod"}},
        {"outside",
         [] { tap_at(20, 1000); },
         {"clearNotification", "snoozeReminder"},
         {"EVENT_NAME_REMINDER_CANCEL_FROM_DIALOGperiod"}},
        {"the back key", [] { press_key("back"); }, {}, {}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.label);
        // The call log runs on through the rounds, so a round compares just the calls from this
        // index onwards.
        const std::size_t before = sdk::derir_sdk().calls().size();
        m_analytics.events.clear();
        ASSERT_TRUE(derirNotificationPopup::show("period"));
        w.act();
        settle(50);
        EXPECT_FALSE(derirNotificationPopup::is_open());
        std::vector<std::string> ops;
        for (std::size_t i = before; i < sdk::derir_sdk().calls().size(); ++i)
            ops.push_back(sdk::derir_sdk().calls()[i].op);
        EXPECT_EQ(ops, w.ops);
        EXPECT_EQ(m_analytics.labels(), w.events);
        EXPECT_EQ(scene(), "pelun-prefs") << "period and ovulation leave the scene as it is";
        // Confirming a period reminder must not write a pill entry.
        EXPECT_EQ(pill_entries(), 0);
        settle(300);
    }
}

// The reminder on screen wins: its type and title stay, so an answer cannot be booked on a
// reminder the user has not seen.
TEST_F(PartnerPopups, ASecondDialogKeepsTheFirstReminder) {
    set_live(true);
    GroupPtr first = derirNotificationPopup::show("pill");
    EXPECT_EQ(derirNotificationPopup::show("period"), first);
    EXPECT_EQ(derirNotificationPopup::open_type(), "pill");
    EXPECT_EQ(text_of("reminder title"), "Time to take your pill!");
}

// Dimming and flag belong to whichever pop-up is open, so hide() on a closed dialog must not touch
// them.
TEST_F(PartnerPopups, ClosingAPopUpThatIsNotOpenLeavesAnotherOne) {
    set_live(true);
    ASSERT_TRUE(derirHookPopup::show("pill"));
    // The service reports an answer to its notification while no dialog is open.
    derirNotificationPopup::hide();
    // Waits before checking, because a flag cleared with a delay would still look right
    // immediately after the call.
    settle(300);
    EXPECT_TRUE(ui::touchBlocker::rectangle()) << "the offer keeps its dimming";
    EXPECT_TRUE(ads::globals().popupIsOpen) << "and the pop-up flag";
}

// Works without set_live(), so the introduction does not depend on the layer. The pop-up does not
// change the scene itself; it hands the name of the target screen to the callback.
TEST_F(PartnerPopups, TheIntroductionLeadsToTheSignUp) {
    std::string asked;
    const GroupPtr popup = derirValueIntroductionPopup::show([&](const std::string& s) { asked = s; });
    ASSERT_TRUE(popup);
    // The buttons do nothing in the first 200 ms, the dimming never.
    tap_object(find("introduction continue"));
    settle(20);
    EXPECT_TRUE(derirValueIntroductionPopup::is_open());
    tap_at(20, 1000);
    // Brings the time since opening to about 220 ms, past the 200 ms in which the first tap was
    // ignored.
    settle(200);
    EXPECT_TRUE(derirValueIntroductionPopup::is_open());
    tap_object(find("introduction continue"));
    settle(50);
    EXPECT_FALSE(derirValueIntroductionPopup::is_open());
    EXPECT_EQ(asked, "derir-introduction");
}

// Closing, the back key and continuing without a callback all end on the same scene, the last
// because nobody is there to receive the target's name.
TEST_F(PartnerPopups, TheIntroductionsOtherWaysOut) {
    struct Way {
        const char* label;
        std::function<void()> act;
    };
    const std::vector<Way> ways = {
        {"close", [] { tap_object(find("close area")); }},
        {"back key", [] { press_key("back"); }},
        {"continue without a callback", [] { tap_object(find("introduction continue")); }}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.label);
        derirValueIntroductionPopup::show();
        // Without this wait the continue button would still ignore the tap.
        settle(250);
        w.act();
        settle(50);
        EXPECT_FALSE(derirValueIntroductionPopup::is_open());
        EXPECT_EQ(scene(), "pelun");
        settle(300);
    }
}

} // namespace
} // namespace remtest
