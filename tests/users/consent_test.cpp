/*
 * The consent pop-ups: when they come, ticking and answering, what is kept
 * as given, and what is recorded on a loopback server.
 */
#include "users_fixture.h"

#include "ads/banner.h"
#include "support/fake_server.h"
#include "users/consent_panel.h"

#include <gtest/gtest.h>

namespace userstest {

namespace {

namespace terms = users::termsPopup;
namespace backup = users::termsPopupBackupCommunity;

// The defaults make a record that brings the pop-up: version 2 is newer than the "1" that
// outdated() stores. A missing header and an empty one are different inputs, which is why the
// header is an optional.
app::ConsentRecord record(std::size_t entries, std::optional<std::string> header = std::nullopt,
                          bool mandatory = true, double version = 2) {
    app::ConsentRecord r;
    r.version = version;
    r.mandatory = mandatory;
    r.header = std::move(header);
    for (std::size_t i = 0; i < entries; ++i)
        r.list.push_back({"Statement " + std::to_string(i + 1), {}, {}});
    return r;
}

// The pop-up and the configuration are reached through global functions, so a test sets the stored
// version and the record first and then calls show(), which compares the two.
class ConsentTest : public UsersFixture {
  protected:
    // The accepted version and a newer one in the server configuration.
    void outdated(app::ConsentRecord r) {
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "1"));
        app::plxconfig().t_and_c = std::move(r);
    }
    // The pointer is dereferenced unchecked, so the pop-up has to be showing when a test calls
    // this.
    static users::ConsentPanel& panel() { return *terms::panel(); }
    // toggle() flips a box, so those already ticked are skipped; otherwise a half-filled panel
    // would lose its ticks.
    static void tick_all(users::ConsentPanel& p) {
        for (std::size_t i = 0; i < p.rows(); ++i)
            if (!p.ticked(i))
                p.toggle(i);
    }
    // The result is 1 or 0, not a count: it tells whether something consumed the key. The event is
    // really dispatched, so a call also acts as a press of the back key.
    static int key_listeners() {
        // A back key is consumed by a listener of the pop-up while it shows.
        return Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "back"}}}) ? 1 : 0;
    }
};

// The versions compare as numbers: "1.5" is older than 2 and "2.5" is not. Text that is no number,
// "x", counts as older than 1. In a debug build even an equal version brings the pop-up.
TEST_F(ConsentTest, ComesOnlyForANewerVersionExceptInDebugBuilds) {
    struct Case {
        const char* accepted;
        double configured;
        bool debug;
        bool shown;
    };
    const Case cases[] = {{"1", 2, false, true},   {"2", 2, false, false},  {"3", 2, false, false},
                          {"2", 2, true, true},    {"0", 1, false, true},   {"x", 1, false, true},
                          {"1.5", 2, false, true}, {"2.5", 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.accepted) + " " + std::to_string(c.configured));
        EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", c.accepted));
        app::plxconfig().t_and_c = record(3, std::nullopt, true, c.configured);
        app::state().isDebug = c.debug;
        terms::show();
        EXPECT_EQ(terms::isVisible(), c.shown);
        EXPECT_EQ(ads::globals().popupIsOpen, c.shown);
        // The wait outlasts the 250 ms after which popupIsOpen clears. Without it the flag set by
        // the first row would still be true in the second, which expects false.
        terms::hide();
        settle(300);
    }
}

