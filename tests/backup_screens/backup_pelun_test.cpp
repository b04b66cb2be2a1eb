/*
 * The own-server backup screen against the loopback backup server: the
 * field checks and their alerts, the upload with its consent and its
 * refusal of an empty diary, the restore of the newest backup into a fresh
 * documents folder, the mailed backup ids, the automatic backup button and
 * the ways out.
 */
#include "screens_fixture.h"

#include "app/state.h"
#include "backup/backup.h"
#include "backup/recognise.h"
#include "backup/screens/backup_pelun.h"
#include "backup/screens/backup_setsync.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/net/http.h"

#include <gtest/gtest.h>

namespace backupscreenstest {
namespace {

using backup::screens::BackupPelunScene;
using l10n::lg;

// The id has 20 characters, as many as an id the screen proposes and more than the 16 the field
// check demands, so a test that fills in this pair gets past the check.
constexpr const char* k_email = "ann@example.org";
constexpr const char* k_id = "0123456789abcdef-ann";

// The tests open the screen, write into its native fields and call its button handlers, then read
// the alerts, the prefs, the current scene and the requests the server received. Setting a field's
// text stores nothing by itself; the account prefs are written by the field check.
class BackupPelunTest : public ScreensFixture {
  protected:
    // Each call opens the screen anew, so a test takes the returned pointer again after every
    // opening instead of keeping the one from before.
    BackupPelunScene* open_screen(const platform::Json& params = platform::Json::object()) {
        open(app::SceneChange{.scene = "pelun-backup-pelun", .params = params});
        return screen<BackupPelunScene>("pelun-backup-pelun");
    }
    void fill(BackupPelunScene& s, const std::string& email, const std::string& id) {
        s.email_field()->setText(email);
        s.id_field()->setText(id);
    }
    // Presses upload with the consent given and both fields right, and
    // confirms; the upload's answer is shown when it returns.
    void upload_from_screen() {
        // With this pref at 1 the consent counts as given and no pop-up comes between the press
        // and the question. A failed ASSERT in this helper ends the helper alone; the calling test
        // runs on.
        set_pref("!tm_bu!", "1");
        BackupPelunScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        fill(*s, k_email, k_id);
        s->upload_pressed();
        ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_badr_upload")});
        // Alert buttons count from 1. On this question 1 would decline, and 2 lets the upload
        // start.
        answer(2);
        advance(20);
        ASSERT_TRUE(pump_until([this] { return !server->backups(k_email, k_id).empty(); }));
        // The server holds the backup before the screen has dealt with the answer, so waiting for
        // the backup alone is not enough: the answer's alert and the stored time come after it.
        settle();
    }
};

TEST_F(BackupPelunTest, FieldChecksAndTheirAlerts) {
    // The expected texts have the form that alert_texts returns: the title, a colon with a space,
    // then the message.
    const std::string notvalid = lg("lg_pwr_notvalid") + ": " + lg("lg_pw_tryagain");
    const std::string bidshort = lg("lg_pwr_bidshort") + ": " + lg("lg_pw_tryagain");
    const std::string no_email = lg("lg_error") + ": " + lg("lg_no_email");
    const std::string no_email_recovery = lg("lg_error") + ": " + lg("lg_no_email_recovery");
    using Mode = BackupPelunScene::FieldMode;
    using Purpose = BackupPelunScene::Purpose;
    struct Case {
        const char* name;
        const char* email;
        std::string id;
        Mode mode;
        Purpose purpose;
        std::vector<std::string> alerts;
        const char* stored_email;
        const char* stored_id;
        bool passed;
    };
    // These strings sit on both sides of the limit: 16 characters pass and 15 raise the alert. The
    // cases keep a bare pointer into id16, so it has to outlive the table and stay unchanged.
    const std::string id16(16, 'q');
    const std::string id15(15, 'q');
    // Leaving in back mode accepts an empty field and stores nothing for it, while a filled field
    // must still be right. For recovery the id is not judged at all, and an empty e-mail gets a
    // message of its own.
    const Case cases[] = {
        {"both right", k_email, id16, Mode::plain, Purpose::all, {}, k_email, id16.c_str(), true},
        {"words around the address are stored whole",
         "mail: ann@example.org please",
         id16,
         Mode::plain,
         Purpose::all,
         {},
         "mail: ann@example.org please",
         id16.c_str(),
         true},
        {"no dot after the at sign",
         "ann@example",
         id16,
         Mode::plain,
         Purpose::all,
         {notvalid},
         "<none>",
         id16.c_str(),
         false},
        {"one letter after the dot",
         "ann@example.o",
         id16,
         Mode::plain,
         Purpose::all,
         {notvalid},
         "<none>",
         id16.c_str(),
         false},
        {"empty e-mail", "", id16, Mode::plain, Purpose::all, {no_email}, "<none>", id16.c_str(), false},
        {"id of 15", k_email, id15, Mode::plain, Purpose::all, {bidshort}, k_email, "<none>", false},
        {"both wrong: two alerts",
         "ann",
         id15,
         Mode::plain,
         Purpose::all,
         {notvalid, bidshort},
         "<none>",
         "<none>",
         false},
        {"back with both empty", "", "", Mode::back, Purpose::all, {}, "<none>", "<none>", true},
        {"back with an empty e-mail and an id",
         "",
         id16,
         Mode::back,
         Purpose::all,
         {},
         "<none>",
         id16.c_str(),
         true},
        {"back with a wrong e-mail",
         "ann@",
         "",
         Mode::back,
         Purpose::all,
         {notvalid},
         "<none>",
         "<none>",
         false},
        {"back with a short id", "", id15, Mode::back, Purpose::all, {bidshort}, "<none>", "<none>", false},
        {"recovery with an empty e-mail",
         "",
         id15,
         Mode::plain,
         Purpose::recovery,
         {no_email_recovery},
         "<none>",
         "<none>",
         false},
        {"recovery ignores a short id",
         k_email,
         id15,
         Mode::plain,
         Purpose::recovery,
         {},
         k_email,
         "<none>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_deletepref(0, "!pelbem!"));
        EXPECT_TRUE(core::db_deletepref(0, "!pelbid!"));
        native::reset();
        BackupPelunScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        fill(*s, c.email, c.id);
        EXPECT_EQ(s->checkfielddata(c.mode, c.purpose), c.passed);
        EXPECT_EQ(alert_texts(), c.alerts);
        EXPECT_EQ(pref("!pelbem!"), c.stored_email);
        EXPECT_EQ(pref("!pelbid!"), c.stored_id);
        // The scene change is not finished when the check returns; time has to pass before the
        // current scene tells whether the screen was left.
        advance(50);
        // Only a passed check in back mode leaves the screen. A passed check in plain mode stays,
        // because there the calling handler decides what comes next.
        EXPECT_EQ(scene(), c.mode == Mode::back && c.passed ? "pelun-prefs" : "pelun-backup-pelun");
    }
}

TEST_F(BackupPelunTest, TheFieldsShowTheAccountOrProposeANewId) {
    // Without a stored account the screen proposes an id of 20 characters, long enough for its own
    // check, and leaves the e-mail empty.
    BackupPelunScene* s = open_screen();
    ASSERT_NE(s, nullptr);
    const std::string proposed = s->id_field()->text();
    EXPECT_EQ(proposed.size(), 20u);
    EXPECT_EQ(pref("!pelbid!"), "<none>") << "a proposed id is stored only when the fields are saved";
    EXPECT_EQ(s->email_field()->text(), "");

    set_pref("!pelbem!", k_email);
    set_pref("!pelbid!", k_id);
    s = open_screen();
    EXPECT_EQ(s->email_field()->text(), k_email);
    EXPECT_EQ(s->id_field()->text(), k_id);

    // Opened by the welcome's restore choice: the id is to be typed.
    s = open_screen(platform::Json{{"emptyBackupId", true}});
    EXPECT_EQ(s->id_field()->text(), "");
    // The parameter counts for that one opening. It blanks the field but leaves the stored id
    // alone, so a plain opening shows the id again.
    s = open_screen();
    EXPECT_EQ(s->id_field()->text(), k_id);
}

TEST_F(BackupPelunTest, UploadSendsTheWholeDiaryToTheAccount) {
    // The diary has to be written first, since the screen refuses to upload an empty one.
    write_diary();
    upload_from_screen();
    const auto kept = server->backups(k_email, k_id);
    ASSERT_EQ(kept.size(), 1u);
    // The backup file of the diary, written at the time the upload names;
    // the file itself goes once the upload has ended.
    EXPECT_EQ(backup::recognise_backup(kept[0].bytes), backup::BackupKind::backup);
    EXPECT_EQ(kept[0].device_time, core::backup_globals().lastcreate_dbxml);
    // The same time must stand in the request and inside the file, so that the two cannot disagree
    // about when the backup was made.
    EXPECT_NE(kept[0].bytes.find("<bdate>" + kept[0].device_time + "</bdate>"), std::string::npos);
    // The value is escaped for XML: the markup characters become entities and the line break
    // becomes &#xA;. The accented letter is written byte by byte, its UTF-8 bytes C3 and A9 each
    // as a reference of their own, while the apostrophe stays as it is.
    EXPECT_NE(kept[0].bytes.find("a&lt;b &amp; &quot;c&quot; it's&#xA;new line, caf&#xC3;&#xA9;"),
              std::string::npos);
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("pelunbackup_email.pel", Folder::Documents)));
    const auto uploads = server->requests_to(testsupport::k_upload_path);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].query, "al=1");
    // The server's answer is shown, without its time marker, and the time
    // kept; the alert is titled as the upload the user started, not as the
    // automatic backup.
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_badr_upload") + ": OK! Your backup is saved. "});
    // The time kept is the one the server gave the backup, not the device time that was sent along
    // with the upload.
    EXPECT_EQ(pref("!laulm!"), kept[0].backup_time);
    EXPECT_FALSE(native::activityIndicatorOn());
}

