/*
 * The six web page scenes against the loopback servers: the address each
 * loads and the kind of web area it shows it in, the title, where back and
 * the menu key lead, the banner, the alert for a page that cannot be
 * reached, the community site's own buttons, and that no web area outlives
 * its scene.
 */
#include "app/config.h"
#include "app/services.h"
#include "app/state.h"
#include "community/account_fixture.h"
#include "community/settings.h"
#include "community/webpage.h"
#include "core/dates.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

using namespace platform;
using communitytest::AccountFixture;

namespace {

// Drives web page scenes through the account fixture and compares the scene, its native web area
// and the alerts with expected values. A test opens a scene, then calls serve and serve_for so
// that the loopback server can answer, and reads titles, alerts or the current scene after that.
// What an ordinary page should show comes from the table in page_cases, which the failure test
// also indexes by position. The shell hooks, the server's base address and the configuration are
// shared state, so a test sets them before the step that depends on them.
class WebPagesTest : public AccountFixture {
  protected:
    void SetUp() override {
        AccountFixture::SetUp();
        app::state().androidbackbutton = 1;
        // The hook counts calls instead of noting that one happened, so hiding the banner twice
        // for one page fails as well.
        testsupport::shell_stub().on.hideAds = [this] { ++m_hidden; };
    }
    void TearDown() override {
        // The nutrition title test writes into this shared configuration, so the defaults are put
        // back before the base fixture is torn down.
        app::plxconfig() = app::default_plxconfig();
        AccountFixture::TearDown();
    }
    // The first test checks the result against null; the others dereference it at once and so rely
    // on open having made that scene the current one.
    community::WebPageScene* page(const std::string& name) { return screen<community::WebPageScene>(name); }
    // Sends the release of the key alone, without a press before it, so the scenes have to act on
    // the "up" phase.
    static void key(const char* name) {
        Runtime::get().dispatch(Event{"key", {{"keyName", name}, {"phase", "up"}}});
    }
    int m_hidden = 0;
};

// Back button and back key share the expected target parent, while the menu key has its own in
// menu. The two differ for the home page alone, where back leads to pelun-about and the menu key
// to pelun-prefs.
struct PageCase {
    std::string scene;
    std::string title;
    std::string address; // after the server's base address
    community::WebPageScene::Area area;
    std::string page_title;
    std::string parent, menu;
    bool hides_banner;
};

// The order of the rows matters: the failure test takes row 0 for the FAQ and row 4 for the
// nutrition page. Callers that need no address, just the number of rows or a parent, pass an empty
// time.
std::vector<PageCase> page_cases(const std::string& now) {
    using Area = community::WebPageScene::Area;
    const std::string r = "/!extras/redirectforpelun.php?rd=";
    return {
        {"pelun-faq", "FAQ", r + "5&a=" + now, Area::popup, "Frequently asked questions", "pelun-prefs",
         "pelun-prefs", false},
        {"pelun-feedback", "Send Feedback", r + "3&a=" + now, Area::popup, "Feedback", "pelun-prefs",
         "pelun-prefs", false},
        {"pelun-facebook", "Like us", "/facebook", Area::popup, "Pelun X on Facebook", "pelun-prefs",
         "pelun-prefs", false},
        {"pelun-homepage", "Home Page", r + "2&a=" + now, Area::popup, "Pelun home page", "pelun-about",
         "pelun-prefs", false},
        {"pelun-nutrition", "Nutrition", r + "18&a=" + now, Area::view, "Nutrition", "pelun", "pelun", true},
        {"pelun-twitter", "Community", "/", Area::view, "Pelun community", "pelun", "pelun", true},
    };
}

} // namespace

