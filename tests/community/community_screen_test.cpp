/*
 * The community screen against the loopback community server: the tabs of
 * the server configuration, the chat's fresh sign-in with its watchdog and
 * its failing pages, the empowerment and survey pages, the info page with
 * the newsletter switch and the logout, and every way out.
 */
#include "app/config.h"
#include "app/services.h"
#include "app/state.h"
#include "community/account_fixture.h"
#include "community/community_scene.h"
#include "community/loginmanager.h"
#include "core/db.h"
#include "core/services.h"
#include "core/state.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/shell_stub.h"
#include "ui/kit.h"

#include <gtest/gtest.h>

using namespace platform;
using communitytest::AccountFixture;
using communitytest::k_email;
using communitytest::k_nickname;
using communitytest::k_password;
namespace lm = community::loginManager;

namespace {

// The analytics client's hits, as the screen hands them over.
class RecordingAnalytics : public core::AnalyticsClient {
  public:
    // Keeps whole records in the order they come, so that a test can count them and compare every
    // field.
    void logEvent(const nlohmann::json& record) override { hits.push_back(record); }
    std::vector<nlohmann::json> hits;
};

// Runs the community screen against the loopback server, with counters for tap sounds and hidden
// ads and a recorder for analytics in place of the real services. A test sets the configuration
// and the account first, as the opening already shows the first page and, for the chat, starts the
// sign-in. Server answers and page loads are then let through step by step, so that states before
// and after an answer can be checked apart. Tests with several cases go back to another screen
// between them, so that each opening starts with its own settings.
class CommunityScreenTest : public AccountFixture {
  protected:
    void SetUp() override {
        AccountFixture::SetUp();
        core::services().googleAnalytics = &m_analytics;
        core::prefs().tapsound = "1";
        core::globals().tapSound = [this] { ++m_taps; };
        testsupport::shell_stub().on.hideAds = [this] { ++m_hidden; };
    }
    // The analytics pointer and the tap sound callback refer to this fixture object, while the
    // globals that hold them live on after the test. They are cleared here, and the shared
    // configuration goes back to its defaults, as tests change its tab order and first page.
    void TearDown() override {
        core::services().googleAnalytics = nullptr;
        core::globals().tapSound = {};
        app::plxconfig() = app::default_plxconfig();
        AccountFixture::TearDown();
    }
    community::CommunityScene* scene() { return screen<community::CommunityScene>("pelun-community"); }
    // The first page must be in the configuration before the scene opens, as it decides what the
    // opening shows.
    void open_on(const std::string& first) {
        app::plxconfig().com_first = first;
        open("pelun-community");
        ASSERT_NE(scene(), nullptr);
    }
    // Ann is made known to the server and stored in the app with the same e-mail and password, so
    // that a sign-in can succeed. The nickname is set separately from the account.
    void sign_up_ann() {
        add_ann();
        store_account(k_email, k_password);
        lm::setNickName(k_nickname);
    }
    RecordingAnalytics m_analytics;
    int m_taps = 0;
    int m_hidden = 0;
};

} // namespace

TEST_F(CommunityScreenTest, TheTabsAndTheFirstPageComeFromTheServerConfiguration) {
    struct Case {
        const char* label;
        std::vector<std::string> order;
        std::string first;
        std::vector<std::string> labels;
        std::string page;
    };
    // An unknown name in the order still gets a tab, with an empty label. The first page is taken
    // as configured even if it has no tab, or is no page at all, as "forum" shows.
    const std::vector<Case> cases = {
        {"the defaults",
         {"chat", "empowerment", "survey"},
         "info",
         {"Chat", "Empowerment", "Survey"},
         "info"},
        {"an unknown name", {"survey", "forum"}, "info", {"Survey", ""}, "info"},
        {"a first page without a tab", {"chat"}, "survey", {"Chat"}, "survey"},
        {"a first page that is no page", {"chat"}, "forum", {"Chat"}, "forum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        app::plxconfig().com_order = c.order;
        open_on(c.first);
        const double w = Display::metrics().contentWidth;
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            GroupPtr tab = scene()->tab(c.order[i]);
            ASSERT_TRUE(tab) << c.order[i];
            const double n = static_cast<double>(c.order.size());
            // The tabs share 85% of the width in equal parts and each sits at the middle of its
            // part. With a width of 600 and three tabs, 510 / 6 = 85, so the centres are at 85,
            // 255 and 425.
            EXPECT_NEAR(tab->x, 0.85 * w / (2 * n) * (2 * static_cast<double>(i) + 1), 0.01);
            // Relies on the order of the tab's children: the fill is child 1 and the label child
            // 2. Another order makes the cast give null and the test fail.
            auto label = std::dynamic_pointer_cast<TextObject>(tab->child(2));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), c.labels[i]);
        }
        // The info tab is expected in every case, although no order above lists it.
        ASSERT_TRUE(scene()->tab("info"));
        EXPECT_EQ(scene()->current_page(), c.page);
        EXPECT_EQ(scene()->info_page()->isVisible, c.page == "info");
        EXPECT_EQ(m_taps, 0) << "the opening page comes without the tap sound";
        open("pelun");
    }
}