TEST_F(BackupPelunTest, UploadAsksForTheConsentFirst) {
    write_diary();
    for (bool given : {false, true}) {
        SCOPED_TRACE(given ? "consent given" : "consent refused");
        // A consent that is already stored would skip the pop-up, so the pref is removed before
        // each of the two runs.
        EXPECT_TRUE(core::db_deletepref(0, "!tm_bu!"));
        native::reset();
        consent = Consent{};
        consent.answer = given;
        BackupPelunScene* s = open_screen();
        fill(*s, k_email, k_id);
        s->upload_pressed();
        // The pop-up is asked for during the press itself, but its answer arrives later. The
        // fields are therefore still hidden here and come back once time has advanced.
        EXPECT_EQ(consent.asked, 1);
        EXPECT_TRUE(consent.manage_ui);
        EXPECT_FALSE(s->email_field()->isVisible) << "the native fields would cover the pop-up";
        advance(20);
        EXPECT_TRUE(s->email_field()->isVisible);
        EXPECT_TRUE(s->id_field()->isVisible);
        // A given consent leads on to the upload question, and a refused one ends without any
        // alert.
        EXPECT_EQ(alert_titles(),
                  given ? std::vector<std::string>{lg("lg_badr_upload")} : std::vector<std::string>{});
    }
    // The upload question was left unanswered in the second run, so even with the consent given
    // nothing may have been sent.
    settle();
    EXPECT_TRUE(server->requests_to(testsupport::k_upload_path).empty());
}

