/*
 * Tests of the server backup transport against the loopback fake of the
 * app's server over real HTTP: the schedule test, the automatic upload at
 * suspend, the upload answers, the download with its confirmation and
 * installation, the automatic restore at start and resume, and the failures
 * on the way (network errors, answers that are no backup, a file that cannot
 * be read, header values with line breaks).
 */
#include "backup_fixture.h"

#include "core/text.h"
#include "platform/device/profile.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/file_size_limit.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace backuptest {
namespace {

using platform::native::activityIndicatorOn;
using platform::native::alerts;
using platform::native::answerAlert;
using testsupport::FakeRequest;
using testsupport::FakeResponse;

// The texts the language hook in SetUp serves. The transparent comparison lets the hook look up a
// string_view without building a string. A key that is missing here is shown as the key itself, so
// a new alert text needs an entry.
const std::map<std::string, std::string, std::less<>> kEnglish = {
    {"lg_autobackup", "Auto Backup"},
    {"lg_autobackup2", "Something went wrong with your AutoBackup! Is your %1 login entered correctly?"},
    {"lg_ok", "OK"},
    {"lg_cancel", "Cancel"},
    {"lg_confirm", "Confirm"},
    {"lg_bawi_alert1", "Restore Backup"},
    {"lg_bawi_alert2", "Do you want to restore this backup? Your current data will be replaced."},
    {"lg_bawi_alert6", "This file is not a valid backup."},
    {"lg_nobackupfound", "No backup was found."},
    {"lg_dropbox_disabled", "Dropbox backup is not available."},
    {"lg_notwritten_backup", "The backup file could not be written."},
    {"lg_notread_backup", "The backup file could not be read."},
    {"lg_notwritten_full", "The device's storage is full. Please free up some space and try again."},
    {"lg_try_again_later", "Please try again later."},
    {"lg_badr_upload", "Upload"},
    {"lg_restore_done", "The backup was restored."},
    {"no_server", "The server could not make the change. Please try again later."},
};

FakeResponse reply(int status, std::string body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Puts the provider in the place of %1, so "Pelun" gives "Is your Pelun login entered correctly?".
std::string autobackup_text(const std::string& provider) {
    return core::lgformat(kEnglish.at("lg_autobackup2"), provider);
}

// The network-error alert: the automatic-backup text filled with "Pelun",
// then " : " and the failure detail behind it.
const std::string kNetworkErrorHead =
    "Something went wrong with your AutoBackup! Is your Pelun login entered correctly? : ";

// True when the message is that text with a detail that is not empty.
bool is_network_error_text(const std::string& message) {
    // The length test rejects the bare head, and searching backwards from position 0 accepts the
    // head at the very start and nowhere else.
    return message.size() > kNetworkErrorHead.size() && message.rfind(kNetworkErrorHead, 0) == 0;
}

// A backup of another device: one period start, the language 2 and its own user.
const std::string kServerBackup =
    "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<bdate>2013-12-31 20:00:00</bdate>\n\n<data>\n"
    "  <id>1</id>\n  <userid>1</userid>\n  <day>2012-12-12</day>\n  <kind>!sp!</kind>\n  <value></value>\n\n"
    "</data>\n\n\n<msex>\n</msex>\n\n\n<prefs>\n"
    "  <id>1</id>\n  <userid>0</userid>\n  <pref>!au!</pref>\n  <value>1</value>\n\n"
    "  <id>2</id>\n  <userid>1</userid>\n  <pref>!la!</pref>\n  <value>2</value>\n\n"
    "</prefs>\n\n\n<user>\n  <id>1</id>\n  <username>Server User</username>\n  "
    "<other></other>\n\n</user>\n\n\n"
    "<end>\n   <close>OK</close>\n</end>\n\n\n</pelunbackup>\n";

// Gives each test a loopback server of its own, an account and a diary for which a backup is due
// after any change. Time moves only when a test pumps the loop, so the state right after a call
// can be checked before the answer is handled.
class TransportTest : public BackupFixture {
  protected:
    void SetUp() override {
        // The base comes first because the rows inserted further down need its database.
        BackupFixture::SetUp();
        platform::native::reset();
        // Requests of an earlier test must be gone before the new server is set as the target.
        platform::network::cancel_all();
        server = std::make_unique<testsupport::FakeServer>();
        platform::network::set_server_base_url(server->base_url());
        // Scene changes and language loads are recorded instead of carried out, which lets the
        // tests check where the app would go.
        auto& h = testsupport::backup_host().on;
        h.gotoScene = [this](const std::string& scene) { scenes.push_back(scene); };
        h.setlocallanguage = [this] { ++language_loads; };
        auto& link = testsupport::shell_link_stub().on;
        // Falling back to the key makes a missing text visible in the alert comparisons instead of
        // leaving them empty.
        link.language_text = [](std::string_view key) {
            auto it = kEnglish.find(key);
            return it == kEnglish.end() ? std::string(key) : it->second;
        };
        link.appversion = [] { return std::string("3.312"); };
        // A diary with two cycles of 30 days and the backup account.
        EXPECT_TRUE(core::db_insert("2013-11-01", "!sp!", ""));
        // The starts lie 30 days apart twice, from 1 November to 1 December and on to 31 December.
        // The upload header savgcyclel of 30 rests on this.
        EXPECT_TRUE(core::db_insert("2013-12-01", "!sp!", ""));
        EXPECT_TRUE(core::db_insert("2013-12-31", "!sp!", ""));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "ann@example.org"));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", "ID-77"));
        EXPECT_TRUE(core::db_insertpref(0, "!rnd_id!", "0a1b2c3d-0000-4000-8000-123456789abc"));
        // Server backup on with an interval of 0 days: from here on a test needs just the change
        // flag to make a backup due.
        EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", "1"));
        EXPECT_TRUE(core::db_insertpref(0, "!badays!", "0"));
    }
    // Requests are cancelled while the server still exists, and the base is torn down last, in the
    // reverse order of SetUp.
    void TearDown() override {
        platform::network::cancel_all();
        core::reset_backup_transport();
        platform::reset_for_tests();
        server.reset();
        BackupFixture::TearDown();
    }

