/*
 * The calendar's help page and news link page: the address they load, the
 * size of their web view, their ways out, and that no web view is left over
 * the lock screen or a store.
 */
#include "app/services.h"
#include "app/state.h"
#include "community/calendar_help.h"
#include "community/calendar_newslink.h"
#include "community/community_fixture.h"
#include "core/dates.h"
#include "core/state.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"

#include <gtest/gtest.h>

using namespace platform;
using communitytest::ScreenFixture;

namespace {

class PagesTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The hook captures this, so TearDown has to take it out again before the fixture goes; a
        // later log line would otherwise write into a dead vector.
        core::globals().log = [this](const std::string& line) { m_log.push_back(line); };
    }
    void TearDown() override {
        core::globals().log = {};
        ScreenFixture::TearDown();
    }
    // True means that a listener used up the key, false that it would go on to the system.
    static bool key(const char* name) {
        return Runtime::get().dispatch(Event{"key", {{"keyName", name}, {"phase", "up"}}});
    }
    // True when the web view asked for that address.
    static bool requested(const std::string& url) {
        // Compares the complete line, so an address that merely begins with url doesn't count. The
        // search covers the whole log, so an earlier request for the same address does.
        for (const auto& line : network::request_log())
            if (line == "GET " + url)
                return true;
        return false;
    }
    std::vector<std::string> m_log;
};

} // namespace

TEST_F(PagesTest, TheHelpPageLoadsAFreshAddressInAWebViewSizedByPlatform) {
    // The time is cut, not rounded: the added 0.7 doesn't show in the whole seconds at the end of
    // the address.
    EXPECT_EQ(community::HelpScreenScene::page_url(communitytest::k_start + 0.7),
              "http://127.0.0.1:9/!extras/redirectforpelun.php?rd=19&a=1768467600");
    struct Case {
        const char* platform;
        double height;
    };
    // On Android the page ends above the band of the ad banner, which stays
    // at the foot of the screen under it.
    for (const Case& c : {Case{"Android", 834}, Case{"iPhone OS", 934}}) {
        SCOPED_TRACE(c.platform);
        app::state().whatplatform = c.platform;
        open("pelun-helpscreen");
        auto* page = screen<community::HelpScreenScene>("pelun-helpscreen");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->web_view());
        EXPECT_EQ(page->web_view()->viewHeight(), c.height);
        EXPECT_EQ(page->web_view()->viewWidth(), 768);
        // Built anew from the current clock, so it matches only while that clock is still in the
        // second in which the page asked.
        EXPECT_TRUE(requested(community::HelpScreenScene::page_url(core::now_seconds())));
        page->backBtnRelease();
        advance(600);
        EXPECT_EQ(current(), "pelun");
        EXPECT_FALSE(native::frontWebView()) << "the web view left with the page";
    }
}

TEST_F(PagesTest, TheHelpPageTellsOfAPageThatCannotBeLoaded) {
    open("pelun-helpscreen");
    // The alert comes only after the load has failed, hence the wait. The page itself stays open.
    advance(3000);
    const auto alerts = native::alerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].title, "No Connection");
    EXPECT_EQ(current(), "pelun-helpscreen");
}

TEST_F(PagesTest, BothKeysLeaveTheHelpPageForTheCalendar) {
    app::state().androidbackbutton = 1;
    for (const char* name : {"back", "menu"}) {
        SCOPED_TRACE(name);
        open("pelun-helpscreen");
        EXPECT_TRUE(key(name));
        advance(600);
        EXPECT_EQ(current(), "pelun");
    }
}

TEST_F(PagesTest, TheNewsLinkPageFollowsOnlyWebPagesAndStoreLinks) {
    struct Case {
        const char* link;
        bool page;
        bool opened;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:9/news", true, false}, Case{"market://details?id=x", false, true},
          Case{"file:///etc/passwd", false, false}, Case{"javascript:alert(1)", false, false}}) {
        SCOPED_TRACE(c.link);
        // The counts below are exact, so what the last round recorded has to go. The log is
        // emptied before the calendar opens, so opening it mustn't log anything either.
        native::reset();
        m_log.clear();
        open("pelun");
        // A link that isn't a web page sends the page back to the calendar by itself. The change
        // is therefore started directly and looked at after 50, while the page is still there.
        app::director().changeScene(community::open_news_link_page(c.link));
        advance(50);
        auto* page = screen<community::InfoBarLinkScene>("pelun-infobarlink");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->link(), c.link);
        EXPECT_EQ(static_cast<bool>(page->web_view()), c.page);
        if (c.page) {
            EXPECT_TRUE(requested(c.link));
            EXPECT_EQ(page->web_view()->viewHeight(), app::state()._H - 90);
        }
        EXPECT_EQ(native::openedURLs().size(), c.opened ? 1u : 0u);
        // One log line is expected only when the link neither loads nor opens: the file and
        // javascript links give 1, the http and market links 0.
        EXPECT_EQ(m_log.size(), !c.page && !c.opened ? 1u : 0u) << "an ignored link is logged";
        advance(600);
        EXPECT_EQ(current(), c.page ? "pelun-infobarlink" : "pelun");
    }
}

TEST_F(PagesTest, TheNewsLinkPagesKeysLeadToTheCalendarAndTheSettings) {
    app::state().androidbackbutton = 1;
    struct Case {
        const char* key;
        const char* next;
    };
    for (const Case& c : {Case{"back", "pelun"}, Case{"menu", "pelun-prefs"}}) {
        SCOPED_TRACE(c.key);
        open(community::open_news_link_page("http://127.0.0.1:9/news"));
        ASSERT_TRUE(native::frontWebView());
        EXPECT_TRUE(key(c.key));
        // Checked before any time passes, since a native web view lies above the drawn screens and
        // would cover the next one during the change.
        EXPECT_FALSE(native::frontWebView());
        advance(600);
        EXPECT_EQ(current(), c.next);
    }
}

TEST_F(PagesTest, AResumeWithThePasscodeRuleLeavesNoWebViewOverTheLockScreen) {
    store_passcode();
    for (const char* name : {"pelun-helpscreen", "pelun-infobarlink"}) {
        SCOPED_TRACE(name);
        // Both pages get the params made for a news link, which lets one loop open either by its
        // name.
        open(app::SceneChange{.scene = name,
                              .params = community::open_news_link_page("http://127.0.0.1:9/news").params});
        ASSERT_TRUE(native::frontWebView());
        away_for(61);
        EXPECT_FALSE(native::frontWebView());
        advance(600);
        EXPECT_EQ(current(), "pelun-getpassword");
    }
}

TEST_F(PagesTest, ARotationRebuildsTheNewsLinkPageWithTheSameLink) {
    open(community::open_news_link_page("http://127.0.0.1:9/same"));
    Runtime::get().dispatch(Event{"resize", {}});
    advance(600);
    EXPECT_EQ(current(), "pelun-infobarlink");
    auto* page = screen<community::InfoBarLinkScene>("pelun-infobarlink");
    ASSERT_NE(page, nullptr);
    // Two builds are the one from open and the one from the resize. No link is handed in the
    // second time, so the page must still have the first.
    EXPECT_EQ(page->builds(), 2);
    ASSERT_TRUE(page->web_view());
    EXPECT_TRUE(requested("http://127.0.0.1:9/same"));
}
