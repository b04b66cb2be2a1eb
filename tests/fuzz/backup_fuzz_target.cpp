/*
 * The fuzz input of the backup reader. The first call makes a temporary
 * documents folder with a real "pelun.db" (without syncing to disk, for
 * speed); every input then goes through the same calls a channel makes.
 */
#include "backup_fuzz_target.h"

#include "backup/backup.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/state.h"
#include "core/xml.h"
#include "platform/device/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace backupfuzz {

namespace {

// The restore tells the layers above the core library what it changed; the
// fuzzer runs the backup module alone, with nobody above it to tell.
class NobodyAbove final : public core::BackupHost {
  public:
    void gotoScene(const std::string&) override {}
    void setlocallanguage() override {}
    void firststarttime_changed(const nlohmann::json&) override {}
    bool canUseDropbox() override { return false; }
    bool dropbox_connected() override { return false; }
    void dropbox_autoupload() override {}
    void dropbox_autorestore(std::string_view) override {}
};

void set_up_once() {
    static bool done = false;
    if (done)
        return;
    done = true;
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("pelun-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    platform::set_folders(platform::folders().resource, folder.string(), (folder / "tmp").string());
    core::globals().log = [](const std::string&) {};
    core::xml::set_log_sink([](const std::string&) {});
    // Without a diary to restore into, no input would be tried at all.
    if (!core::newdb("0"))
        std::abort();
    core::db().exec("PRAGMA synchronous = OFF");
    core::prefs().actuserid = core::db_getactualuserid();
    backup::install();
    static NobodyAbove nobody_above;
    core::set_backup_host(&nobody_above);
    std::atexit([] {
        std::error_code ec;
        core::store().db.close();
        fs::remove_all(platform::folders().documents, ec);
    });
}

void require_sound_database() {
    if (core::db().scalar("PRAGMA quick_check").value_or("") != "ok") {
        std::fprintf(stderr, "the database is unsound after an input\n");
        std::abort();
    }
}

} // namespace

int run_one_input(const std::uint8_t* data, std::size_t size) {
    set_up_once();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!platform::write_file("imported.xml", platform::Folder::Documents, bytes))
        return 0;
    backup::BackupModule& module = backup::wzbackup();
    if (module.check_imported() == 1)
        module.create_newdb();
    if (module.check_androidpelun() == 1)
        module.create_newdb_fromandroid();
    module.create_newtheme(bytes);
    require_sound_database();
    return 0;
}

} // namespace backupfuzz
