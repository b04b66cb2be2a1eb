/*
 * The rules of the app's https requests, against TLS servers on the loopback
 * network whose certificates only this test's client trusts: the backup
 * upload and download, the log upload and the web pages (a web pop-up and a
 * web view) reach the app's server over https; no redirect takes one of
 * them from https down to plain http; a request that carries the diary, the
 * backup account or the log follows no redirect to another host (a page,
 * which carries nothing of the user, may); and a server whose certificate
 * does not match its address, or that no one vouches for, is refused with
 * the alert of the network failure. In every refused case nothing of the
 * request reaches the other server.
 */
#include "app/logger.h"
#include "community/calendar_help.h"
#include "community/webpage.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/backup_server.h"
#include "support/fake_server.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using l10n::lg;
using testsupport::FakeResponse;
using testsupport::FakeServer;

constexpr const char* k_email = "ann@example.org";
constexpr const char* k_backup_id = "ANNS-BACKUP-ID-0001";
constexpr const char* k_note = "the note that only the app's server may see";

FakeResponse page(const std::string& title) {
    FakeResponse r;
    r.body = "<html><title>" + title + "</title><body>" + title + "</body></html>";
    return r;
}

FakeResponse moved_to(const std::string& url) {
    // 307 keeps the method and the body: a client that followed it would
    // send the whole upload again.
    FakeResponse r;
    r.status = 307;
    r.body = "moved";
    r.headers = {{"Location", url}};
    return r;
}

// What a request carries: the diary, the backup account or the log, or
// nothing of the user (a page).
enum class Carries { the_user, nothing_of_the_user };
// How the user learns of a request that failed on the network.
enum class FailureShown { backup_alert, page_alert, nothing };

// A way a request leaves the app.
struct Flow {
    const char* name;
    Carries carries;
    FailureShown failure;
    // Starts it as the app starts it.
    std::function<void()> start;
    // Checks that it arrived at the app's trusted server and ended well.
    std::function<void()> arrived;
};