    // Runs the loop, moving the app's clock on by 5 ms a turn, until done.
    bool pump_until(const std::function<bool()>& done, double timeout_ms = 5000) {
        // The limit is measured on the real clock, because the app's clock is moved by the loop
        // itself and would say nothing about a hanging connection.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >
                timeout_ms)
                return false;
            // The app's time advances by hand, while the short sleep gives the sockets and the
            // server real time to work.
            platform::Runtime::get().advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Lets the loop run for a while of the app's time (and some real time).
    void pump_for(double ms) {
        // For 100 ms this makes 20 turns of 5 ms, with a real pause of at least 0.2 ms in each.
        for (double t = 0; t < ms; t += 5) {
            platform::Runtime::get().advance(5);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    bool idle() const { return platform::network::in_flight() == 0; }
    // Waits until no request is in flight and then runs the loop a little longer, so that work
    // following an answer, such as an alert, an installation or a scene change, is done too. A
    // failed assertion ends this helper but not the test that called it.
    void settle() {
        ASSERT_TRUE(pump_until([this] { return idle(); }));
        pump_for(100);
    }
    // The route is given without the query, although uploads arrive with "?al=1" behind it.
    // Calling this again replaces the answer, which the tests with tables rely on.
    void answer_uploads(FakeResponse response) {
        server->route("POST", "/!uploaduserdata/upload_backup.php", std::move(response));
    }
    void answer_downloads(FakeResponse response) {
        server->route("GET", "/!uploaduserdata/download_backup.php", std::move(response));
    }
    std::string pref(const char* key) { return core::db_getvaluepref(0, key, "<none>"); }
    // One "title: message" for each alert still listed, in their order, so a single comparison
    // covers number, titles and texts.
    std::vector<std::string> alert_titles() {
        std::vector<std::string> out;
        for (const auto& a : alerts())
            out.push_back(a.title + ": " + a.message);
        return out;
    }

    std::unique_ptr<testsupport::FakeServer> server;
    // The reminders were planned when the planning time moved to now.
    bool planned() { return pref("!ln!") == core::number_text(kWriteTime); }

    // Names handed to gotoScene, in order; tests with several cases clear it themselves.
    std::vector<std::string> scenes;
    int language_loads = 0;
};

// ---- Schedule test ------------------------------------------------------------

TEST_F(TransportTest, ScheduleTest) {
    // The age is in seconds before kWriteTime, which the fixture's tests treat as now, and the
    // change flag is the one that edits of the diary raise.
    struct Case {
        const char* name;
        const char* server_backup;
        const char* dropbox;
        const char* sync;
        const char* interval;
        double last_backup_age;
        int changed;
        bool expected;
    };
    // Three days are 259200 seconds: at exactly that age nothing is due, one second later it is.
    // Within an interval a change counts only with sync on, and with interval 0 the passed time
    // alone is not enough. Dropbox on its own never makes a backup due.
    const Case cases[] = {
        {"interval 0 without a change", "1", "0", "0", "0", 10, 0, false},
        {"interval 0 after a change", "1", "0", "0", "0", 10, 1, true},
        {"interval 3, three days and a second", "1", "0", "0", "3", 3 * 86400 + 1, 0, true},
        {"interval 3, exactly three days", "1", "0", "0", "3", 3 * 86400, 0, false},
        {"interval 3, change within the interval", "1", "0", "0", "3", 3600, 1, false},
        {"sync after a change", "1", "0", "1", "5", 3600, 1, true},
        {"sync without a change", "1", "0", "1", "5", 3600, 0, false},
        {"backup off", "0", "0", "1", "0", 3 * 86400 + 1, 1, false},
        {"only Dropbox, which is not available", "0", "1", "1", "0", 10 * 86400, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_insertpref(0, "!aub_m!", c.server_backup));
        EXPECT_TRUE(core::db_insertpref(0, "!aub_d!", c.dropbox));
        EXPECT_TRUE(core::db_insertpref(0, "!aus!", c.sync));
        EXPECT_TRUE(core::db_insertpref(0, "!badays!", c.interval));
        EXPECT_TRUE(core::db_insertpref(0, "!lb!", kWriteTime - c.last_backup_age));
        core::store().anychangebeforeautobackup = c.changed;
        // The call also loads the switches from the database into core::prefs(), which the lines
        // after it check, even where the answer is no.
        EXPECT_EQ(core::checkifbackupneeded(), c.expected);
        EXPECT_EQ(core::prefs().autobackup_pelun, std::stoi(c.server_backup));
        EXPECT_EQ(core::prefs().autobackup_dropbox, std::stoi(c.dropbox));
        EXPECT_EQ(core::prefs().autosync, std::stoi(c.sync));
    }
}

// Five days are 432000 seconds, tried ten seconds on either side. The row that SetUp wrote has to
// go, since its 0 would be used instead of the default.
TEST_F(TransportTest, IntervalDefaultsToFiveDays) {
    EXPECT_TRUE(core::db_deletepref(0, "!badays!"));
    // Without a change, the passed time is the one thing that can make the backup due.
    core::store().anychangebeforeautobackup = 0;
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", kWriteTime - 5 * 86400 + 10));
    EXPECT_FALSE(core::checkifbackupneeded());
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", kWriteTime - 5 * 86400 - 10));
    EXPECT_TRUE(core::checkifbackupneeded());
}

// The upload state "2" means confirmed, "1" sent but not confirmed, "0" never uploaded. Only "1"
// separates the two checks: honour holds the restore back then, since the server may lack this
// device's latest data, while ignore goes ahead.
TEST_F(TransportTest, AutomaticRestoreRuleAtStartAndResume) {
    struct Case {
        const char* name;
        int server_backup;
        int sync;
        const char* upload_state;
        bool honouring;
        bool ignoring;
    };
    const Case cases[] = {
        {"both on, upload confirmed", 1, 1, "2", true, true},
        {"both on, never uploaded", 1, 1, "0", true, true},
        {"both on, upload unconfirmed", 1, 1, "1", false, true},
        {"sync off", 1, 0, "2", false, false},
        {"backup off", 0, 1, "2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches are read from memory and the upload state from the database, so each case
        // has to set both places.
        core::prefs().autobackup_pelun = c.server_backup;
        core::prefs().autosync = c.sync;
        EXPECT_TRUE(core::db_insertpref(0, "!abs!", c.upload_state));
        EXPECT_EQ(core::autorestore_due(core::UploadStateCheck::honour), c.honouring);
        EXPECT_EQ(core::autorestore_due(core::UploadStateCheck::ignore), c.ignoring);
    }
    // On Android the restore waits while an automatic upload is on its way.
    core::prefs().autobackup_pelun = 1;
    // An empty "!laulm!" is what a started upload leaves until the server's time arrives. It costs
    // half a second of delay; a filled one costs none.
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", ""));
    EXPECT_EQ(core::autorestore_delay_ms(), 500);
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", "2014-01-01 08:00:00"));
    EXPECT_EQ(core::autorestore_delay_ms(), 0);
}

// ---- Upload ---------------------------------------------------------------------

TEST_F(TransportTest, SuspendUploadsTheBackupSilently) {
    // The part between "<!" and "!>" is the server's time for this backup and is stored as it
    // comes; the "OK" is what confirms the upload.
    answer_uploads(reply(200, "OK! Backup saved <!2014-01-01 10:00:00!>"));
    core::store().anychangebeforeautobackup = 1;
    core::dowhenappexit();
    // Checked before the loop runs: the state is unconfirmed and the old server time is gone as
    // soon as the upload starts, so an app that ends now is found in that state at its next start.
    EXPECT_EQ(pref("!abs!"), "1");
    EXPECT_EQ(pref("!laulm!"), "");
    EXPECT_TRUE(activityIndicatorOn());
    // The file has to be read here, because it is deleted once the answer has come.
    const std::string file = read_documents_file("pelunbackup_email.pel");
    settle();

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    const FakeRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/!uploaduserdata/upload_backup.php?al=1");
    // Account values come from the rows of SetUp, the version from its hook, and the average cycle
    // length from its three period starts. The platform code 1 stands for Android.
    const std::map<std::string, std::string> expected_headers = {
        {"Content-Type", "multipart/text"},
        {"UIDID", "0a1b2c3d-0000-4000-8000-123456789abc"},
        {"eMail", "ann@example.org"},
        {"BackupId", "ID-77"},
        {"BackupTime", "2014-01-01 09:05:00"},
        {"savgcyclel", "30"},
        {"savgluteall", "4"},
        {"savgperl", "5"},
        {"spregnant", "0"},
        {"stheme", "19"},
        {"cambridge", "0"},
        {"platform", "1"},
        {"appversion", "3.312"},
        {"slang", "1"},
    };
    for (const auto& [name, value] : expected_headers) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(r.has_header(name));
        EXPECT_EQ(r.header(name), value);
    }
    // The body is the file in Base64, without line breaks; once the answer
    // came, the file with the whole diary is gone from the documents folder.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(r.body.find('\n'), std::string::npos);
    // Comparing with the file as read before the answer shows that the body is the complete backup
    // and not a shortened or rewritten one.
    EXPECT_EQ(r.body, platform::native::base64_encode(file));
    EXPECT_FALSE(core::fileexists("pelunbackup_email.pel"));

    // The bookkeeping moves on only now, after the confirmation: server time, upload state, time
    // of the last backup and the cleared change flag belong together.
    EXPECT_EQ(pref("!laulm!"), "2014-01-01 10:00:00");
    EXPECT_EQ(pref("!abs!"), "2");
    EXPECT_EQ(pref("!lb!"), core::number_text(kWriteTime));
    EXPECT_EQ(core::store().anychangebeforeautobackup, 0);
    EXPECT_FALSE(activityIndicatorOn());
    EXPECT_TRUE(alerts().empty());
    // The exit work also planned the reminders, whose last planning was long ago.
    EXPECT_TRUE(planned());
    EXPECT_EQ(pref("!ac!"), "0");
}

// Upload and reminder planning are decided separately at exit. Here neither has a reason: no
// change is flagged for the backup, the last planning is ten seconds old and "!ac!" is 0.
TEST_F(TransportTest, SuspendWithoutDueBackupUploadsNothing) {
    const double recently = kWriteTime - 10;
    EXPECT_TRUE(core::db_insertpref(0, "!ln!", recently));
    core::saveanychange("0");
    core::store().anychangebeforeautobackup = 0;
    core::dowhenappexit();
    settle();
    EXPECT_EQ(server->request_count(), 0u);
    EXPECT_FALSE(planned());
    // A marked change plans again; the desktop build never does.
    core::saveanychange("1");
    // Keeps the upload out of the picture, so that what follows depends on "!ac!" and the build
    // alone.
    core::store().anychangebeforeautobackup = 0;
    // The desktop setting skips the planning and leaves "!ac!" standing, so the next exit without
    // that setting catches up on it.
    core::backup_globals().osxapp = 1;
    core::dowhenappexit();
    EXPECT_FALSE(planned());
    core::backup_globals().osxapp = 0;
    core::store().anychangebeforeautobackup = 0;
    core::dowhenappexit();
    EXPECT_TRUE(planned());
    EXPECT_EQ(pref("!ac!"), "0");
}

// The answer is split into marker and words, and the rest depends on who started the upload. A
// silent one speaks up only when the answer is not an OK; one started by the user shows the
// server's words; a confirmed research upload stays quiet and moves gocambridge from 1 to 2.
TEST_F(TransportTest, UploadAnswersAndTheirAlerts) {
    struct Case {
        const char* name;
        int silent;
        int research;
        std::string answer;
        std::vector<std::string> alerts;
        std::string marker; // "<none>" when the answer has none
        int research_after;
    };
    // Cutting out the marker leaves the blanks on both sides, hence the double blank in "Server
    // busy  later". With two markers the cut runs from the first "<!" to the last "!>". An answer
    // of nothing but white space is treated as empty.
    const Case cases[] = {
        {"silent and confirmed", 1, 0, "OK! <!stamp!>", {}, "stamp", 0},
        {"silent without OK",
         1,
         0,
         "Server busy <!stamp!> later",
         {"Auto Backup: Server busy  later"},
         "stamp",
         0},
        {"silent without marker", 1, 0, "Account unknown", {"Auto Backup: Account unknown"}, "", 0},
        {"silent and empty",
         1,
         0,
         "",
         {"Auto Backup: The server could not make the change. Please try again later."},
         "",
         0},
        // An upload the user started is titled as what it is, and an answer
        // without words of its own still says that the server did not take it.
        {"user started", 0, 0, "OK! Saved <!stamp!>", {"Upload: OK! Saved "}, "stamp", 0},
        {"two markers", 0, 0, "A <!one!> B <!two!> C", {"Upload: A  C"}, "one!> B <!two", 0},
        {"user started and empty",
         0,
         0,
         " \n",
         {"Upload: The server could not make the change. Please try again later."},
         "",
         0},
        {"research confirmed", 0, 1, "OK!", {}, "", 2},
        {"research refused", 0, 1, "No", {"Upload: No"}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::native::reset();
        // Emptied for each case, so an answer without a marker is seen to leave it empty and a
        // marker of the case before cannot pass for a new one.
        EXPECT_TRUE(core::db_insertpref(0, "!laulm!", ""));
        core::backup_globals().withoutalertswz = c.silent;
        core::globals().gocambridge = c.research;
        // Both addresses give the same answer, so the case does not depend on the path; which one
        // was used is checked by the target of the last request.
        answer_uploads(reply(200, c.answer));
        server->route("POST", "/!uploaduserdata/upload_sharestat.php", reply(200, c.answer));
        // Written anew each turn, since an upload removes its file when it is done.
        ASSERT_TRUE(platform::write_file("pelunbackup_email.pel", platform::Folder::Documents, "<x/>"));
        core::uploadPelunBackup(
            "pelunbackup_email.pel",
            core::upload_path(c.research ? core::UploadPath::sharestat : core::UploadPath::backup));
        settle();
        EXPECT_EQ(alert_titles(), c.alerts);
        EXPECT_EQ(pref("!laulm!"), c.marker);
        EXPECT_EQ(core::globals().gocambridge, c.research_after);
        EXPECT_FALSE(activityIndicatorOn());
    }
    const auto requests = server->requests();
    // Exactly one request for each case: no answer, however odd, makes the transport try again.
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests.back().target, "/!uploaduserdata/upload_sharestat.php?al=1");
}

// The code sent to the server depends on the device profile at the time of the upload, so it must
// not be worked out once and kept.
TEST_F(TransportTest, PlatformHeaderFollowsTheDevice) {
    // Held by value, because set_device changes the current profile and the old one has to be put
    // back at the end.
    const platform::DeviceProfile before = platform::device();
    answer_uploads(reply(200, "OK!"));
    const std::pair<const char*, const char*> cases[] = {{"android", "1"}, {"ipad", "2"}, {"iphone", "3"}};
    for (const auto& [device, code] : cases) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(platform::write_file("pelunbackup_email.pel", platform::Folder::Documents, "<x/>"));
        const platform::DeviceProfile* profile = platform::find_profile(device);
        ASSERT_NE(profile, nullptr);
        platform::set_device(*profile);
        // Makes the first request in the list the one of this device.
        server->clear_requests();
        core::uploadPelunBackup("pelunbackup_email.pel", core::upload_path(core::UploadPath::backup));
        settle();
        ASSERT_EQ(server->request_count(), 1u);
        EXPECT_EQ(server->requests()[0].header("platform"), code);
    }
    platform::set_device(before);
}

// The marker reaches from the first "<!" to the last "!>", and the shown text is what stands
// before and after it. Without a complete pair in the right order nothing is cut out and the whole
// answer is shown.
TEST_F(TransportTest, SplitsTheUploadAnswer) {
    struct Case {
        const char* answer;
        bool found;
        const char* marker;
        const char* shown;
    };
    // In "a<!b!>c<!d!>e" the outer pair encloses "b!>c<!d" and leaves "ae". "<!!>" is a pair with
    // an empty marker, while in "<!>" the two signs would have to share one "!", which does not
    // count.
    const Case cases[] = {
        {"OK! <!t!>", true, "t", "OK! "},
        {"<!!>", true, "", ""},
        {"<!>", false, "", "<!>"},
        {"x !> <! y", false, "", "x !> <! y"},
        {"a<!b!>c<!d!>e", true, "b!>c<!d", "ae"},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const core::UploadAnswer a = core::split_upload_answer(c.answer);
        EXPECT_EQ(a.found, c.found);
        EXPECT_EQ(a.marker, c.marker);
        EXPECT_EQ(a.shown, c.shown);
    }
}

TEST_F(TransportTest, NetworkErrorOfTheUploadIsShownOnce) {
    {
        // The server lives just long enough to give out its address. After the block nothing
        // listens there any more, so the connection is refused at once instead of running into a
        // timeout.
        testsupport::FakeServer gone;
        platform::network::set_server_base_url(gone.base_url());
    }
    core::store().anychangebeforeautobackup = 1;
    core::dowhenappexit();
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Auto Backup");
    EXPECT_TRUE(is_network_error_text(alerts()[0].message)) << alerts()[0].message;
    // The detail behind the fixed text names the actual cause, so a failure of another kind would
    // not pass here.
    EXPECT_NE(alerts()[0].message.find("Couldn't connect"), std::string::npos) << alerts()[0].message;
    EXPECT_FALSE(activityIndicatorOn());
    // Not confirmed: the next start must not restore over this device's data.
    EXPECT_EQ(pref("!abs!"), "1");
    // The flag stays up, so with interval 0 the next exit finds the backup still due and tries
    // again.
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
    // The file with the diary is removed after a failed upload just as after a successful one.
    EXPECT_FALSE(core::fileexists("pelunbackup_email.pel"));
}

// Writing the file fails before any request is made. An older file under the same name must not be
// sent in its place, as the server would then confirm a backup that lacks the latest entries.
TEST_F(TransportTest, AFailedWriteOfTheBackupFileStopsTheUpload) {
    answer_uploads(reply(200, "OK! <!2014-01-01 10:00:00!>"));
    // An earlier backup file lies in the documents folder.
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    ASSERT_TRUE(core::fileexists("pelunbackup_email.pel"));
    // Starts as confirmed, so that the step back to "1" can be seen.
    EXPECT_TRUE(core::db_insertpref(0, "!abs!", "2"));
    // Notes of letters outside ASCII take six bytes each in the file: it
    // outgrows a limit that the database stays below, as on a full disk.
    std::string note;
    // 20000 letters of two bytes make 40000 bytes in the database and 120000 in the backup file,
    // and that difference is what the limit below uses.
    for (int i = 0; i < 20000; ++i)
        note += "\xC3\xA9";
    EXPECT_TRUE(core::db_insert("2014-01-01", "!no!", note));
    // Measured after the note is stored, so the limit leaves the database another 16384 bytes for
    // the small rows the exit work writes.
    const auto size = platform::file_size("pelun.db", platform::Folder::Documents).value_or(0);
    {
        // Covers the exit alone and is lifted at the end of the block, before the loop runs on.
        test_support::FileSizeLimit limit(size + 16384);
        ASSERT_TRUE(limit.active());
        core::store().anychangebeforeautobackup = 1;
        core::dowhenappexit();
    }
    settle();
    EXPECT_EQ(server->request_count(), 0u);
    // Neither the half-written file nor the earlier one remains.
    EXPECT_FALSE(core::fileexists("pelunbackup_email.pel"));
    // Although nothing was sent, the state is unconfirmed: an automatic restore at resume is held
    // back and the entries of this device stay.
    EXPECT_EQ(pref("!abs!"), "1");
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
    EXPECT_EQ(pref("!lb!"), "<none>");
    EXPECT_FALSE(activityIndicatorOn());
    // The user reads that the file could not be written because the storage
    // is full, not that the network or the login failed, and no path.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].message,
              kEnglish.at("lg_notwritten_backup") + "\n" + kEnglish.at("lg_notwritten_full"));
}