TEST_F(CommunityScreenTest, ChoosingAPageLogsItOnceAndHighlightsItsTab) {
    open_on("info");
    // The opening may log a hit of its own, so the count starts from zero here.
    m_analytics.hits.clear();
    ASSERT_EQ(m_analytics.hits.size(), 0u);
    scene()->choose_page("info");
    EXPECT_EQ(m_taps, 0) << "the page shown already: nothing";
    EXPECT_TRUE(m_analytics.hits.empty());
    scene()->choose_page("survey");
    EXPECT_EQ(m_taps, 1);
    ASSERT_EQ(m_analytics.hits.size(), 1u);
    EXPECT_EQ(
        m_analytics.hits[0],
        (nlohmann::json{
            {"hitType", "screenview"}, {"category", "Scene"}, {"screen", "survey"}, {"action", "survey"}}));
    // The modern look: the chosen tab opaque, the others at alpha 180.
    auto fill_alpha = [&](const char* name) { return scene()->tab(name)->child(1)->fill.top.a; };
    EXPECT_EQ(fill_alpha("survey"), 255);
    EXPECT_EQ(fill_alpha("chat"), 180);
    EXPECT_EQ(fill_alpha("info"), 180);
    // Still one call after the opening and two page choices, so changing the page does not hide
    // the ads again.
    EXPECT_EQ(m_hidden, 1) << "the screen shows no banner";
}

TEST_F(CommunityScreenTest, TheChatSignsInAnewAndOpensTheChatPage) {
    sign_up_ann();
    // Held back, so that the sign-in is still under way after the opening.
    m_server->set_answer_delay(1000);
    open_on("chat");
    EXPECT_TRUE(native::activityIndicatorOn()) << "the indicator blocks touches while the chat signs in";
    // The delay had to be in place before the opening, which starts the sign-in. Lifted now, it no
    // longer slows the requests that follow.
    m_server->set_answer_delay(0);
    wait_for_answers();
    serve();
    serve_for(200);
    const auto commands = m_server->commands();
    // Only the first two commands and their order are fixed: the login comes before the check.
    // More may follow without failing the test.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0].at("cmd"), "login");
    EXPECT_EQ(commands[1].at("cmd"), "initcheck");
    EXPECT_FALSE(native::activityIndicatorOn());
    auto popup = native::webPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title(), "Community chat");
    EXPECT_EQ(popup->pageText(), "Welcome to the chat, AnnB.");
    EXPECT_EQ(current(), "pelun-community");
    EXPECT_TRUE(native::alerts().empty());
    // Longer than the watchdog needs: in the late answer test below its alert is there after 5100.
    // A watchdog still running would show up here.
    advance(6000);
    EXPECT_TRUE(native::alerts().empty()) << "the watchdog ended with the sign-in";
}

TEST_F(CommunityScreenTest, AChatSignInThatFailsOrTakesTooLongAlertsAndStays) {
    // No account at all: the server refuses the empty address.
    open_on("chat");
    serve();
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, "No Connection");
    EXPECT_EQ(native::alerts()[0].message, "Network error. Please try again later.");
    EXPECT_FALSE(native::activityIndicatorOn());
    EXPECT_FALSE(native::webPopup());
    EXPECT_EQ(current(), "pelun-community");
    // Removes the first alert, so that the count of one further down belongs to the watchdog
    // alone.
    native::reset();
    open("pelun");

    // A server that answers late: the watchdog alerts, the late sign-in
    // still opens the chat.
    sign_up_ann();
    m_server->set_answer_delay(1500);
    open_on("chat");
    // Long enough for the watchdog to fire while the sign-in is still open. The alert ends the
    // wait for the user but does not cancel the sign-in.
    advance(5100);
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, "No Connection");
    EXPECT_FALSE(native::activityIndicatorOn());
    EXPECT_EQ(current(), "pelun-community");
    m_server->set_answer_delay(0);
    serve();
    serve_for(200);
    ASSERT_TRUE(native::webPopup()) << "a late sign-in still opens the chat";
    EXPECT_EQ(native::webPopup()->title(), "Community chat");
}