class SecureRequestsTest : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o;
        o.server = m_app_server.base_url();
        return o;
    }
    void SetUp() override {
        HeadlessApp::SetUp();
        // The backup module, the logger and the texts of the transport, as
        // the program wires them.
        root::install_services();
        // The other servers answer as if they were the app's server, so that
        // a request that reached one would look like a success.
        for (FakeServer* other : {&m_plain, &m_other_host, &m_impostor, &m_untrusted}) {
            other->route("*", "*", FakeResponse{200, "OK! <!2026-01-15 10:00:00!>", {}, 0, "", false});
            other->route("GET", "/page", page("Elsewhere"));
        }
        EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", k_email));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", k_backup_id));
        EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!badays!", "0"));
        EXPECT_TRUE(core::db_insert("2026-01-06", "!sp!", ""));
        EXPECT_TRUE(core::db_insert("2026-01-07", "!no!", k_note));
        // The server keeps a backup of the account, for the download.
        m_app_server.keep(k_email, k_backup_id, kept_backup());
        // The app server's redirect page leads to a page of another host, as
        // its redirect pages do.
        m_app_server.server().route("GET", community::k_redirect_path,
                                    moved_to(m_other_host.base_url() + "/page"));
    }
    void TearDown() override {
        network::cancel_all();
        app::reset_logging();
        core::reset_backup_transport();
        HeadlessApp::TearDown();
    }

    static std::string kept_backup() {
        return "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<bdate>2026-01-14 19:00:00</bdate>\n\n<data>\n"
               "</data>\n\n\n<msex>\n</msex>\n\n\n<prefs>\n"
               "  <id>1</id>\n  <userid>0</userid>\n  <pref>!au!</pref>\n  <value>1</value>\n\n"
               "</prefs>\n\n\n<user>\n  <id>1</id>\n  <username>Ann</username>\n  <other></other>\n\n"
               "</user>\n\n\n<end>\n   <close>OK</close>\n</end>\n\n\n</pelunbackup>\n";
    }

    // The ways out, each started as the app starts it.
    std::vector<Flow> flows() {
        const auto page_arrived = [this] {
            // The redirect page of the app's server leads to another host.
            EXPECT_TRUE(alerts().empty());
            EXPECT_EQ(page_title(), "Elsewhere");
            EXPECT_GE(m_other_host.request_count(), 1u);
        };
        return {
            {"backup upload", Carries::the_user, FailureShown::backup_alert,
             [] {
                 // The automatic backup at suspend, due after a change.
                 core::store().anychangebeforeautobackup = 1;
                 core::dowhenappexit();
             },
             [this] {
                 const auto kept = m_app_server.backups(k_email, k_backup_id);
                 ASSERT_EQ(kept.size(), 2u);
                 EXPECT_NE(kept.back().bytes.find(k_note), std::string::npos);
                 EXPECT_TRUE(alerts().empty()) << "a confirmed automatic upload shows nothing";
             }},
            {"backup download", Carries::the_user, FailureShown::backup_alert,
             [] {
                 // The restore the user starts from the backup screen.
                 core::backup_globals().withoutalertswz = 0;
                 core::downloadfilepelun("forceload");
             },
             [] {
                 ASSERT_EQ(alerts().size(), 1u);
                 EXPECT_EQ(alerts()[0].title, lg("lg_bawi_alert1"));
                 EXPECT_EQ(alerts()[0].message, lg("lg_bawi_alert2"));
             }},
            {"log upload", Carries::the_user, FailureShown::nothing,
             [] {
                 app::startFileLogging();
                 Runtime::get().report_error("attempt to index nil", "test");
             },
             [this] { EXPECT_EQ(m_app_server.requests_to(app::k_log_upload_path).size(), 1u); }},
            {"page in a web pop-up", Carries::nothing_of_the_user, FailureShown::page_alert,
             [] { open("pelun-faq"); }, page_arrived},
            {"page in a web view", Carries::nothing_of_the_user, FailureShown::page_alert,
             [] { open("pelun-nutrition"); }, page_arrived},
        };
    }

    // Runs the app's loop, its clock moving on by 5 ms a turn, until no
    // request is in flight any more, and a little longer for the answers'
    // own timers.
    static void serve() {
        const auto start = std::chrono::steady_clock::now();
        while (network::in_flight() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
            advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        advance(100);
    }

    // Starts a flow afresh and serves it to its end.
    void run(const Flow& flow) {
        native::reset();
        native::install();
        app::reset_logging();
        core::reset_backup_transport();
        for (FakeServer* server : all_servers())
            server->clear_requests();
        open("pelun-prefs");
        flow.start();
        serve();
    }

    // The alerts in view after a flow, without the logger's own error alert.
    static std::vector<native::AlertInfo> alerts() {
        std::vector<native::AlertInfo> out;
        for (const native::AlertInfo& a : native::alerts())
            if (a.title != app::logger().alertTitle)
                out.push_back(a);
        return out;
    }

    // The alert of a failed transfer of the backup, with the failure's
    // detail, or of a page that could not be loaded; the log upload tells the
    // user nothing of its own.
    static void expect_network_alert(const Flow& flow, const std::string& detail) {
        const auto shown = alerts();
        switch (flow.failure) {
        case FailureShown::nothing:
            EXPECT_TRUE(shown.empty());
            break;
        case FailureShown::backup_alert: {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, lg("lg_autobackup"));
            const std::string head = core::lgformat(lg("lg_autobackup2"), "Pelun") + " : ";
            EXPECT_EQ(shown[0].message.rfind(head, 0), 0u) << shown[0].message;
            EXPECT_NE(shown[0].message.find(detail, head.size()), std::string::npos) << shown[0].message;
            break;
        }
        case FailureShown::page_alert:
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, lg("lg_chat_network"));
            EXPECT_EQ(shown[0].message, lg("lg_chat_network2"));
            break;
        }
    }

    // The title of the page in the web area of the page scene on screen.
    static std::string page_title() {
        for (const char* scene : {"pelun-faq", "pelun-nutrition"})
            if (auto* shown = module<community::WebPageScene>(scene); shown && current_scene() == scene)
                if (native::WebViewPtr area = shown->web_area())
                    return area->title();
        return "";
    }

    std::vector<FakeServer*> all_servers() {
        return {&m_app_server.server(), &m_plain, &m_other_host, &m_impostor, &m_untrusted};
    }

    // The app's server; another host on the loopback network; a server of
    // plain http; a server on another address whose certificate the client
    // trusts but which is made out to the app server's address; and one
    // whose certificate no one trusts.
    testsupport::BackupServer m_app_server{FakeServer::Tls::self_signed};
    FakeServer m_other_host{FakeServer::Tls::self_signed, {"127.0.0.2", ""}};
    FakeServer m_impostor{FakeServer::Tls::self_signed, {"127.0.0.2", "127.0.0.1"}};
    FakeServer m_untrusted{FakeServer::Tls::self_signed};
    FakeServer m_plain;
    testsupport::TempFolder m_trust_folder{"pelun-trust"};
    testsupport::TrustedServers m_trust{m_trust_folder.path(),
                                        {&m_app_server.server(), &m_other_host, &m_impostor}};
};

