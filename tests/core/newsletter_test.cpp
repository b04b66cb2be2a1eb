/*
 * Tests of the newsletter and backup-id requests over real HTTP to a
 * loopback server: paths, headers and bodies, the answers that count as
 * success, the activity indicator, the alert of a network error, and
 * addresses or backup ids that try to add header lines.
 */
#include "core/newsletter.h"

#include "core/state.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/reset.h"
#include "support/closed_port.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace core;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

using testsupport::closed_port;

// Title, message and button of the network error alert. Any other key gives an empty text through
// the stub in SetUp.
const std::map<std::string, std::string, std::less<>> k_texts{
    {"lg_subscribe_title", "Newsletter"},
    {"lg_pwr_network", "Network error. Please try again later."},
    {"lg_ok", "OK"},
};

// Connects the code under test to a loopback server whose three POST routes share one answer. A
// test changes that answer with answer_with() and then reads back what the server received.
class NewsletterTest : public testsupport::CoreFixture {
  protected:
    // The device and the server address are saved before the platform reset, so TearDown can
    // restore what was there before the test. The display, the texts and the address are set after
    // it, so the reset cannot undo them.
    void SetUp() override {
        CoreFixture::SetUp();
        testsupport::use_real_clock();
        m_device = platform::device();
        m_base = platform::network::server_base_url();
        platform::reset_for_tests();
        platform::Display::configure(768, 1024, 0);
        testsupport::shell_link_stub().on.language_text = [](std::string_view key) {
            auto it = k_texts.find(key);
            return it == k_texts.end() ? std::string() : it->second;
        };
        platform::network::set_server_base_url(m_server.base_url());
        // One handler serves all three paths. It reads the answer when a request comes in, so
        // answer_with() takes effect without new routes.
        for (const char* path : {k_subscribe_path, k_unsubscribe_path, k_backup_id_path})
            m_server.route("POST", path, [this](const FakeRequest&) {
                // The server can call this from another thread than the test's, so status and body
                // are read under the same lock that answer_with() holds to write them.
                std::lock_guard<std::mutex> lock(m_mutex);
                FakeResponse r;
                r.status = m_status;
                r.body = m_answer;
                return r;
            });
    }

    // Cancelling comes first, so that no callback runs into a finished test. The device is set
    // after the reset, which could otherwise replace it again.
    void TearDown() override {
        platform::network::cancel_all();
        platform::network::set_server_base_url(m_base);
        platform::reset_for_tests();
        platform::set_device(m_device);
        CoreFixture::TearDown();
    }

    // The status falls back to 200 when it is left out, so a 500 from an earlier call does not
    // carry over.
    void answer_with(const std::string& body, int status = 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = body;
        m_status = status;
    }

    // The address stays on the dead port until the test sets it back to m_server, which the loops
    // do at the end of each wait.
    void use_closed_server() {
        platform::network::set_server_base_url("http://127.0.0.1:" + std::to_string(closed_port()));
    }

    // Callbacks run while the loop is turning, so results may be checked only after this. A loop
    // that gives up is recorded as a failure, but the test goes on.
    static void wait_for_answers() {
        EXPECT_TRUE(testsupport::run_loop_until([] { return platform::network::in_flight() == 0; }));
    }

    FakeServer m_server;

  private:
    std::mutex m_mutex;
    std::string m_answer = "success";
    int m_status = 200;
    platform::DeviceProfile m_device;
    std::string m_base;
};

// Counters instead of flags, so a callback that runs twice, or both callbacks running for one
// request, shows up.
struct Outcome {
    int success = 0;
    int failure = 0;
};

} // namespace

