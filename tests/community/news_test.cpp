/*
 * The info-bar news: when the request is due, what it asks, and what each
 * answer of a loopback server does to the stored keys and to the calendar
 * that asked, including an answer that arrives after that calendar is gone.
 * Also the rules by which a news link of the server is followed.
 */
#include "app/director.h"
#include "app/scene.h"
#include "app/state.h"
#include "community/calendar_news.h"
#include "core/db.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using community::news::LinkKind;
using community::news::NewsTarget;

namespace {

constexpr const char* k_path = "/!extras/pelunx_infobartext.php";

// An answer of the server with that body, after that delay.
testsupport::FakeResponse answer(const std::string& body, double delay_ms = 0) {
    testsupport::FakeResponse r;
    r.body = body;
    r.delay_ms = delay_ms;
    return r;
}

// Runs the news request against a real loopback server. The time of the last request, the log hook
// and the server address are global, so SetUp sets each of them, and TearDown clears the first
// two.
class NewsTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Answers come over a real socket, one of them 200 ms late, so the virtual clock of the
        // other tests will not do here. TearDown puts it back.
        testsupport::use_real_clock();
        native::reset();
        app::reset_state();
        open_database();
        l10n::clear_language_texts();
        l10n::setlg_en();
        core::globals().lastinfobarnewsrequest = 0;
        // A missing "!fs!" counts as the first start, during which no request is made. Without
        // this line every request of the tests would be refused.
        EXPECT_TRUE(core::db_insertpref(0, "!fs!", "0"));
        EXPECT_TRUE(core::db_insertpref(0, "!rnd_id!", "install-1"));
        network::set_server_base_url(m_server.base_url());
        core::globals().log = [this](const std::string& line) { m_log.push_back(line); };
    }
    void TearDown() override {
        native::reset();
        // The hook holds a pointer to this fixture while the globals outlive it, so a line logged
        // after the test would write into a destroyed object.
        core::globals().log = {};
        core::globals().lastinfobarnewsrequest = 0;
        testsupport::use_virtual_clock(0);
        CoreFixture::TearDown();
    }

    // A calendar's news fields that count what it was asked to show.
    std::shared_ptr<NewsTarget> make_target() {
        auto target = std::make_shared<NewsTarget>();
        target->showDetailBar = [this](const std::string& mode) { m_shown.push_back(mode); };
        return target;
    }
    // Sends the request and waits for its answer.
    bool ask(const std::shared_ptr<NewsTarget>& target) {
        // Setting the time to 0 makes the request due again, so a loop can ask many times within
        // the hour. The result tells that the request went out and came to an end, not that it
        // succeeded: a network error also brings in_flight() back to 0.
        core::globals().lastinfobarnewsrequest = 0;
        if (!community::news::request_infobar_news(target))
            return false;
        return testsupport::run_loop_until([] { return network::in_flight() == 0; });
    }

    testsupport::FakeServer m_server;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_log;
};

} // namespace

TEST_F(NewsTest, TheRequestIsDueHourlyAndNeverDuringTheFirstStart) {
    const double now = 1768467600;
    struct Case {
        const char* name;
        const char* fs; // nullptr: not stored
        double last;
        bool due;
    };
    // The limit is strict: 3600 seconds after the last request it is not yet due, after 3601 it
    // is. A last time of 0 lies far enough back to be due, unless the first start forbids it.
    for (const Case& c :
         {Case{"none yet", "0", 0, true}, Case{"first start", "1", 0, false},
          Case{"first start by default", nullptr, 0, false},
          Case{"exactly an hour ago", "0", now - 3600, false},
          Case{"more than an hour ago", "0", now - 3601, true}, Case{"a minute ago", "0", now - 60, false}}) {
        SCOPED_TRACE(c.name);
        // A null fs deletes the key, which tests the default and not a stored value.
        if (c.fs)
            EXPECT_TRUE(core::db_insertpref(0, "!fs!", c.fs));
        else
            EXPECT_TRUE(core::db_deletepref(0, "!fs!"));
        core::globals().lastinfobarnewsrequest = c.last;
        EXPECT_EQ(community::news::infobar_news_due(now), c.due);
    }
}

