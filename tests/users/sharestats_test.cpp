/*
 * The statistics sharing and the research partner page against a loopback
 * server: what the anonymous upload carries (and what it never carries),
 * and when the research page starts its upload and loads the follow-up.
 */
#include "users_fixture.h"

#include "backup/backup.h"
#include "core/backup_transport.h"
#include "core/base64.h"
#include "core/fileops.h"
#include "support/fake_server.h"
#include "users/sharestats.h"
#include "users/sharestats_cambridgenew.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

namespace userstest {

namespace {

using testsupport::FakeRequest;
using testsupport::FakeResponse;
using users::ShareStatsCambridgeScene;

constexpr const char* k_upload = "/!uploaduserdata/upload_sharestat.php";

FakeResponse answer(const std::string& body) {
    FakeResponse r;
    r.body = body;
    return r;
}

class ShareStatsTest : public UsersFixture {
  protected:
    void SetUp() override {
        UsersFixture::SetUp();
        // The backup module that writes the file, as the app wires it.
        backup::install();
        server = std::make_unique<testsupport::FakeServer>();
        network::set_server_base_url(server->base_url());
        core::prefs().actuserid = "1";
        // A diary with every kind of account the device can hold.
        EXPECT_TRUE(core::db_insert("2026-01-06", "!sp!", ""));
        EXPECT_TRUE(core::db_insert("2026-01-07", "!no!", "my private note"));
        for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
                 {"!pelbem!", "backup@example.org"},
                 {"!pelbid!", "BACKUPID-1234567890"},
                 {"!pw!", "4711"},
                 {"!empw!", "recover@example.org"},
                 {"!dbem!", "Y29tbXVuaXR5QGV4YW1wbGUub3Jn"},
                 {"!dbid!", "community-id-42"},
                 {"!dbnn!", "nickname42"},
                 {"!dbpw!", "community-password"},
                 {"!dbtok!", "community-token"},
                 {"!rnd_id!", "0a1b2c3d-0000-4000-8000-123456789abc"}})
            EXPECT_TRUE(core::db_insertpref(0, key, value));
        EXPECT_TRUE(core::db_insertpref(1, "!o_co!", "DE"));
        // What the users wrote themselves: their names, an intercourse
        // comment, an own symptom name.
        ASSERT_TRUE(core::db_renameUser(1, "Ren\xC3\xA9"
                                           "e O'Hara"));
        EXPECT_TRUE(core::db_insertUser("Zo\xC3\xAB"));
        EXPECT_TRUE(core::db_insert_multisex("2026-01-08", "with Tom at the lake", 1, 0, 0, 0));
        EXPECT_TRUE(core::db_insertpref(1, "!syn5!", "my migraine"));
        EXPECT_TRUE(core::db_insertpref(0, "!subsc!", "news@example.org"));
        server->route("POST", k_upload, answer("OK! thanks"));
        server->route("GET", users::k_research_page_path, answer("<html><title>Study</title></html>"));
        server->route("GET", "/study/next%20page", answer("<html><title>Next</title></html>"));
    }
    void TearDown() override {
        network::cancel_all();
        core::reset_backup_transport();
        server.reset();
        UsersFixture::TearDown();
    }
    // Runs the loop on the app's clock until the server saw n uploads and
    // nothing is in flight any more.
    void pump_until_uploads(std::size_t n) {
        const auto start = std::chrono::steady_clock::now();
        while (uploads().size() < n || network::in_flight() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            Runtime::get().advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 20; ++i)
            Runtime::get().advance(5);
    }
    void pump_for(double ms) {
        for (double t = 0; t < ms; t += 5) {
            Runtime::get().advance(5);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    std::vector<FakeRequest> uploads() const {
        std::vector<FakeRequest> out;
        for (const auto& r : server->requests())
            if (r.path == k_upload)
                out.push_back(r);
        return out;
    }
    std::unique_ptr<testsupport::FakeServer> server;
};

// The value of the "!rnd_id!" row in a backup file, "" when it has none.
std::string installation_row(const std::string& file) {
    const std::string head = "<pref>!rnd_id!</pref>\n  <value>";
    const std::size_t at = file.find(head);
    if (at == std::string::npos)
        return "";
    const std::size_t begin = at + head.size();
    return file.substr(begin, file.find("</value>", begin) - begin);
}

bool is_installation_id_form(const std::string& id) {
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(id, form);
}

TEST_F(ShareStatsTest, TheAnonymousUploadNamesNoOneAndCarriesNoAccountFreeTextOrLastingId) {
    open("pelun-sharestats");
    auto* screen = module<users::ShareStatsScene>("pelun-sharestats");
    ASSERT_NE(screen, nullptr);
    screen->share();
    screen->share();
    pump_until_uploads(2);
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 2u) << "every press sends";
    std::vector<std::string> ids;
    for (const FakeRequest& r : sent) {
        SCOPED_TRACE("upload " + std::to_string(ids.size() + 1));
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.query, "al=1");
        EXPECT_EQ(r.header("cambridge"), "0");
        EXPECT_FALSE(r.has_header("eMail"));
        EXPECT_FALSE(r.has_header("BackupId"));
        const std::optional<std::string> file = core::base64_decode(r.body);
        ASSERT_TRUE(file);
        EXPECT_NE(file->find("<kind>!sp!</kind>"), std::string::npos);
        EXPECT_NE(file->find("<pref>!o_co!</pref>"), std::string::npos) << "the profile goes along";
        // The users by their number, the intercourse entry without its comment.
        EXPECT_NE(file->find("<id>1</id>\n  <username>User 1</username>"), std::string::npos);
        EXPECT_NE(file->find("<id>2</id>\n  <username>User 2</username>"), std::string::npos);
        EXPECT_NE(file->find("<day>2026-01-08</day>\n\n  <comment></comment>"), std::string::npos);
        // The installation id is one of this upload's own, in the same form,
        // in the header and in the file alike.
        const std::string id = r.header("UIDID");
        EXPECT_TRUE(is_installation_id_form(id)) << id;
        EXPECT_EQ(installation_row(*file), id);
        ids.push_back(id);
        for (const char* secret : {"my private note",
                                   "backup@example.org",
                                   "BACKUPID-1234567890",
                                   "4711",
                                   "recover@example.org",
                                   "Y29tbXVuaXR5QGV4YW1wbGUub3Jn",
                                   "community-id-42",
                                   "nickname42",
                                   "community-password",
                                   "community-token",
                                   "!pelbem!",
                                   "!pelbid!",
                                   "!empw!",
                                   "!dbem!",
                                   "!pw!",
                                   "news@example.org",
                                   "!subsc!",
                                   "Ren",
                                   "O'Hara",
                                   "Zo&#xC3;&#xAB;",
                                   "Zo\xC3\xAB",
                                   "Tom at the lake",
                                   "migraine",
                                   "!syn5!",
                                   "Default User",
                                   "0a1b2c3d-0000-4000-8000-123456789abc"}) {
            SCOPED_TRACE(secret);
            EXPECT_EQ(file->find(secret), std::string::npos);
            for (const auto& [name, value] : r.headers)
                EXPECT_EQ(value.find(secret), std::string::npos) << name;
        }
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]) << "two uploads cannot be joined";
    // The device keeps its own id; nothing of the uploads' ids is stored.
    EXPECT_EQ(core::db_getvaluepref(0, "!rnd_id!", ""), "0a1b2c3d-0000-4000-8000-123456789abc");
    // Both answers are shown.
    ASSERT_EQ(native::alerts().size(), 2u);
    EXPECT_EQ(native::alerts()[1].message, "OK! thanks");
}