TEST_F(WebPagesTest, EachPageLoadsItsAddressAndLeadsBackToItsParent) {
    // Six pages by three ways out make 18 rounds within one fixture, so whatever a round counts or
    // leaves open carries over into the next.
    for (std::size_t i = 0; i < page_cases("").size(); ++i) {
        for (const char* way : {"back button", "back key", "menu key"}) {
            // The address holds the time of the entry.
            const std::string now = std::to_string(static_cast<long long>(core::now_seconds()));
            // The table is built again in each round because the expected address contains the
            // second read just above.
            const PageCase c = page_cases(now)[i];
            SCOPED_TRACE(c.scene + " by the " + way);
            // The counter would otherwise still hold the call from the round before, and the check
            // for exactly one call would fail.
            m_hidden = 0;
            open(c.scene);
            ASSERT_NE(page(c.scene), nullptr);
            serve();
            serve_for(100);
            native::WebViewPtr area = page(c.scene)->web_area();
            ASSERT_TRUE(area);
            // Comparing two truth values tests both directions: a popup page must use the shared
            // native popup, and a view page must not.
            EXPECT_EQ(area == native::webPopup(), c.area == community::WebPageScene::Area::popup);
            EXPECT_EQ(page(c.scene)->address(), m_server->base_url() + c.address);
            EXPECT_EQ(area->title(), c.page_title);
            EXPECT_TRUE(find_text(c.title));
            EXPECT_EQ(m_hidden, c.hides_banner ? 1 : 0);
            if (c.area == community::WebPageScene::Area::view) {
                EXPECT_EQ(area->viewHeight(), 934) << "not on Android";
                EXPECT_EQ(area->viewWidth(), 768);
            } else {
                // The popup's height is expected to follow the display's content height, while the
                // view is checked against fixed numbers.
                EXPECT_EQ(area->viewHeight(), Display::metrics().contentHeight - 90);
            }
            // The way is a C string, so it is wrapped in std::string to compare the text and not
            // the pointers.
            if (std::string(way) == "back button")
                page(c.scene)->backBtnRelease();
            else
                key(std::string(way) == "back key" ? "back" : "menu");
            advance(600);
            // For the home page this expects pelun-prefs after the menu key and pelun-about after
            // either way back.
            EXPECT_EQ(current(), std::string(way) == "menu key" ? c.menu : c.parent);
            EXPECT_FALSE(native::frontWebView()) << "the web area went with the page";
        }
    }
}

// The fraction of the second must be cut off, not rounded: t + 0.2 and t + 0.9 both give
// a=1768467600, whereas rounding would turn the second into 1768467601. One full second later the
// address has to differ.
TEST_F(WebPagesTest, TheRedirectAddressCarriesOnlyThePageAndTheSecond) {
    const double t = 1768467600;
    EXPECT_EQ(community::redirect_url(5, t + 0.2), community::redirect_url(5, t + 0.9));
    EXPECT_NE(community::redirect_url(5, t), community::redirect_url(5, t + 1));
    EXPECT_EQ(community::redirect_url(18, t),
              m_server->base_url() + "/!extras/redirectforpelun.php?rd=18&a=1768467600");
}

TEST_F(WebPagesTest, APageThatCannotBeReachedTellsSoAndStays) {
    network::set_server_base_url("http://127.0.0.1:9");
    // One page shown in the popup and one shown in a view, so both kinds of web area meet the
    // failed connection.
    for (const char* scene : {"pelun-faq", "pelun-nutrition"}) {
        SCOPED_TRACE(scene);
        // Clears what the previous page left behind, so that the first alert read below belongs to
        // this page.
        native::reset();
        open(scene);
        serve();
        serve_for(100);
        const auto alerts = native::alerts();
        // This has to stop the test, since the next lines index the first alert and an empty list
        // has none.
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts[0].title, "No Connection");
        EXPECT_EQ(alerts[0].message, "Please check your internet connection and try again.");
        EXPECT_EQ(current(), scene);
        // Leaves the failed page, whose alert was never answered, before the next one is opened.
        open("pelun");
    }
}

TEST_F(WebPagesTest, APageThatFailsSaysWhatHappenedAndLeadsBack) {
    // Without a network, or with an error answer, the page area shows no
    // blank page: the scene says what happened and its button leads back.
    struct Case {
        const char* name;
        const char* scene;
        // Offline cases point the base address at a loopback port that is expected not to answer;
        // the others keep the working server and receive the 500 from the route below.
        bool offline;
        std::string title, message;
    };
    const Case cases[] = {
        {"the FAQ offline", "pelun-faq", true, "No Connection",
         "Please check your internet connection and try again."},
        {"the FAQ answered with 500", "pelun-faq", false, "Error",
         "The page could not be loaded. Please try again later."},
        {"the nutrition page answered with 500", "pelun-nutrition", false, "Error",
         "The page could not be loaded. Please try again later."},
    };
    testsupport::FakeResponse refused;
    refused.status = 500;
    refused.body = "<html><body></body></html>";
    // Both scenes in the table load through this redirect path, so one route makes either of them
    // fail. The body is an empty page, which is what would be seen if the scene ignored the
    // status.
    m_server->http().route("GET", "/!extras/redirectforpelun.php", refused);
    // Read before the loop, because an offline case replaces the base address and the next case
    // needs the working one again.
    const std::string working = network::server_base_url();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        network::set_server_base_url(c.offline ? "http://127.0.0.1:9" : working);
        open(c.scene);
        serve();
        serve_for(100);
        const auto alerts = native::alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, c.title);
        EXPECT_EQ(alerts[0].message, c.message);
        // The alert is answered first; after that the web area must be gone and the scene must
        // show the same title and message itself, with its own button.
        native::answerAlert(1);
        serve_for(50);
        EXPECT_FALSE(native::frontWebView()) << "no blank page stays";
        ASSERT_TRUE(find_text(c.title));
        ASSERT_TRUE(find_text(c.message));
        const ObjectPtr back = find_object("failure back");
        ASSERT_TRUE(back);
        tap_on(*back);
        advance(600);
        EXPECT_EQ(current(), page_cases("")[c.scene == std::string("pelun-faq") ? 0 : 4].parent);
    }
    network::set_server_base_url(working);
}

