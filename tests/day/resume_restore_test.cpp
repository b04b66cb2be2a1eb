/*
 * The day screen's resume with automatic backup and sync on, against the
 * app's server on the loopback address: an entry recorded just before a
 * suspend stays, on the phone and on the server, although the upload of the
 * suspend is still on its way when the app comes back at once.
 */
#include "day_fixture.h"

#include "app/services.h"
#include "backup/backup.h"
#include "core/backup_transport.h"
#include "core/prefs.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace daytest;

namespace {

std::string from_base64(const std::string& text) {
    std::string out(text.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    // The decoder counts the closing "=" signs as bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && !out.empty(); --i)
        out.pop_back();
    return out;
}

// The server's side of the backup: the copy it holds and the time stamp of
// that copy. An upload is stored only some time after it arrived, as a busy
// server does; a download for the time stamp the device already has is
// answered "!already_i!".
class BackupServer {
  public:
    explicit BackupServer(std::string first_copy) : m_copy(std::move(first_copy)) {
        using testsupport::FakeRequest;
        using testsupport::FakeResponse;
        m_server.route("POST", "/!uploaduserdata/upload_backup.php", [this](const FakeRequest& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_copy = from_base64(r.body);
            m_stamp = "2026-01-15 10:00:05";
            FakeResponse answer;
            answer.body = "OK! Backup saved <!" + m_stamp + "!>";
            return answer;
        });
        m_server.route("GET", "/!uploaduserdata/download_backup.php", [this](const FakeRequest& r) {
            std::lock_guard<std::mutex> lock(m_mutex);
            FakeResponse answer;
            answer.body = r.header("BackupTime") == m_stamp ? "!already_i!" : m_copy;
            return answer;
        });
    }
    std::string base_url() const { return m_server.base_url(); }
    std::string copy() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_copy;
    }
    const std::string& first_stamp() const { return m_first_stamp; }

  private:
    mutable std::mutex m_mutex;
    std::string m_copy;
    const std::string m_first_stamp = "2026-01-14 20:00:00";
    std::string m_stamp = m_first_stamp;
    testsupport::FakeServer m_server;
};

class DayResumeTest : public DayFixture {
  protected:
    void SetUp() override {
        DayFixture::SetUp();
        // The app's own wiring of the backup transport.
        backup::install();
        auto& host = testsupport::backup_host().on;
        host.gotoScene = [](const std::string& scene) { app::director().changeScene(scene); };
        host.setlocallanguage = [] { l10n::setlocallanguage(); };
        testsupport::shell_stub().on.loadautobackup = [] { core::loadautobackup(); };
        testsupport::shell_stub().on.dowhenappexit = [] { core::dowhenappexit(); };
        // Automatic backup and sync with a complete account; this device
        // has the server's copy of last night.
        EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!aus!", "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!badays!", "0"));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "ann@example.org"));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", "0123456789abcdef"));
        EXPECT_TRUE(core::db_insertpref(0, "!abs!", "2"));
        core::prefs().autobackup_pelun = 1;
        core::prefs().autosync = 1;
        server = std::make_unique<BackupServer>(
            backup::backup_text("2026-01-14 19:00:00", backup::PrivateData::keep));
        EXPECT_TRUE(core::db_insertpref(0, "!laulm!", server->first_stamp()));
        network::set_server_base_url(server->base_url());
        core::store().anychangebeforeautobackup = 0;
    }
    void TearDown() override {
        network::cancel_all();
        core::reset_backup_transport();
        testsupport::backup_host().install();
        core::set_backup_file_module(nullptr);
        testsupport::shell_stub().on.loadautobackup = nullptr;
        testsupport::shell_stub().on.dowhenappexit = nullptr;
        server.reset();
        DayFixture::TearDown();
    }

    // Runs the loop on the app's clock and on real time until no request is
    // in flight, then a little longer for the scene changes.
    void pump_until_idle() {
        const auto start = std::chrono::steady_clock::now();
        while (network::in_flight() > 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            Runtime::get().advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(network::in_flight(), 0u);
        settle();
    }

    static void system_event(const char* type) {
        Event e{"system"};
        e.data["type"] = type;
        Runtime::get().dispatch(e);
    }

    std::unique_ptr<BackupServer> server;
};

} // namespace

TEST_F(DayResumeTest, AnEntryRecordedBeforeASuspendSurvivesAnImmediateResume) {
    open("pelun-chday", 2026, 1, 10);
    ASSERT_NE(chday(), nullptr);
    chday()->choose_row(row_of(1)); // "Start Period"
    settle();
    ASSERT_EQ(core::db_ifset("2026-01-10", "!sp!"), 1);
    // She looks at the day again, leaves the app and comes back at once.
    open("pelun-chday", 2026, 1, 10);
    ASSERT_EQ(scene(), "pelun-chday");
    system_event("applicationSuspend");
    system_event("applicationResume");
    pump_until_idle();

    EXPECT_EQ(core::db_ifset("2026-01-10", "!sp!"), 1);
    const std::string copy = server->copy();
    EXPECT_NE(copy.find("<day>2026-01-10</day>\n  <kind>!sp!</kind>"), std::string::npos);
    EXPECT_EQ(core::db_getvaluepref(0, "!abs!", ""), "2");
    EXPECT_EQ(scene(), "pelun-chday");
}

TEST_F(DayResumeTest, AReturnThatRestoresTheServersNewerCopyKeepsThisPhonesPasscode) {
    // The other device of the account has no passcode; its backup is newer
    // than the one this phone knows.
    const std::string others = server->copy();
    ASSERT_EQ(others.find("!pw!"), std::string::npos);
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", "2026-01-13 20:00:00"));
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "4711"));
    EXPECT_TRUE(core::db_insertpref(0, "!empw!", "me@example.org"));
    EXPECT_TRUE(core::db_insert("2026-01-12", "!no!", "only on this phone"));
    core::store().anychangebeforeautobackup = 0;
    open("pelun-chday", 2026, 1, 10);
    ASSERT_EQ(scene(), "pelun-chday");
    system_event("applicationSuspend");
    Runtime::get().advance(120000);
    system_event("applicationResume");
    pump_until_idle();

    EXPECT_FALSE(core::db_getvalue("2026-01-12", "!no!").has_value()) << "the diary is the server's";
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(core::db_getvaluepref(0, "!pw!", ""), "4711");
    EXPECT_EQ(core::db_getvaluepref(0, "!empw!", ""), "me@example.org");
}
