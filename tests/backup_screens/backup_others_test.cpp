/*
 * The other-backups menu: which buttons each build shows, the e-mail backup
 * as a real ".eml" message whose attachment restores the diary on a fresh
 * device, the backup files it deletes and keeps, and the storage permission
 * before the device-file restore.
 */
#include "screens_fixture.h"

#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/backup_others.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/native/mail.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace backupscreenstest {
namespace {

using backup::screens::BackupOthersScene;
using l10n::lg;

bool documents_hold(const std::string& name) {
    return platform::file_exists(platform::path_for_file(name, Folder::Documents));
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A small reader of the messages the mail composer writes: the headers of
// the message and of each MIME part, the text body and the attachments.
struct Message {
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
    // The type is kept without its parameters, and the bytes are already decoded from Base64.
    struct Attachment {
        std::string filename, type, bytes;
    };
    std::vector<Attachment> attachments;
};

// Cuts the text at the first empty line and reads what stands before it as headers, for the whole
// message and again for each part. "Subject: Hi" gives the key "subject" and the value "Hi". A
// header has to fit on one line, and of two with the same name the later one counts.
std::pair<std::map<std::string, std::string>, std::string> split_headers(const std::string& text) {
    std::map<std::string, std::string> headers;
    // Without an empty line this is npos: the whole text then counts as headers and the content is
    // empty.
    const std::size_t end = text.find("\r\n\r\n");
    const std::string head = text.substr(0, end);
    std::size_t pos = 0;
    while (pos < head.size()) {
        std::size_t eol = head.find("\r\n", pos);
        if (eol == std::string::npos)
            eol = head.size();
        const std::string line = head.substr(pos, eol - pos);
        // The value starts two characters after the colon, so the reader relies on one blank
        // following it. Lines without a colon are skipped.
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            headers[lower(line.substr(0, colon))] = line.substr(colon + 2);
        // Steps over the line break; after the last line this passes the end of head and ends the
        // loop.
        pos = eol + 2;
    }
    return {headers, end == std::string::npos ? std::string() : text.substr(end + 4)};
}

// Reads a quoted parameter. In `attachment; filename="a.txt"` the name is found at 12, so the
// value starts at 12 + 8 + 2 = 22 and runs to the next quote. A parameter that is missing or not
// quoted gives an empty string.
std::string parameter(const std::string& header, const std::string& name) {
    const std::size_t at = header.find(name + "=\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 2;
    return header.substr(start, header.find('"', start) - start);
}

Message read_message(const std::string& path) {
    std::string text;
    EXPECT_TRUE(platform::read_file_at(path, text).ok);
    Message m;
    auto [headers, rest] = split_headers(text);
    m.headers = headers;
    // The lookup adds an empty entry when the header is missing, but only to this local map;
    // m.headers was copied before, so the tests can still count what the message really held.
    const std::string boundary = parameter(headers["content-type"], "boundary");
    // Without a boundary the message has a single part, and all that follows the headers is its
    // body.
    if (boundary.empty()) {
        m.body = rest;
        return m;
    }
    // Every part starts after "--" and the boundary; the same marker followed by another "--"
    // closes the message.
    const std::string marker = "--" + boundary;
    std::size_t pos = rest.find(marker);
    while (pos != std::string::npos) {
        pos += marker.size();
        if (rest.compare(pos, 2, "--") == 0)
            break;
        const std::size_t next = rest.find(marker, pos);
        // Skips the line break after the marker and stops where the next one starts: with pos 10
        // and next 50 it takes 38 characters from 12. The line break before the next marker stays
        // in the content. If no marker follows, the length is huge and substr stops at the end of
        // the text.
        const std::string part = rest.substr(pos + 2, next - pos - 2);
        auto [part_headers, content] = split_headers(part);
        const std::string disposition = part_headers["content-disposition"];
        // Asks whether the value starts with the word, since the file name follows it in the same
        // header.
        if (disposition.rfind("attachment", 0) == 0) {
            // A failed decoding is reported, and the attachment is still added, with empty bytes,
            // so the count of attachments stays right.
            const auto bytes = testsupport::base64_decode(content);
            EXPECT_TRUE(bytes) << "the attachment is not Base64";
            // The type is cut at its first semicolon, so parameters after it do not disturb the
            // comparison in the tests.
            m.attachments.push_back(
                {parameter(disposition, "filename"),
                 part_headers["content-type"].substr(0, part_headers["content-type"].find(';')),
                 bytes.value_or("")});
        } else {
            // If several parts are no attachments, the last one stays as the body.
            m.body = content;
        }
        pos = next;
    }
    return m;
}

class BackupOthersTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        app::state().whatplatform = "Android";
    }
    BackupOthersScene* open_screen() {
        open("pelun-backup-others");
        return screen<BackupOthersScene>("pelun-backup-others");
    }
    // Returns a list by value, so one that a test holds does not grow with later mails.
    std::vector<platform::native::MailRecord> mails() { return platform::native::outbox(); }
};

TEST_F(BackupOthersTest, EachBuildShowsItsButtons) {
    struct Case {
        const char* name;
        const char* device;
        bool simulator;
        int osxapp;
        // Which of slots 1, 2 and 3 should be filled, in this order.
        bool wifi, email, restore;
    };
    const Case cases[] = {
        {"Android", "android", false, 0, true, true, true},
        {"iPhone", "iphone", false, 0, true, true, false},
        {"the simulator", "iphone8", true, 0, true, true, true},
        {"the desktop build", "ipad", false, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied, so that the simulator case changes its own device and not the shared profile.
        DeviceProfile device = *find_profile(c.device);
        if (c.simulator)
            device.environment = "simulator";
        // The device and the build have to be set before the screen opens, because the buttons are
        // checked as soon as it shows. The same kind of phone gets the restore button only as a
        // simulator.
        set_device(device);
        app::state().osxapp = c.osxapp;
        BackupOthersScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(static_cast<bool>(s->slot(1)), c.wifi);
        EXPECT_EQ(static_cast<bool>(s->slot(2)), c.email);
        EXPECT_EQ(static_cast<bool>(s->slot(3)), c.restore);
        // The caption has to come and go with its button, so an empty slot leaves no text behind.
        EXPECT_EQ(static_cast<bool>(find_text(lg("lg_p_backupemail"))), c.email);
        EXPECT_EQ(static_cast<bool>(find_text(lg("lg_p_restorefromfolder"))), c.restore);
        // The slots stay where they are when one is empty.
        if (s->slot(1) && s->slot(3)) {
            EXPECT_LT(s->slot(1)->y, s->slot(3)->y);
        }
    }
}

TEST_F(BackupOthersTest, TheEmailBackupIsAMessageWhoseAttachmentRestoresTheDiary) {
    write_diary();
    const std::vector<std::string> before = diary_rows();
    BackupOthersScene* s = open_screen();
    s->sendemailbackup();
    EXPECT_TRUE(mails().empty()) << "the composer opens from a timer";
    advance(20);
    ASSERT_EQ(mails().size(), 1u);
    EXPECT_EQ(pref("!lb!"), core::number_text(static_cast<long long>(core::now_seconds())));
    // Only the ".txt" name is left after sending. The ".pel" name is the one that a folder blocks
    // in the test of the unwritable backup.
    EXPECT_TRUE(documents_hold("pelunbackup_email.txt"));
    EXPECT_FALSE(documents_hold("pelunbackup_email.pel"));

    const Message m = read_message(mails()[0].file);
    EXPECT_EQ(m.headers.count("to"), 0u) << "no recipient";
    EXPECT_EQ(m.headers.at("subject"), lg("lg_p_backupfile"));
    // Searched and not compared, because the body keeps the line break that precedes the next
    // part.
    EXPECT_NE(m.body.find(lg("lg_p_backupfileinfo")), std::string::npos);
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].filename, "pelunbackup_email.txt");
    EXPECT_EQ(m.attachments[0].type, "text/html");
    std::string kept;
    ASSERT_TRUE(platform::read_file("pelunbackup_email.txt", Folder::Documents, kept).ok);
    // Byte for byte, so neither the Base64 coding nor the line breaks of the mail may alter the
    // backup.
    EXPECT_EQ(m.attachments[0].bytes, kept);

