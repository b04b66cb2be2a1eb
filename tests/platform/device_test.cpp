/*
 * Tests of the device services: file operations in the app's folders (names
 * that climb out refused, a full disk and a read-only target reported as
 * failures without losing the old file), device information and locale,
 * permissions, location, the photo picker, the fingerprint service, the
 * tracking authorisation and the credential store, each answering as the
 * profile and the device settings file say.
 */
#include "device_fixture.h"

#include "core/text.h"
#include "platform/device/credentials.h"
#include "platform/device/fingerprint.h"
#include "platform/native/mail.h"
#include "platform/render/render.h"
#include "support/file_size_limit.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace device_test;

namespace {

// These tests check results twice, through the platform's own calls and directly on the disk with
// slurp and std::filesystem, so that a mistake shared by the writing and the reading side still
// shows.
class FilesTest : public DeviceFixture {};

// ---- files ------------------------------------------------------------------

TEST_F(FilesTest, WriteReadAppendAndSizeRoundTrip) {
    // The Images folder does not exist yet, so the write has to make it on the way.
    ASSERT_TRUE(write_file("Images/note.txt", Folder::Documents, "first"));
    std::string text;
    ASSERT_TRUE(read_file("Images/note.txt", Folder::Documents, text));
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(append_file("Images/note.txt", Folder::Documents, " second"));
    ASSERT_TRUE(read_file("Images/note.txt", Folder::Documents, text));
    EXPECT_EQ(text, "first second");
    // "first" has 5 bytes and " second" 7, so an append that kept the old contents gives 12.
    EXPECT_EQ(file_size("Images/note.txt", Folder::Documents), 12u);
    EXPECT_EQ(slurp(docs() / "Images" / "note.txt"), "first second");

    // Binary contents with zero bytes come back unchanged.
    std::string binary("a\0b\xff", 4);
    // The string was built with an explicit length of 4; from the literal alone it would end at
    // the zero byte and hold just one character.
    ASSERT_TRUE(write_file("blob.bin", Folder::Temporary, binary));
    ASSERT_TRUE(read_file("blob.bin", Folder::Temporary, text));
    EXPECT_EQ(text, binary);

    // A missing file is a failure with a message, and reads as nothing.
    auto missing = read_file("nothing.txt", Folder::Documents, text);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message.find("nothing.txt"), std::string::npos);
    // Until this read, text held the four binary bytes, so finding it empty shows that a failed
    // read clears the caller's string.
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(file_size("nothing.txt", Folder::Documents).has_value());
    // A folder gives no size at all rather than 0, which is the size of an empty file.
    EXPECT_FALSE(file_size("Images", Folder::Documents).has_value());
}

// The entries are made in the order b.xml, Images, a.pel and must come back as Images, a.pel,
// b.xml. Both a listing with folders first and one by byte value, capitals before small letters,
// would give this order; the test does not tell the two apart.
TEST_F(FilesTest, ListGivesKindsSizesAndModificationTimes) {
    ASSERT_TRUE(write_file("b.xml", Folder::Documents, "12345"));
    ASSERT_TRUE(make_folder("Images/old", Folder::Documents));
    ASSERT_TRUE(write_file("a.pel", Folder::Documents, ""));
    // A known modification time: 2023-11-14 22:13:20 UTC.
    auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1700000000)));
    // Set by hand, because the file system stamps a write with the machine's real time and not
    // with the virtual clock.
    fs::last_write_time(docs() / "b.xml", when);

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(list_folder("", Folder::Documents, entries));
    // The listing covers one level only: Images counts as an entry, the folder old inside it does
    // not.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Images");
    EXPECT_EQ(entries[0].kind, EntryKind::directory);
    EXPECT_EQ(entries[1].name, "a.pel");
    EXPECT_EQ(entries[1].kind, EntryKind::file);
    EXPECT_EQ(entries[1].size, 0u);
    EXPECT_EQ(entries[2].name, "b.xml");
    EXPECT_EQ(entries[2].size, 5u);
    // Modification times are seconds since 1970 as a floating-point number, so the value set above
    // comes back as it went in.
    EXPECT_DOUBLE_EQ(entries[2].modified, 1700000000.0);
    EXPECT_STREQ(to_string(entries[0].kind), "directory");

    ASSERT_TRUE(list_folder("Images", Folder::Documents, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "old");

    EXPECT_FALSE(list_folder("missing", Folder::Documents, entries));
    // The vector still held "old" from the listing before, so a failed listing must empty it, or a
    // caller would take another folder's entries for this one's.
    EXPECT_TRUE(entries.empty());
}

TEST_F(FilesTest, MakeFolderRemoveAndRename) {
    ASSERT_TRUE(make_folder("Images", Folder::Documents));
    EXPECT_TRUE(make_folder("Images", Folder::Documents)) << "an existing folder is no error";
    ASSERT_TRUE(write_file("Images/dphoto-2014-01-01.jpg", Folder::Documents, "jpeg"));

    EXPECT_FALSE(remove_file("Images", Folder::Documents)) << "a folder with files stays";
    EXPECT_TRUE(fs::exists(docs() / "Images" / "dphoto-2014-01-01.jpg"));

    ASSERT_TRUE(write_file("imported.xml", Folder::Documents, "new"));
    ASSERT_TRUE(write_file("pelun.xml", Folder::Documents, "old"));
    // The target exists already and is replaced: pelun.xml goes from "old" to "new", and the
    // source name is gone.
    ASSERT_TRUE(rename_file("imported.xml", "pelun.xml", Folder::Documents));
    EXPECT_EQ(slurp(docs() / "pelun.xml"), "new");
    EXPECT_FALSE(fs::exists(docs() / "imported.xml"));
    // Nothing has made Backups before, so the rename must create the target's folder.
    ASSERT_TRUE(rename_file("pelun.xml", "Backups/pelun.xml", Folder::Documents));
    EXPECT_EQ(slurp(docs() / "Backups" / "pelun.xml"), "new");
    EXPECT_FALSE(rename_file("gone.xml", "x.xml", Folder::Documents));

    ASSERT_TRUE(remove_file("Images/dphoto-2014-01-01.jpg", Folder::Documents));
    EXPECT_TRUE(remove_file("Images/dphoto-2014-01-01.jpg", Folder::Documents))
        << "a missing file is no error";
    // The same call failed above while the photo was still in the folder; now that it is empty, it
    // goes.
    EXPECT_TRUE(remove_file("Images", Folder::Documents));
    EXPECT_FALSE(fs::exists(docs() / "Images"));
}

