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
#include <functional>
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

// The child's side: tells the parent that it has come where it is to be
// killed, and waits there.
[[noreturn]] void stop_here(int fd) {
    const char byte = 1;
    (void)!write(fd, &byte, 1);
    for (;;)
        pause();
}

// Runs `work` in a child process with a connection of its own to the diary
// and kills the child once it calls stop_here with the descriptor it is
// given. True when the child got there and was killed; false when it ended
// on its own first.
bool killed_at_its_stop(const std::function<void(int fd)>& work) {
    core::store().db.close();
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(ready[0]);
        EXPECT_TRUE(core::newdb("0"));
        work(ready[1]);
        _exit(3);
    }
    close(ready[1]);
    char byte = 0;
    const ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return got == 1 && WIFSIGNALED(status);
}

class RestoreCrashTest : public BackupFixture {};

TEST_F(RestoreCrashTest, AKilledRestoreLeavesTheOldDiaryIntact) {
    for (int d = 1; d <= 28; ++d)
        EXPECT_TRUE(
            core::db_insert("2013-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d), "!ba!", "97.5"));
    EXPECT_TRUE(core::db_insert("2013-02-01", "!sp!", ""));
    EXPECT_TRUE(core::db_insertUser("Second"));
    EXPECT_TRUE(core::db_insert_multisex("2013-02-03", "kept", 1, 0, 0, 0));
    const std::vector<std::string> before = all_rows();
    write_imported(big_backup(4000));
    // The child stops once half the rows are in.
    ASSERT_TRUE(killed_at_its_stop([](int fd) {
        backup::set_restore_observer([fd](std::size_t rows) {
            if (rows == 2000)
                stop_here(fd);
        });
        if (backup::wzbackup().check_imported() == 1)
            backup::wzbackup().create_newdb();
    })) << "the child ended before it was half-way";

    // The next start opens the database as the app does.
    EXPECT_TRUE(core::newdb("0"));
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
    // The child stops once the sixth colour is written, as an end of the
    // app in the middle of the download's last step would.
    ASSERT_TRUE(killed_at_its_stop([](int fd) {
        struct Count {
            int fd;
            int written = 0;
        } count{fd};
        sqlite3_update_hook(
            core::db().handle(),
            [](void* data, int, const char*, const char* table, sqlite3_int64) {
                auto* c = static_cast<Count*>(data);
                if (std::string_view(table) == "prefs" && ++c->written == 6)
                    stop_here(c->fd);
            },
            &count);
        backup::wzbackup().create_newtheme("<theme><data><id>2</id><bg>20202020</bg><month>21212121</"
                                           "month><alphap>22222222</alphap></data></theme>");
    })) << "the child ended before the sixth colour";

    EXPECT_TRUE(core::newdb("0"));
    EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
    EXPECT_EQ(colours(), before) << "no colour of the half-stored theme";
}

} // namespace
} // namespace backuptest
