/*
 * The e-mail pop-up and the subscription screen against the loopback
 * server: the pop-up's due rule, the requests and the order they leave in,
 * the automatic backup they switch on with the given address, their answers
 * and alerts, and what closing the pop-up leaves to others (the touch
 * blocker and the open-pop-up flag of another screen).
 */
#include "screens_fixture.h"
#include "support/host_stubs.h"

#include "ads/globals.h"
#include "app/state.h"
#include "backup/screens/email_popup.h"
#include "backup/screens/subscribe.h"
#include "calendar/opening.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/net/http.h"
#include "support/host_stubs.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

#include <gtest/gtest.h>

namespace backupscreenstest {
namespace {

namespace popup = backup::screens::emailPopup;
using backup::screens::SubscribeScene;
using l10n::lg;

// Keeps the analytics records in the order they were logged, so that tests can count them and read
// their fields.
class Recorder : public core::AnalyticsClient {
  public:
    void logEvent(const nlohmann::json& record) override { events.push_back(record); }
    std::vector<nlohmann::json> events;
};

class EmailPopupTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // A plain pointer to a member of this fixture, set once the base SetUp has installed the
        // app's services. TearDown has to clear it before the member is gone.
        core::services().googleAnalytics = &analytics;
        testsupport::backup_screens_host().on.tagEngagement =
            [this](const std::string& f, const std::string& a) { tags.push_back(f + "/" + a); };
        // The first start lies 30 days back, which is what the due rule measures its days against.
        app::state().firststarttime = k_start - 30 * 86400;
    }
    void TearDown() override {
        core::services().googleAnalytics = nullptr;
        ScreensFixture::TearDown();
    }
    // Types into the pop-up's field and presses OK; the answers come in.
    void confirm(const std::string& text) {
        // Stops here if the pop-up is closed, before its field is used. The check ends only this
        // helper, not the test.
        ASSERT_TRUE(popup::is_open());
        popup::email_field()->setText(text);
        popup::ok_pressed();
        settle();
    }

    Recorder analytics;
    std::vector<std::string> tags;
};