// A 307 asks the client to repeat the request with the same method and body, so following it would
// hand the diary and the account headers to another host.
TEST_F(TransportTest, TheUploadFollowsNoRedirect) {
    // Accepts any request and would even confirm it. A redirect that was followed would therefore
    // show both in its request count and in the upload state.
    testsupport::FakeServer elsewhere;
    elsewhere.route("*", "*", reply(200, "OK! <!2014-01-01 10:00:00!>"));
    FakeResponse moved = reply(307, "moved");
    moved.headers = {{"Location", elsewhere.base_url() + "/collect"}};
    answer_uploads(moved);
    answer_downloads(moved);
    core::store().anychangebeforeautobackup = 1;
    core::dowhenappexit();
    settle();
    core::backup_globals().withoutalertswz = 1;
    core::downloadfilepelun();
    settle();
    // One upload and one download, each ending at the first server with the redirect as its
    // answer.
    EXPECT_EQ(server->request_count(), 2u);
    EXPECT_EQ(elsewhere.request_count(), 0u);
    EXPECT_EQ(pref("!abs!"), "1");
}

TEST_F(TransportTest, AnUploadWhoseFileCannotBeReadIsReportedAsAFailure) {
    core::uploadPelunBackup("missing.pel", core::upload_path(core::UploadPath::backup));
    // Checked before the loop runs: the unreadable file is noticed within the call, so the
    // indicator is not left turning for a request that never starts.
    EXPECT_FALSE(activityIndicatorOn());
    settle();
    EXPECT_EQ(server->request_count(), 0u);
    // The alert says what failed in the user's words; the file's name and
    // the system's reason stay in the log.
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Auto Backup");
    EXPECT_EQ(alerts()[0].message,
              kEnglish.at("lg_notread_backup") + "\n" + kEnglish.at("lg_try_again_later"));
}