TEST_F(ConsentTest, AgreeWaitsForEveryBoxAndKeepsTheShownVersion) {
    outdated(record(3, std::string("Intro text")));
    terms::show();
    terms::show(); // a second show adds no second panel or key listener
    ASSERT_TRUE(terms::isVisible());
    EXPECT_EQ(panel().rows(), 3u);
    // The dimming is only a look: the button still takes taps, and the tap further down shows that
    // it refuses to accept while a box is open.
    EXPECT_DOUBLE_EQ(panel().agree_button()->alpha, 0.3);
    EXPECT_NE(ui::touchBlocker::rectangle(), nullptr);

    // Rows 0 and 2 are ticked and row 1 stays open, so the gap lies in the middle and a check of
    // just the first or last box would not pass.
    panel().toggle(0);
    panel().toggle(2);
    tap(panel().agree_button());
    EXPECT_TRUE(terms::isVisible()) << "a box is still unticked";
    EXPECT_EQ(pref("!tm_ver!"), "1");
    panel().toggle(1);
    EXPECT_DOUBLE_EQ(panel().agree_button()->alpha, 1);
    panel().toggle(1);
    EXPECT_DOUBLE_EQ(panel().agree_button()->alpha, 0.3) << "unticking dims agree again";
    panel().toggle(1);

    // A fresh configuration while the pop-up shows: the version shown is
    // stored.
    app::plxconfig().t_and_c.version = 7;
    // The configuration now says 7 but the user read version 2. Storing 7 would count statements
    // as accepted that were never on the screen, and the pop-up for them would not come.
    tap(panel().agree_button());
    EXPECT_FALSE(terms::isVisible());
    EXPECT_EQ(pref("!tm_ver!"), "2");
    EXPECT_EQ(ui::touchBlocker::rectangle(), nullptr);
    EXPECT_TRUE(ads::globals().popupIsOpen) << "the flag clears 250 ms after the pop-up";
    settle(260);
    EXPECT_FALSE(ads::globals().popupIsOpen);
    // show() was called twice above, so a listener added by the second call would survive the
    // closing and consume this key.
    EXPECT_EQ(key_listeners(), 0) << "the pop-up's key listener is gone";
}