// The rule combines the days since the first start, the days since the last offer and an existing
// subscription. Every case runs twice, once by the rule and once forced, since a forced call has
// to open the pop-up whatever the rule says.
TEST_F(EmailPopupTest, TheDueRule) {
    const double day = 86400;
    struct Case {
        const char* name;
        double D, I;
        const char* asked;
        std::optional<double> asked_ago;
        const char* subscribed;
        bool opens;
    };
    // The interval's limit is inclusive: an offer made seven days less one hour ago keeps the
    // pop-up shut, one made exactly seven days ago lets it open. An interval of 0 opens it again
    // even in the same second.
    const Case cases[] = {
        {"offer switched off", -1, 7, "0", std::nullopt, "", false},
        {"offered from the first day", 0, 7, "0", std::nullopt, "", true},
        {"not yet that many days", 40, 7, "0", std::nullopt, "", false},
        {"the interval not over", 0, 7, "1", 7 * day - 3600, "", false},
        {"the interval just over", 0, 7, "1", 7 * day, "", true},
        {"one offer only, not made yet", 0, -1, "0", std::nullopt, "", true},
        {"one offer only, made", 0, -1, "1", 400 * day, "", false},
        {"every call", 0, 0, "1", 0, "", true},
        {"subscribed already", 0, 7, "0", std::nullopt, "ann@example.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left its own pop-up state behind. Starting closed, without blocker
        // or flag, makes sure that what is found after show() comes from this case.
        popup::reset();
        ui::touchBlocker::hide();
        ads::globals().popupIsOpen = false;
        ads::globals().emailRequestDays = c.D;
        ads::globals().emailRequestDaysInterval = c.I;
        set_pref("!askedem!", c.asked);
        // The cast drops the fraction of a second, so the stored time can only be earlier and the
        // case of exactly seven days stays due. Without a time the row is deleted, or the one from
        // the case before would count.
        if (c.asked_ago)
            set_pref("!askedemt!",
                     core::number_text(static_cast<long long>(core::now_seconds() - *c.asked_ago)));
        else
            EXPECT_TRUE(core::db_deletepref(0, "!askedemt!"));
        set_pref("!subsc!", c.subscribed);
        // No advance() runs between this reading and show(), so the stored stamp has to match it
        // to the second.
        const auto now = static_cast<long long>(core::now_seconds());
        popup::show();
        EXPECT_EQ(popup::is_open(), c.opens);
        // The touch blocker and the shared flag have to agree with the pop-up: a blocker without a
        // pop-up would lock the screen, and a wrong flag would mislead the other screens that read
        // it.
        EXPECT_EQ(static_cast<bool>(ui::touchBlocker::rectangle()), c.opens);
        EXPECT_EQ(ads::globals().popupIsOpen, c.opens);
        // A stored subscription also renews the stamp although nothing opens. The other cases that
        // stay shut make no claim about it.
        if (c.opens || *c.subscribed) {
            EXPECT_EQ(pref("!askedemt!"), core::number_text(now));
        }
        if (c.opens) {
            EXPECT_EQ(pref("!askedem!"), "1");
        }
        // Forced, it opens in every case.
        popup::show(popup::Force::yes);
        EXPECT_TRUE(popup::is_open());
        popup::hide();
        // What hide() leaves to a timer runs out here and cannot reach into the next case.
        advance(300);
    }
}

// Three addresses are known at first and the community one wins over the recovery and the
// subscription address. Once "!pelbem!" is stored it comes before all of them. The field is filled
// when the pop-up opens, so the second check needs a new show().
TEST_F(EmailPopupTest, ThePrefillPrefersTheBackupAddress) {
    testsupport::backup_screens_host().on.getUserEmail = [] { return std::string("community@example.org"); };
    set_pref("!empw!", "recovery@example.org");
    set_pref("!subsc!", "news@example.org");
    popup::show(popup::Force::yes);
    EXPECT_EQ(popup::email_field()->text(), "community@example.org");
    EXPECT_EQ(native::keyboardFocus(), popup::email_field());
    popup::hide();
    set_pref("!pelbem!", "backup@example.org");
    popup::show(popup::Force::yes);
    EXPECT_EQ(popup::email_field()->text(), "backup@example.org");
}

TEST_F(EmailPopupTest, WithTheSwitchOnTheBackupGoesFirstThenTheIdThenTheSubscription) {
    EXPECT_TRUE(core::db_insert("2025-12-01", "!sp!", ""));
    // The consent is stored beforehand, so the switch goes on at once without asking for it.
    set_pref("!tm_bu!", "1");
    popup::show(popup::Force::yes);
    popup::switch_pressed();
    EXPECT_TRUE(popup::switch_on());
    confirm("Some words Ann@Example.ORG");
    const std::string address = "some words ann@example.org";
    // The three requests leave in this order; their answers come in any.
    std::vector<std::string> sent;
    // Cuts off everything before the path, since the address differs from run to run. A log line
    // without "/!" would make substr throw and fail the test.
    for (const std::string& line : network::request_log())
        sent.push_back(line.substr(line.find("/!")));
    ASSERT_EQ(sent.size(), 3u);
    // Only the start of the upload's path is compared; the other two have to match whole.
    EXPECT_EQ(sent[0].rfind(testsupport::k_upload_path, 0), 0u);
    EXPECT_EQ(sent[1], testsupport::k_backup_id_path);
    EXPECT_EQ(sent[2], testsupport::k_subscription_path);
    const auto subscription = server->requests_to(testsupport::k_subscription_path);
    EXPECT_EQ(subscription[0].header("eMail"), address)
        << "the pop-up subscribes the text in lower case, whole";
    const auto id = pref("!pelbid!");
    EXPECT_EQ(id.size(), 20u);
    // The registered id is the one stored on the device. The upload, which left before the
    // registration, carries the same id, as the backup found under it below shows.
    EXPECT_EQ(server->requests_to(testsupport::k_backup_id_path)[0].header("id"), id);
    EXPECT_EQ(server->backups(address, id).size(), 1u) << "the first automatic backup went at once";
    EXPECT_EQ(pref("!pelbem!"), address);
    EXPECT_EQ(pref("!aub_m!"), "1");
    // These are the values a new account starts with: "0" for "!aub_d!" and "!aus!", "5" for
    // "!badays!". A known account keeps its own, as the next test shows.
    EXPECT_EQ(pref("!aub_d!"), "0");
    EXPECT_EQ(pref("!aus!"), "0");
    EXPECT_EQ(pref("!badays!"), "5");
    EXPECT_EQ(pref("!subsc!"), address);
    EXPECT_EQ(pref("!issubsc!"), "1");
    EXPECT_TRUE(app::state().isSubscribed);
    EXPECT_FALSE(popup::is_open()) << "the pop-up closes on the subscription's success";
    EXPECT_FALSE(ui::touchBlocker::rectangle());
    // The pop-up and its blocker are gone with the answer, but the flag is checked only after this
    // wait because it falls with a delay.
    advance(300);
    EXPECT_FALSE(ads::globals().popupIsOpen);
    // Both attempts are tagged before either success.
    EXPECT_EQ(tags, (std::vector<std::string>{"subscribe/attempt", "autobackup/attempt", "subscribe/success",
                                              "autobackup/success"}));
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0]["category"], "Subscription");
    EXPECT_EQ(analytics.events[0]["action"], "true");
}

