/*
 * The restore from files on the device: what the search lists from the
 * internal card (the documents folder) and an external card, the files it
 * marks as unusable, the restore question, the restore of exactly the
 * tapped file with the activity indicator and the lock screen, a restore
 * that the database refuses, and the ways out.
 */
#include "screens_fixture.h"

#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/backup_other_selectfile.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/settings.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace backupscreenstest {
namespace {

namespace fs = std::filesystem;
using backup::screens::BackupOtherSelectfileScene;
using l10n::lg;

// 2024-03-07 12:00 local time.
fs::file_time_type march_seventh() {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from zero, so 124, 2 and 7 mean 2024-03-07.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 12;
    // With -1 mktime works out itself whether daylight saving applies, so the result is noon on
    // the local clock in whatever time zone the test runs.
    tm.tm_isdst = -1;
    const auto sys = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    // File times use their own clock, whose epoch need not be that of system_clock, so the point
    // is converted and not just copied.
    return std::chrono::file_clock::from_sys(sys);
}

class SelectfileTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        // The setting maps the mount name that the rows show to the temporary folder. A file put
        // at card->path() + "/pelunbackup.pel" is therefore listed under /mnt/extSdCard.
        card = std::make_unique<testsupport::TempFolder>();
        ASSERT_TRUE(store_device_setting("sharedStorage", {{"/mnt/extSdCard", card->path()}}));
    }

    // The backup text of a diary with one period start on the day given,
    // the language and, when given, a passcode.
    std::string backup_of(const std::string& day, const std::string& language = "1",
                          const std::string& pw = "") {
        // The text is made from the live database, so the diary is emptied, filled with one day
        // and emptied again. The old data rows are not put back: call this before write_diary(),
        // or the comparison with keep fails.
        const std::vector<std::string> keep = diary_rows();
        core::db().exec("DELETE FROM data");
        EXPECT_TRUE(core::db_insert(day, "!sp!", ""));
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", language));
        // The passcode is stored for user 0 and the language for the active user. Both are undone
        // below in the same places, or they would leak into the test that asked for the text.
        if (!pw.empty()) {
            EXPECT_TRUE(core::db_insertpref(0, "!pw!", pw));
        }
        // The lock screen test depends on the passcode travelling inside this text.
        const std::string text = backup::backup_text("2026-01-10 08:00:00", backup::PrivateData::keep);
        core::db().exec("DELETE FROM data");
        EXPECT_TRUE(core::db_deletepref(0, "!pw!"));
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", "1"));
        EXPECT_EQ(diary_rows(), keep);
        return text;
    }
    void put(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The unnamed stream closes at the end of this statement. The time stamp has to come after
        // that, because a later write would set the file's time to now.
        std::ofstream(path, std::ios::binary) << text;
        fs::last_write_time(path, march_seventh());
    }
    fs::path docs() const { return folders().documents; }

    // Files have to be put in place before this call, since the tests read rows() right after it
    // without any further search.
    BackupOtherSelectfileScene* open_screen() {
        open("pelun-backup-other-selectfile");
        return screen<BackupOtherSelectfileScene>("pelun-backup-other-selectfile");
    }
    // Gives the row's id, which is what choose_row takes, and not its index in rows(). A missing
    // title is a non-fatal failure, so the caller goes on with 0.
    int row_with_title(const BackupOtherSelectfileScene& s, const std::string& title) {
        for (const auto& r : s.rows())
            if (r.title == title)
                return r.id;
        ADD_FAILURE() << "no row " << title;
        return 0;
    }

    // Google Test makes a new fixture object for each test, so no file on the card passes from one
    // test to the next.
    std::unique_ptr<testsupport::TempFolder> card;
};

