/*
 * The device's shared storage: device paths mapped to folders of this
 * machine (the internal card is the documents folder; the settings file may
 * add, move or remove cards and name the simulator's desktop folder), the
 * listings with kinds and times, and reads that never block or leave the
 * card.
 */
#include "device_fixture.h"

#include "platform/device/storage.h"

#include <sys/stat.h>

namespace device_test {
namespace {

using namespace platform;

class StorageTest : public DeviceFixture {};

// The settings are rewritten before each lookup, so host_path must answer from the current
// settings. A path outside the known folders gives nullopt rather than an error.
TEST_F(StorageTest, DevicePathsMapToFolders) {
    const fs::path card = root() / "card";
    fs::create_directories(card);
    struct Case {
        const char* name;
        Json settings;
        std::string device_path;
        std::optional<std::string> host;
    };
    // The expected host paths are built from this string, so "/mnt/sdcard/" must come back without
    // its trailing slash.
    const std::string d = docs().string();
    const Case cases[] = {
        {"the internal card", Json::object(), "/mnt/sdcard", d},
        {"below it", Json::object(), "/mnt/sdcard/Download/a.txt", d + "/Download/a.txt"},
        {"a trailing slash", Json::object(), "/mnt/sdcard/", d},
        {"a name that only begins alike", Json::object(), "/mnt/sdcardX/a", std::nullopt},
        {"no external card", Json::object(), "/mnt/extSdCard/a", std::nullopt},
        {"an external card",
         {{"sharedStorage", {{"/mnt/extSdCard", card.string()}}}},
         "/mnt/extSdCard/a",
         card.string() + "/a"},
        {"the internal card removed",
         {{"sharedStorage", {{"/mnt/sdcard", nullptr}}}},
         "/mnt/sdcard",
         std::nullopt},
        {"a way out of the card", Json::object(), "/mnt/sdcard/../../etc/passwd", std::nullopt},
        {"the desktop folder",
         {{"desktopFolder", card.string() + "/"}},
         card.string() + "/x",
         card.string() + "/x"},
        {"another folder of the machine", Json::object(), "/etc/passwd", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous case's settings, so that a card added or removed there does not
        // leak into this one.
        write_settings(c.settings);
        EXPECT_EQ(storage::host_path(c.device_path), c.host);
    }
}

TEST_F(StorageTest, ListingsGiveKindsAndTimesAndDoNotFollowLinks) {
    fs::create_directories(docs() / "Download");
    std::ofstream(docs() / "Download" / "pelunbackup.txt") << "hello";
    // The link points back at its own ancestor. Following it would report a folder here, and a
    // recursive walk would never end.
    fs::create_directory_symlink(docs(), docs() / "Download" / "loop");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(storage::list_folder("/mnt/sdcard/Download", entries).ok);
    // Stops the test before the indexed checks below, which also fix the order: "loop" comes
    // before "pelunbackup.txt".
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "loop");
    EXPECT_EQ(entries[0].kind, EntryKind::other);
    EXPECT_EQ(entries[1].name, "pelunbackup.txt");
    EXPECT_EQ(entries[1].kind, EntryKind::file);
    EXPECT_EQ(entries[1].size, 5u);
    // Counted in seconds from 1970, 1e9 falls in September 2001, so a time left at 0 fails.
    EXPECT_GT(entries[1].modified, 1e9);

    EXPECT_FALSE(storage::list_folder("/mnt/sdcard/missing", entries).ok);
    // The vector still held the two entries of the first listing, so a failed listing has to clear
    // it.
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(storage::list_folder("/mnt/extSdCard", entries).ok);
}

TEST_F(StorageTest, OnlyRegularFilesAreRead) {
    std::ofstream(docs() / "pelunbackup.pel") << "backup";
    // Nothing ever opens this pipe for writing, so a plain blocking open for reading would hang
    // the test.
    ASSERT_EQ(::mkfifo((docs() / "pelunbackup.fifo").c_str(), 0600), 0);
    fs::create_directories(docs() / "pelunbackup");
    std::string text;
    EXPECT_TRUE(storage::read_file("/mnt/sdcard/pelunbackup.pel", text).ok);
    EXPECT_EQ(text, "backup");
    // A named pipe would wait for a writer for ever.
    EXPECT_FALSE(storage::read_file("/mnt/sdcard/pelunbackup.fifo", text).ok);
    EXPECT_FALSE(storage::read_file("/mnt/sdcard/pelunbackup", text).ok);
    // The ".." is refused although the rest of the path names a docs folder again.
    EXPECT_FALSE(storage::read_file("/mnt/sdcard/../docs/pelunbackup.pel", text).ok);
    // The first read left "backup" in text, so this holds only if a refused read clears its
    // output.
    EXPECT_TRUE(text.empty());
}

} // namespace
} // namespace device_test