TEST_F(NewsTest, TheRequestCarriesItsQueryInOrderAndIsNotRepeatedWithinTheHour) {
    m_server.route("GET", k_path, answer(""));
    app::state().whatplatform = "Android";
    app::state().appversion = "3.312";
    core::prefs().actlanguage = "2";
    auto target = make_target();
    ASSERT_TRUE(ask(target));
    ASSERT_EQ(m_server.request_count(), 1u);
    const testsupport::FakeRequest r = m_server.requests()[0];
    EXPECT_EQ(r.path, k_path);
    // The query must carry the very second that was stored as the time of the request. The cast
    // drops the fraction, because to_string on a double would add six decimals.
    const std::string t = std::to_string(static_cast<long long>(core::globals().lastinfobarnewsrequest));
    EXPECT_EQ(r.query, "al=2&wp=0&uid=install-1&t=" + t + "&av=3.312&pv=0");
    EXPECT_GT(core::globals().lastinfobarnewsrequest, 0);

    // Called directly, since ask() would reset the time and make the request due again.
    EXPECT_FALSE(community::news::request_infobar_news(target)) << "the hour is not over";
    // The platform is sent as a number, 0 for Android and 1 for "iPhone OS". Only the address is
    // built here, so the hour does not matter.
    app::state().whatplatform = "iPhone OS";
    EXPECT_NE(community::news::infobar_news_url(1, "x").find("&wp=1&"), std::string::npos);
}

TEST_F(NewsTest, EachAnswerStoresAndShowsWhatItShould) {
    struct Case {
        const char* name;
        std::string body;
        std::string libn_before;
        std::string libn_after;
        std::vector<std::string> shown;
        std::string text;
        std::string link;
        bool alert;
    };
    const std::vector<Case> cases = {
        {"a news with a link",
         "7*Hello*https://example.org/x*",
         "0",
         "7",
         {"news"},
         "Hello",
         "https://example.org/x",
         false},
        {"the same id again", "7*Hello*https://example.org/x*", "7", "7", {}, "", "", false},
        {"an empty text", "9**https://example.org/*", "0", "9", {}, "", "", false},
        {"one field only", "10", "0", "0", {}, "", "", false},
        {"an empty id", "*Text*https://example.org/", "0", "0", {}, "", "", false},
        {"no link field", "11*Just text", "0", "11", {"news"}, "Just text", "", false},
        {"a pop-up news",
         "12*Look*popup:https://example.org/p*s1",
         "0",
         "12",
         {},
         "Look",
         "popup:https://example.org/p",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        m_shown.clear();
        EXPECT_TRUE(core::db_insertpref(0, "!libn!", c.libn_before));
        m_server.route("GET", k_path, answer(c.body));
        // A new target for each row, so that empty texts afterwards mean this answer filled in
        // nothing.
        auto target = make_target();
        ASSERT_TRUE(ask(target));
        EXPECT_EQ(core::db_getvaluepref(0, "!libn!", ""), c.libn_after);
        EXPECT_EQ(m_shown, c.shown);
        EXPECT_EQ(target->infobarnews_text, c.text);
        EXPECT_EQ(target->infobarnews_link, c.link);
        const auto alerts = native::alerts();
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts[0].title, "Attention");
            EXPECT_EQ(alerts[0].message, c.text);
            // The order counts: the next test answers with button 2, which is OK here.
            EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Cancel", "OK"}));
        }
    }
}