// The address typed is the stored one and an id exists, so nothing has to be registered and the
// upload goes under the old id. "!aus!" stays "1" and "!badays!" stays "12", where a new account
// would get "0" and "5".
TEST_F(EmailPopupTest, AKnownAccountSendsNoIdAndKeepsTheStoredSettings) {
    EXPECT_TRUE(core::db_insert("2025-12-01", "!sp!", ""));
    set_pref("!tm_bu!", "1");
    set_pref("!pelbem!", "ann@example.org");
    set_pref("!pelbid!", "0123456789abcdef-ann");
    set_pref("!aus!", "1");
    set_pref("!badays!", "12");
    popup::show(popup::Force::yes);
    popup::switch_pressed();
    confirm("ann@example.org");
    EXPECT_TRUE(server->requests_to(testsupport::k_backup_id_path).empty());
    EXPECT_EQ(server->backups("ann@example.org", "0123456789abcdef-ann").size(), 1u);
    EXPECT_EQ(pref("!aus!"), "1");
    EXPECT_EQ(pref("!badays!"), "12");
}

TEST_F(EmailPopupTest, RefusalsKeepThePopUpOpen) {
    popup::show(popup::Force::yes);
    // The last part of the address has a single letter, so it is refused on the device: no request
    // leaves, and the text stays in the field to be corrected.
    confirm("ann@example.c");
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_pwr_notvalid") + ": " + lg("lg_pw_tryagain")});
    EXPECT_TRUE(popup::is_open());
    EXPECT_EQ(popup::email_field()->text(), "ann@example.c");
    EXPECT_TRUE(server->paths().empty());
    native::reset();

    // Here the address is valid and the server refuses. The address is stored already, but
    // "!issubsc!" stays missing because only a success writes it.
    server->set_subscription_answer("error: database busy");
    confirm("ann@example.org");
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, "Something went wrong");
    EXPECT_TRUE(popup::is_open());
    EXPECT_EQ(pref("!subsc!"), "ann@example.org") << "stored before the request";
    EXPECT_EQ(pref("!issubsc!"), "<none>");
    EXPECT_EQ(pref("!aub_m!"), "<none>") << "the switch was off";
}

// The switch's position belongs to the pop-up's module and not to one opening, so it survives a
// cancel until popup::reset(). The setting behind it, "!aub_m!", is written on OK and not by the
// switch.
TEST_F(EmailPopupTest, CancelStoresNothingAndTheSwitchLastsTheRun) {
    set_pref("!tm_bu!", "1");
    popup::show(popup::Force::yes);
    popup::switch_pressed();
    popup::cancel_pressed();
    EXPECT_FALSE(popup::is_open());
    EXPECT_EQ(pref("!aub_m!"), "<none>");
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0]["value"], "false");
    popup::show(popup::Force::yes);
    EXPECT_TRUE(popup::switch_on());
    // The back key cancels too, unless the consent pop-up is over it.
    consent.visible = true;
    key("back");
    EXPECT_TRUE(popup::is_open());
    consent.visible = false;
    key("back");
    EXPECT_FALSE(popup::is_open());
}

TEST_F(EmailPopupTest, TheSwitchAsksForTheConsentOverThePopUp) {
    for (bool given : {false, true}) {
        SCOPED_TRACE(given);
        // Needed because the switch would otherwise keep its position from the round before. The
        // stored consent is deleted too, or the switch would not ask at all.
        popup::reset();
        EXPECT_TRUE(core::db_deletepref(0, "!tm_bu!"));
        consent = Consent{};
        consent.answer = given;
        popup::show(popup::Force::yes);
        popup::switch_pressed();
        EXPECT_EQ(consent.asked, 1);
        EXPECT_FALSE(consent.manage_ui) << "the e-mail pop-up keeps the touch blocker";
        // Both the panel and its width are optional, so each has to be there before the width is
        // read.
        ASSERT_TRUE(consent.rect && consent.rect->w);
        EXPECT_NEAR(*consent.rect->w, ui::visible_width() * 0.9, 0.01);
        EXPECT_FALSE(popup::email_field()->isVisible);
        advance(20);
        EXPECT_TRUE(popup::email_field()->isVisible);
        EXPECT_EQ(popup::switch_on(), given);
        popup::hide();
    }
}

