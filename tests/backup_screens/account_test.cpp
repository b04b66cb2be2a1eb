/*
 * The backup account's rules: the e-mail address test that every backup
 * screen uses, the backup id's length, the new ids from the secure random
 * source, and the recognition of backup texts that the device-file list
 * relies on (it must agree with the backup module's own checks).
 */
#include "backup/backup.h"
#include "backup/recognise.h"
#include "backup/screens/account.h"
#include "core/xml.h"
#include "platform/device/files.h"
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace backupscreenstest {
namespace {

using backup::screens::valid_backup_id;
using backup::screens::valid_email;

// valid_email searches for an address anywhere in the text, so words around it do no harm.
TEST(BackupAccount, EmailAddressTest) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"ann@example.org", true},
        {"Ann.Lee+pelun@mail.example.co", true},
        {"words before ann@example.org and after", true},
        {"ann@example.info", true},
        {"ann@example.museum", true}, // the first four letters match
        {"a%b-c@x-y.de", true},
        {"ann@examplecom", false},
        {"ann@example.c", false},
        {"ann@.org", false},
        {"@example.org", false},
        {"ann@", false},
        {"", false},
        {"ann example.org", false},
        {"ann@exa mple.org", false},
        {"ann@ex\xc3\xa4mple.org", false},
        {"ann@@example.org", false},
        {"ann@b..org", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valid_email(c.text), c.valid);
    }
}

TEST(BackupAccount, AVeryLongTextIsTestedWithoutTrouble) {
    // A pasted text of a megabyte: the test scans it once.
    std::string text(1 << 20, 'a');
    // These are 1,048,576 letters without an @. A matcher that started again at each letter would
    // reread the rest of the run every time. No time limit is set, so slowness shows only as a
    // long test run.
    EXPECT_FALSE(valid_email(text));
    text += "@example.org";
    EXPECT_TRUE(valid_email(text));
    // Every position offers an @ but no name before it, so each candidate must be refused.
    EXPECT_FALSE(valid_email(std::string(1 << 20, '@')));
}

TEST(BackupAccount, BackupIdsOfSixteenBytesAndMore) {
    EXPECT_FALSE(valid_backup_id(""));
    // The lower limit is inclusive: 15 bytes are refused, 16 are accepted.
    EXPECT_FALSE(valid_backup_id(std::string(15, 'x')));
    EXPECT_TRUE(valid_backup_id(std::string(16, 'x')));
    // Bytes count: eight two-byte letters are sixteen bytes.
    EXPECT_TRUE(valid_backup_id("\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"));
}

TEST(BackupAccount, NewBackupIdsAreLongRandomAndNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto id = backup::screens::new_backup_id();
        // The result can be empty, so the test must stop here before *id is read.
        ASSERT_TRUE(id);
        EXPECT_EQ(id->size(), 20u);
        EXPECT_TRUE(valid_backup_id(*id)) << "a proposed id must pass the screens' own test";
        // The alphabet has 32 characters, the ten digits and 22 letters without i, l, o and u, so
        // 20 characters can carry 20 * 5 = 100 bits.
        EXPECT_EQ(id->find_first_not_of("0123456789abcdefghjkmnpqrstvwxyz"), std::string::npos) << *id;
        EXPECT_TRUE(seen.insert(*id).second) << "repeated: " << *id;
    }
}

// The device-file list sorts files with recognise_backup; the restore then
// checks them with the backup module. Both must come to the same answer.
class RecogniseTest : public testsupport::CoreFixture {
  protected:
    // The base fixture comes first. The sink that discards messages keeps the broken texts below
    // from filling the test output, and the reset clears the module object that all callers of
    // wzbackup() share.
    void SetUp() override {
        CoreFixture::SetUp();
        core::xml::set_log_sink([](const std::string&) {});
        backup::wzbackup().reset();
    }
    // Undoes SetUp in reverse, so that neither module state nor the silent log sink reaches the
    // next test; the base fixture goes last.
    void TearDown() override {
        backup::wzbackup().reset();
        core::xml::set_log_sink({});
        CoreFixture::TearDown();
    }
};

TEST_F(RecogniseTest, AgreesWithTheModulesChecks) {
    // The file is built from parts so that a row can leave out exactly one of them, such as the
    // user or the "!au!" pref that names the active user.
    const std::string head = "<?xml version=\"1.0\"?>\n\n<pelunbackup>\n\n<bdate>2026-01-15 "
                             "09:00:00</bdate>\n\n<data>\n</data>\n\n\n";
    const std::string prefs = "<prefs>\n  <id>1</id>\n  <userid>0</userid>\n  <pref>!au!</pref>\n  "
                              "<value>1</value>\n\n</prefs>\n\n\n";
    const std::string users =
        "<user>\n  <id>1</id>\n  <username>Ann</username>\n  <other></other>\n\n</user>\n\n\n";
    const std::string end = "<end>\n   <close>OK</close>\n</end>\n\n\n</pelunbackup>\n";
    const std::string backup_file = head + prefs + users + end;
    const std::string legacy = "<data>/2013-01-01/!sp!/</data><cyclefixed 1/><cyclelength 28/>"
                               "<polength>5</polength><file filename=\"Ann_Lee.pel\"></file>";
    struct Case {
        const char* name;
        std::string text;
        backup::BackupKind kind;
    };
    // The binary row passes its length because the text holds zero bytes: eleven written bytes
    // plus the literal's own terminating zero make 12.
    const Case cases[] = {
        {"a backup", backup_file, backup::BackupKind::backup},
        {"a backup with a mail header and trailer", "X-Header: 1\n" + backup_file + "\n--trailer--",
         backup::BackupKind::backup},
        {"a backup cut short", backup_file.substr(0, backup_file.size() / 2), backup::BackupKind::none},
        {"a complete file without a user", head + prefs + end, backup::BackupKind::none},
        {"a complete file without an active user", head + users + end, backup::BackupKind::none},
        {"close in lower case", std::string(backup_file).replace(backup_file.find("OK"), 2, "ok"),
         backup::BackupKind::none},
        {"an older Android backup", legacy, backup::BackupKind::legacy},
        {"cyclefixed without cyclelength", "<cyclefixed 1/>", backup::BackupKind::none},
        {"an e-mail message", "From: a@b.c\r\nSubject: hi\r\n\r\nhello", backup::BackupKind::none},
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12), backup::BackupKind::none},
        {"nothing", "", backup::BackupKind::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backup::recognise_backup(c.text), c.kind);
        // Each row overwrites the same file. If a write failed, the module would judge the
        // previous row's text, hence the ASSERT.
        ASSERT_TRUE(platform::write_file("imported.xml", platform::Folder::Documents, c.text).ok);
        const bool module_backup = backup::wzbackup().check_imported() == 1;
        // The legacy check runs only when the full check has refused the file, so at most one flag
        // is true, and for kind none both must be false.
        const bool module_legacy = !module_backup && backup::wzbackup().check_androidpelun() == 1;
        EXPECT_EQ(module_backup, c.kind == backup::BackupKind::backup);
        EXPECT_EQ(module_legacy, c.kind == backup::BackupKind::legacy);
    }
}

} // namespace
} // namespace backupscreenstest