TEST_F(NewsTest, APopUpNewsShowsOncePerSidAndOpensOnlyWebAddresses) {
    struct Case {
        const char* body;
        bool alert;
        bool opened;
    };
    // The rows build on each other and must keep their order. The first marks s9 as seen, so the
    // second stays silent although its id 21 is new. News without a sid share one empty sid, so
    // the fourth is silent because of the third. The last one is shown, but its address is not a
    // web address and OK opens nothing.
    const std::vector<Case> cases = {
        {"20*First*popup:https://example.org/a*s9", true, true},
        {"21*Second*popup:https://example.org/b*s9", false, false},
        {"22*No sid*popup:https://example.org/c", true, true},
        {"23*No sid again*popup:https://example.org/d", false, false},
        {"24*Odd address*popup:javascript:alert(1)*s10", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        native::reset();
        m_server.route("GET", k_path, answer(c.body));
        // The temporary target lives until the end of this statement, so it is still there when
        // the answer arrives.
        ASSERT_TRUE(ask(make_target()));
        ASSERT_EQ(native::alerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            ASSERT_TRUE(native::answerAlert(2));
        }
        // One step of the runtime lets the consequences of the answer run before the opened
        // addresses are counted.
        Runtime::get().step();
        EXPECT_EQ(native::openedURLs().size(), c.opened ? 1u : 0u);
    }
    EXPECT_EQ(core::db_getvaluepref(0, "!linf-s9!", ""), "1");
    EXPECT_EQ(core::db_getvaluepref(0, "!linf-!", ""), "1");
}

TEST_F(NewsTest, ANetworkErrorShowsNoNews) {
    // Nothing is expected to listen on this port, so the connection fails at once and no answer
    // comes from m_server.
    network::set_server_base_url("http://127.0.0.1:9");
    EXPECT_TRUE(core::db_insertpref(0, "!libn!", "5"));
    auto target = make_target();
    ASSERT_TRUE(ask(target));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(core::db_getvaluepref(0, "!libn!", ""), "5");
    // The time is noted when the request goes out, not when it succeeds, so a failure uses up the
    // hour as well.
    EXPECT_FALSE(community::news::request_infobar_news(target)) << "no second try within the hour";
}

TEST_F(NewsTest, AnAnswerAfterTheCalendarWasLeftStoresTheKeysAndShowsNothing) {
    struct Case {
        const char* body;
        const char* key;
    };
    for (const Case& c : {Case{"30*Late news*https://example.org/late*", "!libn!"},
                          Case{"31*Late pop-up*popup:https://example.org/p*s30", "!linf-s30!"}}) {
        SCOPED_TRACE(c.body);
        native::reset();
        m_shown.clear();
        // The delay of 200 ms keeps the request open long enough for the target to be dropped
        // first.
        m_server.route("GET", k_path, answer(c.body, 200));
        auto target = make_target();
        core::globals().lastinfobarnewsrequest = 0;
        ASSERT_TRUE(community::news::request_infobar_news(target));
        target.reset(); // the calendar is removed before the answer comes
        ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }));
        EXPECT_TRUE(m_shown.empty());
        EXPECT_TRUE(native::alerts().empty());
        // The default is "0" too, so a missing key fails this check just like an unchanged one.
        // The news counts as seen although nobody saw it.
        EXPECT_NE(core::db_getvaluepref(0, c.key, "0"), "0");
    }
}

TEST_F(NewsTest, OnlyRegisteredScenesWebPagesAndStoreLinksAreFollowed) {
    // Makes one scene name known, so that the first two rows differ only in whether their scene is
    // registered.
    app::register_placeholders({"pelun-prefs"});
    struct Case {
        const char* link;
        LinkKind kind;
        const char* target;
    };
    const std::vector<Case> cases = {
        {"pelun:pelun-prefs", LinkKind::scene, "pelun-prefs"},
        {"pelun:pelun-nosuchscene", LinkKind::ignored, ""},
        {"pelun:", LinkKind::ignored, ""},
        {"browser:https://example.org/a", LinkKind::browser, "https://example.org/a"},
        {"browser:market://details?id=x", LinkKind::browser, "market://details?id=x"},
        {"browser:file:///etc/passwd", LinkKind::ignored, ""},
        {"market://details?id=x", LinkKind::store, "market://details?id=x"},
        {"itms://apps.example/app", LinkKind::store, "itms://apps.example/app"},
        {"itms-apps://apps.example/app", LinkKind::store, "itms-apps://apps.example/app"},
        {"https://example.org/page", LinkKind::page, "https://example.org/page"},
        {"HTTP://EXAMPLE.ORG/", LinkKind::page, "HTTP://EXAMPLE.ORG/"},
        {"https://example.org/?to=market://x", LinkKind::page, "https://example.org/?to=market://x"},
        {"see market://details?id=x", LinkKind::ignored, ""},
        {"javascript:alert(1)", LinkKind::ignored, ""},
        {"file:///etc/passwd", LinkKind::ignored, ""},
        {"http://", LinkKind::ignored, ""},
        {"", LinkKind::ignored, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Cleared for each row, because the check below expects exactly one line for an ignored
        // link and none for the others.
        m_log.clear();
        const auto result = community::news::classify_news_link(c.link);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.target, c.target);
        EXPECT_EQ(m_log.size(), c.kind == LinkKind::ignored ? 1u : 0u) << "an ignored link is logged";
    }
    // The registration is not tied to this test, so it is taken back for the tests that follow.
    app::unregister_module("pelun-prefs");
}