// An empty backup id stops the upload before a request is made, and the alert names the provider
// whose login is incomplete.
TEST_F(TransportTest, IncompleteAccountShowsTheAlertAndMarksThePlanning) {
    EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", ""));
    core::store().anychangebeforeautobackup = 1;
    EXPECT_TRUE(core::db_insertpref(0, "!ln!", kWriteTime - 10));
    // With a recent planning time and "!ac!" at 0 the exit would plan nothing by itself, so a
    // planning seen afterwards can only come from the failed backup.
    core::saveanychange("0");
    core::store().anychangebeforeautobackup = 1;
    core::dowhenappexit();
    settle();
    EXPECT_EQ(server->request_count(), 0u);
    EXPECT_EQ(alert_titles(), std::vector<std::string>{"Auto Backup: " + autobackup_text("Pelun")});
    // "!ac!" was set by the backup, so the exit work planned the reminders and cleared it.
    EXPECT_TRUE(planned());
    EXPECT_EQ(pref("!ac!"), "0");
}

TEST_F(TransportTest, AutomaticBackupWithOnlyDropboxTellsItIsUnavailable) {
    core::prefs().autobackup_pelun = 0;
    // Called directly, because the schedule test would answer that no backup is due with the
    // server switch off, and the alert would never be reached.
    core::doautobackup();
    settle();
    EXPECT_EQ(server->request_count(), 0u);
    EXPECT_EQ(alert_titles(), std::vector<std::string>{"Auto Backup: Dropbox backup is not available."});
    EXPECT_FALSE(activityIndicatorOn());
}

