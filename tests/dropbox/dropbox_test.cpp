/*
 * The Dropbox client and its screens against the loopback stand-in of the
 * Dropbox API (tests/support/fake_dropbox.h), with the switch on, and the
 * unavailable screen with it off. The requests are checked on the fake's
 * side: their paths, queries and Authorization headers.
 */
#include "app/director.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/dropbox_module.h"
#include "backup/screens/dropbox_screens.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/state.h"
#include "l10n/languages.h"
#include "platform/device/credentials.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/closed_port.h"
#include "support/fake_dropbox.h"
#include "support/headless_app.h"
#include "support/host_stubs.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace backup::screens;
using namespace platform;
using l10n::lg;
using testsupport::FakeDropbox;

// The secret is the key written backwards, so neither contains the other. A log line that matches
// k_secret therefore holds the secret itself and not the key, which the client does send in clear.
constexpr const char* k_key = "abcdefghijklmno";
constexpr const char* k_secret = "onmlkjihgfedcba";

testsupport::FakeResponse response(int status, std::string body) {
    testsupport::FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Fixture that loads the client, points its settings at a fake owned by the test and sets the
// global switches. Settings, credentials, services and the request queue outlive a single test, so
// whatever SetUp changes there has to be undone in TearDown.
class DropboxTest : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o;
        // These scenes lie outside the Dropbox screens but tests land on them: pelun after a
        // restore, pelun-prefs from the unavailable screen, pelun-backup-others on leaving the
        // backup screen. A new test that ends on another foreign scene has to add its name here.
        o.placeholders = {"pelun", "pelun-prefs", "pelun-getpassword", "pelun-backup-others",
                          "pelun-backup-setsync"};
        return o;
    }
    void SetUp() override {
        // Drops requests left in the process-wide queue before the app is built, so that no late
        // answer reaches the new test.
        network::cancel_all();
        HeadlessApp::SetUp();
        // The fake keeps its files in a sibling of the documents folder, so a folder "x" gets
        // "x-dropbox" beside it. Remote files thus never show up in listings of the device's own
        // folder.
        fake = std::make_unique<FakeDropbox>(
            std::filesystem::path(documents()) / ".." /
            (std::filesystem::path(documents()).filename().string() + "-dropbox"));
        root::install_services();
        backup::wzbackup().reset();
        core::reset_backup_transport();
        app::state().androidbackbutton = 1;
        l10n::setlocallanguage();
        // A reference to the client's shared settings, not a copy. Assigning a default object
        // first clears values left by an earlier test; then every host is aimed at the loopback
        // server.
        DropboxSettings& s = dropbox_settings();
        s = DropboxSettings{};
        s.canUseDropbox = true;
        s.consumerKey = k_key;
        s.consumerSecret = k_secret;
        s.apiHost = s.contentHost = s.webHost = fake->base_url();
        // The probe address is the same as the callback address that the authorisation tests
        // expect. A request to "/" on the fake can therefore be a probe or a loaded callback, and
        // tests which count them must know which one they provoke.
        s.probeUrl = fake->base_url() + "/";
        reset_dropbox_globals();
        switch_on();
        // remove has to report success even when nothing is stored. Clearing both halves of the
        // token makes each test start unconnected, unless it calls store_credentials.
        ASSERT_TRUE(credentials().remove("access_token"));
        ASSERT_TRUE(credentials().remove("access_token_secret"));
        EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(testsupport::k_app_start)));
        // The view may still be on the stage from an earlier test, so it is inserted just when it
        // has no parent.
        if (!app::director().directorView->parent())
            Display::stage().insert(app::director().directorView);
    }
    // Requests and the web page are stopped first and the module is unloaded while the app still
    // exists. The fake is destroyed last, after the settings no longer need its address.
    void TearDown() override {
        network::cancel_all();
        native::cancelWebPopup();
        unload_dropbox();
        ASSERT_TRUE(credentials().remove("access_token"));
        ASSERT_TRUE(credentials().remove("access_token_secret"));
        HeadlessApp::TearDown();
        // From here on the process-wide choices made by SetUp and switch_on are taken back, so
        // that other fixtures in the same program find the stub backup host and no file module.
        root::use_dropbox_for_backup(false);
        testsupport::backup_host().install();
        core::set_backup_file_module(nullptr);
        reload_dropbox_settings();
        fake.reset();
    }
    // Without an argument the client uses its first set of paths, the ones under /1/. To change
    // the set, call unload_dropbox first, as the test of the second variant does, because SetUp
    // has already loaded a client.
    void switch_on(std::optional<DropboxPaths> paths = std::nullopt) {
        load_dropbox(std::move(paths));
        app::state().canUseDropbox = true;
        root::use_dropbox_for_backup(true);
    }
    // Puts the client in the state a finished authorisation leaves behind, without the web page.
    // Requests made afterwards are expected to carry the token atok and the secret asec.
    void store_credentials() {
        ASSERT_TRUE(credentials().set("access_token", FakeDropbox::access_token));
        ASSERT_TRUE(credentials().set("access_token_secret", FakeDropbox::access_secret));
    }
    // Hands the client its key and secret. With stored credentials it sends nothing, so tests that
    // call the client directly use it as preparation; without them it starts the authorisation.
    void connect() { dropbox()->connect(k_key, k_secret, "dropbox"); }

    // Runs the app until done holds, and returns false on timeout. Two clocks are involved: the
    // limit is real time, because the loopback server answers in real time, while the app's clock
    // moves 5 per pass. With at least 0.3 ms of sleep per pass, 5000 ms allow some 16,600 passes,
    // or about 83,000 on the app's clock, so app timers run far faster than the wall clock.
    bool pump_until(const std::function<bool()>& done, double timeout_ms = 5000) {
        const auto start = std::chrono::steady_clock::now();
        // The condition is tested before the deadline, so one that already holds returns true
        // without advancing the app.
        while (!done()) {
            if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >
                timeout_ms)
                return false;
            Runtime::get().advance(5);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Waits for an empty queue, then runs the app a little longer so that the handlers of the last
    // answers can act. The queue may be empty between two linked requests, so tests first wait for
    // a result of the last link and settle afterwards.
    void settle() {
        EXPECT_TRUE(pump_until([] { return network::in_flight() == 0; }));
        advance(200);
    }
    // Lets a scene change in progress finish, for at most 100 steps of 16, before asking for the
    // next one. The 600 afterwards cover the transition, so callers can fetch the scene's module
    // at once.
    void open_scene(const std::string& name) {
        for (int i = 0; i < 100 && app::director().changing(); ++i)
            advance(16);
        app::director().changeScene(name);
        advance(600);
    }
    // Copies the titles of the alerts still open, in order. An empty result means that no question
    // or message is waiting.
    static std::vector<std::string> alert_titles() {
        std::vector<std::string> out;
        for (const auto& a : native::alerts())
            out.push_back(a.title);
        return out;
    }
    // A backup of the diary as the app writes it.
    std::string diary_backup() {
        // create_dbxml leaves its result in a file in the documents folder, so the text is read
        // back from there. That file stays on the device for the rest of the test.
        EXPECT_TRUE(backup::wzbackup().create_dbxml(""));
        std::string text;
        EXPECT_TRUE(read_file("pelunbackup_email.pel", Folder::Documents, text));
        return text;
    }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text; pass
    // literals here. Without a result row the answer is -1, which no real count can equal.
    long long rows(const char* table) {
        auto st = core::db().prepare(std::string("SELECT COUNT(*) FROM ") + table);
        return st.step() ? st.integer(0) : -1;
    }
    // The signature is the consumer secret and the token secret joined by "&", for example
    // "onmlkjihgfedcba&rsec". This uses the client's own oauth_header, so it shows which values
    // were signed; the header's exact wording is pinned by the literal in the first test.
    std::string expected_header(const std::string& version, const std::string& token,
                                const std::string& secret) {
        return oauth_header(version, k_key, token, std::string(k_secret) + "&" + secret);
    }
    // No request carried the signature in its address.
    void expect_no_signature_in_addresses() {
        for (const auto& r : fake->requests())
            EXPECT_EQ(r.target.find("oauth_signature"), std::string::npos) << r.target;
        // The loop above looks at what the server received; this one looks at the client's own
        // log, where the consumer secret must not appear in any form of line.
        for (const auto& line : network::request_log())
            EXPECT_EQ(line.find(k_secret), std::string::npos) << line;
    }

    // Created in SetUp because its folder is derived from documents(), and released by hand at the
    // end of TearDown to fix the moment the server goes away.
    std::unique_ptr<FakeDropbox> fake;
};