TEST_F(NewsletterTest, RegisterAnAddress) {
    struct Case {
        const char* device;
        const char* code;
    };
    // The code depends on the kind of device and not on the exact profile: iphone and iphone8 both
    // send 3.
    const Case cases[] = {{"android", "1"}, {"ipad", "2"}, {"iphone", "3"}, {"iphone8", "3"}};
    prefs().actlanguage = "2";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The profile is dereferenced without a check, so each name in the table has to be a known
        // one.
        platform::set_device(*platform::find_profile(c.device));
        // Without this the count would grow with each round and index 0 would stay the first
        // device's request.
        m_server.clear_requests();
        Outcome o;
        uploadSubscriptionEmail(
            "anna@example.org", [&] { ++o.success; }, [&] { ++o.failure; });
        // The loop has not run yet, so the call itself must have switched the indicator on. It
        // goes off when the answer is handled.
        EXPECT_TRUE(platform::native::activityIndicatorOn());
        wait_for_answers();
        EXPECT_FALSE(platform::native::activityIndicatorOn());
        EXPECT_EQ(o.success, 1);
        EXPECT_EQ(o.failure, 0);
        ASSERT_EQ(m_server.request_count(), 1u);
        const FakeRequest r = m_server.requests()[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/!uploaduserdata/upload_subscription.php");
        EXPECT_EQ(r.header("eMail"), "anna@example.org");
        EXPECT_EQ(r.header("platform"), c.code);
        EXPECT_EQ(r.header("slang"), "2");
        // The body is a fixed text. All the data of the request travels in the headers, which is
        // why line breaks in an address matter further down.
        EXPECT_EQ(r.body, "data=null");
    }
    EXPECT_TRUE(platform::native::alerts().empty());
}

TEST_F(NewsletterTest, AnswersOfTheNewsletterRequests) {
    struct Case {
        const char* answer;
        int status;
        int success, failure;
    };
    // The body alone decides, and it must match exactly: "success" with status 500 succeeds, while
    // a trailing line feed or a capital S with status 200 fails.
    const Case cases[] = {
        {"success", 200, 1, 0}, {"success\n", 200, 0, 1}, {"Success", 200, 0, 1},
        {"", 200, 0, 1},        {"success", 500, 1, 0},   {"<html>error</html>", 500, 0, 1},
    };
    for (bool remove : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(remove ? "remove " : "register ") + c.answer + " " +
                         std::to_string(c.status));
            answer_with(c.answer, c.status);
            // A new Outcome for each round keeps the counts from adding up.
            Outcome o;
            if (remove)
                removeSubscriptionEmail(
                    "anna@example.org", [&] { ++o.success; }, [&] { ++o.failure; });
            else
                uploadSubscriptionEmail(
                    "anna@example.org", [&] { ++o.success; }, [&] { ++o.failure; });
            wait_for_answers();
            EXPECT_EQ(o.success, c.success);
            EXPECT_EQ(o.failure, c.failure);
            EXPECT_FALSE(platform::native::activityIndicatorOn());
        }
    }
    // The callbacks may be left out.
    answer_with("no");
    // The answer "no" takes the failure path, and neither call gives a failure callback, so an
    // empty one must be skipped and not called. Both requests are under way together and one wait
    // covers them.
    uploadSubscriptionEmail("anna@example.org");
    removeSubscriptionEmail("anna@example.org", [] {});
    wait_for_answers();
    // An answer other than "success" is left to the failure callback. The alert is kept for
    // requests that got no answer.
    EXPECT_TRUE(platform::native::alerts().empty());
}

TEST_F(NewsletterTest, RemoveAnAddress) {
    // No callbacks are given and the default answer is "success", so this also runs the success
    // path with an empty callback.
    removeSubscriptionEmail("anna@example.org");
    wait_for_answers();
    ASSERT_EQ(m_server.request_count(), 1u);
    const FakeRequest r = m_server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/!uploaduserdata/remove_subscription.php");
    EXPECT_EQ(r.header("eMail"), "anna@example.org");
    // Unlike a registration, a removal sends neither the device code nor the language.
    EXPECT_FALSE(r.has_header("platform"));
    EXPECT_FALSE(r.has_header("slang"));
    EXPECT_EQ(r.body, "data=null");
}