TEST_F(CommunityScreenTest, AChatPageThatFailsLeadsToTheSignInScreen) {
    struct Case {
        const char* label;
        std::function<void(native::WebView&)> navigate;
        bool leaves;
    };
    // The word "error" counts only at the very end of the address. "/pelunchat/mob/error" leaves
    // the chat, while "/topics.html?from=error&x=1" ends in "x=1" and is an ordinary link.
    const std::vector<Case> cases = {
        {"an address ending in error", [](native::WebView& v) { v.navigate("/pelunchat/mob/error"); }, true},
        {"engine:close", [](native::WebView& v) { v.navigate("engine:close"); }, true},
        {"a page that cannot load", [](native::WebView& v) { v.navigate("/no/such/page"); }, true},
        {"an ordinary link", [](native::WebView& v) { v.navigate("/topics.html"); }, false},
        {"error only inside the address",
         [](native::WebView& v) { v.navigate("/topics.html?from=error&x=1"); }, false},
    };
    sign_up_ann();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        native::reset();
        // A case that leaves drops the sign-in token, so the account is stored again to give every
        // case the same start.
        store_account(k_email, k_password);
        open_on("chat");
        serve();
        serve_for(100);
        auto popup = native::webPopup();
        ASSERT_TRUE(popup);
        c.navigate(*popup);
        serve_for(300);
        serve();
        serve_for(100);
        if (!c.leaves) {
            EXPECT_TRUE(native::alerts().empty());
            EXPECT_TRUE(native::webPopup());
            open("pelun");
            continue;
        }
        EXPECT_FALSE(native::webPopup()) << "a failed page closes";
        ASSERT_EQ(native::alerts().size(), 1u);
        EXPECT_EQ(native::alerts()[0].title, "No Connection");
        EXPECT_EQ(current(), "pelun-community") << "the screen waits for the alert";
        // The screen changes only after the alert is answered; until then it stays on the
        // community screen with the pop-up already closed.
        ASSERT_TRUE(native::answerAlert(1));
        advance(600);
        EXPECT_EQ(current(), "pelun-login");
        EXPECT_FALSE(lm::isSignedIn());
        EXPECT_EQ(pref("!dbtok!"), "<none>");
        EXPECT_EQ(lm::getUserEmail(), k_email) << "e-mail and password stay";
        EXPECT_EQ(lm::getUserPassword(), k_password);
        open("pelun");
    }
}

TEST_F(CommunityScreenTest, TheEmpowermentPageAndTheSurvey) {
    struct Case {
        const char* label;
        std::optional<std::string> custom;
        bool simulator;
        std::string title;
        std::string read_version;
    };
    const std::string custom = m_server->base_url() + "/topics.html";
    // No address and an empty address are separate cases with the same result, the app's own page.
    // The versions start at 7 for the current one and 3 for the last read: opening the page raises
    // the read version to 7, except in the simulator, where it stays 3.
    const std::vector<Case> cases = {
        {"the server's page", custom, false, "Community topics", "7"},
        {"no address: the page of the app", std::nullopt, false, "Pelun news", "7"},
        {"an empty address: the page of the app", std::string(), false, "Pelun news", "7"},
        {"the simulator reads nothing", std::nullopt, true, "Pelun news", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        app::state().customCommunityURL = c.custom;
        app::state().isSimulator = c.simulator;
        app::state().currentSubscVersion = "7";
        app::state().lastReadSubscVersion = "3";
        EXPECT_TRUE(core::db_insertpref(0, "!lastsubver!", "3"));
        open_on("empowerment");
        serve();
        serve_for(100);
        ASSERT_TRUE(scene()->web_view());
        EXPECT_EQ(scene()->web_view()->title(), c.title);
        // The page is 180 lower than the content area, for example 820 high where the content has
        // 1000.
        EXPECT_EQ(scene()->web_view()->viewHeight(), Display::metrics().contentHeight - 180);
        EXPECT_EQ(app::state().lastReadSubscVersion, c.read_version);
        EXPECT_EQ(pref("!lastsubver!"), c.read_version);
        EXPECT_FALSE(native::webPopup());
        // Back to false, so that the survey part runs alike for every case.
        app::state().isSimulator = false;

        // To the survey: the web view goes, the pop-up comes.
        scene()->choose_page("survey");
        // Checked before anything is served: the web view must go within the page choice itself
        // and not wait for the survey to load.
        EXPECT_FALSE(scene()->web_view());
        serve();
        serve_for(100);
        auto popup = native::webPopup();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->url(), m_server->base_url() + "/!127.0.0.1/!extras/frames/surveyframe.htm");
        EXPECT_EQ(popup->title(), "Survey");
        scene()->choose_page("info");
        EXPECT_FALSE(native::webPopup());
        EXPECT_TRUE(scene()->info_page()->isVisible);
        open("pelun");
    }

    // A page that cannot load tells the engine's message and stays.
    app::state().customCommunityURL = m_server->base_url() + "/missing.html";
    open_on("empowerment");
    serve();
    serve_for(100);
    // The alerts were not reset in this test, so a count of one also shows that the cases above
    // raised none.
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, "Error!");
    EXPECT_EQ(native::alerts()[0].message, "HTTP status 404");
    EXPECT_EQ(current(), "pelun-community");
}