// Walks through the whole grant: request token, page on which the user allows the access, exchange
// for the access token, storage. It then checks that a connected client stays quiet and that the
// token can be deleted.
TEST_F(DropboxTest, AuthorisationStoresTheAccessTokenInTheCredentialStore) {
    connect();
    ASSERT_TRUE(pump_until([] { return native::webPopup() != nullptr; }));
    const auto token_requests = fake->requests_to("/1/oauth/request_token");
    ASSERT_EQ(token_requests.size(), 1u);
    EXPECT_EQ(token_requests[0].method, "POST");
    EXPECT_EQ(token_requests[0].header("Content-Type"), "text/plain");
    // Spelled out in full instead of built with expected_header, so that a change in oauth_header
    // cannot go unnoticed. No token exists yet, so the signature ends in a bare "&".
    EXPECT_EQ(token_requests[0].header("Authorization"),
              "OAuth oauth_version=\"1.0\", oauth_signature_method=\"PLAINTEXT\", oauth_consumer_key=\"" +
                  std::string(k_key) + "\", oauth_signature=\"" + k_secret + "&\"");
    // The page's own address loads; it names the request token and the callback.
    ASSERT_TRUE(
        pump_until([] { return !native::webPopup()->loading() && !native::webPopup()->links().empty(); }));
    // The page ends above the ad banner's band, so that a banner which
    // loads after it never covers the link that allows the access.
    EXPECT_LE(native::webPopup()->contentBounds().yMax,
              Display::metrics().contentHeight - app::state().bannerHeight + 0.5);
    const std::string page = native::webPopup()->url();
    // The token goes into the address as it is, while the callback has to be escaped, because it
    // is a complete address inside a query value.
    EXPECT_EQ(page, fake->base_url() + "/1/oauth/authorize?oauth_token=rtok&oauth_callback=" +
                        dropbox_escape(fake->base_url() + "/", false));
    // An open page is not yet a connection: the flag must stay false until the access token has
    // been fetched.
    EXPECT_FALSE(dropbox_globals().connectdone);
    // The user allows: the return to the callback closes the page.
    native::webPopup()->navigate(native::webPopup()->links().front().url);
    ASSERT_TRUE(pump_until([] { return dropbox_globals().connectdone; }));
    advance(20);
    EXPECT_EQ(native::webPopup(), nullptr);
    const auto access = fake->requests_to("/1/oauth/access_token");
    ASSERT_EQ(access.size(), 1u);
    // The exchange is signed with the request token's own secret, rsec, and not with the access
    // secret, which the client receives in the answer to this very request.
    EXPECT_EQ(access[0].header("Authorization"), expected_header("1.0", "rtok", "rsec"));
    EXPECT_EQ(credentials().get("access_token").value_or(""), FakeDropbox::access_token);
    EXPECT_EQ(credentials().get("access_token_secret").value_or(""), FakeDropbox::access_secret);
    EXPECT_TRUE(DropboxModule::connected());
    // The return to the callback was never loaded.
    EXPECT_TRUE(fake->requests_to("/").empty());
    // Connected: connect sends nothing more.
    const auto before = fake->requests().size();
    connect();
    // Without this wait the counts would be compared before a wrongly sent request could reach the
    // fake.
    settle();
    EXPECT_EQ(fake->requests().size(), before);
    expect_no_signature_in_addresses();

    EXPECT_TRUE(dropbox()->deleteToken());
    EXPECT_FALSE(DropboxModule::connected());
    EXPECT_TRUE(dropbox()->deleteToken()); // nothing stored: no error
}