// Once the app is ending nobody can answer an alert, so two failures that are otherwise reported
// stay silent: the incomplete account and a refusal by the server.
TEST_F(TransportTest, NoAlertsOnceTheAppIsQuitting) {
    EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", ""));
    core::store().anychangebeforeautobackup = 1;
    core::dowhenappexit("applicationExit");
    EXPECT_TRUE(core::backup_quitting());
    // The account is made complete again so that this upload really goes out; it is the server's
    // refusal that must stay quiet now.
    EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", "ID-77"));
    answer_uploads(reply(200, "No such account"));
    ASSERT_TRUE(platform::write_file("pelunbackup_email.pel", platform::Folder::Documents, "<x/>"));
    core::uploadPelunBackup("pelunbackup_email.pel", core::upload_path(core::UploadPath::backup));
    settle();
    // Quitting silences the alerts and does not hold back the upload.
    EXPECT_EQ(server->request_count(), 1u);
    EXPECT_TRUE(alerts().empty());
}

// A line break within a value would end its header and start another one, letting a setting add
// headers of its own or change the host. Such a value has to stop the request as a whole, for the
// upload and the download alike.
TEST_F(TransportTest, HeaderValuesWithLineBreaksAreRefused) {
    answer_uploads(reply(200, "OK!"));
    answer_downloads(reply(200, kServerBackup));
    struct Case {
        const char* key;
        const char* value;
    };
    // One value has a carriage return with the line feed, the other a bare line feed; both forms
    // must be caught.
    const Case cases[] = {{"!pelbem!", "ann@example.org\r\nX-Injected: 1"},
                          {"!pelbid!", "ID\nHost: elsewhere"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        platform::native::reset();
        // Both settings are put right before one is spoiled, so each case tests a single bad
        // value.
        EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "ann@example.org"));
        EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", "ID-77"));
        EXPECT_TRUE(core::db_insertpref(0, c.key, c.value));
        core::store().anychangebeforeautobackup = 1;
        core::dowhenappexit();
        settle();
        EXPECT_EQ(alerts().size(), 1u);
        // Empties the alert list, so the count after the download does not include the alert of
        // the upload.
        platform::native::reset();
        const auto before = all_rows();
        core::backup_globals().withoutalertswz = 1;
        core::backup_globals().errorjumppelun = 0;
        core::downloadfilepelun();
        settle();
        EXPECT_EQ(alerts().size(), 1u);
        EXPECT_EQ(all_rows(), before);
        EXPECT_EQ(server->request_count(), 0u);
    }
}

// ---- Download and installation ----------------------------------------------------