TEST_F(BackupPelunTest, AnEmptyDiaryIsNeverUploaded) {
    set_pref("!tm_bu!", "1");
    BackupPelunScene* s = open_screen();
    fill(*s, k_email, k_id);
    s->upload_pressed();
    ASSERT_EQ(native::alerts().size(), 1u);
    // Cancel is the only button, so no answer to this alert can start an upload. The message
    // speaks of the restore instead, and no raw ### may be left in it.
    EXPECT_EQ(native::alerts()[0].buttons, std::vector<std::string>{lg("lg_cancel")});
    EXPECT_NE(native::alerts()[0].message.find(lg("lg_badr_restore")), std::string::npos);
    EXPECT_EQ(native::alerts()[0].message.find("###"), std::string::npos);
    answer(1);
    settle();
    EXPECT_TRUE(server->requests_to(testsupport::k_upload_path).empty());
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("pelunbackup_email.pel", Folder::Documents)));
}

TEST_F(BackupPelunTest, RestoreBringsEveryRowBackOnAFreshDevice) {
    write_diary();
    // The rows are taken before the upload and compared again after the restore, which makes this
    // a full round trip through file, server and import.
    const std::vector<std::string> before = diary_rows();
    upload_from_screen();
    native::reset();

    use_fresh_documents();
    // This guards the final comparison: if the fresh folder already held the same rows, the test
    // would pass without any restore.
    ASSERT_NE(diary_rows(), before);
    // The delay keeps the download running long enough to look at the state in between; a quick
    // answer could end the wait before the checks below.
    server->set_download_delay(300);
    BackupPelunScene* s = open_screen();
    fill(*s, k_email, k_id);
    s->restore_pressed();
    advance(5);
    EXPECT_TRUE(native::activityIndicatorOn());
    EXPECT_TRUE(s->restoring());
    // Suspend and the back key do nothing while the restore runs.
    key("back");
    system_event("applicationSuspend");
    EXPECT_EQ(scene(), "pelun-backup-pelun");
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    const auto downloads = server->requests_to(testsupport::k_download_path);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].header("BackupTime"), "") << "the newest backup, whatever the device knew";
    EXPECT_EQ(downloads[0].header("eMail"), k_email);
    EXPECT_EQ(downloads[0].header("BackupId"), k_id);
    EXPECT_EQ(scene(), "pelun-backup-pelun");
    // The download is over but the question is open, and the restore still counts as running, so
    // the indicator has to stay on until the answer has been carried out.
    EXPECT_TRUE(native::activityIndicatorOn());
    ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_bawi_alert1")});
    answer(2);
    advance(200);
    EXPECT_EQ(scene(), "pelun");
    EXPECT_FALSE(native::activityIndicatorOn());
    EXPECT_EQ(diary_rows(), before);
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
}

