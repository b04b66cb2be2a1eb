/*
 * The fixture of the backup tests: the core fixture's temporary documents
 * folder and real "pelun.db" with user 1 active, the app's clock standing at
 * 2014-01-01 09:05:00 UTC, the backup module loaded and its state and the
 * transport's state at their start values.
 */
#pragma once

#include "backup/backup.h"
#include "backup/reset.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/state.h"
#include "core/xml.h"
#include "platform/device/files.h"
#include "support/core_fixture.h"

#include <string>

namespace backuptest {

// 2014-01-01 09:05:00 UTC.
inline constexpr double kWriteTime = 1388567100;

class BackupFixture : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        testsupport::use_virtual_clock(kWriteTime);
        core::xml::set_log_sink([](const std::string&) {});
        open_database();
        backup::reset_for_tests();
        backup::install();
    }
    void TearDown() override {
        backup::reset_for_tests();
        core::xml::set_log_sink({});
        CoreFixture::TearDown();
    }

    static void write_imported(const std::string& text) {
        ASSERT_TRUE(platform::write_file("imported.xml", platform::Folder::Documents, text).ok);
    }
    static std::string read_documents_file(const std::string& name) {
        std::string text;
        // A missing file reads as the empty text, which the checks compare.
        (void)platform::read_file(name, platform::Folder::Documents, text);
        return text;
    }
    // Writes the backup of the current database and hands it over as the
    // incoming file, as a channel would.
    static std::string backup_as_imported() {
        EXPECT_TRUE(backup::wzbackup().create_dbxml());
        const std::string text = read_documents_file("pelunbackup_email.pel");
        write_imported(text);
        return text;
    }
    // Every row of the four tables, for comparing whole databases.
    std::vector<std::string> all_rows() {
        std::vector<std::string> rows;
        for (const char* table : {"data", "multisex", "prefs", "users"})
            for (std::string& row : dump_table(table))
                rows.push_back(std::string(table) + ":" + row);
        return rows;
    }
};

} // namespace backuptest