TEST_F(TransportTest, UserStartedRestoreAsksAndInstallsAfterConfirmation) {
    answer_downloads(reply(200, kServerBackup));
    // There is a server time to send, and "forceload" has to leave it out, as the empty BackupTime
    // header further down shows.
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", "2013-12-01 00:00:00"));
    // With 0 the restore asks before it replaces anything; the automatic restore sets 1 and
    // installs without a question.
    core::backup_globals().withoutalertswz = 0;
    core::backup_globals().errorjumppelun = 0;
    core::downloadfilepelun("forceload");
    EXPECT_TRUE(activityIndicatorOn());
    settle();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/!uploaduserdata/download_backup.php");
    EXPECT_EQ(requests[0].header("BTime"), core::number_text(kWriteTime));
    EXPECT_EQ(requests[0].header("eMail"), "ann@example.org");
    EXPECT_EQ(requests[0].header("BackupId"), "ID-77");
    // The header is sent even without a value. Presence and value are checked apart, because an
    // absent header would be something else.
    EXPECT_TRUE(requests[0].has_header("BackupTime"));
    EXPECT_EQ(requests[0].header("BackupTime"), "");

    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Restore Backup");
    EXPECT_EQ(alerts()[0].message, kEnglish.at("lg_bawi_alert2"));
    EXPECT_EQ(alerts()[0].buttons, (std::vector<std::string>{"Cancel", "Confirm"}));
    EXPECT_EQ(core::db_getusername(1), "Default User"); // nothing installed before the answer

    // Buttons count from 1, so 2 is "Confirm". No request follows, which is why pumping the loop
    // for a moment is enough here.
    ASSERT_TRUE(answerAlert(2));
    pump_for(100);
    // The user hears that her restore worked.
    EXPECT_EQ(alert_titles(), std::vector<std::string>{"Restore Backup: The backup was restored."});
    EXPECT_EQ(core::db_getusername(1), "Server User");
    EXPECT_EQ(core::db_getvaluepref(1, "!la!", ""), "2");
    EXPECT_EQ(core::db_ifset("2012-12-12", "!sp!"), 1);
    // A day the backup does not contain is gone: the restore replaces the diary and does not merge
    // into it.
    EXPECT_EQ(core::db_ifset("2013-12-31", "!sp!"), 0);
    EXPECT_EQ(pref("!lb!"), core::number_text(kWriteTime));
    EXPECT_EQ(pref("!ln!"), core::number_text(kWriteTime));
    // Left set on purpose of the check: the restored diary counts as changed for the reminder
    // planning at the next exit.
    EXPECT_EQ(pref("!ac!"), "1");
    EXPECT_EQ(pref("!fst!"), core::number_text(kWriteTime - 5000000));
    EXPECT_EQ(language_loads, 1);
    // The downloaded copy is removed once it is installed.
    EXPECT_FALSE(core::fileexists("imported.xml"));
    EXPECT_FALSE(activityIndicatorOn());
    EXPECT_EQ(scenes, std::vector<std::string>{"pelun"});
}

// Without "forceload" the server learns which backup this device already knows and can answer that
// there is nothing newer, instead of sending the same diary again.
TEST_F(TransportTest, DownloadSendsTheServerTimeOfTheLastBackup) {
    answer_downloads(reply(200, "!already_i!"));
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", "2013-12-01 00:00:00"));
    core::downloadfilepelun();
    settle();
    ASSERT_EQ(server->request_count(), 1u);
    EXPECT_EQ(server->requests()[0].header("BackupTime"), "2013-12-01 00:00:00");
}

TEST_F(TransportTest, DeclinedRestoreLeavesTheDiary) {
    answer_downloads(reply(200, kServerBackup));
    const auto before = all_rows();
    core::backup_globals().withoutalertswz = 0;
    core::backup_globals().errorjumppelun = 0;
    core::downloadfilepelun("forceload");
    settle();
    // Button 1 is "Cancel".
    ASSERT_TRUE(answerAlert(1));
    pump_for(100);
    EXPECT_EQ(all_rows(), before);
    // The downloaded file goes even when the user declines, so that no later step can pick it up.
    EXPECT_FALSE(core::fileexists("imported.xml"));
    EXPECT_FALSE(activityIndicatorOn());
    EXPECT_TRUE(scenes.empty());
}

// The server's backup with the lock values of another device added.
std::string backup_with_lock(const char* passcode, const char* address, const char* fingerprint) {
    // A nullptr leaves the row out altogether, whereas an empty text makes a row with an empty
    // value; the lock treats these as two different states.
    std::string rows;
    // Starts above the ids 1 and 2 that the backup already uses for its preferences.
    int id = 9;
    for (const auto& [key, value] :
         {std::pair{"!pw!", passcode}, {"!empw!", address}, {"!tchID!", fingerprint}})
        if (value)
            rows += "  <id>" + std::to_string(id++) + "</id>\n  <userid>0</userid>\n  <pref>" + key +
                    "</pref>\n  <value>" + value + "</value>\n\n";
    std::string backup = kServerBackup;
    // Replacing zero characters inserts the rows just before the closing tag, in a copy that
    // leaves the shared text as it was.
    backup.replace(backup.find("</prefs>"), 0, rows);
    return backup;
}