TEST_F(ShareStatsTest, EnteringTheScreenEndsAResearchWait) {
    core::globals().gocambridge = 1;
    open("pelun-sharestats");
    EXPECT_EQ(core::globals().gocambridge, 0);
}

TEST_F(ShareStatsTest, NoFileNoUpload) {
    // Without the backup module nothing is written, and an older full
    // backup lying in the folder is never sent in its place.
    ASSERT_TRUE(
        platform::write_file(core::k_backup_mail_file, Folder::Documents, "<full backup with !pelbem!/>"));
    core::BackupFileModule* module = core::backup_file_module();
    core::set_backup_file_module(nullptr);
    EXPECT_FALSE(users::share_statistics(users::Research::no));
    core::set_backup_file_module(module);
    pump_for(200);
    EXPECT_TRUE(uploads().empty());
}

TEST_F(ShareStatsTest, TheResearchAddressAndItsFollowUp) {
    core::prefs().actlanguage = "2";
    EXPECT_EQ(
        ShareStatsCambridgeScene::page_address(),
        server->base_url() +
            "/!cambridge/cambridge_re_infopage.php?rd=1&al=2&mid=0a1b2c3d-0000-4000-8000-123456789abc&a=" +
            std::to_string(static_cast<long long>(k_start)));
    struct Case {
        const char* address;
        std::optional<std::string> follow_up;
    };
    const Case cases[] = {
        {"pelun:cambridge?https://study.example/a%20b%20c", "https://study.example/a b c"},
        {"pelun:cambridge/", ""},
        {"pelun:cambridge", ""},
        {"https://evil.example/?pelun:cambridge?https://x.example", std::nullopt},
        {"xpelun:cambridge?https://x.example", std::nullopt},
        {"https://study.example/page", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ShareStatsCambridgeScene::follow_up(c.address), c.follow_up);
    }
}