// The same "engine:close" address means something else here than in the chat, where it counts as a
// failure, raises an alert and leads to the sign-in screen. On this page it is a plain way out,
// without an alert.
TEST_F(CommunityScreenTest, TheEmpowermentPagesCloseLinkLeavesAsTheBackControlDoes) {
    open_on("empowerment");
    serve();
    serve_for(100);
    ASSERT_TRUE(scene()->web_view());
    scene()->web_view()->navigate("engine:close");
    serve_for(100);
    EXPECT_EQ(current(), "pelun");
    EXPECT_TRUE(native::alerts().empty());
}

TEST_F(CommunityScreenTest, TheInfoPageShowsTheAccountOnlyWhenThereIsOne) {
    open_on("info");
    EXPECT_FALSE(find_text("Logged in as:"));
    EXPECT_FALSE(find_text("Nickname:"));
    // The newsletter and logout controls do not depend on an account; only the rows with the
    // e-mail and the nickname do.
    EXPECT_TRUE(find_text("Subscribe"));
    EXPECT_TRUE(find_text("Logout"));
    open("pelun");
    sign_up_ann();
    open_on("info");
    EXPECT_TRUE(find_text("Logged in as:"));
    EXPECT_TRUE(find_text("\"ann@example.org\""));
    EXPECT_TRUE(find_text("Nickname:"));
    EXPECT_TRUE(find_text("\"AnnB\""));
}

TEST_F(CommunityScreenTest, TheNewsletterSwitchChangesOnlyWhatTheServerConfirmed) {
    struct Case {
        const char* label;
        std::string subscribed_before; // "" for none
        std::string answer;
        bool switch_after;
        std::string flag_after, address_after;
        bool alert;
    };
    const std::vector<Case> cases = {
        {"on, taken", "", "success", true, "1", k_email, false},
        {"on, refused", "", "error", false, "0", "", true},
        {"on replaces another address", "old@example.org", "success", false, "0", "", false},
        {"off, taken", k_email, "success", false, "0", "", false},
        {"off, refused", k_email, "error", true, "1", k_email, true},
    };
    sign_up_ann();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        native::reset();
        m_server->set_newsletter_answer(c.answer);
        app::RunState& s = app::state();
        s.isSubscribed = !c.subscribed_before.empty();
        s.subscriptionEmail = c.subscribed_before;
        // State and preferences must agree before the screen opens, or a check after a refusal
        // could not tell an unwanted change from a wrong start.
        EXPECT_TRUE(core::db_insertpref(0, "!issubsc!", s.isSubscribed ? "1" : "0"));
        EXPECT_TRUE(core::db_insertpref(0, "!subsc!", s.subscriptionEmail));
        open_on("info");
        const bool before = scene()->switch_on();
        EXPECT_EQ(before, !c.subscribed_before.empty());
        scene()->switch_pressed();
        // Read before serve lets the answer in: a switch that moved on the press would show a
        // change that the server may still refuse.
        EXPECT_EQ(scene()->switch_on(), before) << "nothing changes before the server answered";
        serve();
        // This case needs two presses, so it makes its own checks and skips the common ones below.
        if (std::string(c.label) == "on replaces another address") {
            // Switched off first: the old address goes; then on again with the account's.
            EXPECT_FALSE(s.isSubscribed);
            m_server->set_newsletter_answer("success");
            scene()->switch_pressed();
            serve();
            EXPECT_TRUE(scene()->switch_on());
            EXPECT_EQ(s.subscriptionEmail, k_email);
            EXPECT_EQ(pref("!subsc!"), k_email);
            open("pelun");
            continue;
        }
        // A refusal must leave the switch, the state and both preferences as they were: "off,
        // refused" still ends with on, "1" and the account's address.
        EXPECT_EQ(scene()->switch_on(), c.switch_after);
        EXPECT_EQ(s.isSubscribed, c.flag_after == "1");
        EXPECT_EQ(pref("!issubsc!"), c.flag_after);
        EXPECT_EQ(s.subscriptionEmail, c.address_after);
        EXPECT_EQ(pref("!subsc!"), c.address_after);
        if (c.alert) {
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts()[0].title, "Something went wrong");
            EXPECT_EQ(native::alerts()[0].message,
                      "The server could not make the change. Please try again later.");
        } else {
            EXPECT_TRUE(native::alerts().empty());
        }
        open("pelun");
    }
}