TEST_F(SelectfileTest, TheSearchListsEveryEntryWhosePathHoldsTheWord) {
    put(docs() / "Download" / "pelunbackup_email.txt", backup_of("2025-10-01"));
    // The word matches without regard to case, in the name as well as the ending.
    put(docs() / "Backups" / "PelunBackup.TXT", backup_of("2025-10-02"));
    // The name fits but the contents are no backup: the file is still listed, only marked as
    // unusable.
    put(docs() / "notes" / "pelunbackup-notes.txt", "shopping list");
    // The file's own name lacks the word. It is listed because its folder has it, and the folder
    // itself gets a row too, which cannot be used.
    put(docs() / "pelunbackup_old" / "first.pel", backup_of("2025-10-03"));
    // A good backup without the word anywhere in its path. It is absent from the expected rows, so
    // the path decides what is listed and the contents decide only what is usable.
    put(docs() / "other.pel", backup_of("2025-10-04"));
    put(fs::path(card->path()) / "pelunbackup.pel", backup_of("2025-10-05"));
    // Creating first.pel changed the folder's own time, so the folder is stamped last. Otherwise
    // its row would show today's date.
    fs::last_write_time(docs() / "pelunbackup_old", march_seventh());

    BackupOtherSelectfileScene* s = open_screen();
    ASSERT_NE(s, nullptr);
    struct Expected {
        std::string title;
        std::string folder;
        bool usable;
    };
    // The internal card comes first, sorted by path, then the external card. A folder stands
    // directly before the files in it.
    const std::vector<Expected> expected = {
        {"Backups/PelunBackup.TXT", "/mnt/sdcard", true},
        {"Download/pelunbackup_email.txt", "/mnt/sdcard", true},
        {"notes/pelunbackup-notes.txt", "/mnt/sdcard", false},
        {"pelunbackup_old", "/mnt/sdcard", false},
        {"pelunbackup_old/first.pel", "/mnt/sdcard", true},
        {"pelunbackup.pel", "/mnt/extSdCard", true},
    };
    // The loop indexes rows() by the expected positions, so a different count has to end the test
    // here.
    ASSERT_EQ(s->rows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        const auto& row = s->rows()[i];
        EXPECT_EQ(row.title, expected[i].title);
        // The subtitle names the card's root and not the file's own folder: "Download/" belongs to
        // the title, and the subtitle reads 2024-03-07, three blanks, '/mnt/sdcard/'.
        EXPECT_EQ(row.subtitle, "2024-03-07   '" + expected[i].folder + "/'");
        EXPECT_EQ(row.usable(), expected[i].usable);
        // The path is built from the mount name, so it is not the file's real place on the machine
        // that runs the test.
        EXPECT_EQ(row.path, expected[i].folder + "/" + expected[i].title);
    }
    EXPECT_TRUE(find_text(backup::screens::k_storage_category));
    EXPECT_TRUE(find_named("unusable")) << "an unusable file says so in its row";
}

TEST_F(SelectfileTest, TheHeaderShowsWithoutAnyFile) {
    BackupOtherSelectfileScene* s = open_screen();
    EXPECT_TRUE(s->rows().empty());
    EXPECT_TRUE(find_text(backup::screens::k_storage_category));
    EXPECT_TRUE(find_text(lg("lg_badr_selectfile")));
}

TEST_F(SelectfileTest, AFileThatIsNoBackupOffersNoRestore) {
    // The outer element is right but its data is empty, which is not enough for a backup.
    put(docs() / "pelunbackup.txt", "<pelunbackup><data></data></pelunbackup>");
    write_diary();
    const auto before = diary_rows();
    BackupOtherSelectfileScene* s = open_screen();
    ASSERT_EQ(s->rows().size(), 1u);
    // An unusable row can still be tapped; the tap answers with the reason instead of the restore
    // question.
    s->choose_row(1);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert6")});
    // A single button leaves no answer that could start a restore.
    EXPECT_EQ(native::alerts()[0].buttons, std::vector<std::string>{lg("lg_ok")});
    answer(1);
    advance(100);
    EXPECT_EQ(scene(), "pelun-backup-other-selectfile");
    EXPECT_EQ(diary_rows(), before);
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
}

TEST_F(SelectfileTest, CancellingTheQuestionKeepsTheDiaryAndTheList) {
    put(docs() / "pelunbackup.pel", backup_of("2025-10-01"));
    write_diary();
    const auto before = diary_rows();
    BackupOtherSelectfileScene* s = open_screen();
    s->choose_row(1);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert2")});
    // The tapped file is copied to imported.xml before the question shows, so every way out of the
    // question has to remove that copy again.
    EXPECT_TRUE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
    // In the restore question button 1 cancels and button 2 restores.
    answer(1);
    advance(100);
    EXPECT_EQ(scene(), "pelun-backup-other-selectfile");
    EXPECT_EQ(diary_rows(), before);
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
    EXPECT_EQ(s->rows().size(), 1u);
    EXPECT_TRUE(app::state().myPrefListScrollToTime);
}

