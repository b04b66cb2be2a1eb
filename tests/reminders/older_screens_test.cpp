/*
 * The older list-based reminder screens: they write the same keys as the
 * reminder settings, offer the rows that fit today's state, and their keys
 * leave without storing a wheel.
 */
#include "reminders/older_screen.h"

#include "reminders_fixture.h"

namespace remtest {
namespace {

using namespace reminders;

// Drives the older reminder scenes through their own objects and then compares the stored keys
// with the in-memory mirrors in core::prefs() and with the scene reached. A test writes its keys
// first and calls core::loadbasicprefs() where the mirrors have to match them, then opens a scene
// by name, acts on its module and settles before reading anything. The change mark "!ac!" is put
// back to "0" just before the action, so a "1" read afterwards comes from that action alone. Kinds
// are kept as a string of digits, the badge as a single one.
class OlderScreens : public RemindersFixture {
  protected:
    NotificationTypeScene* kinds() { return module<NotificationTypeScene>("pelun-notification-type"); }
    // The texts of the list's rows in display order.
    std::vector<std::string> row_texts(const OlderReminderScene& screen) {
        // Rows are told apart by the names of their parts, not by translated text: a part sits two
        // levels below its row and is called "row " plus a digit, so "row 3" gives "3". Other
        // parts of a row are passed over.
        std::vector<std::string> out;
        const auto& list = screen.list();
        // Rows are counted from 1. A screen without a list ends the loop at once and returns an
        // empty vector, which then fails the comparison instead of crashing.
        for (int i = 1; list && i <= list->row_count(); ++i)
            if (GroupPtr row = list->row_at(i))
                for (const ObjectPtr& child : row->children())
                    if (child->kind() == DisplayObject::Kind::Group)
                        for (const ObjectPtr& part : std::static_pointer_cast<Group>(child)->children())
                            if (part->name.rfind("row ", 0) == 0)
                                out.push_back(part->name.substr(4));
        return out;
    }
};

// Tapping a kind adds its digit to the stored string or takes it out again. Without a stored key
// the string starts from "0", so tapping 1 gives "01" and a second tap "0". From "16", tapping 1
// leaves "6" and tapping 6 leaves an empty string, which is stored as such.
TEST_F(OlderScreens, KindRowsSwitchTheirDigit) {
    struct Case {
        const char* label;
        std::optional<std::string> stored;
        std::vector<int> taps;
        std::vector<std::string> after;
    };
    // The two lists run in parallel: entry i of the last one is the value expected after tap i, so
    // they need the same length.
    const std::vector<Case> cases = {
        {"no row", std::nullopt, {1, 1}, {"01", "0"}},
        {"16", "16", {1, 6}, {"6", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Dropped first, so the case without a stored value really runs without the key and does
        // not inherit the digits of the case before.
        drop_pref("!nf!");
        if (c.stored)
            set_pref("!nf!", *c.stored);
        open("pelun-notification-type");
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            // Reset inside the loop: otherwise the mark of the first tap would hide a second tap
            // that sets none.
            core::saveanychange("0");
            // The scene is looked up again for every tap, because a tap opens the screen anew and
            // a pointer kept from before could belong to the old one.
            kinds()->tap_kind(c.taps[i]);
            settle();
            EXPECT_EQ(scene(), "pelun-notification-type") << "the screen opens again";
            EXPECT_EQ(pref("!nf!"), c.after[i]);
            EXPECT_EQ(core::prefs().actnotification, c.after[i]);
            EXPECT_EQ(pref("!ac!", "0"), "1");
        }
    }
}

// Kind 3 is offered with the ring schedule on, kinds 4 and 5 replace 1 and 2 in a pregnancy, and 6
// is there in all three cases. The badge rows depend on the pregnancy alone: 5 and 6 take the
// place of 2, 3 and 4.
TEST_F(OlderScreens, OfferedRows) {
    struct Case {
        const char* label;
        bool pregnant;
        bool ring;
        std::vector<std::string> kinds;
        std::vector<std::string> badges;
    };
    const std::vector<Case> cases = {
        {"not pregnant", false, false, {"1", "2", "6"}, {"1", "2", "3", "4"}},
        {"the ring schedule on", false, true, {"1", "2", "3", "6"}, {"1", "2", "3", "4"}},
        {"pregnant", true, false, {"4", "5", "6"}, {"1", "5", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The pregnancy comes from an entry in the data table, so the table is emptied for each
        // case and the order of the cases does not matter.
        core::db().prepare("DELETE FROM data").step();
        if (c.pregnant) {
            EXPECT_TRUE(core::db_insert("2025-12-01", "!pr!", ""));
        }
        set_pref("!nro!", c.ring ? "1" : "0");
        // Stored in all cases although row 3 is offered in just one of them, to show that opening
        // the screens does not tidy away a digit without a row.
        set_pref("!nf!", "3");
        core::loadbasicprefs();
        open("pelun-notification-type");
        EXPECT_EQ(row_texts(*kinds()), c.kinds);
        open("pelun-notification-badge");
        EXPECT_EQ(row_texts(*module<NotificationBadgeScene>("pelun-notification-badge")), c.badges);
        EXPECT_EQ(pref("!nf!"), "3") << "a ring digit without the schedule stays";
    }
}

TEST_F(OlderScreens, TheBadgeButton) {
    struct Case {
        const char* actbadge;
        bool pregnant;
        std::string name;
    };
    // The digit alone does not decide: "2" has a name outside a pregnancy and falls back to the
    // empty choice within one, and "6" falls back outside one.
    const std::vector<Case> cases = {{"0", false, "No reminders"}, {"0", true, "No reminders"},
                                     {"1", false, "No reminders"}, {"2", false, "Days until Period"},
                                     {"2", true, "No reminders"},  {"6", false, "No reminders"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.actbadge) + (c.pregnant ? " pregnant" : ""));
        // "No reminders" in the table marks the translated text of lg_not_nothing, while the other
        // name is compared as written.
        EXPECT_EQ(NotificationTypeScene::badge_name(c.actbadge, c.pregnant),
                  c.name == "No reminders" ? l10n::lg("lg_not_nothing") : c.name);
    }
    // Android has no badge button; the iPhone has.
    for (const char* platform_name : {"Android", "iPhone OS"}) {
        SCOPED_TRACE(platform_name);
        app::state().whatplatform = platform_name;
        open("pelun-notification-type");
        EXPECT_EQ(static_cast<bool>(find("badge button")), std::string(platform_name) != "Android");
    }
}

// The value expected is the bare number of the tapped row, not a growing string of digits as with
// the kind rows.
TEST_F(OlderScreens, BadgeRowsStoreTheirKind) {
    open("pelun-notification-badge");
    core::saveanychange("0");
    module<NotificationBadgeScene>("pelun-notification-badge")->tap_badge(3);
    settle();
    EXPECT_EQ(scene(), "pelun-notification-badge");
    EXPECT_EQ(pref("!bg!"), "3");
    EXPECT_EQ(core::prefs().actbadge, "3");
    EXPECT_EQ(pref("!ac!", "0"), "1");
}

// The wheel screen stores when its own back button is released, unlike the back key. The mark
// depends on a comparison with the old value: 12 left at 12 stays "0", 45 turned to 30 gives "1".
TEST_F(OlderScreens, DaysBeforeWheel) {
    struct Case {
        int stored, chosen;
        const char* change;
    };
    const Case cases[] = {{5, 30, "1"}, {12, 12, "0"}, {45, 30, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " to " + std::to_string(c.chosen));
        set_pref("!nfd!", std::to_string(c.stored));
        core::loadbasicprefs();
        open("pelun-notification-type");
        open("pelun-notification-setdays");
        auto* days = module<NotificationSetDaysScene>("pelun-notification-setdays");
        days->choose(c.chosen);
        // Reset after turning the wheel, so the mark tells what leaving the screen did.
        core::saveanychange("0");
        days->backBtnRelease();
        settle();
        EXPECT_EQ(scene(), "pelun-notification-type");
        EXPECT_EQ(pref("!nfd!"), std::to_string(c.chosen));
        EXPECT_EQ(core::prefs().NfDays, c.chosen);
        EXPECT_EQ(pref("!ac!", "0"), c.change);
    }
}

// The stored time is written once, before the loop, so the cases build on each other and must keep
// their order.
TEST_F(OlderScreens, TimeWheel) {
    set_pref("!nft!", "7:0");
    core::loadbasicprefs();
    struct Case {
        int hour, minute;
        const char* stored;
        const char* change;
    };
    // The first OK of 7:00 differs from the mirrors "7" and "0" (the texts
    // count), the second finds "07:00".
    const Case cases[] = {{7, 5, "07:05", "1"}, {7, 0, "07:00", "1"}, {7, 0, "07:00", "0"}};
    // The first round turns "7:0" into "07:05", the second changes the minute to give "07:00", and
    // the third finds that same text and leaves the mark at "0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        open("pelun-notification-settime");
        auto* time = module<NotificationSetTimeScene>("pelun-notification-settime");
        time->choose(c.hour, c.minute);
        core::saveanychange("0");
        time->backBtnRelease();
        settle();
        EXPECT_EQ(pref("!nft!"), c.stored);
        // Joined without padding here, so the mirrors themselves must hold two-digit texts such as
        // "07" and "05".
        EXPECT_EQ(core::prefs().NfHour + ":" + core::prefs().NfMinute, c.stored);
        EXPECT_EQ(pref("!ac!", "0"), c.change);
    }
}

TEST_F(OlderScreens, KeysLeaveWithoutStoring) {
    set_pref("!nfd!", "5");
    set_pref("!nft!", "07:00");
    core::loadbasicprefs();
    struct Case {
        const char* screen;
        const char* key;
        const char* target;
    };
    const Case cases[] = {
        {"pelun-notification-setdays", "back", "pelun-notification-type"},
        {"pelun-notification-setdays", "menu", "pelun-prefs"},
        {"pelun-notification-settime", "back", "pelun-notification-type"},
        {"pelun-notification-badge", "back", "pelun-notification-type"},
        {"pelun-notification-type", "back", "pelun-prefs"},
        {"pelun-notification-type", "menu", "pelun-prefs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.key);
        open(c.screen);
        // The lookup also tells which screen is open. The wheel is turned away from the stored
        // value, since a key that stored by mistake would otherwise write the same value and go
        // unnoticed.
        if (auto* days = module<NotificationSetDaysScene>("pelun-notification-setdays"))
            days->choose(20);
        if (auto* time = module<NotificationSetTimeScene>("pelun-notification-settime"))
            time->choose(9, 30);
        EXPECT_TRUE(press_key(c.key));
        settle();
        EXPECT_EQ(scene(), c.target);
        EXPECT_EQ(pref("!nfd!"), "5");
        EXPECT_EQ(pref("!nft!"), "07:00");
    }
}

// The number of days also picks the wording: 1 gives "1 day before", 5 gives "5 days before".
TEST_F(OlderScreens, TheButtonsNameTheSettings) {
    struct Case {
        const char* nft;
        const char* nfd;
        const char* time;
        const char* days;
    };
    // The hour as the mirror holds it, the minute always with two digits.
    const Case cases[] = {{"7:0", "5", "at 7:00", "5 days before"},
                          {"07:00", "12", "at 07:00", "12 days before"},
                          {"21:5", "1", "at 21:05", "1 day before"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nft);
        set_pref("!nft!", c.nft);
        set_pref("!nfd!", c.nfd);
        core::loadbasicprefs();
        open("pelun-notification-type");
        bool time = false, days = false;
        // A std::function, because the lambda calls itself for nested groups and needs a name it
        // can capture.
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const auto& child : g.children()) {
                if (child->kind() == DisplayObject::Kind::Text) {
                    const std::string& t = std::static_pointer_cast<TextObject>(child)->text();
                    // An earlier hit is kept, so texts visited later cannot undo it. The whole
                    // text has to match, not a part of it.
                    time = time || t == c.time;
                    days = days || t == c.days;
                } else if (child->kind() == DisplayObject::Kind::Group) {
                    walk(static_cast<const Group&>(*child));
                }
            }
        };
        walk(Display::stage());
        EXPECT_TRUE(time) << c.time;
        EXPECT_TRUE(days) << c.days;
    }
}

} // namespace
} // namespace remtest
