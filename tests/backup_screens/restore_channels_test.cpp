/*
 * Every channel that restores a backup ends in the same upload state: the
 * restore button and the automatic restore of the app's server, a file on
 * the device (a mail's attachment saved there among them) and the Wi-Fi
 * page. The backup comes from another device whose last automatic upload
 * was never confirmed ("!abs!" "1"); after the restore the diary is that
 * backup's and nothing of it waits for an upload ("!abs!" "2"), so that the
 * next automatic restore takes a newer server copy instead of skipping it.
 */
#include "wifi_fixture.h"

#include "app/services.h"
#include "backup/screens/backup_other_selectfile.h"
#include "backup/screens/backup_pelun.h"
#include "core/backup_transport.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace backupscreenstest {
namespace {

namespace fs = std::filesystem;
using backup::screens::BackupOtherSelectfileScene;
using backup::screens::BackupPelunScene;
using l10n::lg;

constexpr const char* k_email = "ann@example.org";
constexpr const char* k_id = "0123456789abcdef-ann";

class RestoreChannelsTest : public WifiTest {
  protected:
    void SetUp() override {
        WifiTest::SetUp();
        app::register_scene<BackupOtherSelectfileScene>("pelun-backup-other-selectfile");
        app::register_scene<BackupPelunScene>("pelun-backup-pelun");
        set_pref("!pelbem!", k_email);
        set_pref("!pelbid!", k_id);
    }

    // The other device's backup: one period start, its last automatic
    // upload unconfirmed.
    std::string others_backup() {
        const std::vector<std::string> keep = diary_rows();
        EXPECT_TRUE(core::db_insert("2025-11-11", "!sp!", ""));
        set_pref("!abs!", "1");
        set_pref("!laulm!", "2026-01-10 08:00:00");
        const std::string text = backup::backup_text("2026-01-10 08:00:00", backup::PrivateData::keep);
        core::db().exec("DELETE FROM data WHERE day = '2025-11-11'");
        EXPECT_EQ(diary_rows(), keep);
        return text;
    }

    void from_the_servers_restore_button(const std::string& text) {
        server->keep(k_email, k_id, text);
        open("pelun-backup-pelun");
        BackupPelunScene* s = screen<BackupPelunScene>("pelun-backup-pelun");
        ASSERT_NE(s, nullptr);
        s->email_field()->setText(k_email);
        s->id_field()->setText(k_id);
        s->restore_pressed();
        ASSERT_TRUE(pump_until([] { return !native::alerts().empty(); }));
        ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_bawi_alert1")});
        answer(2);
        advance(200);
    }
    void from_the_automatic_restore(const std::string& text) {
        server->keep(k_email, k_id, text);
        set_pref("!aub_m!", "1");
        set_pref("!aus!", "1");
        core::prefs().autobackup_pelun = 1;
        core::prefs().autosync = 1;
        app::shell_host().loadautobackup();
        ASSERT_TRUE(pump_until([] { return core::backup_globals().loadbackupimg == nullptr; }));
        settle();
    }
    void from_a_file_on_the_device(const std::string& text, const std::string& name) {
        const fs::path file = fs::path(folders().documents) / "Download" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        open("pelun-backup-other-selectfile");
        BackupOtherSelectfileScene* s = screen<BackupOtherSelectfileScene>("pelun-backup-other-selectfile");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->rows().size(), 1u);
        s->choose_row(s->rows()[0].id);
        answer(2);
        advance(600);
    }
    void from_the_wifi_page(const std::string& text) {
        BackupWifiScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        port = s->port();
        exchange(upload_request(s->token(), "pelunbackup.pel", text));
        advance(20);
        answer(2);
        advance(600);
    }
};

TEST_F(RestoreChannelsTest, EveryChannelEndsWithTheUploadStateConfirmed) {
    write_diary();
    const std::string text = others_backup();
    struct Channel {
        const char* name;
        std::function<void()> restore;
    };
    const Channel channels[] = {
        {"the server's restore button", [&] { from_the_servers_restore_button(text); }},
        {"the automatic restore", [&] { from_the_automatic_restore(text); }},
        {"a file on the device", [&] { from_a_file_on_the_device(text, "pelunbackup.pel"); }},
        {"a mail's attachment saved on the device",
         [&] { from_a_file_on_the_device(text, "pelunbackup_email.txt"); }},
        {"the Wi-Fi page", [&] { from_the_wifi_page(text); }},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        core::db().exec("DELETE FROM data WHERE day = '2025-11-11'");
        set_pref("!abs!", "0");
        set_pref("!laulm!", "");
        fs::remove_all(fs::path(folders().documents) / "Download");
        c.restore();
        EXPECT_EQ(core::db_ifset("2025-11-11", "!sp!"), 1) << "the other device's diary is in place";
        EXPECT_EQ(pref("!abs!"), "2");
        EXPECT_EQ(core::db().scalar("SELECT COUNT(*) FROM prefs WHERE pref = '!abs!'").value_or(""), "1");
        EXPECT_EQ(pref("!laulm!"), "2026-01-10 08:00:00")
            << "the stamp of the backup, older than the server's";
        // A restore the user started from the server's screen says that it is
        // done; no channel says anything else.
        for (const std::string& told : alert_texts())
            EXPECT_EQ(told, lg("lg_bawi_alert1") + ": " + lg("lg_restore_done"));
        native::reset();
        native::install();
        open("pelun");
    }
}

TEST_F(RestoreChannelsTest, AWifiRestoreCutsAnOverlongNoteAndSaysSo) {
    write_diary();
    const std::vector<std::string> keep = diary_rows();
    const std::string huge(3u << 20, 'z');
    EXPECT_TRUE(core::db_insert("2025-11-11", "!no!", huge));
    const std::string text = backup::backup_text("2026-01-10 08:00:00", backup::PrivateData::keep);
    core::db().exec("DELETE FROM data WHERE day = '2025-11-11'");
    ASSERT_EQ(diary_rows(), keep);

    from_the_wifi_page(text);
    EXPECT_EQ(core::db_getvalue("2025-11-11", "!no!", "").size(), 65536u);
    ASSERT_EQ(alert_texts().size(), 1u);
    EXPECT_EQ(alert_texts()[0], lg("lg_bawi_alert1") + ": " + core::lgformat(lg("lg_barestore_cut"), "64"));
}

} // namespace
} // namespace backupscreenstest