// The three headers give three results: none shows the app's own text, an empty one leaves the
// introduction without words, and any other is shown itself.
TEST_F(ConsentTest, AnEmptyListAcceptsAtOnceAndTheIntroductionFollowsTheHeader) {
    struct Case {
        std::optional<std::string> header;
        bool intro_shown;
    };
    const Case cases[] = {{std::nullopt, true}, {std::string(""), false}, {std::string("Our words"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header ? "\"" + *c.header + "\"" : "no header");
        // The row before ended with "2" stored, so "1" has to be put back or show() would not
        // bring the pop-up.
        outdated(record(0, c.header));
        terms::show();
        ASSERT_TRUE(terms::isVisible());
        const ObjectPtr intro = find("consent introduction");
        ASSERT_NE(intro, nullptr);
        const auto& words = std::static_pointer_cast<Group>(intro)->children();
        EXPECT_EQ(!words.empty(), c.intro_shown);
        if (!c.header && !words.empty()) {
            const std::string own = l10n::lg("lg_terms_body1");
            // The first child of the introduction holds a single word, so the app's text is cut at
            // its first space before the two are compared.
            EXPECT_EQ(std::static_pointer_cast<TextObject>(words[0])->text(), own.substr(0, own.find(' ')))
                << "the app's own text";
        }
        // With no rows the button looks disabled although a tap accepts, so its alpha does not
        // tell whether agreeing is possible.
        EXPECT_DOUBLE_EQ(panel().agree_button()->alpha, 0.3);
        tap(panel().agree_button());
        EXPECT_FALSE(terms::isVisible());
        EXPECT_EQ(pref("!tm_ver!"), "2");
    }
}

TEST_F(ConsentTest, AMandatoryRefusalExplainsAndKeepsThePopUp) {
    outdated(record(2, std::nullopt, true));
    terms::show();
    panel().toggle(0);
    tap(panel().refuse_button());
    ASSERT_NE(terms::refusal_ok(), nullptr);
    EXPECT_TRUE(terms::isVisible());
    // The back key does nothing while the pop-up shows.
    EXPECT_EQ(key_listeners(), 1);
    // The check before this one sent a real back key, so this shows that the key did not close the
    // explanation either.
    EXPECT_NE(terms::refusal_ok(), nullptr);
    tap(terms::refusal_ok());
    EXPECT_EQ(terms::refusal_ok(), nullptr);
    ASSERT_TRUE(terms::isVisible());
    EXPECT_TRUE(panel().ticked(0)) << "the ticks are kept";
    EXPECT_FALSE(panel().ticked(1));
    EXPECT_EQ(pref("!tm_ver!"), "1");

    // The record in force at the answer decides: now it is not mandatory.
    app::plxconfig().t_and_c.mandatory = false;
    // Unlike the version, which is fixed when the pop-up comes, the mandatory flag is read at the
    // moment of refusal. The same button that explained before now closes the pop-up.
    tap(panel().refuse_button());
    EXPECT_FALSE(terms::isVisible());
    // A refusal stores nothing. The version stays at "1", older than the configured 2, and that is
    // what makes the next show() ask again.
    EXPECT_EQ(pref("!tm_ver!"), "1");
    settle(300);
    terms::show();
    EXPECT_TRUE(terms::isVisible()) << "the next showing asks again";
}

TEST_F(ConsentTest, TheLockScreenTakesThePopUpAway) {
    outdated(record(1));
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    terms::show();
    open("pelun-getpassword");
    EXPECT_FALSE(terms::isVisible());
    // The blocker has to go with the pop-up here too, although nobody answered it.
    EXPECT_EQ(ui::touchBlocker::rectangle(), nullptr);
}

TEST_F(ConsentTest, RowsTickOnATapAndLinksOpenWithoutTicking) {
    app::ConsentRecord r = record(2);
    r.list[0].urls = {"https://example.org/privacy", "https://example.org/partners"};
    r.list[0].urlTexts = {"Privacy", "Partners"};
    r.list[1].urls = {"https://example.org/only-one"};
    // Three addresses are set but just two links are expected, because this one has no text to
    // show.
    r.list[1].urlTexts = {}; // a link needs both lists
    outdated(r);
    terms::show();
    std::vector<ObjectPtr> labels;
    // A std::function is needed because the lambda calls itself. It visits a parent before its
    // children and keeps their order, so labels[1] is "Partners".
    std::function<void(const ObjectPtr&)> collect = [&](const ObjectPtr& o) {
        if (o->name == "consent link")
            labels.push_back(o);
        // The kind is tested before the cast, as static_pointer_cast checks nothing and other
        // kinds of object are not a Group.
        if (o->kind() == DisplayObject::Kind::Group)
            for (const auto& c : std::static_pointer_cast<Group>(o)->children())
                collect(c);
    };
    collect(panel().view());
    ASSERT_EQ(labels.size(), 2u);
    tap(labels[1]);
    EXPECT_EQ(native::openedURLs(), std::vector<std::string>{"https://example.org/partners"});
    EXPECT_FALSE(panel().ticked(0));
    tap(find("consent statement"));
    EXPECT_TRUE(panel().ticked(0));
    EXPECT_FALSE(panel().ticked(1));
}

TEST_F(ConsentTest, ALongListScrollsAndAShortOneDoesNot) {
    outdated(record(3));
    terms::show();
    EXPECT_FALSE(panel().scrolls());
    terms::hide();
    // Nine rows with lengthened texts overflow the list area, while the three short ones above
    // fit.
    app::ConsentRecord r = record(9);
    for (auto& item : r.list)
        item.text += " and a long text that needs more than one line on the panel of a phone";
    outdated(r);
    terms::show();
    ASSERT_TRUE(panel().scrolls());
    // The gestures are derived from the measured area, so they stay inside the list if the panel's
    // size changes. The first runs from 20 units above the lower edge to 20 below the upper one.
    const Bounds area = find("consent list area")->contentBounds();
    drag((area.xMin + area.xMax) / 2, area.yMax - 20, area.yMin + 20);
    // Scrolling towards the end makes the offset negative, so "further down" means a smaller
    // number.
    EXPECT_LT(panel().scroll_offset(), -100);
    // A drag ticks nothing; a tap on the last row, now in view, does.
    for (std::size_t i = 0; i < panel().rows(); ++i)
        EXPECT_FALSE(panel().ticked(i));
    tap_at((area.xMin + area.xMax) / 2, area.yMax - 30);
    EXPECT_TRUE(panel().ticked(panel().rows() - 1));
    // Scrolled far down it stops at the end of the list.
    drag((area.xMin + area.xMax) / 2, area.yMax - 20, area.yMin - 3000);
    // The same long drag is repeated from here; an unchanged offset proves that the first one had
    // already reached the limit.
    const double lowest = panel().scroll_offset();
    drag((area.xMin + area.xMax) / 2, area.yMax - 20, area.yMin - 3000);
    EXPECT_DOUBLE_EQ(panel().scroll_offset(), lowest);
}

// The first letter decides, and digits, spaces and punctuation before it are skipped. In the rows
// with a letter the layout is set to the opposite direction, so an answer taken from the layout
// would fail.
TEST_F(ConsentTest, TheTextNotTheLayoutDecidesTheDirectionOfAnIntroduction) {
    struct Case {
        const char* text;
        bool arabic_layout;
        bool rtl;
    };
    const Case cases[] = {
        {"By tapping", true, false},
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", false, true},     // Arabic
        {"\xe2\x80\x9c\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", false, true}, // a quote, then Hebrew
        {"12, 34 \xe2\x80\x93 ", true, true},                          // no letter: the layout
        {"12, 34 \xe2\x80\x93 ", false, false},
        {"\xc3\x84rger", true, false},
        {"\xe6\x97\xa5\xe6\x9c\xac", true, false},
        {"\xd9", true, true}, // a broken sequence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The language setting is what reads_right_to_left() falls back on: "12, 34" gives true
        // with "3" and false with "1".
        core::prefs().actlanguage = c.arabic_layout ? "3" : "1";
        EXPECT_EQ(users::reads_right_to_left(c.text), c.rtl);
    }
}

class RecordedConsentTest : public ConsentTest {
  protected:
    // These tests run as an iPhone because on Android the consent is kept without being recorded.
    // A failed ASSERT here makes the test framework skip the test body.
    void SetUp() override {
        start("iphone");
        ASSERT_TRUE(store_device_setting("trackingStatus", "authorized"));
        network::set_server_base_url(m_server.base_url());
    }
    // The 300 ms delay opens the gap between the tap and the server's reply, in which the tests
    // check that nothing counts as given yet.
    void answer_with(int status) {
        testsupport::FakeResponse r;
        r.status = status;
        r.body = "saved";
        r.delay_ms = 300; // the record is still on its way after the answer
        m_server.route("GET", core_path, r);
    }
    // The request has to finish first; the 10 ms then let work that is due in the runtime run
    // before the caller's checks. A timeout leaves just this helper, and the test carries on with
    // a failure noted.
    static void wait_for_the_record() {
        ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }));
        Runtime::get().advance(10);
    }
    static constexpr const char* core_path = "/!uploaduserdata/termsAccept_v2.php";
    testsupport::FakeServer m_server;
};

