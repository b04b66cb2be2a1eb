/*
 * The automatic backup settings: the interval picker and what the back
 * button stores, the two switches with their consent and their alerts, the
 * sync restore against the loopback server, and the ways out.
 */
#include "screens_fixture.h"

#include "backup/backup.h"
#include "backup/screens/backup_setsync.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/files.h"

#include <gtest/gtest.h>

namespace backupscreenstest {
namespace {

using backup::screens::BackupSetsyncScene;
using l10n::lg;

// The tests open the settings with the name of the scene they come from, which decides where the
// back key leads. An empty name stands for an opening without the own-server screen, and the way
// back is then the calendar.
class BackupSetsyncTest : public ScreensFixture {
  protected:
    BackupSetsyncScene* open_screen(const std::string& from = "") {
        open(backup::screens::open_backup_setsync(from));
        return screen<BackupSetsyncScene>("pelun-backup-setsync");
    }
};

TEST_F(BackupSetsyncTest, ThePickerStartsAtTheStoredInterval) {
    struct Case {
        const char* stored;
        int row;
    };
    // Rows count from 1 and the first one is the app's exit, so a stored interval of n days starts
    // at row n + 1. Values outside 0 to 29 are held to the ends: 45 gives row 30 and -1 gives row
    // 1. Text that is no number counts as 10 and gives row 11, and 6.6 counts as 7.
    const Case cases[] = {{"10", 11}, {"0", 1},    {"29", 30}, {"7", 8},  {"-1", 1},
                          {"45", 30}, {"abc", 11}, {"", 11},   {"6.6", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(BackupSetsyncScene::start_row(c.stored), c.row);
    }
    // The labels are indexed from 0 and the rows from 1, so labels[29] is the text of row 30.
    const auto labels = BackupSetsyncScene::picker_labels();
    ASSERT_EQ(labels.size(), 30u);
    EXPECT_EQ(labels[0], lg("lg_ab_eachappexit"));
    EXPECT_EQ(labels[1], "1 day");
    EXPECT_EQ(labels[29], "29 days");
}

TEST_F(BackupSetsyncTest, TheBackButtonStoresThePickedInterval) {
    set_pref("!aub_m!", "1");
    struct Case {
        const char* name;
        const char* theme;
        int row;
        const char* stored;
    };
    // Row 0 is no picker row but tells the loop not to touch the picker. Its start at row 11 is
    // then stored as 10, one less than the row.
    const Case cases[] = {{"untouched, nothing stored before", "19", 0, "10"},
                          {"first row", "19", 1, "0"},
                          {"last row", "50", 30, "29"},
                          {"modern picker", "50", 8, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(core::db_deletepref(0, "!badays!"));
        // The theme has to be in place before the screen opens, because the picker is built during
        // the opening.
        core::prefs().acttheme = c.theme;
        core::setglobalcolors(c.theme);
        BackupSetsyncScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->picker_row(), 11);
        if (c.row)
            s->pick_row(c.row);
        s->backBtnRelease();
        advance(50);
        EXPECT_EQ(pref("!badays!"), c.stored);
        EXPECT_EQ(scene(), "pelun") << "opened without the own-server screen, the way back is the calendar";
    }
}

TEST_F(BackupSetsyncTest, WithSyncOnThePickerHidesAndTheIntervalIsStillStored) {
    set_pref("!aub_m!", "1");
    set_pref("!aus!", "1");
    // The value differs from the default of 10, so storing from the hidden picker would show if it
    // had not started at the stored interval.
    set_pref("!badays!", "3");
    BackupSetsyncScene* s = open_screen();
    EXPECT_TRUE(s->sync_row_visible());
    EXPECT_FALSE(s->picker_visible());
    s->backBtnRelease();
    EXPECT_EQ(pref("!badays!"), "3");
}

TEST_F(BackupSetsyncTest, TheServerSwitchStoresBothTargets) {
    set_pref("!tm_bu!", "1");
    set_pref("!aus!", "1");
    set_pref("!aub_d!", "1");
    // Sync is already on in the prefs, yet its row stays hidden while the server switch is off.
    // The picker needs the server switch on and sync off.
    BackupSetsyncScene* s = open_screen();
    EXPECT_FALSE(s->sync_row_visible());
    EXPECT_FALSE(s->picker_visible());
    s->confirm_bc();
    EXPECT_TRUE(s->server_switch_on());
    EXPECT_EQ(pref("!aub_m!"), "1");
    EXPECT_EQ(pref("!aub_d!"), "0") << "the two automatic backups exclude each other";
    EXPECT_TRUE(s->sync_row_visible());
    EXPECT_FALSE(s->picker_visible()) << "sync is on";
    EXPECT_TRUE(find_named("switch on"));
    s->confirm_bc();
    EXPECT_EQ(pref("!aub_m!"), "0");
    EXPECT_EQ(pref("!aus!"), "1") << "switching off leaves sync as it was";
    EXPECT_FALSE(s->sync_row_visible());
    EXPECT_EQ(consent.asked, 0);
}

TEST_F(BackupSetsyncTest, WithoutConsentThePopUpDecides) {
    for (bool given : {false, true}) {
        SCOPED_TRACE(given ? "given" : "refused");
        EXPECT_TRUE(core::db_deletepref(0, "!tm_bu!"));
        set_pref("!aub_m!", "0");
        consent = Consent{};
        consent.answer = given;
        BackupSetsyncScene* s = open_screen();
        s->confirm_bc();
        EXPECT_EQ(consent.asked, 1);
        // The switch waits for the pop-up's answer, which arrives only after time has advanced.
        advance(20);
        EXPECT_EQ(s->server_switch_on(), given);
        EXPECT_EQ(pref("!aub_m!"), given ? "1" : "0");
    }
}

TEST_F(BackupSetsyncTest, TheOtherAutomaticBackupIsSwitchedOffOnlyAfterAsking) {
    set_pref("!tm_bu!", "1");
    set_pref("!aub_d!", "1");
    set_pref("!aus!", "1");
    // The order matters: button 1 changes nothing, so the second run starts from the same prefs.
    // With 2 first, !aub_d! would already be 0.
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        native::reset();
        // Coming from the own-server screen, the switch asks first. In the test above the screen
        // is opened without an origin, and the other backup goes off without a question.
        BackupSetsyncScene* s = open_screen("pelun-backup-pelun");
        s->confirm_bc();
        ASSERT_EQ(native::alerts().size(), 1u);
        EXPECT_EQ(native::alerts()[0].title, lg("lg_autobackup"));
        EXPECT_EQ(native::alerts()[0].message, core::lgformat(lg("lg_ba_deactivate"), "Pelun", "Dropbox"));
        answer(button);
        EXPECT_EQ(s->server_switch_on(), button == 2);
        // Declining writes nothing at all, so the pref stays missing instead of becoming 0.
        EXPECT_EQ(pref("!aub_m!"), button == 2 ? "1" : "<none>");
        EXPECT_EQ(pref("!aub_d!"), button == 2 ? "0" : "1");
        EXPECT_EQ(pref("!aus!"), button == 2 ? "0" : "1");
    }
}

TEST_F(BackupSetsyncTest, SyncOnAsksWhetherToLoadTheServersBackupNow) {
    set_pref("!aub_m!", "1");
    BackupSetsyncScene* s = open_screen();
    EXPECT_TRUE(s->picker_visible());
    s->confirm_bc_autosync();
    // Sync is stored before the question is answered. The question is only about loading the
    // backup now, so declining it leaves sync on.
    EXPECT_EQ(pref("!aus!"), "1");
    EXPECT_FALSE(s->picker_visible());
    ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_ab_setautosync")});
    answer(1);
    advance(50);
    EXPECT_EQ(scene(), "pelun-backup-setsync");
    EXPECT_EQ(pref("!aus!"), "1");
    s->confirm_bc_autosync();
    EXPECT_EQ(pref("!aus!"), "0");
    EXPECT_TRUE(s->picker_visible());
}

TEST_F(BackupSetsyncTest, SyncOnRestoresTheServersNewerBackupWithoutAsking) {
    // Another device's backup, with a period start that this device lacks.
    set_pref("!pelbem!", "ann@example.org");
    set_pref("!pelbid!", "0123456789abcdef-ann");
    // The row must exist while the file is written and be gone afterwards; finding it again at the
    // end then proves that the file was imported.
    EXPECT_TRUE(core::db_insert("2025-11-30", "!sp!", ""));
    write_diary();
    ASSERT_TRUE(backup::wzbackup().create_dbxml());
    std::string other;
    ASSERT_TRUE(platform::read_file("pelunbackup_email.pel", Folder::Documents, other).ok);
    server->keep("ann@example.org", "0123456789abcdef-ann", other);
    EXPECT_TRUE(core::db_delete("2025-11-30", "!sp!"));
    // Both switches are set after the file was written, so their final values show that the
    // restore does not undo this device's choice.
    set_pref("!aub_m!", "1");
    set_pref("!aus!", "0");

    BackupSetsyncScene* s = open_screen();
    s->confirm_bc_autosync();
    answer(2);
    EXPECT_FALSE(s->view()) << "the screen left for the restore";
    // The download runs against the real loopback server, so the test waits for the calendar
    // instead of advancing a fixed time.
    ASSERT_TRUE(pump_until([this] { return scene() == "pelun"; }));
    EXPECT_EQ(core::db_ifset("2025-11-30", "!sp!"), 1);
    EXPECT_EQ(pref("!aub_m!"), "1");
    EXPECT_EQ(pref("!aus!"), "1");
    EXPECT_TRUE(native::alerts().empty()) << "the automatic restore asks nothing";
}

TEST_F(BackupSetsyncTest, KeysLeaveWithoutStoringTheInterval) {
    set_pref("!aub_m!", "1");
    set_pref("!badays!", "4");
    struct Case {
        const char* key;
        const char* from;
        const char* to;
    };
    // The back key returns to the origin, or to the calendar without one, while the menu key goes
    // to the settings list whatever the origin. Row 20 would be stored as 19, so a remaining 4
    // shows that the keys skip the storing that the back button does.
    const Case cases[] = {{"back", "", "pelun"},
                          {"back", "pelun-backup-pelun", "pelun-backup-pelun"},
                          {"menu", "pelun-backup-pelun", "pelun-prefs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + c.from);
        BackupSetsyncScene* s = open_screen(c.from);
        s->pick_row(20);
        key(c.key);
        advance(600);
        EXPECT_EQ(scene(), c.to);
        EXPECT_EQ(pref("!badays!"), "4");
    }
    // While the consent pop-up shows, it has the keys.
    open_screen();
    consent.visible = true;
    key("back");
    advance(600);
    EXPECT_EQ(scene(), "pelun-backup-setsync");
}

} // namespace
} // namespace backupscreenstest