TEST_F(SelectfileTest, ConfirmingRestoresExactlyTheTappedFile) {
    // Each backup holds a different day, so the day found in the diary afterwards tells which file
    // was restored. The third also carries language 2, to show that its preferences arrive too.
    put(docs() / "Download" / "pelunbackup_a.pel", backup_of("2025-10-01"));
    put(fs::path(card->path()) / "first" / "pelunbackup_b.pel", backup_of("2025-10-02"));
    put(fs::path(card->path()) / "second" / "pelunbackup_c.pel", backup_of("2025-10-03", "2"));
    BackupOtherSelectfileScene* s = open_screen();
    ASSERT_EQ(s->rows().size(), 3u);
    // The row is looked up by title because its id depends on how the three files sort.
    s->choose_row(row_with_title(*s, "second/pelunbackup_c.pel"));
    answer(2);
    // No time has passed since the answer yet; the restore itself gets its turn in the advance(10)
    // that follows.
    EXPECT_TRUE(native::activityIndicatorOn()) << "the indicator shows while the restore runs";
    advance(10);
    EXPECT_EQ(core::db_ifset("2025-10-03", "!sp!"), 1);
    EXPECT_EQ(core::db_ifset("2025-10-02", "!sp!"), 0);
    EXPECT_EQ(core::db_ifset("2025-10-01", "!sp!"), 0);
    EXPECT_TRUE(app::state().backupinstalled);
    EXPECT_EQ(core::prefs().actlanguage, "2") << "the restored language takes effect";
    EXPECT_EQ(pref("!ac!"), "1");
    // Compared before the clock moves on, because the stamp is the second in which the restore
    // ran.
    EXPECT_EQ(pref("!lb!"), core::number_text(static_cast<long long>(core::now_seconds())));
    // Gives the change to the main scene time to finish; the indicator and the copy have to be
    // gone by then.
    advance(600);
    EXPECT_EQ(scene(), "pelun");
    EXPECT_FALSE(native::activityIndicatorOn());
    EXPECT_EQ(core::store().anychangebeforeautobackup, 1);
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
}

TEST_F(SelectfileTest, ARestoredPasscodeLeadsToTheLockScreen) {
    // backup_of deletes the passcode from the database again, so the lock screen can only come
    // from the restored file.
    put(docs() / "pelunbackup.pel", backup_of("2025-10-01", "1", "2468"));
    BackupOtherSelectfileScene* s = open_screen();
    s->choose_row(1);
    answer(2);
    advance(600);
    EXPECT_EQ(scene(), "pelun-getpassword");
}

TEST_F(SelectfileTest, AnOlderAndroidBackupIsAddedAsAUser) {
    // The older format keeps the diary as slash-separated fields and the user's name in the file
    // name: "Ann_Lee.pel" becomes "Ann Lee", with the ending dropped and the underscore turned
    // into a blank.
    put(docs() / "pelunbackup_android.xml",
        "<data>/2013-01-01/!sp!/</data>\n<cyclefixed 1/>\n<cyclelength 28/>\n"
        "<file filename=\"Ann_Lee.pel\"></file>\n");
    BackupOtherSelectfileScene* s = open_screen();
    ASSERT_EQ(s->rows().size(), 1u);
    EXPECT_TRUE(s->rows()[0].usable());
    s->choose_row(1);
    ASSERT_EQ(native::alerts().size(), 1u);
    // This question has its own title and names the user who will be added, unlike the one for a
    // current backup, which replaces the diary.
    EXPECT_EQ(native::alerts()[0].title, lg("lg_bawi_alert3"));
    EXPECT_EQ(native::alerts()[0].message, lg("lg_bawi_alert4") + ": Ann Lee\n" + lg("lg_bawi_alert5"));
    answer(2);
    advance(600);
    // The result is the user's number: the existing user keeps 1 and the new one gets 2.
    EXPECT_EQ(core::db_existsUsername("Ann Lee"), 2);
    EXPECT_EQ(core::db_getusername(1), "Default User") << "the older backup adds a user beside the others";
    EXPECT_EQ(scene(), "pelun");
}

