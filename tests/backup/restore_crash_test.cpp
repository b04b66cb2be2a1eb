/*
 * A restore that dies half-way: a child process runs the restore of a big
 * backup and is killed while it inserts rows. The old diary must be there
 * afterwards, row for row, and the database file must be sound.
 */
#include "backup_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace
} // namespace backuptest