TEST_F(BackupPelunTest, ARestoreWithAPasscodeEndsAtTheLockScreen) {
    write_diary();
    // The passcode is set before the upload and so travels in the backup. The fresh folder has
    // none, which means that the lock screen at the end can only come from the restored pref.
    set_pref("!pw!", "1234");
    upload_from_screen();
    native::reset();
    use_fresh_documents();
    BackupPelunScene* s = open_screen();
    fill(*s, k_email, k_id);
    s->restore_pressed();
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    answer(2);
    advance(200);
    EXPECT_EQ(scene(), "pelun-getpassword");
}

TEST_F(BackupPelunTest, ADeclinedOrEmptyRestoreStaysAndTheScreenListensAgain) {
    write_diary();
    upload_from_screen();
    const std::vector<std::string> before = diary_rows();
    struct Case {
        const char* name;
        const char* id;
        std::string title;
        int button;
    };
    // Button 1 says no to the question in the first case and closes the message in the second. The
    // unknown id is long enough to pass the field check, so its case gets as far as the server.
    const Case cases[] = {
        {"declined", k_id, lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert2"), 1},
        {"no backup for the account", "no-such-backup-id-here",
         lg("lg_bawi_alert1") + ": " + lg("lg_nobackupfound"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        BackupPelunScene* s = open_screen();
        fill(*s, k_email, c.id);
        s->restore_pressed();
        ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
        EXPECT_EQ(alert_texts(), std::vector<std::string>{c.title});
        answer(c.button);
        // The long wait gives a late scene change time to show, as the screen must still be there
        // afterwards.
        advance(600);
        EXPECT_EQ(scene(), "pelun-backup-pelun");
        EXPECT_FALSE(s->restoring());
        EXPECT_EQ(diary_rows(), before);
    }
    // The back key counts again.
    key("back");
    advance(50);
    EXPECT_EQ(scene(), "pelun-prefs");
}

TEST_F(BackupPelunTest, AReturnWhileTheRestoreWaitsLocksWhenTheWaitEnds) {
    // The screen does not react to suspend and resume while its restore
    // runs; a return that the lock would take over is kept for its end.
    write_diary();
    upload_from_screen();
    // Set after the upload, the passcode is the device's own here. No backup is taken over in
    // these cases, so the lock does not depend on one.
    set_pref("!pw!", "1234");
    struct Case {
        const char* name;
        const char* id;
        double away_s;
        const char* after;
    };
    // The passcode is set in all three cases and the time away decides: 120 seconds bring the lock
    // and 30 do not.
    const Case cases[] = {
        {"two minutes away, the question declined", k_id, 120, "pelun-getpassword"},
        {"two minutes away, no backup found", "no-such-backup-id-here", 120, "pelun-getpassword"},
        {"half a minute away", k_id, 30, "pelun-backup-pelun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        BackupPelunScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        fill(*s, k_email, c.id);
        s->restore_pressed();
        ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
        away_for(c.away_s);
        advance(600);
        EXPECT_EQ(scene(), "pelun-backup-pelun") << "the question is still open";
        // The answer ends the wait, and only now is the kept return judged. Before it, 600 more
        // units of time changed nothing.
        answer(1);
        advance(600);
        EXPECT_EQ(scene(), c.after);
        // The next return is judged afresh.
        open("pelun-prefs");
    }
}

TEST_F(BackupPelunTest, ForgottenBackupIdsAreMailed) {
    // The content is no real backup. The recovery asks only whether the address has ids on the
    // server, so any kept entry will do.
    server->keep(k_email, k_id, "x");
    struct Case {
        const char* name;
        const char* email;
        std::string message;
    };
    const Case cases[] = {
        {"an address with backups", k_email,
         lg("lg_backup_idsendto") + "\n" + k_email + "\n\n" + lg("lg_backup_idcheckspam")},
        {"an address without", "bob@example.org", "No Backup-ID found for this eMail address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        // Requests add up over the cases, so they are cleared to let the count of one below stand
        // for this case alone.
        server->server().clear_requests();
        BackupPelunScene* s = open_screen();
        // This id is below 16 characters on purpose: the recovery must run without complaining
        // about it.
        fill(*s, c.email, "short");
        s->recovery_pressed();
        advance(5);
        ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
        EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_backup_idrecover") + ": " + c.message});
        const auto sent = server->requests_to(testsupport::k_recovery_path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header("eMail"), c.email);
        EXPECT_EQ(sent[0].header("Content-Type"), "text/plain");
        // The address travels in a header, and the query stays empty.
        EXPECT_EQ(sent[0].query, "");
    }

    // Without a server the failure's own text shows.
    native::reset();
    // The test relies on nothing listening at this loopback port, so that the connection itself
    // fails.
    network::set_server_base_url("http://127.0.0.1:9");
    BackupPelunScene* s = open_screen();
    fill(*s, k_email, "");
    s->recovery_pressed();
    advance(5);
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    EXPECT_EQ(alert_titles(), std::vector<std::string>{lg("lg_backup_idrecover")});
    EXPECT_FALSE(native::alerts()[0].message.empty());
}

TEST_F(BackupPelunTest, TheRecoveryFollowsNoRedirect) {
    // The recovery carries the account's address: it goes to the app's
    // server and nowhere a redirect points.
    testsupport::FakeServer elsewhere;
    // This server answers every path and method with success, so a redirect that was followed
    // would be counted and would also change the alert.
    elsewhere.route("*", "*", testsupport::FakeResponse{200, "OK", {}, 0, "", false});
    server->server().route(
        "GET", testsupport::k_recovery_path,
        testsupport::FakeResponse{
            307, "moved", {{"Location", elsewhere.base_url() + "/collect"}}, 0, "", false});
    BackupPelunScene* s = open_screen();
    fill(*s, k_email, "");
    s->recovery_pressed();
    advance(5);
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    EXPECT_EQ(elsewhere.request_count(), 0u);
    // The redirect is treated as a failed request. Its body is empty, and the status text from the
    // response line is what the alert shows.
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_backup_idrecover") + ": moved"});
}

TEST_F(BackupPelunTest, TheAutomaticBackupButtonTellsTheState) {
    const auto everydays = [](const char* n) { return core::lgformat(lg("lg_badr_everydays"), n); };
    struct Case {
        const char* aub_m;
        const char* aus;
        const char* badays;
        std::string state;
    };
    // The settings are judged in order: the backup switch, then sync, then the days. Sync
    // therefore wins over the 7 in the second case. Among the days 0 means every exit, -1 means
    // disabled although the switch is on, and a missing pref counts as 10.
    const Case cases[] = {
        {"0", "0", "7", lg("lg_badr_disabled")},  {"1", "1", "7", "= " + lg("lg_ab_autosync")},
        {"1", "0", "7", everydays("7")},          {"1", "0", "0", lg("lg_badr_everyexit")},
        {"1", "0", "-1", lg("lg_badr_disabled")}, {"1", "0", "", everydays("10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.aub_m) + c.aus + c.badays);
        set_pref("!aub_m!", c.aub_m);
        set_pref("!aus!", c.aus);
        if (*c.badays)
            set_pref("!badays!", c.badays);
        else
            EXPECT_TRUE(core::db_deletepref(0, "!badays!"));
        BackupPelunScene* s = open_screen();
        EXPECT_EQ(s->autobackup_state(), c.state);
        EXPECT_TRUE(find_text(lg("lg_badr_autoback") + "\n" + c.state));
    }
    // In Arabic the days are written in Arabic-Indic digits.
    core::prefs().actlanguage = "3";
    // The digit 7 becomes U+0667, which is the two bytes D9 A7 in UTF-8.
    EXPECT_EQ(BackupPelunScene::autobackup_state_text("1", "0", "7"),
              core::lgformat(lg("lg_badr_everydays"), "\xd9\xa7"));
}

TEST_F(BackupPelunTest, TheAutomaticBackupButtonOpensTheSettingsAfterTheCheck) {
    BackupPelunScene* s = open_screen();
    // The wrong address keeps the user on this screen; the right id beside it does not help.
    fill(*s, "ann@", k_id);
    s->autobackup_pressed();
    advance(50);
    EXPECT_EQ(scene(), "pelun-backup-pelun");
    native::reset();
    fill(*s, k_email, k_id);
    s->autobackup_pressed();
    advance(600);
    EXPECT_EQ(scene(), "pelun-backup-setsync");
    auto* settings = screen<backup::screens::BackupSetsyncScene>("pelun-backup-setsync");
    ASSERT_NE(settings, nullptr);
    // The settings screen remembers where it was opened from, since its back key returns there.
    EXPECT_EQ(settings->coming_from(), "pelun-backup-pelun");
}

TEST_F(BackupPelunTest, KeysLeaveWithoutTheCheckAndTheLockTakesOverOnResume) {
    // Unlike the check in back mode, the keys leave at once: two wrong fields raise no alert and
    // are not stored.
    for (const char* key_name : {"back", "menu"}) {
        SCOPED_TRACE(key_name);
        BackupPelunScene* s = open_screen();
        fill(*s, "not an address", "short");
        key(key_name);
        advance(50);
        EXPECT_EQ(scene(), "pelun-prefs");
        EXPECT_TRUE(native::alerts().empty());
        EXPECT_EQ(pref("!pelbem!"), "<none>");
        EXPECT_TRUE(native::textFields().empty()) << "the fields left with the screen";
    }

    set_pref("!pw!", "1234");
    // The time of leaving is set by hand to two minutes ago, so that the resume event below finds
    // the passcode due.
    app::state().suspendTime = core::now_seconds() - 120;
    open_screen();
    system_event("applicationResume");
    advance(600);
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_TRUE(native::textFields().empty());
}

TEST_F(BackupPelunTest, LeftOverBackupFilesAreDeletedOnEntry) {
    for (const char* name : {"pelunbackup_email.pel", "imported.xml"})
        ASSERT_TRUE(platform::write_file(name, Folder::Documents, "left over").ok);
    // An upload and a restore remove these files when they end. One that was cut short could leave
    // them behind, and the next opening of the screen clears them away.
    open_screen();
    for (const char* name : {"pelunbackup_email.pel", "imported.xml"})
        EXPECT_FALSE(platform::file_exists(platform::path_for_file(name, Folder::Documents))) << name;
}

} // namespace
} // namespace backupscreenstest