// Every operation that takes a name is tried with every bad name, because one that forgot the
// check would be enough to reach files outside. The two things placed beside the documents folder
// show at the end whether something got through.
TEST_F(FilesTest, NamesThatLeaveTheirFolderAreRefused) {
    // A file beside the documents folder that no operation may touch.
    const fs::path outside = root() / "outside.txt";
    std::ofstream(outside) << "keep";
    const fs::path outside_dir = root() / "outside";
    fs::create_directories(outside_dir);

    const std::vector<std::string> names = {
        "../outside.txt", "../outside/x",          "Images/../../outside.txt", "..",
        "/etc/passwd",    (root() / "x").string(), "a/../../outside.txt",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Starts with some text so that the check for an empty string proves the refused read
        // cleared it.
        std::string text = "untouched";
        // A refused name resolves to an empty path, so callers that build paths themselves must
        // check for that before they use the result.
        EXPECT_EQ(path_for_file(name, Folder::Documents), "");
        EXPECT_FALSE(read_file(name, Folder::Documents, text));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(write_file(name, Folder::Documents, "evil"));
        EXPECT_FALSE(append_file(name, Folder::Documents, "evil"));
        EXPECT_FALSE(file_size(name, Folder::Documents).has_value());
        std::vector<FolderEntry> entries;
        EXPECT_FALSE(list_folder(name, Folder::Documents, entries));
        // The temporary folder lies beside the documents folder under the same root, so these
        // names climb out of it just as well.
        EXPECT_FALSE(make_folder(name, Folder::Temporary));
        EXPECT_FALSE(remove_file(name, Folder::Documents));
        // Written anew in each round, so that the first rename has a real source and the second a
        // real target. Both must fail because of the bad name, and the contents must stay "in".
        ASSERT_TRUE(write_file("inside.txt", Folder::Documents, "in"));
        EXPECT_FALSE(rename_file("inside.txt", name, Folder::Documents));
        EXPECT_FALSE(rename_file(name, "inside.txt", Folder::Documents));
        EXPECT_EQ(slurp(docs() / "inside.txt"), "in");
    }
    EXPECT_EQ(slurp(outside), "keep");
    // The name ../outside/x would have put its file here.
    EXPECT_TRUE(fs::is_empty(outside_dir));
    EXPECT_FALSE(fs::exists(root() / "x"));
}

// A file-size limit that makes writes fail as on a full disk.
using test_support::FileSizeLimit;

