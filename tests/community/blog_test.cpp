/*
 * The subscriber blog against the loopback newsletter server: the page of
 * the app in the web pop-up and its own close link, the unsubscribe flow
 * with its three outcomes, and the ways back to where the blog was opened.
 */
#include "app/services.h"
#include "app/state.h"
#include "community/account_fixture.h"
#include "community/blog.h"
#include "core/db.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

using namespace platform;
using communitytest::AccountFixture;
using communitytest::k_email;

namespace {

// Opens the blog in the headless app, presses its controls or sends it events, and checks which
// screen and which web page remain. Tests that care about the way back open a neighbour screen
// first, as the blog should return to it. After an action, the loopback server and the app get
// time to run before current() is read. The subscription is held both in app::state() and in the
// stored preferences, so the unsubscribe test sets and checks the two together.
class BlogTest : public AccountFixture {
  protected:
    void SetUp() override {
        AccountFixture::SetUp();
        app::state().androidbackbutton = 1;
    }
    community::BlogScene* blog() { return screen<community::BlogScene>("pelun-blog"); }
    // Brings the state in memory and the stored preferences to the same start, so that a later
    // check cannot pass on an old value in one of them. An empty address means no subscription:
    // the flag is false, "!issubsc!" is "0" and "!subsc!" is empty.
    void subscribe(const std::string& email) {
        app::state().isSubscribed = !email.empty();
        app::state().subscriptionEmail = email;
        EXPECT_TRUE(core::db_insertpref(0, "!issubsc!", email.empty() ? "0" : "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!subsc!", email));
    }
    // Takes the first matching request, so the list must be cleared before each case. A body other
    // than "data=null" is added to the address and makes the comparison fail. An empty address in
    // the header stays distinct from "<no request>".
    std::string unsubscribed_address() const {
        for (const auto& r : m_server->http().requests())
            if (r.path == "/!uploaduserdata/remove_subscription.php")
                return r.header("eMail") + (r.body == "data=null" ? "" : " with " + r.body);
        return "<no request>";
    }
};

} // namespace

TEST_F(BlogTest, TheAppsPagesCloseLinkLeavesTheBlog) {
    open("pelun");
    open("pelun-blog");
    serve_for(100);
    auto popup = native::webPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title(), "Pelun news");
    EXPECT_EQ(popup->viewHeight(), 934);
    EXPECT_TRUE(find_text("Unsubscribe"));
    // A link that only holds the closing address further on loads on.
    popup->navigate("blog.html?next=engine:close");
    serve_for(100);
    EXPECT_TRUE(native::webPopup());
    popup->navigate("engine:close");
    serve_for(100);
    advance(600);
    EXPECT_FALSE(native::webPopup()) << "the page closes its pop-up";
    EXPECT_EQ(current(), "pelun") << "and leaves the blog, not an empty page under its title bar";
    EXPECT_TRUE(native::alerts().empty());
}

TEST_F(BlogTest, TheMenuKeyAndAResizeLeaveTheBlogAsItIs) {
    open("pelun-blog");
    serve_for(100);
    ASSERT_TRUE(native::webPopup());
    EXPECT_TRUE(blog()->unsubscribe_button());
    Runtime::get().dispatch(Event{"key", {{"keyName", "menu"}, {"phase", "up"}}});
    Runtime::get().dispatch(Event{"resize", {}});
    advance(600);
    EXPECT_EQ(current(), "pelun-blog");
    EXPECT_TRUE(native::webPopup());
    // A count of 1 means that the resize did not build the scene a second time.
    EXPECT_EQ(blog()->builds(), 1);
}

TEST_F(BlogTest, UnsubscribingChangesTheSubscriptionOnlyOnSuccess) {
    struct Case {
        const char* label;
        std::string subscribed;
        std::string answer;
        bool network_error;
        bool leaves;
        std::string alert_title;
    };
    // The second case still expects a request, with an empty address, and leaves the blog like a
    // normal success. The last two must keep the subscription and stay.
    const std::vector<Case> cases = {
        {"success", k_email, "success", false, true, ""},
        {"opened without a subscription", "", "success", false, true, ""},
        {"refused", k_email, "error", false, false, "Something went wrong"},
        {"no answer", k_email, "", true, false, "Newsletter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the alert of the case before, as a failing case expects exactly one.
        native::reset();
        m_server->http().clear_requests();
        m_server->set_newsletter_answer(c.answer);
        subscribe(c.subscribed);
        open("pelun");
        open("pelun-blog");
        // Changed only once the blog is open, so that the failure hits the unsubscribe request and
        // not the opening.
        if (c.network_error)
            network::set_server_base_url("http://127.0.0.1:9");
        blog()->unsubscribe_pressed();
        serve();
        advance(600);
        // With the address changed, the request does not reach the loopback server, so there is
        // nothing to compare.
        if (!c.network_error) {
            EXPECT_EQ(unsubscribed_address(), c.subscribed);
        }
        EXPECT_EQ(current(), c.leaves ? "pelun" : "pelun-blog");
        if (c.leaves) {
            EXPECT_FALSE(app::state().isSubscribed);
            EXPECT_EQ(app::state().subscriptionEmail, "");
            EXPECT_EQ(pref("!issubsc!"), "0");
            EXPECT_EQ(pref("!subsc!"), "");
            EXPECT_FALSE(native::webPopup());
        } else {
            EXPECT_TRUE(app::state().isSubscribed);
            EXPECT_EQ(pref("!subsc!"), c.subscribed);
            ASSERT_EQ(native::alerts().size(), 1u);
            EXPECT_EQ(native::alerts()[0].title, c.alert_title);
        }
        EXPECT_FALSE(native::activityIndicatorOn());
        // Later cases need the loopback server again, whatever address this one used.
        network::set_server_base_url(m_server->base_url());
    }
}

TEST_F(BlogTest, BackReturnsWhereTheBlogWasOpenedFrom) {
    struct Case {
        const char* label;
        std::string from;
        bool key;
    };
    // Two different origins show that the target is the screen the blog was opened from and not a
    // fixed one.
    for (const Case& c : {Case{"the back button, from the settings", "pelun-prefs", false},
                          Case{"the back key, from the calendar", "pelun", true}}) {
        SCOPED_TRACE(c.label);
        open(c.from);
        open("pelun-blog");
        if (c.key)
            Runtime::get().dispatch(Event{"key", {{"keyName", "back"}, {"phase", "up"}}});
        else
            blog()->backBtnRelease();
        advance(600);
        EXPECT_EQ(current(), c.from);
        EXPECT_FALSE(native::webPopup());
    }
    // Resume under the passcode rule: the lock with no page over it.
    open("pelun-blog");
    // Set only after the loop, so that the ways back above run without the lock.
    testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return true; };
    Runtime::get().dispatch(Event{"system", {{"type", "applicationResume"}}});
    advance(600);
    EXPECT_EQ(current(), "pelun-getpassword");
    EXPECT_FALSE(native::webPopup());
}