// The blocker and the flag are shared with other screens, so the pop-up may release them only when
// it holds them itself. Both ways to get this wrong are tried: closing without having opened, and
// a late answer that closes once more.
TEST_F(EmailPopupTest, ClosingAClosedPopUpLeavesAnotherScreensBlocker) {
    // Another screen holds the touch blocker and the open-pop-up flag.
    ui::touchBlocker::show();
    ads::globals().popupIsOpen = true;
    popup::hide();
    advance(300);
    EXPECT_TRUE(ui::touchBlocker::rectangle());
    EXPECT_TRUE(ads::globals().popupIsOpen);
    ui::touchBlocker::hide();
    ads::globals().popupIsOpen = false;

    // A subscription answer that comes after a cancel records the
    // subscription and closes nothing of another's.
    server->server().route("POST", testsupport::k_subscription_path, [](const testsupport::FakeRequest&) {
        testsupport::FakeResponse r;
        r.body = "success";
        r.delay_ms = 200;
        return r;
    });
    popup::show(popup::Force::yes);
    popup::email_field()->setText("ann@example.org");
    popup::ok_pressed();
    popup::cancel_pressed();
    // Finishes the closing that the cancel began before the other screen takes the blocker and the
    // flag. It is 19 short steps without real waiting, so the delayed answer is normally still to
    // come.
    advance(300);
    ui::touchBlocker::show();
    ads::globals().popupIsOpen = true;
    // Brings in the late answer. The further 300 ms below would show a delayed closing that drops
    // the other screen's flag.
    settle();
    EXPECT_EQ(pref("!issubsc!"), "1");
    EXPECT_TRUE(ui::touchBlocker::rectangle());
    advance(300);
    EXPECT_TRUE(ads::globals().popupIsOpen);
}

// Goes through the calendar's hook and not through popup::show(), so it fails if the app's
// services leave the two unconnected. The offer is unforced, so it has to be due: 0 days are asked
// for and 30 have passed.
TEST_F(EmailPopupTest, TheCalendarsOfferReachesThePopUp) {
    ads::globals().emailRequestDays = 0;
    calendar::opening_popups().emailPopup_show();
    EXPECT_TRUE(popup::is_open());
}

class SubscribeTest : public ScreensFixture {
  protected:
    // Each call is a new opening, which fills the field again; a test that changes a stored
    // address has to call it once more to see the effect.
    SubscribeScene* open_screen() {
        open("pelun-subscribe");
        return screen<SubscribeScene>("pelun-subscribe");
    }
    void confirm(SubscribeScene& s, const std::string& text) {
        s.email_field()->setText(text);
        s.confirm_pressed();
        settle();
    }
};

// Each step adds an address that comes before those already there: "!pelbem!", then "!empw!", then
// the subscription address in the app's state. The pop-up ranks them otherwise and puts "!pelbem!"
// first. The screen also leaves the keyboard closed, while the pop-up takes the focus.
TEST_F(SubscribeTest, ThePrefillAndTheSwitchStartingOff) {
    set_pref("!aub_m!", "1");
    set_pref("!pelbem!", "backup@example.org");
    SubscribeScene* s = open_screen();
    EXPECT_EQ(s->email_field()->text(), "backup@example.org");
    EXPECT_FALSE(s->switch_on()) << "off also while automatic backup is on";
    EXPECT_NE(native::keyboardFocus(), s->email_field());
    set_pref("!empw!", "recovery@example.org");
    s = open_screen();
    EXPECT_EQ(s->email_field()->text(), "recovery@example.org");
    app::state().subscriptionEmail = "news@example.org";
    s = open_screen();
    EXPECT_EQ(s->email_field()->text(), "news@example.org");
}

