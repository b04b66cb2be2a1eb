/*
 * A restore that dies half-way: a child process runs the restore of a big
 * backup and is killed while it inserts rows. The old diary must be there
 * afterwards, row for row, and the database file must be sound. The same for
 * a theme whose colours are being stored: the theme of before, whole.
 */
#include "backup_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <string_view>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace backuptest {
namespace {

std::string big_backup(int rows) {
    std::string text = "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<data>\n";
    for (int i = 1; i <= rows; ++i)
        text += "  <id>" + std::to_string(i) +
                "</id>\n  <userid>1</userid>\n  <day>2010-01-01</day>\n"
                "  <kind>!no!</kind>\n  <value>replacement " +
                std::to_string(i) + "</value>\n\n";
    text +=
        "</data>\n\n\n<prefs>\n  <id>1</id>\n  <userid>0</userid>\n  <pref>!au!</pref>\n  "
        "<value>1</value>\n\n"
        "</prefs>\n\n\n<user>\n  <id>1</id>\n  <username>Other</username>\n  <other></other>\n\n</user>\n\n\n"
        "<end>\n   <close>OK</close>\n</end>\n\n\n</pelunbackup>\n";
    return text;
}

class RestoreCrashTest : public BackupFixture {};

TEST_F(RestoreCrashTest, AKilledRestoreLeavesTheOldDiaryIntact) {
    for (int d = 1; d <= 28; ++d)
        core::db_insert("2013-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d), "!ba!", "97.5");
    core::db_insert("2013-02-01", "!sp!", "");
    core::db_insertUser("Second");
    core::db_insert_multisex("2013-02-03", "kept", 1, 0, 0, 0);
    const std::vector<std::string> before = all_rows();
    write_imported(big_backup(4000));
    core::store().db.close();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child: its own connection, and a stop once half the rows are in.
        close(ready[0]);
        core::newdb("0");
        backup::set_restore_observer([fd = ready[1]](std::size_t rows) {
            if (rows == 2000) {
                const char byte = 1;
                (void)!write(fd, &byte, 1);
                for (;;)
                    pause();
            }
        });
        if (backup::wzbackup().check_imported() == 1)
            backup::wzbackup().create_newdb();
        _exit(3); // the restore finished: the parent reports this
    }
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the child ended before it was half-way";
    ASSERT_TRUE(WIFSIGNALED(status));

    // The next start opens the database as the app does.
    core::newdb("0");
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
    EXPECT_EQ(all_rows(), before);

    // And the same file still restores completely afterwards.
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_EQ(core::db().scalar("SELECT count(*) FROM data").value_or(""), "4000");
    EXPECT_EQ(core::db_getusername(1), "Other");
}

TEST_F(RestoreCrashTest, AKillWhileAThemeIsStoredLeavesTheThemeOfBeforeWhole) {
    ASSERT_TRUE(backup::wzbackup().create_newtheme("<theme><data><id>1</id><bg>10101010</bg><month>11111111</"
                                                   "month><alphap>12121212</alphap></data></theme>"));
    const auto colours = [] {
        std::vector<std::string> out;
        for (int i = 0; i <= 10; ++i)
            out.push_back(core::db_getvaluepref(1, "!ic" + std::to_string(i) + "!", "<none>"));
        return out;
    };
    const std::vector<std::string> before = colours();
    core::store().db.close();

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child stops once the sixth colour is written, as an end of the
        // app in the middle of the download's last step would.
        close(ready[0]);
        core::newdb("0");
        static int fd = ready[1];
        static int written = 0;
        sqlite3_update_hook(
            core::db().handle(),
            [](void*, int, const char*, const char* table, sqlite3_int64) {
                if (std::string_view(table) == "prefs" && ++written == 6) {
                    const char byte = 1;
                    (void)!write(fd, &byte, 1);
                    for (;;)
                        pause();
                }
            },
            nullptr);
        backup::wzbackup().create_newtheme("<theme><data><id>2</id><bg>20202020</bg><month>21212121</"
                                           "month><alphap>22222222</alphap></data></theme>");
        _exit(3); // the colours were stored: the parent reports this
    }
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the child ended before the sixth colour";
    ASSERT_TRUE(WIFSIGNALED(status));

    core::newdb("0");
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
    EXPECT_EQ(colours(), before) << "no colour of the half-stored theme";
}

} // namespace
} // namespace backuptest