TEST_F(NewsletterTest, NetworkErrorsAndAddressesThatBreakLines) {
    struct Case {
        const char* name;
        bool closed_server;
        std::string email;
    };
    // Placed in a header as it stands, either of the last two addresses would end its line and add
    // an X-Evil header. They must end like a network error, before anything is sent.
    const Case cases[] = {
        {"no server", true, "anna@example.org"},
        {"line feed in the address", false, "anna@example.org\nX-Evil: 1"},
        {"carriage return in the address", false, "anna@example.org\r\nX-Evil: 1"},
    };
    for (bool remove : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(remove ? "remove, " : "register, ") + c.name);
            // Alerts from the round before would otherwise still be listed and break the count of
            // one.
            platform::native::reset();
            m_server.clear_requests();
            if (c.closed_server)
                use_closed_server();
            Outcome o;
            if (remove)
                removeSubscriptionEmail(
                    c.email, [&] { ++o.success; }, [&] { ++o.failure; });
            else
                uploadSubscriptionEmail(
                    c.email, [&] { ++o.success; }, [&] { ++o.failure; });
            wait_for_answers();
            // The address goes back only after the wait, and the next round needs it: the line
            // break cases prove something only if a live server could have received the request.
            platform::network::set_server_base_url(m_server.base_url());
            // Neither callback runs on a network error. The caller learns nothing and the user
            // sees the alert, so cleanup that must always happen cannot rest on these callbacks.
            EXPECT_EQ(o.success, 0);
            EXPECT_EQ(o.failure, 0);
            EXPECT_FALSE(platform::native::activityIndicatorOn());
            // For the line break cases the server was reachable, so zero means the request was
            // never sent.
            EXPECT_EQ(m_server.request_count(), 0u);
            auto shown = platform::native::alerts();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, "Newsletter");
            EXPECT_EQ(shown[0].message, "Network error. Please try again later.");
            EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"OK"});
        }
    }
}

TEST_F(NewsletterTest, BackupIdRequest) {
    struct Case {
        const char* answer;
        int status;
    };
    // Neither the body nor the status matters here: an empty answer and a 500 both call the
    // callback, unlike the newsletter requests, which look for "success".
    const Case cases[] = {{"OK", 200}, {"", 200}, {"Internal Server Error", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_server.clear_requests();
        answer_with(c.answer, c.status);
        // The request leaves the indicator as it is until the answer comes.
        platform::native::setActivityIndicator(platform::native::Indicator::on);
        int done = 0;
        sendAutoBackupID("anna@example.org", "pel-4711", [&] { ++done; });
        // Still on after the call, so sending does not switch it off. Only the answer does, as the
        // check after the wait shows.
        EXPECT_TRUE(platform::native::activityIndicatorOn());
        wait_for_answers();
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(platform::native::activityIndicatorOn());
        ASSERT_EQ(m_server.request_count(), 1u);
        const FakeRequest r = m_server.requests()[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/!uploaduserdata/sendAutoBackupID.php");
        EXPECT_EQ(r.header("Content-Type"), "text/plain");
        EXPECT_EQ(r.header("eMail"), "anna@example.org");
        // The backup id has its own header next to the address, so both values have to be free of
        // line breaks.
        EXPECT_EQ(r.header("id"), "pel-4711");
        EXPECT_EQ(r.body, "data=null");
    }
    EXPECT_TRUE(platform::native::alerts().empty());
}

TEST_F(NewsletterTest, BackupIdFailures) {
    struct Case {
        const char* name;
        bool closed_server;
        std::string email, id;
    };
    // Either value can carry the line break. In the last case the address would even add a second
    // "id" header with another value.
    const Case cases[] = {
        {"no server", true, "anna@example.org", "pel-4711"},
        {"line break in the backup id", false, "anna@example.org", "pel-4711\r\nX-Evil: 1"},
        {"line break in the address", false, "anna@example.org\nid: other", "pel-4711"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.clear_requests();
        if (c.closed_server)
            use_closed_server();
        // The indicator is switched on by hand, because this request does not do so itself and the
        // check for off would otherwise prove nothing.
        platform::native::setActivityIndicator(platform::native::Indicator::on);
        int done = 0;
        sendAutoBackupID(c.email, c.id, [&] { ++done; });
        wait_for_answers();
        platform::network::set_server_base_url(m_server.base_url());
        // The callback stands for an answer from the server, so it stays silent here.
        EXPECT_EQ(done, 0);
        EXPECT_FALSE(platform::native::activityIndicatorOn());
        EXPECT_EQ(m_server.request_count(), 0u);
        // A failed backup id request shows no alert, unlike a failed newsletter request. The
        // indicator going off is the only sign that it ended.
        EXPECT_TRUE(platform::native::alerts().empty());
    }
}