class ResearchPageTest : public ShareStatsTest {
  protected:
    ShareStatsCambridgeScene* page() {
        return module<ShareStatsCambridgeScene>("pelun-sharestats-cambridgenew");
    }
    void open_page() {
        // The partner's name is one of the texts that every language shares.
        l10n::setlg_global();
        open("pelun-sharestats-cambridgenew");
        ASSERT_NE(page(), nullptr);
        ASSERT_TRUE(page()->web_view());
        pump_for(300);
        ASSERT_EQ(page()->web_view()->title(), "Study");
    }
    std::string follow_up_address() const { return server->base_url() + "/study/next%20page"; }
    void navigate(const std::string& url) {
        page()->web_view()->navigate(url);
        pump_for(100);
    }
};

TEST_F(ResearchPageTest, AgreeingUploadsAsResearchAndThenLoadsTheFollowUp) {
    open_page();
    navigate("pelun:cambridge?" + follow_up_address());
    pump_until_uploads(1);
    EXPECT_TRUE(find_text("Cambridge University"));
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].header("cambridge"), "1");
    EXPECT_FALSE(uploads()[0].has_header("eMail"));
    // The study joins the upload to the user who agreed on its page, which
    // was opened with the installation id: the research upload keeps it. The
    // names and the free texts stay out all the same.
    EXPECT_EQ(uploads()[0].header("UIDID"), "0a1b2c3d-0000-4000-8000-123456789abc");
    const std::optional<std::string> file = core::base64_decode(uploads()[0].body);
    ASSERT_TRUE(file);
    EXPECT_EQ(installation_row(*file), "0a1b2c3d-0000-4000-8000-123456789abc");
    for (const char* gone : {"O'Hara", "Tom at the lake", "migraine", "my private note"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(file->find(gone), std::string::npos);
    }
    EXPECT_NE(file->find("<username>User 1</username>"), std::string::npos);
    pump_for(300);
    EXPECT_EQ(core::globals().gocambridge, 2);
    EXPECT_TRUE(native::alerts().empty()) << "a confirmed research upload shows nothing";
    EXPECT_EQ(page()->web_view()->url(), server->base_url() + "/study/next page");
    EXPECT_EQ(page()->web_view()->title(), "Next");
}

TEST_F(ResearchPageTest, ARefusedUploadKeepsThePage) {
    server->route("POST", k_upload, answer("Not now"));
    open_page();
    navigate("pelun:cambridge?" + follow_up_address());
    pump_until_uploads(1);
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].message, "Not now");
    EXPECT_EQ(core::globals().gocambridge, 1);
    EXPECT_EQ(page()->web_view()->title(), "Study");
    EXPECT_TRUE(page()->waiting_for());
}

TEST_F(ResearchPageTest, OnlyATaggedAddressOnTheOwnPageStartsAnUpload) {
    open_page();
    // An address that only contains the tag, and untagged links, start nothing.
    navigate("https://evil.example/?pelun:cambridge?https://x.example");
    pump_for(300);
    EXPECT_TRUE(uploads().empty());
    EXPECT_FALSE(page()->waiting_for());

    // A tagged address reported on some other page starts nothing either.
    open_page();
    navigate(server->base_url() + "/study/next%20page");
    pump_for(300);
    ASSERT_EQ(page()->web_view()->title(), "Next");
    navigate("pelun:cambridge?" + follow_up_address());
    pump_for(300);
    EXPECT_TRUE(uploads().empty());
}

TEST_F(ResearchPageTest, TheSameTaggedAddressTwiceInARowUploadsOnce) {
    server->route("POST", k_upload, answer("Later"));
    open_page();
    const std::string tagged = "pelun:cambridge?" + follow_up_address();
    navigate(tagged);
    navigate(tagged);
    pump_until_uploads(1);
    pump_for(200);
    EXPECT_EQ(uploads().size(), 1u);
    // After another address in between it counts again.
    navigate("https://other.example/");
    navigate(tagged);
    pump_until_uploads(2);
    EXPECT_EQ(uploads().size(), 2u);
}

TEST_F(ResearchPageTest, LeavingWhileWaitingLoadsNothingLater) {
    server->route("POST", k_upload, [](const FakeRequest&) {
        FakeResponse r = answer("OK!");
        r.delay_ms = 200;
        return r;
    });
    open_page();
    navigate("pelun:cambridge?" + follow_up_address());
    open("pelun-prefs");
    pump_until_uploads(1);
    pump_for(300);
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(core::globals().gocambridge, 2);
    for (const auto& r : server->requests())
        EXPECT_NE(r.path, "/study/next%20page");
}

} // namespace

} // namespace userstest