TEST_F(FilesTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    ASSERT_TRUE(write_file("pelun.db", Folder::Documents, "the user's diary"));
    ASSERT_TRUE(write_file("log_1.txt", Folder::Documents, "line 1\n"));
    // 64 KiB is sixteen times the limit set below, so the write cannot fit however it is split
    // into pieces.
    const std::string big(64 * 1024, 'x');
    {
        // The process may not grow any file past 4 KiB: writes run out of room.
        FileSizeLimit limit(4096);
        // The limit ends with this block, so that the checks after it run under normal conditions.
        auto r = write_file("pelun.db", Folder::Documents, big);
        EXPECT_FALSE(r);
        // POSIX reports a write past the file-size limit as EFBIG, which fault_of_errno puts under
        // no_space together with ENOSPC.
        EXPECT_FALSE(r.message.empty());
        // The caller can tell the user in plain words why.
        EXPECT_EQ(r.fault, FileFault::no_space);
        // The log has 7 bytes, so 4089 more fit before the limit stops the append. That part may
        // already be in the file when the failure comes and has to be cut off again.
        EXPECT_FALSE(append_file("log_1.txt", Folder::Documents, big));
    }
    EXPECT_EQ(slurp(docs() / "pelun.db"), "the user's diary");
    EXPECT_EQ(slurp(docs() / "log_1.txt"), "line 1\n") << "a partial append is taken back";
    // No temporary file is left behind.
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(list_folder("", Folder::Documents, entries));
    // Just pelun.db and log_1.txt: a third entry would be a leftover of the failed write.
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(FilesTest, AReadOnlyOrBlockedTargetIsReportedAsFailure) {
    // A file where a folder should be.
    ASSERT_TRUE(write_file("Images", Folder::Documents, "not a folder"));
    EXPECT_FALSE(write_file("Images/photo.jpg", Folder::Documents, "jpeg"));
    // An existing folder counts as success for make_folder, but a plain file of that name must
    // not, or the caller would go on to write into it.
    EXPECT_FALSE(make_folder("Images", Folder::Documents));
    EXPECT_FALSE(append_file("Images/log.txt", Folder::Documents, "x"));
    EXPECT_EQ(slurp(docs() / "Images"), "not a folder");

    // A documents folder on a file system that takes no new files, even
    // from an administrator.
    set_folders(PELUN_RESOURCE_DIR, "/proc", (root() / "tmp").string());
    EXPECT_FALSE(write_file("pelun-test.txt", Folder::Documents, "x"));
    EXPECT_FALSE(append_file("pelun-test.txt", Folder::Documents, "x"));
    EXPECT_FALSE(make_folder("Images", Folder::Documents));
    // /proc does have an entry named self, so the failure comes from the file system's refusal and
    // not from a missing source.
    EXPECT_FALSE(rename_file("self", "pelun-test", Folder::Documents));

    // The administrator may write whatever the permission bits say, so as root the write below
    // would succeed and the case would prove nothing.
    if (::geteuid() != 0) {
        // A folder without write permission, for a user that is not the administrator.
        set_folders(PELUN_RESOURCE_DIR, docs().string(), (root() / "tmp").string());
        fs::create_directories(docs() / "locked");
        // Reading and entering stay allowed; only creating entries is forbidden, so the fault must
        // be no_permission and not a missing path.
        fs::permissions(docs() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        const FileResult r = write_file("locked/a.txt", Folder::Documents, "x");
        EXPECT_FALSE(r);
        EXPECT_EQ(r.fault, FileFault::no_permission);
        fs::permissions(docs() / "locked", fs::perms::owner_all);
    }
}

TEST_F(FilesTest, ASecondAppOnTheSameDocumentsFolderFindsItInUse) {
    const std::string lock = (docs() / "pelun.lock").string();
    // Plays another app: opens the lock file and tries to take it, giving the descriptor that
    // holds the lock or -1. A flock lock belongs to the open file description, so two opens
    // conflict even within one process. LOCK_NB makes a taken lock fail at once instead of
    // blocking the test.
    auto hold = [&lock] {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    // Another app has the diary open.
    const int other = hold();
    ASSERT_GE(other, 0);
    EXPECT_EQ(claim_documents_folder(), FolderClaim::in_use);
    // Once it has ended, this one takes the folder, and a third finds it in use.
    ::close(other);
    // Closing the only descriptor of that open released its lock, so nothing has to be deleted;
    // the lock file itself may stay.
    EXPECT_EQ(claim_documents_folder(), FolderClaim::taken);
    // This fails only if claim_documents_folder keeps its lock after it has returned.
    EXPECT_LT(hold(), 0);
}

// Needs no folder or clock, as fault_of_errno only maps a number to a fault.
TEST(FileFaults, TheSystemsReasonsFallIntoWhatAUserCanBeTold) {
    struct Case {
        int err;
        FileFault fault;
    };
    // A used-up quota and a file-size limit count as no space, since to the user both mean that
    // the data did not fit. A read-only file system counts as no permission, and what has no plain
    // explanation falls to other.
    const Case cases[] = {
        {ENOSPC, FileFault::no_space},     {EDQUOT, FileFault::no_space},
        {EFBIG, FileFault::no_space},      {EACCES, FileFault::no_permission},
        {EPERM, FileFault::no_permission}, {EROFS, FileFault::no_permission},
        {ENOENT, FileFault::other},        {EIO, FileFault::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(fault_of_errno(c.err), c.fault);
    }
    // A failure made from a message alone is other, so none remains the mark of success.
    EXPECT_EQ(FileResult::success().fault, FileFault::none);
    EXPECT_EQ(FileResult::failure("why").fault, FileFault::other);
}

TEST_F(FilesTest, FilesAndFoldersAreTheUsersAloneWhateverTheUmask) {
    auto mode = [](const fs::path& p) { return static_cast<unsigned>(fs::status(p).permissions()); };
    // With an umask of 0 the system takes no permission away, so the 0600 and 0700 below can only
    // come from the modes the platform itself asks for. The umask belongs to the whole process and
    // is put back at the end.
    const mode_t old_umask = ::umask(0);
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may no longer hold once setenv has
    // changed the variable.
    const std::string saved_xdg = old_xdg ? old_xdg : "";

    ASSERT_TRUE(write_file("Images/2014/photo.jpg", Folder::Documents, "jpeg"));
    EXPECT_EQ(mode(docs() / "Images/2014/photo.jpg"), 0600u);
    // Both folders made on the way to the photo are checked, as closing only the innermost would
    // leave Images open to others.
    EXPECT_EQ(mode(docs() / "Images"), 0700u);
    EXPECT_EQ(mode(docs() / "Images/2014"), 0700u);
    ASSERT_TRUE(append_file("log_1.txt", Folder::Documents, "line\n"));
    EXPECT_EQ(mode(docs() / "log_1.txt"), 0600u);
    ASSERT_TRUE(make_folder("Outbox", Folder::Documents));
    EXPECT_EQ(mode(docs() / "Outbox"), 0700u);
    // This call takes a full path instead of a name in one of the app's folders, and must give the
    // same mode.
    ASSERT_TRUE(write_file_at((root() / "own.json").string(), "{}"));
    EXPECT_EQ(mode(root() / "own.json"), 0600u);

    // New documents and temporary folders, and the app's own default folder
    // that an earlier version left open.
    set_folders(PELUN_RESOURCE_DIR, (root() / "new/docs").string(), (root() / "new/tmp").string());
    EXPECT_EQ(mode(root() / "new/docs"), 0700u);
    EXPECT_EQ(mode(root() / "new/tmp"), 0700u);
    fs::create_directories(root() / "xdg/pelun");
    fs::permissions(root() / "xdg/pelun", fs::perms(0755), fs::perm_options::replace);
    ::setenv("XDG_DATA_HOME", (root() / "xdg").c_str(), 1);
    // The default folder follows XDG_DATA_HOME, so the variable must be set before this call; it
    // then gives the xdg/pelun folder that was just opened to 0755.
    set_folders(PELUN_RESOURCE_DIR, default_documents_dir(), (root() / "new/tmp").string());
    EXPECT_EQ(mode(root() / "xdg/pelun"), 0700u);
    // A folder named on the command line that exists already keeps its mode.
    fs::create_directories(root() / "given");
    fs::permissions(root() / "given", fs::perms(0755), fs::perm_options::replace);
    set_folders(PELUN_RESOURCE_DIR, (root() / "given").string(), (root() / "new/tmp").string());
    EXPECT_EQ(mode(root() / "given"), 0755u);

    // A variable that was not set before is removed instead of being set to an empty string, so
    // that later tests find the environment as it was.
    if (old_xdg)
        ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    ::umask(old_umask);
}

TEST_F(FilesTest, PicturesMailsAndRenamedFilesAreTheUsersAloneUnderTheUsualUmask) {
    auto mode = [](const fs::path& p) { return static_cast<unsigned>(fs::symlink_status(p).permissions()); };
    // Under 022 the usual creation modes 0666 and 0777 become 0644 and 0755, readable by others.
    // Each writer must therefore ask for less or tighten the mode afterwards.
    const mode_t old_umask = ::umask(022);
    // Four by three pixels need the twelve values given here.
    Pixmap picture{4, 3, std::vector<std::uint32_t>(12, 0xff336699u)};
    native::MailOptions mail;
    mail.subject = "The whole diary";
    mail.body = "attached";
    struct Case {
        const char* name;
        std::function<bool()> write;
        const char* folder;
    };
    // Each entry is one way in which a private file comes into the documents folder. They all run
    // first, and the walk below then checks the modes of everything they left.
    const Case cases[] = {
        {"a photo's folder", [] { return core::createimagefolder().ok; }, "Images"},
        {"a photo",
         [&] {
             return write_image(picture, (docs() / "Images/dphoto-2026-01-06.jpg").string(),
                                ImageFormat::jpeg);
         },
         "Images"},
        {"a capture",
         [&] { return write_image(picture, (docs() / "tempchart.png").string(), ImageFormat::png); }, ""},
        {"a mail", [&] { return native::showMailPopup(mail); }, "Outbox"},
        {"a rename of a file that others could read",
         [&] {
             // A rename on its own keeps a file's mode, so this 0644 file would still be readable
             // by others under its new name unless rename_file tightens it.
             std::ofstream(docs() / "shared.jpg") << "jpeg";
             fs::permissions(docs() / "shared.jpg", fs::perms(0644), fs::perm_options::replace);
             return static_cast<bool>(
                 rename_file("shared.jpg", "Images/dphoto-wallpaper.jpg", Folder::Documents));
         },
         "Images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write());
    }
    // Walks over everything found instead of the expected names, so that a file left under some
    // other name is checked too.
    for (const auto& entry : fs::recursive_directory_iterator(docs())) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(mode(entry.path()), entry.is_directory() ? 0700u : 0600u);
    }
    // The walk would also pass over an empty folder, so these lines make sure that the files were
    // really written.
    EXPECT_TRUE(fs::exists(docs() / "Images/dphoto-2026-01-06.jpg"));
    EXPECT_TRUE(fs::exists(docs() / "Images/dphoto-wallpaper.jpg"));
    EXPECT_FALSE(fs::exists(docs() / "shared.jpg"));
    EXPECT_EQ(std::distance(fs::directory_iterator(docs() / "Outbox"), fs::directory_iterator()), 1);
    ::umask(old_umask);
}

TEST_F(FilesTest, TheDefaultDocumentsFolderIsClosedWithEverythingInIt) {
    // Unlike status, symlink_status looks at a link itself and not at the file it points to.
    auto mode = [](const fs::path& p) { return static_cast<unsigned>(fs::symlink_status(p).permissions()); };
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const std::string saved_xdg = old_xdg ? old_xdg : "";
    // What an earlier version left under the umask 022, beside a file
    // elsewhere that a link in the folder points at.
    const fs::path own = root() / "xdg/pelun";
    fs::create_directories(own / "Images/2014");
    fs::create_directories(own / "Outbox");
    for (const char* name :
         {"pelun.db", "Images/dphoto-2026-01-06.jpg", "Images/2014/old.jpg", "Outbox/mail.eml"})
        std::ofstream(own / name) << "x";
    std::ofstream(root() / "elsewhere.txt") << "x";
    // If the tightening followed this link, it would change a file that is not the app's.
    fs::create_symlink(root() / "elsewhere.txt", own / "link.txt");
    // Links are left out because fs::permissions follows them and would act on the file elsewhere.
    for (const auto& entry : fs::recursive_directory_iterator(root() / "xdg"))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), fs::perms(entry.is_directory() ? 0755 : 0644),
                            fs::perm_options::replace);
    fs::permissions(own, fs::perms(0755), fs::perm_options::replace);
    fs::permissions(root() / "elsewhere.txt", fs::perms(0644), fs::perm_options::replace);

    // Named as the app names it, and through another spelling of the path.
    ::setenv("XDG_DATA_HOME", (root() / "xdg").c_str(), 1);
    // The second spelling, with /./ in it, names the same folder, so the platform cannot recognise
    // its default folder by comparing the texts alone.
    for (const std::string& named : {own.string(), (root() / "xdg/./pelun").string()}) {
        SCOPED_TRACE(named);
        set_folders(PELUN_SOURCE_DIR "/resources", named, (root() / "new/tmp").string());
        EXPECT_EQ(mode(own), 0700u);
        for (const auto& entry : fs::recursive_directory_iterator(own)) {
            SCOPED_TRACE(entry.path().string());
            // A link's own mode says nothing here: on Linux it is 0777 and cannot be changed.
            if (!entry.is_symlink()) {
                EXPECT_EQ(mode(entry.path()), entry.is_directory() ? 0700u : 0600u);
            }
        }
        EXPECT_EQ(mode(root() / "elsewhere.txt"), 0644u) << "a link's target outside stays as it is";
        // Opens one file again, so that the second round has something to tighten. Otherwise it
        // would pass even if set_folders did nothing for the other spelling.
        fs::permissions(own / "Outbox/mail.eml", fs::perms(0644), fs::perm_options::replace);
    }

    if (old_xdg)
        ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

// ---- device information -------------------------------------------------------

class DeviceInfoTest : public DeviceFixture {};

TEST_F(DeviceInfoTest, ProfilesAnswerTheDeviceInformation) {
    struct Case {
        const char* profile;
        const char* platform;
        const char* platform_name;
        const char* model;
        int api_level;
        bool ios;
    };
    // The API level is an Android notion and reads as 0 on the iOS profiles, so code that compares
    // levels has to ask for the platform as well.
    const Case cases[] = {
        {"android", "android", "Android", "Pixel 5", 30, false},
        {"iphone", "ios", "iPhone OS", "iPhone13,2", 0, true},
        {"iphone8", "ios", "iPhone OS", "iPhone10,4", 0, true},
        {"ipad", "ios", "iPhone OS", "iPad7,5", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const DeviceProfile& dev = use_profile(c.profile);
        EXPECT_EQ(dev.platform, c.platform);
        EXPECT_EQ(dev.platformName, c.platform_name);
        EXPECT_EQ(dev.model, c.model);
        EXPECT_FALSE(dev.platformVersion.empty());
        EXPECT_EQ(android_api_level(), c.api_level);
        EXPECT_EQ(is_ios(), c.ios);
        EXPECT_EQ(is_android(), !c.ios);
        EXPECT_FALSE(is_simulator());
        EXPECT_EQ(app_name(), "Pelun X");
        EXPECT_EQ(app_version(), "3.312");
        EXPECT_GT(dev.pixelWidth, 0);
        // The pixel sizes are those of a device held upright, the iPad included.
        EXPECT_GT(dev.pixelHeight, dev.pixelWidth);
    }
    // Changes one field of the current device; the loop has shown that the profiles themselves are
    // not simulators.
    use_profile("iphone").environment = "simulator";
    EXPECT_TRUE(is_simulator());
}

TEST_F(DeviceInfoTest, InterfaceLanguageAndLocale) {
    struct Case {
        const char* tag;
        const char* language;
        const char* country;
    };
    // Hyphen and underscore both separate the parts, and the case is evened out: EN-gb gives en
    // and GB. A script is skipped, so zh-Hant-TW gives TW and zh-Hans no country. A region of
    // three digits counts as a country, but digits in first place are no language.
    const Case cases[] = {
        {"de-CH", "de", "CH"}, {"zh-Hant-TW", "zh", "TW"}, {"zh-Hans", "zh", ""}, {"pt_BR", "pt", "BR"},
        {"EN-gb", "en", "GB"}, {"es-419", "es", "419"},    {"he", "he", ""},      {"123", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        set_interface_language(c.tag);
        // The tag comes back exactly as it was set, even pt_BR with its underscore; only the
        // language and country are brought into a standard form.
        EXPECT_EQ(interface_language(), c.tag);
        EXPECT_EQ(locale_language(), c.language);
        EXPECT_EQ(locale_country(), c.country);
    }
    // An empty tag takes the override away, without which the LANG cases below would never be
    // consulted.
    set_interface_language("");

    // Without an override the language comes from LANG.
    const char* old = std::getenv("LANG");
    std::string saved = old ? old : "";
    struct EnvCase {
        const char* lang;
        const char* tag;
    };
    // The encoding after the dot and the variant after the @ are dropped and the underscore
    // becomes a hyphen, so de_CH.UTF-8 gives de-CH. C and POSIX name no language and give an empty
    // tag, like an empty LANG.
    const EnvCase env_cases[] = {
        {"de_CH.UTF-8", "de-CH"},
        {"cs_CZ", "cs-CZ"},
        {"sr_RS@latin", "sr-RS"},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
    };
    for (const auto& c : env_cases) {
        SCOPED_TRACE(c.lang);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(interface_language(), c.tag);
    }
    if (old)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST_F(DeviceInfoTest, StatusBar) {
    // Both values are set in turn, so at least one is a real change whatever the status bar was
    // before.
    set_status_bar(StatusBar::hidden);
    EXPECT_EQ(status_bar(), StatusBar::hidden);
    set_status_bar(StatusBar::visible);
    EXPECT_EQ(status_bar(), StatusBar::visible);
}

TEST_F(DeviceInfoTest, TrackingAuthorisationAndAdvertisingId) {
    // Android has neither the service nor the request.
    use_profile("android");
    EXPECT_FALSE(advertising_info().available);
    EXPECT_EQ(tracking_status(), "");
    bool called = false;
    // The false returned means that no answer will follow. Time is then moved on, so that a
    // callback that came late after all would be caught.
    EXPECT_FALSE(request_tracking_authorization([&](const std::string&) { called = true; }));
    advance(100);
    EXPECT_FALSE(called);

    struct Case {
        const char* name;
        Json settings;
        const char* answer;
        bool tracking;
    };
    // With no answer in the settings the request ends as denied. In the last case a stored
    // trackingStatus outweighs the answer that would have allowed tracking, as the question is put
    // only once.
    const Case cases[] = {
        {"no answer given: the owner refuses", Json::object(), "denied", false},
        {"the owner allows", Json{{"trackingAnswer", "authorized"}}, "authorized", true},
        {"restricted", Json{{"trackingAnswer", "restricted"}}, "restricted", false},
        {"already settled: no new question",
         Json{{"trackingStatus", "denied"}, {"trackingAnswer", "authorized"}}, "denied", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_profile("iphone");
        // Overwrites the file, and with it the status that the case before has stored; otherwise
        // every case after the first would count as settled.
        write_settings(c.settings);
        AdvertisingInfo before = advertising_info();
        EXPECT_TRUE(before.available);
        std::string answer;
        ASSERT_TRUE(request_tracking_authorization([&](const std::string& s) { answer = s; }));
        EXPECT_EQ(answer, "") << "the answer comes later";
        advance(50);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(tracking_status(), c.answer) << "the phone keeps the owner's choice";
        AdvertisingInfo info = advertising_info();
        EXPECT_EQ(info.trackingEnabled, c.tracking);
        // The device's own advertising id is given out only after consent.
        if (c.tracking) {
            EXPECT_EQ(info.id, device().advertisingId);
        } else {
            EXPECT_EQ(info.id, "00000000-0000-0000-0000-000000000000");
        }
    }
}

// ---- permissions and location -------------------------------------------------

class PermissionsTest : public DeviceFixture {};

TEST_F(PermissionsTest, AndroidGrantedListAndRunTimeRequest) {
    struct Case {
        const char* name;
        Json settings;
        const char* permission;
        bool granted;
    };
    // Storage and Location are allowed unless permissionAnswers refuses them, while a name outside
    // the app's own is refused without any entry. Where a permission is already granted, a
    // "denied" answer has no effect, because the owner is not asked again.
    const Case cases[] = {
        {"the owner allows storage", Json::object(), "Storage", true},
        {"the owner allows location", Json::object(), "Location", true},
        {"the owner refuses", Json{{"permissionAnswers", {{"Storage", "denied"}}}}, "Storage", false},
        {"already granted",
         Json{{"grantedPermissions", {"Storage"}}, {"permissionAnswers", {{"Storage", "denied"}}}}, "Storage",
         true},
        {"a name the app never uses", Json::object(), "Camera", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_profile("android");
        write_settings(c.settings);
        EXPECT_TRUE(can_request_permissions());
        // Stays empty until the listener runs, which lets the test tell "no answer yet" from
        // "refused".
        std::optional<Event> result;
        ASSERT_TRUE(request_permission(c.permission, [&](const Event& e) {
            result = e;
            return true;
        }));
        EXPECT_FALSE(result.has_value());
        advance(20);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->name, "permission");
        EXPECT_EQ(result->text("name"), c.permission);
        EXPECT_EQ(result->data["granted"], c.granted);
        EXPECT_EQ(permission_granted(c.permission), c.granted);
        // The event also carries the full list of grants, which must agree with its own granted
        // flag and with permission_granted.
        auto list = result->data["grantedAppPermissions"];
        EXPECT_EQ(std::find(list.begin(), list.end(), c.permission) != list.end(), c.granted);
    }
}

TEST_F(PermissionsTest, GrantsAreKeptInTheSettingsFile) {
    use_profile("android");
    EXPECT_TRUE(granted_permissions().empty());
    request_permission("Storage", [](const Event&) { return true; });
    advance(20);
    Json stored = device_setting("grantedPermissions");
    ASSERT_TRUE(stored.is_array());
    // Read back from the settings file itself, so a grant is not just held in memory and would
    // outlast a restart on the same folder.
    EXPECT_EQ(stored, Json::array({"Storage"}));
    EXPECT_EQ(granted_permissions(), std::vector<std::string>{"Storage"});
}

TEST_F(PermissionsTest, OtherPlatformsAndOlderAndroidAskNothing) {
    use_profile("iphone");
    EXPECT_FALSE(can_request_permissions());
    // False means that no question is put and the listener will not be called; on iOS there is no
    // such request at run time.
    EXPECT_FALSE(request_permission("Storage", [](const Event&) { return true; }));
    EXPECT_TRUE(granted_permissions().empty());

    // Before API level 23 the permissions come with the installation.
    use_profile("android").androidApiLevel = 22;
    EXPECT_FALSE(can_request_permissions());
    EXPECT_TRUE(permission_granted("Storage"));
    EXPECT_TRUE(permission_granted("Location"));
}

// Collects the location events of a run.
struct LocationLog {
    std::vector<Event> events;
    // The listener writes into this object, so the log must outlive its registration. Tests
    // therefore remove the listener before the log goes out of scope.
    Listener listener() {
        return [this](const Event& e) {
            events.push_back(e);
            return true;
        };
    }
};

TEST_F(PermissionsTest, LocationFollowsProfileAndSettings) {
    const Json here = {{"latitude", 52.52}, {"longitude", 13.405}, {"accuracy", 25}};
    struct Case {
        const char* name;
        const char* profile;
        bool has_location;
        Json settings;
        int error_code; // 0 for a fix
        const char* state_after;
    };
    // Without an entry in permissionAnswers the owner allows the location. A refusal arrives as
    // error 1 and a missing service as error 2; in that last case the permission stays granted,
    // since it was not the cause.
    const Case cases[] = {
        {"android, granted", "android", true, Json{{"grantedPermissions", {"Location"}}, {"location", here}},
         0, "granted"},
        {"android, asked and allowed", "android", true, Json{{"location", here}}, 0, "granted"},
        {"android, asked and refused", "android", true,
         Json{{"location", here}, {"permissionAnswers", {{"Location", "denied"}}}}, 1, "denied"},
        {"ios, undetermined and allowed", "iphone", true, Json{{"location", here}}, 0, "granted"},
        {"ios, undetermined and refused", "iphone", true,
         Json{{"location", here}, {"permissionAnswers", {{"Location", "denied"}}}}, 1, "denied"},
        {"ios, denied before", "iphone", true, Json{{"location", here}, {"locationPermission", "denied"}}, 1,
         "denied"},
        {"no location service", "android", false,
         Json{{"grantedPermissions", {"Location"}}, {"location", here}}, 2, "granted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_profile(c.profile).hasLocation = c.has_location;
        write_settings(c.settings);
        EXPECT_EQ(has_location_service(), c.has_location);
        LocationLog log;
        // Adding a listener is what starts the service and, where the permission is still open,
        // puts the question to the owner.
        ListenerId id = add_location_listener(log.listener());
        EXPECT_TRUE(log.events.empty()) << "the service answers a turn later";
        advance(50);
        // Exactly one event comes, either a fix or an error.
        ASSERT_EQ(log.events.size(), 1u);
        const Event& e = log.events[0];
        EXPECT_EQ(e.name, "location");
        if (c.error_code == 0) {
            EXPECT_DOUBLE_EQ(e.number("latitude"), 52.52);
            EXPECT_DOUBLE_EQ(e.number("longitude"), 13.405);
            EXPECT_DOUBLE_EQ(e.number("accuracy"), 25);
            // A fix carries no errorCode and an error no coordinates, so an app can tell them
            // apart by which key is present.
            EXPECT_FALSE(e.data.contains("errorCode"));
        } else {
            EXPECT_EQ(e.number("errorCode"), c.error_code);
            EXPECT_FALSE(e.text("errorMessage").empty());
            EXPECT_FALSE(e.data.contains("latitude"));
        }
        EXPECT_EQ(location_permission_state(), c.state_after);
        remove_location_listener(id);
    }
}

TEST_F(PermissionsTest, DriverFixesAndRefusals) {
    use_profile("iphone");
    // The permission is there but no position is set, so the listener hears neither a fix nor an
    // error.
    write_settings({{"locationPermission", "granted"}});
    LocationLog log;
    ListenerId id = add_location_listener(log.listener());
    advance(50);
    EXPECT_TRUE(log.events.empty()) << "no fix known yet";

    // The values are latitude, longitude and accuracy. A fix from the driver reaches the listeners
    // at once, without moving the clock.
    deliver_location({48.1, 11.6, 8});
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_DOUBLE_EQ(log.events[0].number("latitude"), 48.1);
    EXPECT_DOUBLE_EQ(log.events[0].number("accuracy"), 8);

    // Does two things at once: it sends the error to the listener and stores the refusal, which is
    // why the next fix is turned into an error too.
    deny_location();
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1].number("errorCode"), 1);
    EXPECT_EQ(location_permission_state(), "denied");

    // With the permission gone, a later fix reaches the app only as the error.
    deliver_location({48.1, 11.6, 8});
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[2].number("errorCode"), 1);
    remove_location_listener(id);
    deliver_location({1, 2, 3});
    // The last fix came after the listener was removed, so the count stays at three.
    EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(PermissionsTest, ADamagedSettingsFileGivesNoAnswersAndIsKept) {
    std::ofstream(docs() / k_device_settings_file) << "{ not json";
    use_profile("android");
    // Unreadable settings count as none at all, and reading them is no failure for the caller.
    EXPECT_TRUE(granted_permissions().empty());
    EXPECT_TRUE(device_settings().empty());
    // A grant set aside the damaged text before writing anew.
    request_permission("Location", [](const Event&) { return true; });
    advance(20);
    EXPECT_TRUE(permission_granted("Location"));
    // The new settings are written under the usual name, while the old text stays under the same
    // name with .damaged added.
    EXPECT_EQ(slurp(docs() / (std::string(k_device_settings_file) + ".damaged")), "{ not json");
}

// ---- photos -------------------------------------------------------------------

class PhotoTest : public DeviceFixture {
  protected:
    // The last event from the picker; empty as long as it has not answered.
    std::optional<Event> result;
    Listener listener() {
        return [this](const Event& e) {
            result = e;
            return true;
        };
    }
};

TEST_F(PhotoTest, SourcesPerProfile) {
    use_profile("android");
    EXPECT_TRUE(has_photo_source(PhotoSource::library));
    EXPECT_TRUE(has_photo_source(PhotoSource::camera));
    // A simulator still has a photo library but no camera, though the profile is otherwise that of
    // the phone.
    use_profile("iphone").environment = "simulator";
    EXPECT_TRUE(has_photo_source(PhotoSource::library));
    EXPECT_FALSE(has_photo_source(PhotoSource::camera));
    EXPECT_FALSE(show_photo_picker(PhotoSource::camera, listener()));
    // A refused request must leave no picker open, as that would block the next one.
    EXPECT_FALSE(photo_picker_open());
    use_profile("ipad").hasPhotoLibrary = false;
    EXPECT_FALSE(show_photo_picker(PhotoSource::library, listener()));
}

TEST_F(PhotoTest, SettingsAnswerGivesACopyOfThePicture) {
    const std::string picture = PELUN_RESOURCE_DIR "/test/quad.jpg";
    write_settings({{"photoAnswer", picture}});
    // The answer is already in the settings but is given only when the clock moves, so the picker
    // is open in between and a second request is turned down.
    ASSERT_TRUE(show_photo_picker(PhotoSource::library, listener()));
    EXPECT_TRUE(photo_picker_open());
    EXPECT_FALSE(show_photo_picker(PhotoSource::camera, listener())) << "one picker at a time";
    advance(50);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->name, "completion");
    EXPECT_EQ(result->data["completed"], true);
    EXPECT_EQ(result->text("source"), "library");
    std::string file = result->text("file");
    // The app gets a copy in its temporary folder and never the path of the owner's picture, so it
    // may move or delete what it was given.
    EXPECT_EQ(fs::path(file).parent_path(), root() / "tmp");
    EXPECT_EQ(slurp(file), slurp(picture));
    EXPECT_FALSE(photo_picker_open());
}

TEST_F(PhotoTest, CancelAndDriverAnswers) {
    write_settings({{"photoAnswer", "cancel"}});
    ASSERT_TRUE(show_photo_picker(PhotoSource::camera, listener()));
    advance(50);
    ASSERT_TRUE(result.has_value());
    // A cancel is also reported as a completion event. The listener must look at completed before
    // it reads file, which is missing here.
    EXPECT_EQ(result->data["completed"], false);
    EXPECT_FALSE(result->data.contains("file"));

    // Without an answer in the settings the picker waits for the driver.
    write_settings(Json::object());
    // Clears the cancel event, which would otherwise pass for an answer of the second picker.
    result.reset();
    ASSERT_TRUE(show_photo_picker(PhotoSource::library, listener()));
    // A whole second passes, twenty times the 50 ms in which the answers from the settings
    // arrived.
    advance(1000);
    EXPECT_FALSE(result.has_value());
    std::string message;
    EXPECT_FALSE(answer_photo_picker((root() / "missing.jpg").string(), message));
    EXPECT_NE(message.find("missing.jpg"), std::string::npos);
    EXPECT_TRUE(photo_picker_open()) << "a bad file leaves the picker open";
    // After the bad file the same picker still takes a good one, and the listener has run by the
    // time the call returns.
    ASSERT_TRUE(answer_photo_picker(PELUN_RESOURCE_DIR "/test/quad.png", message));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->data["completed"], true);
    // The copy keeps the extension of the picture that was chosen.
    EXPECT_EQ(fs::path(result->text("file")).extension(), ".png");

    EXPECT_FALSE(answer_photo_picker("", message)) << "no picker is open";
    EXPECT_FALSE(message.empty());
}

// A missing picture named in the settings ends the picker as a cancel. From the driver it is an
// error that leaves the picker open, since the driver can try again.
TEST_F(PhotoTest, AMissingSettingsPictureCancels) {
    write_settings({{"photoAnswer", "Images/none.jpg"}});
    ASSERT_TRUE(show_photo_picker(PhotoSource::library, listener()));
    advance(50);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->data["completed"], false);
}

// ---- fingerprint ----------------------------------------------------------------

class FingerprintTest : public DeviceFixture {};

TEST_F(FingerprintTest, OnlyIosDevicesWithTheSensorOfferIt) {
    struct Case {
        const char* name;
        const char* profile;
        const char* environment;
        bool sensor;
        bool offered;
    };
    // Three things must come together: an iOS platform, a real device and a sensor. Each row
    // marked false lacks exactly one of them; the Android row has a sensor and still offers
    // nothing.
    const Case cases[] = {
        {"android", "android", "device", true, false},
        {"iphone", "iphone", "device", true, true},
        {"ipad", "ipad", "device", true, true},
        {"iphone simulator", "iphone", "simulator", true, false},
        {"iphone without sensor", "iphone8", "device", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile& dev = use_profile(c.profile);
        dev.environment = c.environment;
        dev.hasFingerprint = c.sensor;
        EXPECT_EQ(has_fingerprint_service(), c.offered);
        bool called = false;
        // The value returned tells whether an answer will come, so a caller that gets false must
        // go on to the passcode by itself.
        EXPECT_EQ(fingerprint_prompt("Use Touch ID to login to Pelun X.",
                                     [&](const std::optional<std::string>&) { called = true; }),
                  c.offered);
        advance(20);
        EXPECT_EQ(called, c.offered) << "no service, no answer";
    }
}

TEST_F(FingerprintTest, AnswersComeFromTheSettings) {
    use_profile("iphone");
    struct Case {
        const char* name;
        Json settings;
        std::optional<std::string> response;
    };
    // A missing key and a null are different: without the key the answer is "enter password", with
    // null the callback runs but carries no text. Any other text is handed on as it stands, also
    // one that the app does not know.
    const Case cases[] = {
        {"unset: the owner types the passcode", Json::object(), std::string("enter password")},
        {"success", Json{{"fingerprintAnswer", "success"}}, std::string("success")},
        {"failed", Json{{"fingerprintAnswer", "failed"}}, std::string("failed")},
        {"no support", Json{{"fingerprintAnswer", "Does not support touch id"}},
         std::string("Does not support touch id")},
        {"other text", Json{{"fingerprintAnswer", "locked out"}}, std::string("locked out")},
        {"no response", Json{{"fingerprintAnswer", nullptr}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_settings(c.settings);
        int calls = 0;
        // Filled beforehand, because an empty optional is itself one of the expected answers and
        // would otherwise look the same as no call.
        std::optional<std::string> got = std::string("not called");
        ASSERT_TRUE(
            fingerprint_prompt("Use Touch ID to login to Pelun X.", [&](const std::optional<std::string>& r) {
                ++calls;
                got = r;
            }));
        EXPECT_EQ(calls, 0);
        advance(500);
        // The callback must run once only, as a second run would handle the same login twice.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, c.response);
    }
    EXPECT_EQ(last_fingerprint_reason(), "Use Touch ID to login to Pelun X.");
}

// ---- credential store -------------------------------------------------------------

class CredentialsTest : public DeviceFixture {};

TEST_F(CredentialsTest, SetGetDeleteInAPrivateFileOutsideTheDocuments) {
    CredentialStore store = credentials();
    EXPECT_FALSE(store.get("dropbox_token").has_value());
    ASSERT_TRUE(store.set("dropbox_token", "t0k3n"));
    ASSERT_TRUE(store.set("dropbox_secret", "s3cr3t"));
    EXPECT_EQ(store.get("dropbox_token"), "t0k3n");

    // The file lies outside the documents folder and only its owner may read it.
    fs::path file = store.path();
    // A relative path that starts with .. leaves the documents folder, and an empty one means that
    // no relative path leads there.
    auto rel = fs::relative(file, docs());
    EXPECT_TRUE(rel.empty() || *rel.begin() == "..") << file;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask keeps the nine permission bits, as st_mode also holds the kind of file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The value can be found in the file as plain text, which gives the search through the
    // documents its meaning: a copy there would be found the same way.
    EXPECT_EQ(slurp(file).find("t0k3n") != std::string::npos, true);
    for (const auto& entry : fs::recursive_directory_iterator(docs()))
        EXPECT_EQ(slurp(entry.path()).find("t0k3n"), std::string::npos) << entry.path();

    // A new store over the same file (a restart) still knows them.
    CredentialStore again = credentials();
    EXPECT_EQ(again.get("dropbox_secret"), "s3cr3t");
    ASSERT_TRUE(again.remove("dropbox_secret"));
    EXPECT_TRUE(again.remove("dropbox_secret")) << "deleting a missing key is no error";
    // Asks a new store object, so the removal must have reached the file and not just the memory
    // of the store that did it.
    EXPECT_FALSE(credentials().get("dropbox_secret").has_value());
    EXPECT_EQ(credentials().get("dropbox_token"), "t0k3n");
    // An empty key is refused and stores nothing.
    EXPECT_FALSE(store.set("", "x"));

    // Replacing the file keeps its mode.
    ASSERT_TRUE(store.set("dropbox_token", "new"));
    // The mode is read again, because a newly written file that takes the old one's place brings
    // its own mode with it.
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CredentialsTest, ADamagedStoreReadsEmpty) {
    CredentialStore store(root().string() + "/keys/credentials.json");
    // Made by hand, since the damaged file has to be there before the store writes for the first
    // time.
    fs::create_directories(root() / "keys");
    std::ofstream(store.path()) << "[1, 2";
    // An unreadable store has no keys, so the app sees it as not logged in rather than as a
    // failure.
    EXPECT_FALSE(store.get("x").has_value());
    // Writing starts a new file in place of the damaged one, so one bad file does not block the
    // store for good.
    ASSERT_TRUE(store.set("x", "y"));
    EXPECT_EQ(store.get("x"), "y");
}

} // namespace