TEST_F(WebPagesTest, ALinkTheAppDoesNotOpenIsNamedSoAndThePageStays) {
    open("pelun-twitter");
    serve();
    serve_for(100);
    native::WebViewPtr view = page("pelun-twitter")->web_area();
    ASSERT_TRUE(view);
    // The title is kept before the refused link, so that the check at the end can tell that the
    // page in the area did not change.
    const std::string shown = view->title();
    // With no alert beforehand, the single one counted later must come from the link.
    ASSERT_TRUE(native::alerts().empty());
    view->navigate("file:///etc/hostname");
    serve_for(100);
    const auto alerts = native::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Error");
    EXPECT_EQ(alerts[0].message, "This link cannot be opened in the app.");
    // The same web area must still be there, not a new one showing the same page.
    ASSERT_EQ(page("pelun-twitter")->web_area(), view);
    EXPECT_EQ(view->title(), shown);
    EXPECT_FALSE(find_object("failure back"));
}

TEST_F(WebPagesTest, TheCommunitySiteHasAWebBackAndAHomeButton) {
    open("pelun-twitter");
    serve();
    serve_for(100);
    native::WebViewPtr view = page("pelun-twitter")->web_area();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->links().size(), 1u);
    view->navigate("/topics.html");
    serve();
    serve_for(100);
    EXPECT_EQ(view->title(), "Community topics");
    // Searches the direct children of the scene's view by name and returns an empty pointer if
    // none matches.
    auto button = [&](const char* name) {
        for (const ObjectPtr& child : page("pelun-twitter")->view()->children())
            if (child->name == name)
                return child;
        return ObjectPtr();
    };
    ASSERT_TRUE(button("web back"));
    tap_on(*button("web back"));
    serve();
    serve_for(100);
    EXPECT_EQ(view->title(), "Pelun community");
    // Goes to the topics page once more, since after "web back" the start page is already showing
    // and the home button would have nothing to change.
    view->navigate("/topics.html");
    serve();
    serve_for(100);
    tap_on(*button("web home"));
    serve();
    serve_for(100);
    EXPECT_EQ(view->title(), "Pelun community") << "home loads the start page again";
    EXPECT_EQ(current(), "pelun-twitter");
}

TEST_F(WebPagesTest, AResizeReloadsTheStartAddressAndAResumeUnderThePasscodeRuleClosesThePage) {
    open("pelun-twitter");
    serve();
    serve_for(100);
    // Moves away from the start page first; otherwise the title after the resize could not tell a
    // reload of the start address from a page left as it was.
    page("pelun-twitter")->web_area()->navigate("/topics.html");
    serve();
    serve_for(100);
    Runtime::get().dispatch(Event{"resize", {}});
    advance(600);
    serve();
    serve_for(100);
    ASSERT_TRUE(page("pelun-twitter")->web_area());
    EXPECT_EQ(page("pelun-twitter")->web_area()->title(), "Pelun community");

    testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return false; };
    Runtime::get().dispatch(Event{"system", {{"type", "applicationResume"}}});
    advance(600);
    EXPECT_EQ(current(), "pelun-twitter") << "without the passcode rule the page stays";
    for (const char* scene : {"pelun-twitter", "pelun-faq"}) {
        SCOPED_TRACE(scene);
        open(scene);
        // The rule is switched on after the scene is open and off again at the end of the round,
        // so it is the resume that leads to the passcode screen and not the opening.
        testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return true; };
        Runtime::get().dispatch(Event{"system", {{"type", "applicationResume"}}});
        advance(600);
        EXPECT_EQ(current(), "pelun-getpassword");
        EXPECT_FALSE(native::frontWebView());
        testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return false; };
    }
}

TEST_F(WebPagesTest, TheNutritionTitleIsTheServersButtonText) {
    for (const std::string& text : {std::string("Food & you"), std::string()}) {
        SCOPED_TRACE(text);
        // Set before the scene is opened, so that the scene is built with this text.
        app::plxconfig().nutritionButtonText = text;
        open("pelun-nutrition");
        if (!text.empty()) {
            EXPECT_TRUE(find_text(text));
        }
        // An empty text keeps the bar and its way back.
        page("pelun-nutrition")->backBtnRelease();
        advance(600);
        EXPECT_EQ(current(), "pelun");
    }
}