TEST_F(SecureRequestsTest, EveryWayOutReachesTheTrustedServerOverHttps) {
    for (const Flow& flow : flows()) {
        SCOPED_TRACE(flow.name);
        run(flow);
        flow.arrived();
    }
}

TEST_F(SecureRequestsTest, NoRedirectLeadsFromHttpsToHttp) {
    const std::string down = m_plain.base_url() + "/collect";
    for (const char* path : {testsupport::k_upload_path, app::k_log_upload_path})
        m_app_server.server().route("POST", path, moved_to(down));
    for (const char* path : {testsupport::k_download_path, community::k_redirect_path})
        m_app_server.server().route("GET", path, moved_to(down));
    for (const Flow& flow : flows()) {
        SCOPED_TRACE(flow.name);
        run(flow);
        EXPECT_EQ(m_plain.request_count(), 0u) << "nothing goes out in the clear";
        EXPECT_GE(m_app_server.server().request_count(), 1u);
        if (flow.carries == Carries::nothing_of_the_user) {
            // The page is refused as one that cannot be reached.
            expect_network_alert(flow, "");
            EXPECT_NE(page_title(), "Elsewhere");
        }
    }
    EXPECT_EQ(m_app_server.backups(k_email, k_backup_id).size(), 1u);
}

TEST_F(SecureRequestsTest, RequestsWithTheUserFollowNoRedirectToAnotherHost) {
    const std::string elsewhere = m_other_host.base_url() + "/page";
    for (const char* path : {testsupport::k_upload_path, app::k_log_upload_path})
        m_app_server.server().route("POST", path, moved_to(elsewhere));
    m_app_server.server().route("GET", testsupport::k_download_path, moved_to(elsewhere));
    for (const Flow& flow : flows()) {
        SCOPED_TRACE(flow.name);
        run(flow);
        if (flow.carries == Carries::the_user) {
            EXPECT_EQ(m_other_host.request_count(), 0u) << "nothing of the user reached the other host";
            EXPECT_EQ(m_app_server.server().request_count(), 1u);
        } else {
            // A page carries nothing of the user: the redirect pages of the
            // app's server lead to other hosts.
            EXPECT_EQ(page_title(), "Elsewhere");
        }
    }
    // The diary stays on the app's server: the answer of the redirect is no
    // confirmation, and the next suspend tries again.
    EXPECT_EQ(m_app_server.backups(k_email, k_backup_id).size(), 1u);
    EXPECT_EQ(core::db_getvaluepref(0, "!abs!", ""), "1");
}

TEST_F(SecureRequestsTest, AServerWhoseCertificateDoesNotMatchIsRefused) {
    struct Case {
        const char* name;
        FakeServer* server;
    };
    const Case cases[] = {
        {"a trusted certificate made out to another address", &m_impostor},
        {"a certificate that no one vouches for", &m_untrusted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        network::set_server_base_url(c.server->base_url());
        for (const Flow& flow : flows()) {
            SCOPED_TRACE(flow.name);
            run(flow);
            expect_network_alert(flow, "certificate");
            // The handshake failed before anything of the request was sent.
            for (FakeServer* server : all_servers())
                EXPECT_EQ(server->request_count(), 0u) << server->base_url();
        }
    }
}

} // namespace