TEST_F(SubscribeTest, ASubscriptionWithTheSwitchOnSetsUpTheAutomaticBackup) {
    struct Case {
        const char* name;
        const char* aub_m;
        const char* aub_d;
        const char* stored_email;
        const char* aub_m_after;
        const char* aus_after;
        const char* badays_after;
        bool registration;
    };
    // Only the first case has neither kind of automatic backup on, so only there "!aub_m!" is
    // switched on and "1" and "9" give way to the starting values "0" and "5". In the others a
    // running backup keeps its settings and just the address is stored. In the last case the
    // address is already the same, so no registration leaves.
    const Case cases[] = {
        {"off before: switched on for the server", "0", "0", "", "1", "0", "5", true},
        {"on before: only the account", "1", "0", "", "1", "1", "9", true},
        {"on for Dropbox: only the account", "0", "1", "", "0", "1", "9", true},
        {"the same account: no registration", "1", "0", "Ann@Example.org", "1", "1", "9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are for one case, so the requests of the case before must not be in
        // them.
        server->server().clear_requests();
        set_pref("!tm_bu!", "1");
        set_pref("!aub_m!", c.aub_m);
        set_pref("!aub_d!", c.aub_d);
        set_pref("!aus!", "1");
        set_pref("!badays!", "9");
        set_pref("!pelbem!", c.stored_email);
        // Without a stored id each case has to make one of 20 characters, the last one too,
        // although it registers nothing.
        EXPECT_TRUE(core::db_deletepref(0, "!pelbid!"));
        open("pelun-prefs");
        SubscribeScene* s = open_screen();
        s->switch_pressed();
        ASSERT_TRUE(s->switch_on());
        confirm(*s, "Ann@Example.org");
        EXPECT_EQ(server->requests_to(testsupport::k_subscription_path)[0].header("eMail"), "Ann@Example.org")
            << "the screen keeps the capitals";
        EXPECT_EQ(pref("!pelbem!"), "Ann@Example.org");
        EXPECT_EQ(pref("!aub_m!"), c.aub_m_after);
        EXPECT_EQ(pref("!aus!"), c.aus_after);
        EXPECT_EQ(pref("!badays!"), c.badays_after);
        EXPECT_EQ(pref("!pelbid!").size(), 20u);
        EXPECT_EQ(server->requests_to(testsupport::k_backup_id_path).size(), c.registration ? 1u : 0u);
        // Here the screen differs from the pop-up, which sends the first backup at once.
        EXPECT_TRUE(server->requests_to(testsupport::k_upload_path).empty()) << "no backup is uploaded here";
        EXPECT_EQ(pref("!issubsc!"), "1");
        advance(600);
        EXPECT_EQ(scene(), "pelun-prefs") << "a success leads back to the settings hub";
    }
}

// The address is stored before the request, but the backup settings wait for the success. A
// refusal therefore leaves "!subsc!" filled and "!aub_m!" and "!pelbem!" missing, and the screen
// stays for another try.
TEST_F(SubscribeTest, ARefusedSubscriptionChangesNoBackupSetting) {
    set_pref("!tm_bu!", "1");
    server->set_subscription_answer("no");
    SubscribeScene* s = open_screen();
    s->switch_pressed();
    confirm(*s, "ann@example.org");
    EXPECT_EQ(alert_titles(), std::vector<std::string>{"Something went wrong"});
    EXPECT_EQ(pref("!subsc!"), "ann@example.org");
    EXPECT_EQ(pref("!aub_m!"), "<none>");
    EXPECT_EQ(pref("!pelbem!"), "<none>");
    EXPECT_EQ(scene(), "pelun-subscribe");
    native::reset();
    confirm(*s, "ann@");
    EXPECT_EQ(alert_titles(), std::vector<std::string>{lg("lg_pwr_notvalid")});
}

TEST_F(SubscribeTest, TheWaysBack) {
    struct Case {
        const char* name;
        const char* from;
        const char* back;
    };
    // Back leads to the screen the user came from, except from the settings hub, where it leads on
    // to the calendar.
    const Case cases[] = {{"from the settings hub", "pelun-prefs", "pelun"},
                          {"from the calendar", "pelun", "pelun"},
                          {"from another screen", "pelun-blog", "pelun-blog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.from);
        open_screen()->backBtnRelease();
        advance(600);
        EXPECT_EQ(scene(), c.back);
        // The first way back has left the starting screen in one of the cases, so it is opened
        // again before the key is tried.
        open(c.from);
        open_screen();
        key("back");
        advance(600);
        EXPECT_EQ(scene(), c.back);
    }
    // The menu key is not the screen's.
    open_screen();
    key("menu");
    advance(600);
    EXPECT_EQ(scene(), "pelun-subscribe");
}

// In a debug build an empty address means unsubscribing. It is done on the device alone: no
// request leaves, "!issubsc!" becomes "0" and "!subsc!" stays as a row with an empty text. The
// screen then closes as after a success.
TEST_F(SubscribeTest, ADebugBuildUnsubscribesOnTheDevice) {
    app::state().isDebug = true;
    set_pref("!issubsc!", "1");
    set_pref("!subsc!", "ann@example.org");
    app::state().isSubscribed = true;
    open("pelun-blog");
    SubscribeScene* s = open_screen();
    confirm(*s, "");
    EXPECT_EQ(pref("!issubsc!"), "0");
    EXPECT_EQ(pref("!subsc!"), "");
    EXPECT_TRUE(server->paths().empty());
    advance(600);
    EXPECT_EQ(scene(), "pelun-blog");
}

} // namespace
} // namespace backupscreenstest