// The lock belongs to the device and not to the diary. Otherwise a restore could open a locked
// phone, or lock an open one with a passcode its user does not know.
TEST_F(TransportTest, AutomaticRestoreInstallsSilentlyAndKeepsThisDevicesLock) {
    struct Lock {
        const char* passcode; // nullptr: no row
        const char* address;
        const char* fingerprint;
    };
    struct Case {
        const char* name;
        Lock device, file;
        const char* scene;
    };
    // The scene follows the passcode of this device: "1234" leads to the password scene, a missing
    // or empty one to the diary, whatever the file says. The last case keeps an address and a
    // fingerprint switch without a passcode, and these must survive as well.
    const Case cases[] = {
        {"no lock anywhere", {}, {}, "pelun"},
        {"a locked phone, the other device without a lock",
         {"1234", "me@example.org", "1"},
         {},
         "pelun-getpassword"},
        {"a locked phone, the other device with another lock",
         {"1234", "me@example.org", "0"},
         {"9999", "other@example.org", "1"},
         "pelun-getpassword"},
        {"an open phone, the other device locked", {}, {"9999", "other@example.org", "1"}, "pelun"},
        {"a lock switched off, its address and switch kept",
         {"", "me@example.org", "1"},
         {"9999", nullptr, nullptr},
         "pelun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenes.clear();
        const std::pair<const char*, const char*> device[] = {
            {"!pw!", c.device.passcode}, {"!empw!", c.device.address}, {"!tchID!", c.device.fingerprint}};
        for (const auto& [key, value] : device) {
            // Removed first, because a lock from the case before would otherwise still be there
            // where this case wants no row.
            EXPECT_TRUE(core::db_deletepref(0, key));
            if (value) {
                EXPECT_TRUE(core::db_insertpref(0, key, value));
            }
        }
        answer_downloads(reply(200, backup_with_lock(c.file.passcode, c.file.address, c.file.fingerprint)));
        core::prefs().autobackup_pelun = 1;
        core::loadautobackup();
        // Set as soon as the automatic restore starts and cleared when it has ended, so it shows
        // whether the app is still waiting.
        EXPECT_TRUE(core::backup_globals().loadbackupimg != nullptr);
        EXPECT_EQ(core::backup_globals().withoutalertswz, 1);
        EXPECT_EQ(core::backup_globals().errorjumppelun, 1);
        settle();
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(core::db_getusername(1), "Server User") << "the diary is the server's";
        EXPECT_EQ(core::backup_globals().loadbackupimg, nullptr);
        EXPECT_EQ(scenes, std::vector<std::string>{c.scene});
        for (const auto& [key, value] : device) {
            SCOPED_TRACE(key);
            // The optional keeps a missing row apart from an empty value, so a lock switched off
            // must not turn into no lock at all, nor the other way round.
            EXPECT_EQ(core::db_getvaluepref(0, key),
                      value ? std::optional<std::string>(value) : std::nullopt);
            // Counts over all users: the device's value has to take the place of the file's row,
            // not stand beside it.
            EXPECT_EQ(core::db().scalar("SELECT COUNT(*) FROM prefs WHERE pref = ?", {key}).value_or(""),
                      value ? "1" : "0");
        }
    }
}

// The server's file carries neither switch, so the values found afterwards were written as part of
// the installation and not taken from the backup.
TEST_F(TransportTest, SwitchingSyncOnTurnsBothSwitchesOn) {
    answer_downloads(reply(200, kServerBackup));
    core::prefs().autobackup_pelun = 1;
    core::loadautobackup("setsync");
    EXPECT_EQ(core::backup_globals().setsync, 1);
    settle();
    EXPECT_EQ(pref("!aub_m!"), "1");
    EXPECT_EQ(pref("!aus!"), "1");
    // The request to switch sync on holds for one restore and is used up by it.
    EXPECT_EQ(core::backup_globals().setsync, 0);
}

TEST_F(TransportTest, DownloadAnswersThatAreNoBackupLeaveTheDiary) {
    // Ends before the closing mark, like a download that broke off after complete data.
    std::string truncated = kServerBackup.substr(0, kServerBackup.find("<end>"));
    struct Case {
        const char* name;
        FakeResponse response;
        std::vector<std::string> alerts;
        int change_flag;
    };
    // Only the exact text "!already_i!" means that nothing is newer; with a line break behind it
    // the answer counts as a bad backup. The malformed text does have its closing OK, so that mark
    // alone is not enough. Refused answers leave the change flag up, which makes this device's
    // diary due for upload.
    const Case cases[] = {
        {"nothing newer", reply(200, "!already_i!"), {}, 0},
        {"nothing newer with a line break",
         reply(200, "!already_i!\n"),
         {"Restore Backup: This file is not a valid backup."},
         1},
        {"error text", reply(500, "Internal error"), {"Restore Backup: This file is not a valid backup."}, 1},
        {"cut short", reply(200, truncated), {"Restore Backup: This file is not a valid backup."}, 1},
        {"malformed",
         reply(200, "<pelunbackup><data></prefs><end><close>OK</close></end></pelunbackup>"),
         {"Restore Backup: This file is not a valid backup."},
         1},
        {"empty", reply(200, ""), {"Restore Backup: No backup was found."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::native::reset();
        scenes.clear();
        answer_downloads(c.response);
        const auto before = all_rows();
        core::prefs().autobackup_pelun = 1;
        core::loadautobackup();
        settle();
        EXPECT_EQ(alert_titles(), c.alerts);
        EXPECT_EQ(core::store().anychangebeforeautobackup, c.change_flag);
        EXPECT_EQ(all_rows(), before);
        EXPECT_FALSE(core::fileexists("imported.xml"));
        // An alert holds the app where it is until it is answered. Without one the app has already
        // moved on by now, and either way it must do so exactly once.
        if (!c.alerts.empty()) {
            EXPECT_TRUE(scenes.empty());
            ASSERT_TRUE(answerAlert(1));
            pump_for(100);
        }
        EXPECT_EQ(scenes, std::vector<std::string>{"pelun"});
        EXPECT_FALSE(activityIndicatorOn());
        EXPECT_EQ(core::backup_globals().loadbackupimg, nullptr);
    }
}

// Unlike a refused answer, a network error does not keep the app waiting: it moves on at once,
// with the alert still open.
TEST_F(TransportTest, NetworkErrorDuringTheAutomaticRestoreMovesOn) {
    {
        testsupport::FakeServer gone;
        platform::network::set_server_base_url(gone.base_url());
    }
    // A complete backup left over from earlier. A failed download must not lead to its
    // installation, which the unchanged rows confirm.
    ASSERT_TRUE(platform::write_file("imported.xml", platform::Folder::Documents, kServerBackup));
    const auto before = all_rows();
    core::prefs().autobackup_pelun = 1;
    core::loadautobackup();
    settle();
    EXPECT_EQ(core::globals().autoloadnetworkerror, 1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Auto Backup");
    EXPECT_TRUE(is_network_error_text(alerts()[0].message)) << alerts()[0].message;
    EXPECT_EQ(scenes, std::vector<std::string>{"pelun"});
    ASSERT_TRUE(answerAlert(1));
    pump_for(100);
    // Answering the alert asks for the scene a second time, so two entries are the expected result
    // here.
    EXPECT_EQ(scenes, (std::vector<std::string>{"pelun", "pelun"}));
    EXPECT_EQ(all_rows(), before);
    EXPECT_FALSE(activityIndicatorOn());
}

// The file is a valid backup and passes the checks, so the failure comes in the middle of the
// installation, after old rows may already have been replaced.
TEST_F(TransportTest, ARestoreTheDatabaseRefusesKeepsTheDiaryAndItsBookkeeping) {
    // 3000 values of 200 characters come to 600000 bytes, far more than the few pages the database
    // is allowed to grow by.
    std::string big = "<b><data>";
    for (int i = 1; i <= 3000; ++i)
        big += "<id>" + std::to_string(i) +
               "</id><userid>1</userid><day>2010-01-01</day><kind>!no!</kind><value>" +
               std::string(200, 'x') + "</value>";
    big += "</data><prefs><id>1</id><userid>0</userid><pref>!au!</pref><value>1</value></prefs>"
           "<user><id>1</id><username>Big</username><other></other></user><end><close>OK</close></end></b>";
    answer_downloads(reply(200, big));
    const auto before = all_rows();
    const std::string pages = core::db().scalar("PRAGMA page_count").value_or("0");
    // Four pages above the present size: SQLite reports a full database once the import needs
    // more, without a full disk being necessary.
    core::db().exec("PRAGMA max_page_count = " + std::to_string(std::stoi(pages) + 4));
    core::prefs().autobackup_pelun = 1;
    core::loadautobackup();
    settle();
    // Lifted again, so that the limit does not reach into the checks and the rest of the test.
    core::db().exec("PRAGMA max_page_count = 1073741823");
    EXPECT_EQ(all_rows(), before);
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
    // The old settings are still in force, so there is no other language to load.
    EXPECT_EQ(language_loads, 0);
    EXPECT_EQ(scenes, std::vector<std::string>{"pelun"});
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
}

// Pressing a button and leaving the alert with the back key must both end the wait; if just the
// button did, the back key would leave the app standing with its indicator on.
TEST_F(TransportTest, EveryAnswerOfARestoreAlertEndsTheWait) {
    enum class Answer { button, cancelled };
    for (const Answer answer : {Answer::button, Answer::cancelled}) {
        SCOPED_TRACE(answer == Answer::button ? "button" : "cancelled");
        platform::native::reset();
        scenes.clear();
        answer_downloads(reply(502, "<html><body>Bad gateway</body></html>"));
        core::prefs().autobackup_pelun = 1;
        core::loadautobackup();
        settle();
        ASSERT_EQ(alerts().size(), 1u);
        // The alert is open and unanswered, so the restore still counts as running.
        EXPECT_TRUE(core::backup_globals().loadbackupimg != nullptr);
        if (answer == Answer::button)
            ASSERT_TRUE(answerAlert(1));
        else
            ASSERT_TRUE(platform::native::cancelShownAlert()); // the back key
        pump_for(100);
        EXPECT_EQ(core::backup_globals().loadbackupimg, nullptr);
        EXPECT_FALSE(activityIndicatorOn());
        EXPECT_EQ(scenes, std::vector<std::string>{"pelun"});
    }
}

TEST_F(TransportTest, ARestoreLeavesTheUploadStateConfirmed) {
    // The other device's file carries its own unconfirmed upload state.
    std::string backup = kServerBackup;
    // Inserted into the settings of user 0, where the transport looks for its own upload state.
    backup.replace(backup.find("</prefs>"), 0,
                   "  <id>9</id>\n  <userid>0</userid>\n  <pref>!abs!</pref>\n  <value>1</value>\n\n");
    answer_downloads(reply(200, backup));
    // Differs from both the file's "1" and the expected "2", so the result cannot be a value that
    // was merely kept.
    EXPECT_TRUE(core::db_insertpref(0, "!abs!", "0"));
    core::prefs().autobackup_pelun = 1;
    core::loadautobackup();
    settle();
    ASSERT_EQ(core::db_getusername(1), "Server User");
    // After a restore the device holds what the server holds, so nothing is unconfirmed. Had the
    // file's "1" been taken over, the resume restore would be held back, as the last check shows.
    EXPECT_EQ(pref("!abs!"), "2");
    core::prefs().autosync = 1;
    EXPECT_TRUE(core::autorestore_due(core::UploadStateCheck::honour));
}

TEST_F(TransportTest, AConfirmationAfterALaterRefusedDownloadInstallsNothing) {
    // The user asks for the server's copy; its question waits for her answer.
    answer_downloads(reply(200, kServerBackup));
    // This restore asks first; the automatic one started further down sets the same globals to
    // silent while the question is still open.
    core::backup_globals().withoutalertswz = 0;
    core::backup_globals().errorjumppelun = 0;
    core::downloadfilepelun("forceload");
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    // Meanwhile an automatic restore gets the server's error page.
    answer_downloads(reply(500, "<html><body><h1>Internal Server Error</h1></body></html>"));
    core::prefs().autobackup_pelun = 1;
    core::loadautobackup();
    settle();
    // The unanswered question and the refusal of the second download stand side by side.
    ASSERT_EQ(alerts().size(), 2u);
    const auto before = all_rows();
    ASSERT_TRUE(answerAlert(2)); // confirms the first question
    pump_for(100);
    // The question was about the first download. After the second one neither that copy nor the
    // error page may replace the diary, even with a confirmation.
    EXPECT_EQ(all_rows(), before);
    EXPECT_EQ(core::db_getusername(1), "Default User");
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
}

// The result tells the caller why nothing was started: off when a switch is missing, unconfirmed
// when the last upload has no confirmation. The restore itself is passed in, so the test can count
// its runs without any network.
TEST_F(TransportTest, ResumeRestoresOnlyWhenTheLastUploadWasConfirmed) {
    struct Case {
        const char* name;
        int server_backup;
        int sync;
        const char* upload_state;
        core::ResumeRestore expected;
    };
    const Case cases[] = {
        {"switches off", 0, 0, "2", core::ResumeRestore::off},
        {"sync off", 1, 0, "2", core::ResumeRestore::off},
        {"upload unconfirmed", 1, 1, "1", core::ResumeRestore::unconfirmed},
        {"upload confirmed", 1, 1, "2", core::ResumeRestore::started},
        {"no upload yet", 1, 1, "0", core::ResumeRestore::started},
    };
    // A filled server time means no delay, so the callback runs within the call and can be counted
    // right after it.
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", "2014-01-01 08:00:00"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int restores = 0;
        core::prefs().autobackup_pelun = c.server_backup;
        core::prefs().autosync = c.sync;
        EXPECT_TRUE(core::db_insertpref(0, "!abs!", c.upload_state));
        core::backup_globals().errorjumppelun = 1;
        EXPECT_EQ(core::restore_on_resume([&] { ++restores; }), c.expected);
        EXPECT_EQ(restores, c.expected == core::ResumeRestore::started ? 1 : 0);
    }
    // On Android, while the automatic upload is on its way, half a second later.
    EXPECT_TRUE(core::db_insertpref(0, "!abs!", "2"));
    EXPECT_TRUE(core::db_insertpref(0, "!laulm!", ""));
    int restores = 0;
    // The answer is already started although the callback has not run yet; it waits on the app's
    // clock.
    EXPECT_EQ(core::restore_on_resume([&] { ++restores; }), core::ResumeRestore::started);
    EXPECT_EQ(restores, 0);
    // Stops one millisecond short of the 500; the two that follow carry the clock to 501.
    platform::Runtime::get().advance(499);
    EXPECT_EQ(restores, 0);
    platform::Runtime::get().advance(2);
    EXPECT_EQ(restores, 1);
}

// There is nothing to fetch, so the app goes on to its scene without waiting for the alert to be
// answered, and the waiting state is cleared.
TEST_F(TransportTest, AutomaticRestoreWithoutServerBackupTellsAndMovesOn) {
    core::prefs().autobackup_pelun = 0;
    core::loadautobackup();
    settle();
    EXPECT_EQ(server->request_count(), 0u);
    EXPECT_EQ(alert_titles(), std::vector<std::string>{"Auto Backup: Dropbox backup is not available."});
    EXPECT_EQ(scenes, std::vector<std::string>{"pelun"});
    EXPECT_EQ(core::backup_globals().loadbackupimg, nullptr);
}

} // namespace
} // namespace backuptest