// The expected name follows the app's clock in local time: 10:00:00 here, while the server's time
// in the same test reads 09:00:11 +0000.
TEST_F(DropboxTest, BackupMadeByHandIsUploadedUnderItsDateAndTime) {
    store_credentials();
    open_scene("pelun-backup-dropbox");
    auto* s = dynamic_cast<BackupDropboxScene*>(app::director().module("pelun-backup-dropbox"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->connected());
    s->upload_pressed();
    // The full name is part of the condition, so a wrong date or time in it shows up here as a
    // timeout and not as a failed comparison.
    ASSERT_TRUE(pump_until([this] {
        return fake->requests_to("/1/files_put/sandbox/pelunbackup_2026-01-15_10-00-00").size() == 1;
    }));
    settle();
    const auto up = fake->requests_to("/1/files_put/sandbox/pelunbackup_2026-01-15_10-00-00")[0];
    EXPECT_EQ(up.method, "POST");
    EXPECT_EQ(up.query, "");
    EXPECT_EQ(up.header("Content-Type"), "text/plain");
    EXPECT_EQ(up.header("Content-Length"), std::to_string(up.body.size()));
    EXPECT_EQ(up.header("Authorization"), expected_header("1.0", "atok", "asec"));
    // A light check that the body is the XML backup and not an empty or unrelated text.
    EXPECT_NE(up.body.find("<"), std::string::npos);
    // The raw text after the key, with its blank and quotes.
    EXPECT_EQ(core::db_getvaluepref(0, "!lauld!", ""), " \"Thu, 15 Jan 2026 09:00:11 +0000\"");
    EXPECT_EQ(core::db_getvaluepref(0, "!abs!", ""), "2");
    expect_no_signature_in_addresses();
}

TEST_F(DropboxTest, AnUnreachableServiceIsToldInPlainWordsWithoutTheNetworksDetail) {
    store_credentials();
    open_scene("pelun-backup-dropbox");
    auto* s = dynamic_cast<BackupDropboxScene*>(app::director().module("pelun-backup-dropbox"));
    ASSERT_NE(s, nullptr);
    // On a port where nobody listens the connection is refused at once, so the test need not sit
    // out a network timeout.
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(testsupport::closed_port());
    DropboxSettings& settings = dropbox_settings();
    // Set after the scene has opened, so the hosts must be read when a request is sent. The probe
    // address still points at the fake, which keeps the failure on the API side.
    settings.apiHost = settings.contentHost = nowhere;
    s->upload_pressed();
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    const std::string message = native::alerts().back().message;
    EXPECT_EQ(message,
              "Hi, something went wrong with your AutoBackup! Please check that your internet connection "
              "is working and your Dropbox login is entered correctly?");
    EXPECT_EQ(message.find("127.0.0.1"), std::string::npos) << message;
}

TEST_F(DropboxTest, AutomaticBackupWritesTheAutomaticFile) {
    store_credentials();
    // The switch is on and the interval is 0, which stands for a backup at each exit. With a
    // larger number the result would depend on the days since the last backup.
    EXPECT_TRUE(core::db_insertpref(0, "!aub_d!", "1"));
    EXPECT_TRUE(core::db_insertpref(0, "!badays!", "0"));
    // The test edits no diary entry, so the mark for unsaved changes is set by hand before the
    // exit routine runs.
    core::store().anychangebeforeautobackup = 1;
    core::dowhenappexit();
    ASSERT_TRUE(pump_until([this] { return fake->has("pelunbackup_autobackup"); }));
    settle();
    EXPECT_EQ(fake->requests_to("/1/files_put/sandbox/pelunbackup_autobackup").size(), 1u);
    EXPECT_EQ(core::db_getvaluepref(0, "!abs!", ""), "2");
}

// One list serves four cases in a row: a cancelled delete, a restore of a broken file, a good
// restore and a confirmed delete. The order matters, because the later row numbers rely on the
// earlier cases having removed nothing.
TEST_F(DropboxTest, FileListRestoresAndDeletes) {
    store_credentials();
    const std::string backup = diary_backup();
    fake->put("pelunbackup_autobackup", backup);
    fake->put("pelunbackup_2014-01-05_12-30-00", backup);
    fake->put("pelunbackup_2014-02-01_08-00-00", "not a backup");
    open_scene("pelun-backup-dropbox-selectfile");
    auto* s = dynamic_cast<BackupDropboxSelectfileScene*>(
        app::director().module("pelun-backup-dropbox-selectfile"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until([s] { return !s->searching(); }));
    advance(50);
    const auto search = fake->requests_to("/1/search/sandbox");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].query, "query=pelunbackup_");
    EXPECT_EQ(search[0].header("Authorization"), expected_header("1.0", "atok", "asec"));
    ASSERT_EQ(s->rows().size(), 3u);
    // The rows stand in descending order of name: "a" sorts above "2", which puts the automatic
    // backup first, and February comes before January.
    EXPECT_EQ(s->rows()[0].title, "autobackup");
    EXPECT_EQ(s->rows()[1].title, "2014/02/01 08:00:00");
    EXPECT_EQ(s->rows()[2].title, "2014/01/05 12:30:00");

    // Delete: the question names the backup; Cancel goes back to restore mode.
    s->delete_touched();
    // choose_row counts from 1 while rows() counts from 0, so row 3 is rows()[2], the backup of
    // 2014/01/05.
    s->choose_row(3);
    ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_badr_delete") + " '2014/01/05 12:30:00'"});
    // Answers count from 1 as well. In these questions 1 is Cancel and 2 confirms.
    native::answerAlert(1);
    advance(20);
    EXPECT_FALSE(s->delete_mode());

    // A file that is no backup: the alert, and the diary stays as it was.
    const long long data_rows = rows("data"), users = rows("users");
    // Row 2 is the file that holds "not a backup". Delete mode has just ended, so the same call
    // now restores instead of deleting.
    s->choose_row(2);
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    EXPECT_EQ(native::alerts()[0].message, lg("lg_bawi_alert6"));
    EXPECT_EQ(rows("data"), data_rows);
    EXPECT_EQ(rows("users"), users);
    native::answerAlert(1);
    advance(200);
    EXPECT_EQ(app::director().getCurrScene(), "pelun");

    // The automatic backup restores without a question.
    open_scene("pelun-backup-dropbox-selectfile");
    // The scene was left and opened again, so its module is looked up anew; the old pointer must
    // not be used after a scene change.
    s = dynamic_cast<BackupDropboxSelectfileScene*>(
        app::director().module("pelun-backup-dropbox-selectfile"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until([s] { return !s->searching(); }));
    s->choose_row(1);
    ASSERT_TRUE(pump_until([] { return app::director().getCurrScene() == "pelun"; }));
    EXPECT_TRUE(alert_titles().empty());
    EXPECT_EQ(fake->requests_to("/1/files/sandbox/pelunbackup_autobackup").size(), 1u);
    // The backup was taken from this same diary, so restoring it has to give the same number of
    // users, neither doubled nor lost.
    EXPECT_EQ(rows("users"), users);

    // Delete confirmed: the request names the file, the list is searched anew.
    open_scene("pelun-backup-dropbox-selectfile");
    s = dynamic_cast<BackupDropboxSelectfileScene*>(
        app::director().module("pelun-backup-dropbox-selectfile"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pump_until([s] { return !s->searching(); }));
    s->delete_touched();
    s->choose_row(3);
    native::answerAlert(2);
    ASSERT_TRUE(pump_until([this] { return !fake->has("pelunbackup_2014-01-05_12-30-00"); }));
    settle();
    const auto del = fake->requests_to("/1/fileops/delete");
    // Counted over the whole test, so a single request also proves that the cancelled question
    // sent none.
    ASSERT_EQ(del.size(), 1u);
    EXPECT_EQ(del[0].method, "POST");
    // The parameters travel in the address although the method is POST, and the body stays empty.
    EXPECT_EQ(del[0].query, "root=sandbox&path=pelunbackup_2014-01-05_12-30-00");
    EXPECT_EQ(del[0].body, "");
    EXPECT_EQ(core::globals().autoloadnetworkerror, 2);
    expect_no_signature_in_addresses();
}

TEST_F(DropboxTest, PhotosGoUpAndComeBackOnlyUnderDayPhotoNames) {
    store_credentials();
    ASSERT_TRUE(write_file("Images/dphoto-2026-01-10.jpg", Folder::Documents, "photo one"));
    ASSERT_TRUE(write_file("Images/dphoto-2026-01-11.jpg", Folder::Documents, "photo two"));
    // This file and the folder below must be left out of the upload; the total of 2 in the
    // progress text shows that they are not counted.
    ASSERT_TRUE(write_file("Images/.DS_Store", Folder::Documents, "x"));
    ASSERT_TRUE(make_folder("Images/sub", Folder::Documents));
    fake->put("images/dphoto-2020-05-05.jpg", "old remote");
    open_scene("pelun-backup-dropbox-photos");
    auto* s = dynamic_cast<BackupDropboxPhotosScene*>(app::director().module("pelun-backup-dropbox-photos"));
    ASSERT_NE(s, nullptr);

    // Upload: the question first, then the probe, the remote folder's
    // deletion and one upload per photo.
    s->upload_pressed();
    ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_res_sure")});
    // Until the question is answered nothing may leave the device, not even the probe.
    EXPECT_TRUE(fake->requests().empty());
    native::answerAlert(2);
    ASSERT_TRUE(pump_until([s] { return s->progress() == "Uploading (2/2)"; })) << s->progress();
    settle();
    // The deletion names "Images" while the uploads use "images". The next check finds the old
    // photo gone, so both spellings reach the same remote folder.
    EXPECT_EQ(fake->requests_to("/1/fileops/delete")[0].query, "root=sandbox&path=Images");
    EXPECT_EQ(fake->files(),
              (std::vector<std::string>{"images/dphoto-2026-01-10.jpg", "images/dphoto-2026-01-11.jpg"}));
    const auto up = fake->requests_to("/1/files_put/sandbox/images/dphoto-2026-01-10.jpg");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].header("Content-Type"), "image/jpeg");
    EXPECT_EQ(up[0].body, "photo one");

    // Restore: a remote file under another name is never written.
    fake->put("images/dphoto-2026-01-12.jpg", "photo three");
    fake->put("images/dphoto-evil.jpg", "evil");
    s->restore_pressed();
    // The upload's question is there at once, but this one is waited for before it is answered.
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    native::answerAlert(2);
    // Four remote names begin with dphoto-, but dphoto-evil.jpg is dropped before the count, which
    // leaves 3.
    ASSERT_TRUE(pump_until([s] { return s->progress() == "Downloading (3/3)"; }));
    settle();
    EXPECT_EQ(fake->requests_to("/1/search/sandbox/images")[0].query, "query=dphoto-");
    EXPECT_TRUE(fake->requests_to("/1/files/sandbox/images/dphoto-evil.jpg").empty());
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(list_folder("Images", Folder::Documents, entries));
    EXPECT_EQ(fake->requests_to("/1/files/sandbox/images/dphoto-2026-01-12.jpg").size(), 1u);
    std::vector<std::string> names;
    // The subfolder is skipped by its kind and .DS_Store by its name, so the check does not depend
    // on whether the restore keeps them.
    for (const auto& e : entries)
        if (e.kind == EntryKind::file && e.name != ".DS_Store")
            names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"dphoto-2026-01-10.jpg", "dphoto-2026-01-11.jpg",
                                               "dphoto-2026-01-12.jpg"}));
    std::string three;
    ASSERT_TRUE(read_file("Images/dphoto-2026-01-12.jpg", Folder::Documents, three));
    EXPECT_EQ(three, "photo three");
    expect_no_signature_in_addresses();
}

