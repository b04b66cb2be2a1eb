/*
 * The old backup chooser (its mailed backup keeps the ".pel" name and no
 * backup file is deleted) and the backup advisor (the offer, the field
 * tests, the upload to the loopback server and the restore from it).
 */
#include "screens_fixture.h"

#include "app/state.h"
#include "backup/screens/backup_choose.h"
#include "backup/screens/backupadvisor.h"
#include "core/dates.h"
#include "core/db.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/native/mail.h"

#include <gtest/gtest.h>

namespace backupscreenstest {
namespace {

using backup::screens::BackupAdvisorScene;
using backup::screens::BackupChooseScene;
using l10n::lg;

constexpr const char* k_email = "ann@example.org";
// Sixteen characters plus "-ann" make 20, above the minimum of 16 bytes for a backup id.
constexpr const char* k_id = "0123456789abcdef-ann";

bool documents_hold(const std::string& name) {
    return platform::file_exists(platform::path_for_file(name, Folder::Documents));
}

class ChooseTest : public ScreensFixture {};

TEST_F(ChooseTest, TheMailedBackupKeepsItsOwnName) {
    EXPECT_TRUE(core::db_insert("2025-12-01", "!sp!", ""));
    open("pelun-backup-choose");
    auto* s = screen<BackupChooseScene>("pelun-backup-choose");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(find_text("Choose Backup"));
    for (const char* label : {"Backup via WiFi", "Backup via Dropbox", "Backup via eMail"})
        EXPECT_TRUE(find_text(label)) << label;
    s->mail_pressed();
    const auto mails = platform::native::outbox();
    ASSERT_EQ(mails.size(), 1u) << "the composer opens at once";
    EXPECT_EQ(mails[0].subject, "Pelun - Backup File");
    EXPECT_EQ(mails[0].attachments, std::vector<std::string>{"pelunbackup_email.pel"});
    EXPECT_TRUE(documents_hold("pelunbackup_email.pel"));
    std::string eml;
    // The outbox entry names the composed message on disk, so the attachment header and the body
    // can be checked as plain text.
    ASSERT_TRUE(platform::read_file_at(mails[0].file, eml).ok);
    EXPECT_NE(eml.find("Content-Type: text/html; name=\"pelunbackup_email.pel\""), std::string::npos);
    EXPECT_NE(eml.find("Backup File attached can be imported"), std::string::npos);
    s->backBtnRelease();
    advance(600);
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_TRUE(documents_hold("pelunbackup_email.pel")) << "the chooser deletes no backup file";
}

// A failed write must leave no trace of success: no mail, no new "!lb!" stamp, and a single alert.
TEST_F(ChooseTest, AMailedBackupThatCannotBeWrittenOpensNoMail) {
    open("pelun-backup-choose");
    auto* s = screen<BackupChooseScene>("pelun-backup-choose");
    ASSERT_NE(s, nullptr);
    const std::string stamp = pref("!lb!");
    // Time has to move on before the press; otherwise a stamp written by mistake could equal the
    // old one and go unnoticed.
    advance(60000);
    // Writing a file below "pelunbackup_email.pel" turns that name into a folder, so the backup
    // file of the same name cannot be written.
    ASSERT_TRUE(platform::write_file("pelunbackup_email.pel/blocker", Folder::Documents, "x").ok);
    s->mail_pressed();
    EXPECT_TRUE(platform::native::outbox().empty());
    EXPECT_EQ(pref("!lb!"), stamp);
    EXPECT_EQ(alert_titles(), std::vector<std::string>{lg("lg_p_backupemail")});
}

TEST_F(ChooseTest, TheChannelsOpenByName) {
    struct Case {
        std::function<void(BackupChooseScene&)> press;
        const char* next;
    };
    // The two key rows ignore the scene they are given, because the key goes through the system;
    // both lead back to the preferences.
    const Case cases[] = {{[](BackupChooseScene& s) { s.wifi_pressed(); }, "pelun-backup-wifi"},
                          {[](BackupChooseScene& s) { s.dropbox_pressed(); }, "pelun-backup-dropbox"},
                          {[](BackupChooseScene&) { key("back"); }, "pelun-prefs"},
                          {[](BackupChooseScene&) { key("menu"); }, "pelun-prefs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        // Each press leaves the chooser, so every row needs it opened again.
        open("pelun-backup-choose");
        c.press(*screen<BackupChooseScene>("pelun-backup-choose"));
        advance(600);
        EXPECT_EQ(scene(), c.next);
    }
}

class AdvisorTest : public ScreensFixture {
  protected:
    BackupAdvisorScene* open_screen() {
        open("pelun-backupadvisor");
        return screen<BackupAdvisorScene>("pelun-backupadvisor");
    }
    // Reaches a panel the way a user does, through the offer, and then lets a little time pass so
    // that the panel is up before a test touches its fields. The tests take the returned pointer
    // anew after each opening instead of keeping an older one.
    BackupAdvisorScene* open_panel(BackupAdvisorScene::Panel mode) {
        BackupAdvisorScene* s = open_screen();
        if (mode == BackupAdvisorScene::Panel::upload)
            s->offer_upload();
        else
            s->offer_restore();
        advance(20);
        return s;
    }
};

TEST_F(AdvisorTest, TheOfferLeadsToAPanelOrToTheCalendar) {
    BackupAdvisorScene* s = open_screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->panels(), 1);
    for (const char* label : {"Let's do it. Sounds great.",
                              "I have already a Backup-Id\nand like to restore my Data.", "Not interested"})
        EXPECT_TRUE(find_text(label)) << label;
    EXPECT_TRUE(find_named("start picture"));
    s->offer_restore();
    advance(20);
    EXPECT_EQ(s->panels(), 2) << "the panel stacks over the offer";
    EXPECT_EQ(s->mode(), BackupAdvisorScene::Panel::restore);
    EXPECT_TRUE(find_text(lg("lg_badr_restore")));
    EXPECT_EQ(s->id_field()->text().size(), 20u) << "a new id is proposed";

    // The snapshot is taken after the restore panel was shown, so the comparison below covers
    // reopening the offer and declining it, not the panel itself.
    const auto prefs_before = dump_table("prefs");
    s = open_screen();
    s->not_interested();
    advance(600);
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(dump_table("prefs"), prefs_before) << "nothing is stored without an action";
}

// A user who writes down the Backup-ID the field shows must be able to
// restore with it later: the field shows all 20 characters, also of the
// widest letters, in both panels.
TEST_F(AdvisorTest, TheFieldShowsTheWholeBackupId) {
    // The second id is 20 letters long, four groups of five, and stands for the widest text the
    // field has to show.
    for (const char* stored : {"", "mmmmmwwwwwmmmmmwwwww"}) {
        for (auto mode : {BackupAdvisorScene::Panel::upload, BackupAdvisorScene::Panel::restore}) {
            SCOPED_TRACE(std::string("stored \"") + stored + "\", " +
                         (mode == BackupAdvisorScene::Panel::upload ? "upload" : "restore"));
            EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", stored));
            BackupAdvisorScene* s = open_panel(mode);
            ASSERT_NE(s, nullptr);
            const std::string id = s->id_field()->text();
            EXPECT_EQ(id.size(), 20u);
            // text() gives the field's content, while find_text looks for it on the screen; a
            // field that cut off its beginning would pass the size test above and fail here.
            EXPECT_TRUE(find_text(id)) << "the field drops the first characters of " << id;
        }
    }
}

TEST_F(AdvisorTest, TheFieldTestsStoreWhatPasses) {
    struct Case {
        const char* name;
        const char* email;
        std::string id;
        std::vector<std::string> alerts;
        const char* stored_email;
        const char* stored_id;
    };
    const std::string notvalid = lg("lg_pwr_notvalid");
    const std::string bidshort = lg("lg_pwr_bidshort");
    // The two fields are judged separately: a valid one is stored even when the other is refused,
    // and each refused one adds its own alert, e-mail first. In the first row "ann@example" lacks
    // a dot and an ending, yet the id of exactly 16 bytes is kept.
    const Case cases[] = {
        {"a wrong e-mail and a right id",
         "ann@example",
         std::string(16, 'x'),
         {notvalid},
         "<none>",
         "xxxxxxxxxxxxxxxx"},
        {"an id of 15", k_email, std::string(15, 'x'), {bidshort}, k_email, "<none>"},
        {"both empty", "", "", {notvalid, bidshort}, "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both entries are removed before the panel opens, so a value found afterwards can only
        // come from this row.
        EXPECT_TRUE(core::db_deletepref(0, "!pelbem!"));
        EXPECT_TRUE(core::db_deletepref(0, "!pelbid!"));
        // Clears the alerts of the previous row, which would otherwise be counted in this one.
        native::reset();
        BackupAdvisorScene* s = open_panel(BackupAdvisorScene::Panel::upload);
        s->email_field()->setText(c.email);
        s->id_field()->setText(c.id);
        s->action_pressed();
        EXPECT_EQ(alert_titles(), c.alerts) << "no confirmation follows a refused field";
        EXPECT_EQ(pref("!pelbem!"), c.stored_email);
        EXPECT_EQ(pref("!pelbid!"), c.stored_id);
    }
}

TEST_F(AdvisorTest, UploadAndRestoreThroughTheServer) {
    write_diary();
    const auto before = diary_rows();
    BackupAdvisorScene* s = open_panel(BackupAdvisorScene::Panel::upload);
    s->email_field()->setText(k_email);
    s->id_field()->setText(k_id);
    s->action_pressed();
    ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_badr_upload")});
    // Buttons are numbered from 1; the second one confirms the upload.
    answer(2);
    advance(20);
    ASSERT_TRUE(pump_until([this] { return !server->backups(k_email, k_id).empty(); }));
    // The server holds the backup before the client has dealt with the reply, so the client gets
    // time to finish before the screen is checked.
    settle();
    EXPECT_EQ(scene(), "pelun-backupadvisor") << "the panel stays after the upload";
    EXPECT_EQ(pref("!aub_m!"), "<none>") << "the advisor switches no automatic backup on";
    // The alerts must be cleared here: the wait during the restore ends at the first alert it
    // sees, and an old one would end it at once.
    native::reset();

    // The restore starts from new documents, so the diary rows compared at the end must have come
    // from the server.
    use_fresh_documents();
    s = open_panel(BackupAdvisorScene::Panel::restore);
    s->email_field()->setText(k_email);
    s->id_field()->setText(k_id);
    s->action_pressed();
    // A short step only, so that the request is still under way and the activity indicator can be
    // seen on.
    advance(5);
    EXPECT_TRUE(native::activityIndicatorOn());
    ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
    answer(2);
    advance(600);
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(diary_rows(), before);
}

// With no diary entries the alert offers just a cancel button, so there is nothing that could
// confirm an upload.
TEST_F(AdvisorTest, AnEmptyDiaryIsNotUploaded) {
    BackupAdvisorScene* s = open_panel(BackupAdvisorScene::Panel::upload);
    s->email_field()->setText(k_email);
    s->id_field()->setText(k_id);
    s->action_pressed();
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].buttons, std::vector<std::string>{lg("lg_cancel")});
    answer(1);
    // Gives a request sent by mistake time to arrive; without this wait the empty list would prove
    // little.
    settle();
    EXPECT_TRUE(server->requests_to(testsupport::k_upload_path).empty());
}

TEST_F(AdvisorTest, KeysAreLeftToTheSystemAndTheLockTakesOver) {
    open_screen();
    // Unlike in the chooser, the back key does not leave this screen.
    key("back");
    advance(600);
    EXPECT_EQ(scene(), "pelun-backupadvisor");
    set_pref("!pw!", "1234");
    // Sets the suspension 120 seconds into the past, so that the resume event below finds the app
    // away long enough to ask for the password.
    app::state().suspendTime = core::now_seconds() - 120;
    open_panel(BackupAdvisorScene::Panel::upload);
    system_event("applicationResume");
    advance(600);
    EXPECT_EQ(scene(), "pelun-getpassword");
    // The panel's text fields are native controls, so the change of scene alone does not prove
    // them gone; one left behind could still take input during the password prompt.
    EXPECT_TRUE(native::textFields().empty());
}

} // namespace
} // namespace backupscreenstest