TEST_F(RecordedConsentTest, AConsentCountsAsGivenOnlyOnceTheServerTookIt) {
    struct Case {
        const char* name;
        int status; // 0: no server
        bool kept;
    };
    const Case cases[] = {{"recorded", 200, true}, {"refused", 500, false}, {"no server", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below expects one request for this row, so those of earlier rows must go.
        m_server.clear_requests();
        // For "no server" the port comes from a temporary server that is destroyed when the
        // statement ends, so nothing is left there to reply.
        if (c.status)
            answer_with(c.status);
        else
            network::set_server_base_url("http://127.0.0.1:" +
                                         std::to_string(testsupport::FakeServer().port()));
        // This also undoes the "2" kept by the "recorded" row; has_consent() is expected to be
        // false again in the next one.
        outdated(record(2, std::string("The header")));
        terms::show();
        tick_all(panel());
        tap(panel().agree_button());
        EXPECT_FALSE(terms::isVisible());
        EXPECT_EQ(pref("!tm_ver!"), "1") << "not given before the server answered";
        EXPECT_FALSE(ads::has_consent());
        // Without a server the request may fail at once, and then asking again would be right, so
        // this check needs the delayed reply.
        if (c.status) {
            terms::show();
            EXPECT_FALSE(terms::isVisible()) << "not asked twice while the record is on its way";
        }
        wait_for_the_record();
        EXPECT_EQ(pref("!tm_ver!"), c.kept ? "2" : "1");
        EXPECT_EQ(ads::has_consent(), c.kept);
        if (c.status) {
            ASSERT_EQ(m_server.request_count(), 1u);
            const auto r = m_server.requests()[0];
            EXPECT_EQ(r.header("tv"), "2");
            // The texts are sent in list order with the header last, so the record says which
            // words were agreed to.
            EXPECT_EQ(r.header("ts"), R"(["Statement 1","Statement 2","The header"])");
        }
        // One that was not taken is asked for again.
        terms::show();
        EXPECT_EQ(terms::isVisible(), !c.kept);
        terms::hide();
        settle(300);
        // The "no server" row pointed the base address elsewhere, so it is set back for whatever
        // follows.
        network::set_server_base_url(m_server.base_url());
    }
}

TEST_F(RecordedConsentTest, TheBackupConsentIsKeptOnlyWhenRecordedAndLeavesTheMainVersion) {
    app::plxconfig().backup_t_and_c = record(1, std::string("Backup header"));
    EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", "4"));
    // The failing status comes first: once 200 has stored "1", a further show() would not ask.
    for (int status : {500, 200}) {
        SCOPED_TRACE(status);
        m_server.clear_requests();
        answer_with(status);
        std::vector<bool> answers;
        backup::show("backup", [&](bool yes) { answers.push_back(yes); });
        ASSERT_TRUE(backup::isVisible());
        tick_all(*backup::panel());
        tap(backup::panel()->agree_button());
        // The callback reports the user's answer, not the recording: it gets true even when the
        // server then replies with 500 and nothing is kept.
        EXPECT_EQ(answers, std::vector<bool>{true}) << "the caller goes on with the answer at once";
        wait_for_the_record();
        EXPECT_EQ(pref("!tm_bu!"), status == 200 ? "1" : "<none>");
        EXPECT_EQ(pref("!tm_ver!"), "4");
        ASSERT_EQ(m_server.request_count(), 1u);
        // The backup consent is sent as version "0", although record() gave it version 2.
        EXPECT_EQ(m_server.requests()[0].header("tv"), "0");
        EXPECT_EQ(m_server.requests()[0].header("ts"), R"(["Statement 1","Backup header"])");
        settle(300);
    }
}

class BackupConsentTest : public ConsentTest {};

TEST_F(BackupConsentTest, AGivenConsentIsNotAskedAgain) {
    for (const char* kind : {"backup", "community"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(core::db_insertpref(0, kind == std::string("backup") ? "!tm_bu!" : "!tm_com!", "1"));
        bool called = false;
        backup::show(kind, [&](bool) { called = true; });
        EXPECT_FALSE(backup::isVisible());
        // A caller is not called back when the consent already exists, so it must not wait for the
        // callback in that case.
        EXPECT_FALSE(called);
    }
}

TEST_F(BackupConsentTest, EachKindNeedsOnlyItsOwnBoxes) {
    app::plxconfig().community_t_and_c = record(2, std::string("Community header"));
    app::plxconfig().backup_t_and_c = record(1);
    std::vector<std::string> heard;
    backup::show("community",
                 [&](bool yes) { heard.push_back(std::string("community ") + (yes ? "yes" : "no")); });
    ASSERT_EQ(backup::panel()->rows(), 2u);
    EXPECT_EQ(find("consent introduction"), nullptr) << "this pop-up shows no introduction";
    EXPECT_FALSE(backup::panel()->scrolls());
    // A second show, of either kind, does nothing and never calls back.
    backup::show("backup", [&](bool) { heard.push_back("second"); });
    // The kind stays that of the first show, so the refusal that follows is reported to the
    // community caller.
    EXPECT_EQ(backup::shown_kind(), "community");
    tap(backup::panel()->refuse_button());
    EXPECT_EQ(heard, std::vector<std::string>{"community no"});
    EXPECT_FALSE(backup::isVisible());
    EXPECT_EQ(pref("!tm_com!"), "<none>");

    // The callback runs while the pop-up still exists, so code in it must not assume that the
    // panel has gone.
    backup::show("backup", [&](bool yes) {
        heard.push_back(std::string("backup ") + (yes ? "yes" : "no"));
        EXPECT_TRUE(backup::isVisible()) << "an agreement is told before the pop-up closes";
    });
    ASSERT_EQ(backup::panel()->rows(), 1u);
    tap(backup::panel()->agree_button());
    // One box is still open, so this tap must change nothing and call nobody.
    EXPECT_TRUE(backup::isVisible());
    backup::panel()->toggle(0);
    tap(backup::panel()->agree_button());
    EXPECT_EQ(heard.back(), "backup yes");
    EXPECT_FALSE(backup::isVisible());
    // On Android nothing is recorded, so the consent holds at once.
    EXPECT_EQ(pref("!tm_bu!"), "1");
    EXPECT_EQ(pref("!tm_com!"), "<none>");
}

TEST_F(BackupConsentTest, OverAnotherPopUpTheHostKeepsTheBlockerAndTheFlag) {
    app::plxconfig().backup_t_and_c = record(0);
    ui::touchBlocker::show(); // the host pop-up's
    ads::globals().popupIsOpen = true;
    // Only the width is set; the other members of the rectangle keep their defaults.
    users::termsPopupBackupCommunity::PanelRect rect;
    rect.w = ui::visible_width() * 0.9;
    // The callback is empty, so agreeing has to work with nobody to tell. The final false leaves
    // the blocker and the flag to the host.
    backup::show("backup", {}, rect, false);
    ASSERT_TRUE(backup::isVisible());
    EXPECT_NEAR(find("consent panel")->contentBounds().width(), ui::visible_width() * 0.9, 1);
    // An empty list: agree stays dimmed and accepts at once.
    EXPECT_DOUBLE_EQ(backup::panel()->agree_button()->alpha, 0.3);
    tap(backup::panel()->agree_button());
    EXPECT_FALSE(backup::isVisible());
    // The flag is normally cleared with a delay of 250 ms, so checking sooner would miss a late
    // clearing.
    settle(300);
    EXPECT_NE(ui::touchBlocker::rectangle(), nullptr);
    EXPECT_TRUE(ads::globals().popupIsOpen);
    EXPECT_EQ(key_listeners(), 0) << "its key listener is gone";
}

TEST_F(BackupConsentTest, TheWithdrawnConsentIsAskedForAgain) {
    app::plxconfig().backup_t_and_c = record(1);
    EXPECT_TRUE(core::db_insertpref(0, "!tm_bu!", "1"));
    backup::show("backup");
    EXPECT_FALSE(backup::isVisible());
    // A stored "0" counts as not given, just like no entry at all.
    EXPECT_TRUE(core::db_insertpref(0, "!tm_bu!", "0"));
    backup::show("backup");
    EXPECT_TRUE(backup::isVisible());
}

} // namespace

} // namespace userstest