TEST_F(DropboxTest, FailedPhotoRestoreKeepsThePhotosOnTheDevice) {
    store_credentials();
    ASSERT_TRUE(write_file("Images/dphoto-2026-01-10.jpg", Folder::Documents, "mine"));
    fake->put("images/dphoto-2026-01-12.jpg", "remote");
    open_scene("pelun-backup-dropbox-photos");
    auto* s = dynamic_cast<BackupDropboxPhotosScene*>(app::director().module("pelun-backup-dropbox-photos"));
    ASSERT_NE(s, nullptr);
    s->restore_pressed();
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    // The service goes away between the question and the downloads.
    fake->server().route("GET", "/1/files/sandbox/images/dphoto-2026-01-12.jpg",
                         response(500, "{\"error\": \"down\"}"));
    native::answerAlert(2);
    // The progress counts attempts: it reaches 1/1 although the only download is answered with
    // status 500.
    ASSERT_TRUE(pump_until([s] { return s->progress() == "Downloading (1/1)"; }));
    settle();
    std::string mine;
    EXPECT_TRUE(read_file("Images/dphoto-2026-01-10.jpg", Folder::Documents, mine));
    EXPECT_EQ(mine, "mine");
    // The body of the error answer must not end up on the device as a photo.
    EXPECT_FALSE(file_exists(path_for_file("Images/dphoto-2026-01-12.jpg", Folder::Documents)));
}