TEST_F(CommunityScreenTest, LogoutRemovesTheAccountAndLeadsToTheSignIn) {
    sign_up_ann();
    lm::setUserID("42");
    open_on("survey");
    serve();
    scene()->logout_pressed();
    // The checks up to the nickname come before serve: the pop-up and the account go at once,
    // whether or not the server ever answers the logout.
    EXPECT_FALSE(native::webPopup());
    EXPECT_EQ(lm::getUserEmail(), "");
    EXPECT_EQ(lm::getUserPassword(), "");
    EXPECT_FALSE(lm::isSignedIn());
    // The nickname outlives the logout, unlike the e-mail, the password and the sign-in.
    EXPECT_EQ(lm::getNickName(), std::optional<std::string>(k_nickname));
    serve();
    advance(600);
    EXPECT_EQ(current(), "pelun-login");
    const auto commands = m_server->commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().at("cmd"), "logout");
    EXPECT_EQ(commands.back().at("mail"), k_email) << "the address read before the account went";
}

TEST_F(CommunityScreenTest, EveryWayOutClosesThePagesAndFindsItsTarget) {
    app::state().androidbackbutton = 1;
    auto key = [](const char* name) {
        Runtime::get().dispatch(Event{"key", {{"keyName", name}, {"phase", "up"}}});
    };
    struct Case {
        const char* label;
        std::string from;
        std::function<void(community::CommunityScene&)> act;
        std::string target;
    };
    // The menu key leaves this screen just as the back key does. In the last case the resize gets
    // time to finish before the key comes, to show that the way back to the settings is still
    // known afterwards.
    const std::vector<Case> cases = {
        {"back from the calendar", "pelun", [](community::CommunityScene& s) { s.backBtnRelease(); },
         "pelun"},
        {"back from the settings", "pelun-prefs", [](community::CommunityScene& s) { s.backBtnRelease(); },
         "pelun-prefs"},
        {"the back key", "pelun-prefs", [&](community::CommunityScene&) { key("back"); }, "pelun-prefs"},
        {"the menu key", "pelun", [&](community::CommunityScene&) { key("menu"); }, "pelun"},
        {"the back key after a rebuild", "pelun-prefs",
         [&](community::CommunityScene&) {
             Runtime::get().dispatch(Event{"resize", {}});
             advance(600);
             key("back");
         },
         "pelun-prefs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        open(c.from);
        // Gives the empowerment page a server address, so that a web view belongs to the screen
        // when it is left.
        app::state().customCommunityURL = m_server->base_url() + "/topics.html";
        open_on("empowerment");
        lm::setChatCallback([](bool) {});
        c.act(*scene());
        advance(600);
        EXPECT_EQ(current(), c.target);
        EXPECT_FALSE(native::frontWebView()) << "no page stays over the next screen";
    }

    // Resume under the passcode rule: the lock screen with nothing above it.
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return true; };
    sign_up_ann();
    open_on("survey");
    serve();
    // The pop-up must be open before the resume, or its absence afterwards would prove nothing.
    ASSERT_TRUE(native::webPopup());
    Runtime::get().dispatch(Event{"system", {{"type", "applicationResume"}}});
    advance(600);
    EXPECT_EQ(current(), "pelun-getpassword");
    EXPECT_FALSE(native::frontWebView());
}
