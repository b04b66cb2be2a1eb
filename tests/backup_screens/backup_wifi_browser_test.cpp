/*
 * The Wi-Fi backup page in a real browser: headless Chromium, driven by
 * wifi_browser.py through Selenium, opens the address the screen shows,
 * takes its screenshots, downloads the backup through the page's link, has
 * a file too large for a backup refused, uploads another diary's backup
 * through the page's form and has it refused once more while the phone
 * asks about it; each refusal is read in the browser and on the phone. The
 * user then confirms on the phone and the test reads the restored pelun.db.
 *
 * PELUN_WIFI_SHOTS names a folder that keeps the browser's screenshots for
 * a person to look at; without it they go with the test's temporary folder.
 */
#include "wifi_fixture.h"

#include "core/db.h"
#include "l10n/languages.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace backupscreenstest {
namespace {

namespace fs = std::filesystem;
using l10n::lg;

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WifiBrowserTest : public WifiTest {
  protected:
    // Starts the browser script with its output in a file; the process id.
    pid_t start_browser(const std::vector<std::string>& args, const fs::path& output) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }
};

TEST_F(WifiBrowserTest, DownloadsAndRestoresThroughThePage) {
    for (const char* program : {"/usr/bin/python3", "/usr/bin/chromium", "/usr/bin/chromedriver"})
        ASSERT_TRUE(fs::exists(program)) << program << " is missing: `make deps` installs chromium, "
                                         << "chromium-driver and python3-selenium";
    testsupport::TempFolder work("pelun-wifi-browser");
    const fs::path downloads = work / "downloads";
    fs::create_directories(downloads);
    const char* keep = std::getenv("PELUN_WIFI_SHOTS");
    const fs::path shots = keep && *keep ? fs::path(keep) : work / "shots";
    fs::create_directories(shots);

    write_diary();
    const fs::path upload = work / "pelunbackup_from_computer.pel";
    std::ofstream(upload, std::ios::binary) << other_backup();
    const fs::path too_large = work / "pelunbackup_too_large.pel";
    std::ofstream(too_large, std::ios::binary)
        << other_backup() << std::string(backup::screens::k_wifi_max_upload, ' ');
    const auto before = diary_rows();

    BackupWifiScene* s = open_screen();
    ASSERT_TRUE(s && s->serving());
    port = s->port();
    const std::string offered = doc("pelunbackup_email.pel");
    ASSERT_FALSE(offered.empty());

    const fs::path output = work / "browser.log";
    const pid_t pid = start_browser(
        {"/usr/bin/python3", PELUN_SOURCE_DIR "/tests/backup_screens/wifi_browser.py", s->shown_address(),
         downloads.string(), upload.string(), too_large.string(), shots.string()},
        output);
    ASSERT_GT(pid, 0) << "cannot start /usr/bin/python3";
    int status = 0;
    const bool ended = pump_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 180000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string log = read_whole(output);
    ASSERT_TRUE(ended) << "the browser did not finish\n" << log;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    // The download: the dated name, the file the phone offered.
    const std::size_t at = log.find("downloaded ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string name = log.substr(at + 11, log.find('\n', at) - at - 11);
    EXPECT_EQ(name.rfind("pelunbackup_2026-1-15_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".pel");
    EXPECT_EQ(read_whole(downloads / name), offered);
    EXPECT_NE(log.find("uploaded"), std::string::npos) << log;
    // The browser showed why each refused file was refused.
    EXPECT_NE(log.find("refused " + lg("lg_bawi_refused_large") + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("refused " + lg("lg_bawi_refused_question") + "\n"), std::string::npos) << log;
    EXPECT_LT(log.find("refused " + lg("lg_bawi_refused_large")), log.find("uploaded")) << log;
    for (const char* picture :
         {"page-phone.png", "page-desktop.png", "refused-too-large.png", "refused-question-open.png"}) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(read_whole(shots / picture).substr(1, 3), "PNG");
    }

    // The phone told of each refused file, a later word in place of an
    // earlier one, after its question about the upload; the diary is
    // untouched until the user answers.
    ASSERT_TRUE(pump_until([] { return native::alerts().size() == 2; }, 5000));
    EXPECT_EQ(alert_texts(),
              (std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert2"),
                                        lg("lg_bawi_alert1") + ": " + lg("lg_bawi_refused_question")}));
    EXPECT_EQ(diary_rows(), before);
    answer(2);
    advance(600);
    EXPECT_EQ(scene(), "pelun-backup-others");
    EXPECT_TRUE(native::alerts().empty()) << "the word about the refused file went with the screen";

    // The restored database, read on its own connection from the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(core::database_path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM data WHERE day = '2025-11-11' AND kind = '!sp!'",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1) << "the uploaded diary is in pelun.db";
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace
} // namespace backupscreenstest