TEST_F(DropboxTest, WithTheSwitchOffTheScreensShowTheUnavailableScreen) {
    unload_dropbox();
    for (const char* name :
         {"pelun-backup-dropbox", "pelun-backup-dropbox-selectfile", "pelun-backup-dropbox-photos",
          "pelun-dropbox-setsync", "pelun-backup-dropbox-disabled"}) {
        SCOPED_TRACE(name);
        open_scene(name);
        // The scene keeps the name that was asked for and just its module is another class, so
        // links to the five names go on working.
        EXPECT_NE(dynamic_cast<BackupDropboxDisabledScene*>(app::director().module(name)), nullptr);
        EXPECT_NE(find_text(lg("lg_dropbox_disabled_body_1")), nullptr);
        EXPECT_NE(find_text(lg("lg_dropbox_disabled_body_2a") + lg("lg_p_backuppelun") +
                            lg("lg_dropbox_disabled_body_2b")),
                  nullptr);
    }
    // The back button and both keys lead to the settings hub.
    for (const char* way : {"button", "back", "menu"}) {
        SCOPED_TRACE(way);
        // Opened again on each pass, because the pass before ended on pelun-prefs.
        open_scene("pelun-backup-dropbox-photos");
        auto* s =
            dynamic_cast<BackupDropboxDisabledScene*>(app::director().module("pelun-backup-dropbox-photos"));
        ASSERT_NE(s, nullptr);
        if (std::string(way) == "button") {
            s->backBtnRelease();
        } else {
            Event up{"key", {{"phase", "up"}, {"keyName", way}}};
            // A true result tells the caller that the key was handled here.
            EXPECT_TRUE(s->onKeyEvent(up));
        }
        advance(600);
        EXPECT_EQ(app::director().getCurrScene(), "pelun-prefs");
    }
    settle();
    EXPECT_TRUE(fake->requests().empty());
}