    // On a new device the attachment is the incoming backup.
    const std::string attachment = m.attachments[0].bytes;
    // The old folder is no longer in use from here on, so the attachment and the expected rows
    // were taken into memory before.
    use_fresh_documents();
    ASSERT_TRUE(platform::write_file("imported.xml", Folder::Documents, attachment).ok);
    // The check comes before create_newdb, which builds the diary from the accepted file; 1 is the
    // answer for a usable backup.
    ASSERT_EQ(backup::wzbackup().check_imported(), 1);
    ASSERT_TRUE(backup::wzbackup().create_newdb());
    EXPECT_EQ(diary_rows(), before);
}

TEST_F(BackupOthersTest, ASecondEmailBackupCarriesTheNewerFile) {
    BackupOthersScene* s = open_screen();
    EXPECT_TRUE(core::db_insert("2025-12-01", "!sp!", ""));
    s->sendemailbackup();
    advance(20);
    EXPECT_TRUE(core::db_insert("2025-12-29", "!sp!", ""));
    s->sendemailbackup();
    advance(20);
    const auto all = mails();
    ASSERT_EQ(all.size(), 2u);
    const Message second = read_message(all[1].file);
    ASSERT_EQ(second.attachments.size(), 1u);
    EXPECT_NE(second.attachments[0].bytes.find("2025-12-29"), std::string::npos);
    // Both backups use the same file name in the documents folder. The first mail must hold its
    // own copy, or the later day would turn up in it as well.
    EXPECT_EQ(read_message(all[0].file).attachments[0].bytes.find("2025-12-29"), std::string::npos);
}