TEST_F(SelectfileTest, ARestoreThatTheDatabaseRefusesKeepsTheDiary) {
    put(docs() / "pelunbackup.pel", backup_of("2025-10-01"));
    write_diary();
    const auto before = diary_rows();
    BackupOtherSelectfileScene* s = open_screen();
    s->choose_row(1);
    // Another connection holds the database's write lock.
    sqlite3* other = nullptr;
    // Taken only after the tap, so the check of the file and the question run undisturbed and just
    // the restore meets the lock. BEGIN IMMEDIATE takes the write lock at once, where a plain
    // BEGIN would wait for the first write.
    ASSERT_EQ(sqlite3_open(core::database_path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    answer(2);
    advance(10);
    // Released only after the attempt is over. The other connection wrote nothing, so the rollback
    // cannot change the diary compared below.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(diary_rows(), before);
    EXPECT_FALSE(app::state().backupinstalled);
    EXPECT_FALSE(native::activityIndicatorOn());
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert6")});
    // A scene change left pending by the failed restore would show up within this time.
    advance(600);
    EXPECT_EQ(scene(), "pelun-backup-other-selectfile");
}

TEST_F(SelectfileTest, AFileChangedSinceTheListIsCheckedAgain) {
    put(docs() / "pelunbackup.pel", backup_of("2025-10-01"));
    BackupOtherSelectfileScene* s = open_screen();
    ASSERT_TRUE(s->rows()[0].usable());
    // put gives the new text the same time stamp, so the file's date does not betray the change;
    // the contents have to be read again at the tap.
    put(docs() / "pelunbackup.pel", "damaged since");
    s->choose_row(1);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert6")});
}

TEST_F(SelectfileTest, AFileThatCannotBeRestoredSaysWhatHappened) {
    // Made before write_diary, because backup_of empties the diary.
    const std::string backup = backup_of("2025-10-01");
    write_diary();
    const auto before = diary_rows();
    struct Case {
        const char* name;
        // Sets the card up, and what happens after the list is made.
        std::function<void(const fs::path& card)> prepare;
        // Runs between the listing and the tap. The limit it returns stays in force as long as the
        // caller holds it; an empty function or a null result means no limit.
        std::function<std::unique_ptr<test_support::FileSizeLimit>(const fs::path& card)> then;
        // The alert's text and the system's words it carries, and what the
        // row says of the entry in the list.
        const char* told;
        // Fills the placeholder in the told text; null when that text stands alone.
        const char* reason;
        // Null when the entry looks usable in the list and fails only at the tap.
        const char* listed;
    };
    const Case cases[] = {
        {"a link to a backup",
         [&](const fs::path& card) {
             // The target is a good backup whose path lacks the word, so only the link is listed
             // and only its being a link can be the ground for the refusal.
             put(card / "kept.pel", backup);
             fs::create_symlink(card / "kept.pel", card / "pelunbackup_link.pel");
         },
         nullptr, "lg_bafile_link", nullptr, "lg_bafile_link_short"},
        {"a file gone since the list was made",
         [&](const fs::path& card) { put(card / "pelunbackup.pel", backup); },
         [](const fs::path& card) {
             fs::remove(card / "pelunbackup.pel");
             return nullptr;
         },
         "lg_bafile_unread", "No such file or directory", nullptr},
        {"a copy on a nearly full disk", [&](const fs::path& card) { put(card / "pelunbackup.pel", backup); },
         [&](const fs::path&) { return std::make_unique<test_support::FileSizeLimit>(backup.size() / 2); },
         "lg_bafile_nocopy", "File too large", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, whose name becomes part of the row's title, as in "a link
        // to a backup/pelunbackup_link.pel".
        const fs::path folder = fs::path(card->path()) / c.name;
        fs::create_directories(folder);
        c.prepare(folder);
        BackupOtherSelectfileScene* s = open_screen();
        const int row =
            row_with_title(*s, fs::relative(folder, card->path()).string() + "/" +
                                   (std::string(c.name) == "a link to a backup" ? "pelunbackup_link.pel"
                                                                                : "pelunbackup.pel"));
        for (const auto& r : s->rows())
            if (r.id == row) {
                EXPECT_EQ(r.refusal_short, c.listed ? lg(c.listed) : "");
            }
        {
            // The limit ends with this block, so it covers the tap and nothing after it. At half
            // the backup's size the copy can begin but not finish.
            auto limit = c.then ? c.then(folder) : nullptr;
            s->choose_row(row);
        }
        ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_bawi_alert1")});
        // The whole message is compared, so a path added to it would fail here.
        EXPECT_EQ(native::alerts()[0].message,
                  c.reason ? core::lgformat(lg(c.told), std::string(c.reason)) : lg(c.told))
            << "what happened, and no path of the file";
        EXPECT_EQ(native::alerts()[0].buttons, std::vector<std::string>{lg("lg_ok")});
        answer(1);
        advance(100);
        EXPECT_EQ(diary_rows(), before);
        // A copy that broke off halfway must not stay behind as an incoming backup.
        EXPECT_FALSE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
        // Leaves the card empty, so the next case lists only its own files.
        fs::remove_all(folder);
    }
}

TEST_F(SelectfileTest, LeavingAndReturningToTheApp) {
    struct Case {
        const char* name;
        std::function<void(BackupOtherSelectfileScene&)> act;
        const char* next;
    };
    const Case cases[] = {
        {"back arrow", [](BackupOtherSelectfileScene& s) { s.backBtnRelease(); }, "pelun-backup-others"},
        {"back key", [](BackupOtherSelectfileScene&) { key("back"); }, "pelun"},
        {"menu key", [](BackupOtherSelectfileScene&) { key("menu"); }, "pelun-prefs"},
        {"return to the app", [](BackupOtherSelectfileScene&) { system_event("applicationResume"); },
         "pelun-prefs"},
    };
    // Each case opens the screen anew, because the action before has left it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupOtherSelectfileScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        c.act(*s);
        advance(900);
        EXPECT_EQ(scene(), c.next);
    }
    // A return while the lock is due.
    set_pref("!pw!", "1234");
    // With a passcode set and two minutes away, the return leads to the lock, where the same event
    // in the table above leads to the settings.
    app::state().suspendTime = core::now_seconds() - 120;
    open_screen();
    system_event("applicationResume");
    advance(600);
    EXPECT_EQ(scene(), "pelun-getpassword");
}

TEST_F(SelectfileTest, AReturnWithTheQuestionOpenRestoresNothing) {
    put(docs() / "pelunbackup.pel", backup_of("2025-10-01"));
    write_diary();
    const auto before = diary_rows();
    BackupOtherSelectfileScene* s = open_screen();
    s->choose_row(1);
    ASSERT_EQ(native::alerts().size(), 1u);
    // No button is answered here, so the copy made at the tap has to be removed by leaving the
    // screen, not by the question's own handler.
    system_event("applicationResume");
    EXPECT_TRUE(native::alerts().empty()) << "the question went with the screen";
    advance(600);
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_EQ(diary_rows(), before);
    EXPECT_FALSE(platform::file_exists(platform::path_for_file("imported.xml", Folder::Documents)));
}

TEST_F(SelectfileTest, AReturnWithAutomaticSyncRestoresFromTheServer) {
    set_pref("!aub_m!", "1");
    set_pref("!aus!", "1");
    set_pref("!laulm!", "2026-01-15 09:00:00");
    set_pref("!pelbem!", "ann@example.org");
    set_pref("!pelbid!", "0123456789abcdef-ann");
    // These are the values held in memory, apart from the stored preferences above; the test sets
    // both.
    core::prefs().autobackup_pelun = 1;
    core::prefs().autosync = 1;
    // Kept under the same address and id as the two account preferences above.
    server->keep("ann@example.org", "0123456789abcdef-ann", backup_of("2025-09-09"));
    open_screen();
    system_event("applicationResume");
    // The download takes as long as the server's answer, so the test waits for the scene and not
    // for a fixed time.
    ASSERT_TRUE(pump_until([this] { return scene() == "pelun"; }));
    EXPECT_EQ(server->requests_to(testsupport::k_download_path).size(), 1u);
    EXPECT_EQ(core::db_ifset("2025-09-09", "!sp!"), 1);

    // An automatic upload that the server has not confirmed is not replaced
    // by the server's copy: the return leads to the settings hub.
    core::db().exec("DELETE FROM data");
    set_pref("!abs!", "1");
    core::prefs().autobackup_pelun = 1;
    core::prefs().autosync = 1;
    open_screen();
    system_event("applicationResume");
    advance(600);
    EXPECT_EQ(scene(), "pelun-prefs");
    // The count covers both returns: still one means that the second asked the server for nothing,
    // and the emptied diary stays without the day.
    EXPECT_EQ(server->requests_to(testsupport::k_download_path).size(), 1u);
    EXPECT_EQ(core::db_ifset("2025-09-09", "!sp!"), 0);
}

} // namespace
} // namespace backupscreenstest