TEST_F(DropboxTest, AutomaticBackupStateTexts) {
    struct Case {
        const char *aub_d, *aus, *badays;
        std::string expected;
    };
    // The values are tested in order. aub_d "0" means disabled whatever follows; then aus "1"
    // means automatic syncing whatever the days. After that the days decide: -1 is disabled, 0 is
    // every exit, and 7 gives "every 7 days".
    const std::vector<Case> cases = {
        {"0", "1", "7", lg("lg_badr_disabled")},  {"1", "1", "7", "= " + lg("lg_ab_autosync")},
        {"1", "0", "7", "every 7 days"},          {"1", "0", "-1", lg("lg_badr_disabled")},
        {"1", "0", "0", lg("lg_badr_everyexit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.aub_d) + c.aus + c.badays);
        EXPECT_EQ(BackupDropboxScene::autobackup_state(c.aub_d, c.aus, c.badays), c.expected);
    }
}

TEST_F(DropboxTest, HelpersOfTheClient) {
    // 1396508707 is 07:05:07 UTC on 3 April 2014, and the name says 09-05-07. Names therefore use
    // local time, here two hours ahead in summer, against one hour in the January test.
    EXPECT_EQ(dropbox_backup_name(1396508707), "pelunbackup_2014-04-03_09-05-07");
    // The whole name has to match: a real date or the word wallpaper between "dphoto-" and ".jpg".
    // Month 13, a second extension and a path upwards are all refused.
    for (const auto& [name, ok] :
         std::vector<std::pair<std::string, bool>>{{"dphoto-2026-01-15.jpg", true},
                                                   {"dphoto-wallpaper.jpg", true},
                                                   {"../pelun.db", false},
                                                   {"dphoto-2026-13-01.jpg", false},
                                                   {"dphoto-2026-01-15.jpg.exe", false},
                                                   {"pelun.db", false}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(acceptable_photo_name(name), ok);
    }
    // The text is cut out as it stands after the colon, blank and quotes included, which is the
    // form the upload test finds under !lauld!. Without the key there is no value.
    EXPECT_EQ(modified_text("{\"modified\": \"X\", \"client_mtime\": 1}").value_or("-"), " \"X\"");
    EXPECT_FALSE(modified_text("{}"));
    // Takes the name without its pelunbackup_ prefix and turns the separators of the date and the
    // time into slashes and colons.
    EXPECT_EQ(BackupDropboxSelectfileScene::title_of("2014-01-05_12-30-00"), "2014/01/05 12:30:00");
    const auto rows = BackupDropboxSelectfileScene::rows_of("/A\n/B\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "B");
}

TEST_F(DropboxTest, SearchAnswerListsTheLastEntryFirst) {
    store_credentials();
    // Replaces the fake's own search with a fixed answer, so that the order of the entries is
    // known.
    fake->server().route("GET", "/1/search/sandbox",
                         response(200, "[{\"path\": \"/A\"}, {\"path\": \"/B\"}, {\"path\": \"/C\"}]"));
    connect();
    dropbox()->searchFileList();
    ASSERT_TRUE(pump_until([] { return dropbox_globals().searchlistdone == 1; }));
    std::string text;
    ASSERT_TRUE(read_file(k_filelist_file, Folder::Documents, text));
    // Each path stands on its own line, the last one included, which is the form that rows_of
    // takes apart.
    EXPECT_EQ(text, "/C\n/B\n/A\n");
}

TEST_F(DropboxTest, SecondVariantUsesItsPathsAndCompletesTheCodeGrant) {
    // SetUp has loaded the first variant, so it must go before the client is loaded with the other
    // paths.
    unload_dropbox();
    switch_on(dropbox_v2_paths());
    connect();
    ASSERT_TRUE(pump_until([] { return native::webPopup() && !native::webPopup()->links().empty(); }));
    const auto rt = fake->requests_to("/2/oauth/request_token");
    ASSERT_EQ(rt.size(), 1u);
    EXPECT_NE(rt[0].header("Authorization").find("oauth_version=\"2.0\""), std::string::npos);
    const std::string state = dropbox()->authorize_state();
    // The refused value used below is also 16 characters long, so it is turned down for its
    // content and not for its length.
    EXPECT_EQ(state.size(), 16u);
    EXPECT_EQ(native::webPopup()->url(), fake->base_url() + "/oauth2/authorize?redirect_uri=" +
                                             dropbox_escape(fake->base_url() + "/", false) +
                                             "&client_id=" + k_key + "&response_type=code&state=" + state);
    // A return with another state is refused: nothing is stored.
    native::webPopup()->navigate(fake->base_url() + "/?code=thecode&state=forged0000000000");
    // Gives a token request that should not happen the time to arrive before its absence is
    // checked.
    settle();
    EXPECT_FALSE(DropboxModule::connected());
    EXPECT_TRUE(fake->requests_to("/oauth2/token").empty());

    connect();
    ASSERT_TRUE(pump_until([] { return native::webPopup() && !native::webPopup()->links().empty(); }));
    // The page's own link brings back the right state, so this time the code is exchanged.
    native::webPopup()->navigate(native::webPopup()->links().front().url);
    ASSERT_TRUE(pump_until([] { return dropbox_globals().connectdone; }));
    const auto token = fake->requests_to("/oauth2/token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_NE(token[0].body.find("grant_type=authorization_code&code=thecode"), std::string::npos);
    EXPECT_TRUE(DropboxModule::connected());

    // Its transfers go to the second API's paths.
    connect();
    // The argument "1" selects the automatic backup, as the upload path expected below shows.
    dropbox()->putFile2("1");
    dropbox()->getMeta(k_autobackup_name);
    dropbox()->searchFileList("images");
    dropbox()->deleteFile("x");
    settle();
    for (const char* path : {"/2/files/upload/sandbox/pelunbackup_autobackup",
                             "/2/files/get_metadata/sandbox/pelunbackup_autobackup",
                             "/2/files/search/sandbox/images", "/2/files/delete"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(fake->requests_to(path).size(), 1u);
        EXPECT_NE(fake->requests_to(path)[0].header("Authorization").find("oauth_version=\"2.0\""),
                  std::string::npos);
    }
}

} // namespace

namespace {

TEST_F(DropboxTest, AutomaticBackupSettingsStoreTheSwitchAtOnceAndTheIntervalOnBack) {
    // Row 1 is off (-1), row 2 is each exit (0), and n days stand in row n + 2, so 10 gives 12.
    // The last row is 30, so 28 and 29 both end there. Text that is no number falls back to 10
    // days, row 12.
    for (const auto& [stored, row] : std::vector<std::pair<std::string, int>>{
             {"10", 12}, {"-1", 1}, {"0", 2}, {"28", 30}, {"29", 30}, {"junk", 12}}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(DropboxSetsyncScene::start_row(stored), row);
    }
    // The labels count from 0 and the rows from 1, so label 0 belongs to row 1.
    EXPECT_EQ(DropboxSetsyncScene::picker_labels()[0], lg("lg_ab_off"));
    EXPECT_EQ(DropboxSetsyncScene::picker_labels()[1], lg("lg_ab_eachappexit"));

    open_scene("pelun-dropbox-setsync");
    auto* s = dynamic_cast<DropboxSetsyncScene*>(app::director().module("pelun-dropbox-setsync"));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->switch_on());
    // With nothing stored the picker stands where an interval of 10 days would put it.
    EXPECT_EQ(s->picker_row(), 12);
    // On, then Cancel: the switch stays on without a restore.
    s->switch_tapped();
    EXPECT_EQ(core::db_getvaluepref(0, "!aub_d!", ""), "1");
    // The interval has no meaning while automatic syncing is on, so the picker is hidden until the
    // switch is turned off again.
    EXPECT_FALSE(s->picker_visible());
    ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_ab_setautosync")});
    native::answerAlert(1);
    advance(20);
    EXPECT_EQ(core::db_getvaluepref(0, "!aub_d!", ""), "1");
    s->switch_tapped();
    EXPECT_EQ(core::db_getvaluepref(0, "!aub_d!", ""), "0");
    EXPECT_TRUE(s->picker_visible());
    // Row 2 stands for the stored value 0. The choice is written when the screen is left, so it is
    // checked after the back button.
    s->pick_row(2);
    s->backBtnRelease();
    advance(600);
    EXPECT_EQ(core::db_getvaluepref(0, "!badays!", ""), "0");
    EXPECT_EQ(app::director().getCurrScene(), "pelun-backup-dropbox");
}

} // namespace

namespace {

TEST_F(DropboxTest, LeavingTheScreenClosesAnUnfinishedAuthorisation) {
    open_scene("pelun-backup-dropbox");
    auto* s = dynamic_cast<BackupDropboxScene*>(app::director().module("pelun-backup-dropbox"));
    ASSERT_NE(s, nullptr);
    s->connect_pressed();
    ASSERT_TRUE(pump_until([] { return native::webPopup() != nullptr; }));
    EXPECT_EQ(fake->requests_to("/").size(), 1u); // the connectivity probe
    // The page leaves the title bar with its back button free.
    EXPECT_GT(native::webPopup()->y, 0);
    s->backBtnRelease();
    advance(600);
    // The page is a native view above the stage, so leaving the scene has to close it explicitly.
    EXPECT_EQ(native::webPopup(), nullptr);
    EXPECT_EQ(app::director().getCurrScene(), "pelun-backup-others");
    EXPECT_FALSE(DropboxModule::connected());
}

} // namespace