TEST_F(BackupOthersTest, ABackupThatCannotBeWrittenOpensNoMailStampsNothingAndSaysSo) {
    // A long note of letters that the backup writes as references: the
    // backup takes far more room than the diary.
    std::string note;
    // The letter takes two bytes in UTF-8, so the note ends up with 30000 of them.
    while (note.size() < 60000)
        note += "\xC3\xA9";
    EXPECT_TRUE(core::db_insert("2025-12-01", "!no!", note));
    struct Case {
        const char* name;
        bool full_disk;     // else a folder stands in the backup file's way
        const char* reason; // the system's words that the alert passes on
    };
    const Case cases[] = {{"a folder in the way", false, "Is a directory"},
                          {"a nearly full disk", true, "File too large"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        native::install();
        BackupOthersScene* s = open_screen();
        // A first backup that succeeds leaves a mail, a file and a stamp, against which the
        // failing second one is measured.
        s->sendemailbackup();
        advance(20);
        ASSERT_EQ(mails().size(), 1u);
        ASSERT_TRUE(documents_hold("pelunbackup_email.txt"));
        const std::string stamp = pref("!lb!");
        // Moves the clock on by a minute, so a new stamp would differ from the old one and the
        // comparison below can notice it.
        advance(60000);
        {
            // Declared inside the block, so the limit is lifted before the checks and the clean-up
            // write anything.
            std::unique_ptr<test_support::FileSizeLimit> limit;
            if (c.full_disk) {
                const auto db_size =
                    std::filesystem::file_size(platform::path_for_file("pelun.db", Folder::Documents));
                // The limit counts for every file, so it leaves the database room to be written
                // and stops only the much larger backup.
                limit = std::make_unique<test_support::FileSizeLimit>(db_size + 100000);
                // Without a working limit the backup would succeed and the case would test
                // nothing.
                ASSERT_TRUE(limit->active());
            } else {
                // Writing this file creates a folder under the backup's own name. The file inside
                // keeps the folder from being empty, so a plain remove cannot clear it out of the
                // way.
                ASSERT_TRUE(platform::write_file("pelunbackup_email.pel/blocker", Folder::Documents, "x").ok);
            }
            s->sendemailbackup();
            advance(20);
        }
        // The one mail is the first, successful one.
        EXPECT_EQ(mails().size(), 1u) << "no mail without its backup";
        EXPECT_EQ(pref("!lb!"), stamp) << "the last backup's time stays";
        // The failed attempt takes the earlier file away too, although it could not put a new one
        // in its place.
        EXPECT_FALSE(documents_hold("pelunbackup_email.txt"))
            << "the earlier backup must not pass for this one";
        ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_p_backupemail")});
        EXPECT_EQ(alert_texts()[0], lg("lg_p_backupemail") + ": " +
                                        core::lgformat(lg("lg_bamail_notwritten"), std::string(c.reason)));
        answer(1);
        // The content goes before the folder, which can only be removed when empty. In the
        // full-disk case neither exists, so the test also relies on remove_file counting a missing
        // file as a success.
        ASSERT_TRUE(platform::remove_file("pelunbackup_email.pel/blocker", Folder::Documents));
        ASSERT_TRUE(platform::remove_file("pelunbackup_email.pel", Folder::Documents));
        // The next case again expects exactly one mail after its first sending, so the messages of
        // this one have to go.
        for (const auto& m : mails())
            std::filesystem::remove(m.file);
    }
}

TEST_F(BackupOthersTest, TheMenuDeletesOnlyTheBackupFileAndTheIncomingFile) {
    // Left from before the screen opened: opening alone has to clear them.
    for (const char* name : {"imported.xml", "pelunbackup_email.pel"})
        ASSERT_TRUE(platform::write_file(name, Folder::Documents, "left over").ok);
    BackupOthersScene* s = open_screen();
    EXPECT_FALSE(documents_hold("imported.xml"));
    EXPECT_FALSE(documents_hold("pelunbackup_email.pel"));
    s->sendemailbackup();
    advance(20);
    // Both names appear again while the screen is open, so this time only leaving it can remove
    // them.
    ASSERT_TRUE(platform::write_file("imported.xml", Folder::Documents, "arrived").ok);
    ASSERT_TRUE(platform::write_file("pelunbackup_email.pel", Folder::Documents, "written").ok);
    s->backBtnRelease();
    advance(600);
    EXPECT_EQ(scene(), "pelun-prefs");
    EXPECT_FALSE(documents_hold("imported.xml"));
    EXPECT_FALSE(documents_hold("pelunbackup_email.pel"));
    // The finished e-mail backup and the database are in the same folder and have to survive the
    // clearing.
    EXPECT_TRUE(documents_hold("pelunbackup_email.txt"));
    EXPECT_TRUE(documents_hold("pelun.db"));
}

TEST_F(BackupOthersTest, TheButtonsLeadOn) {
    BackupOthersScene* s = open_screen();
    s->wifi_pressed();
    advance(600);
    EXPECT_EQ(scene(), "pelun-backup-wifi");
    for (const char* k : {"back", "menu"}) {
        SCOPED_TRACE(k);
        // The key pressed before has left the screen, so each key starts from a new one.
        open_screen();
        key(k);
        advance(600);
        EXPECT_EQ(scene(), "pelun-prefs");
    }
}

TEST_F(BackupOthersTest, TheDeviceFilesNeedTheStoragePermission) {
    struct Case {
        const char* name;
        // Written to the device settings before the screen opens. An empty object means that the
        // permission is not held and that the system grants it when asked.
        Json settings;
        int button; // of the explanation, 0 when none shows
        const char* next;
        bool refusal_alert;
    };
    // Button 1 of the explanation goes on to the system's question, button 2 gives up. Giving up
    // ends like a refusal: the menu stays and the alert shows.
    const Case cases[] = {
        {"held", {{"grantedPermissions", {"Storage"}}}, 0, "pelun-backup-other-selectfile", false},
        {"asked and granted", Json::object(), 1, "pelun-backup-other-selectfile", false},
        {"asked and refused",
         {{"permissionAnswers", {{"Storage", "denied"}}}},
         1,
         "pelun-backup-others",
         true},
        {"explanation cancelled", Json::object(), 2, "pelun-backup-others", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        native::reset();
        // Settings from the case before, such as a permission already held, would decide this one
        // too. Nothing happens when the file does not exist yet.
        std::filesystem::remove(platform::path_for_file(k_device_settings_file, Folder::Documents));
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it)
            ASSERT_TRUE(store_device_setting(it.key(), it.value()));
        BackupOthersScene* s = open_screen();
        s->restore_from_folder_pressed();
        // A held permission skips the explanation, so there is no alert to answer.
        if (c.button) {
            ASSERT_EQ(alert_titles(), std::vector<std::string>{lg("lg_storage_req")});
            EXPECT_EQ(native::alerts()[0].message, lg("lg_storage_bu"));
            answer(c.button);
        }
        advance(600);
        EXPECT_EQ(scene(), c.next);
        // Both sides are truth values: where no refusal is expected, the alerts only have to
        // differ from this single title.
        EXPECT_EQ(alert_titles() == std::vector<std::string>{lg("lg_cp_pelun")}, c.refusal_alert);
    }
}

} // namespace
} // namespace backupscreenstest
