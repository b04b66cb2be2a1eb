/*
 * The app's folders, system.pathForFile and the file operations on them.
 */
#include "platform/device/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

Folders& folders() {
    static Folders f{default_resource_dir(), default_documents_dir(),
                     (fs::temp_directory_path() / "pelun").string()};
    return f;
}

namespace {

bool create_private_folders(const fs::path& path, std::error_code& ec);

constexpr fs::perms k_shared = fs::perms::group_all | fs::perms::others_all;

// Takes group's and others' access away from a file or folder (a symbolic
// link is left as it is: its target may lie anywhere).
void close_to_others(const fs::path& path, fs::file_status status) {
    if (status.type() != fs::file_type::regular && status.type() != fs::file_type::directory)
        return;
    if ((status.permissions() & k_shared) == fs::perms::none)
        return;
    std::error_code ec;
    fs::permissions(path, k_shared, fs::perm_options::remove, ec);
}

bool is_default_documents(const std::string& path) {
    std::error_code ec;
    return path == default_documents_dir() || fs::equivalent(path, default_documents_dir(), ec);
}

// The documents and temporary folders hold the diary, its backups and the
// photos: only the user may enter them, whatever the umask. A folder that is
// made here is made so; the app's own default documents folder, and every
// file and folder in it, left open by an earlier version (photos, mails and
// pictures written under the umask), is closed. A folder that someone named
// with --docs and that exists already keeps its mode: it may be anything.
void make_private_folder(const std::string& path) {
    if (path.empty())
        return;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        create_private_folders(path, ec);
        return;
    }
    if (!is_default_documents(path) || !fs::is_directory(fs::symlink_status(path, ec)))
        return;
    close_to_others(path, fs::symlink_status(path, ec));
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sec;
        close_to_others(it->path(), it->symlink_status(sec));
    }
}

} // namespace

void set_folders(const std::string& resource, const std::string& documents, const std::string& temporary) {
    auto& f = folders();
    f.resource = resource;
    f.documents = documents;
    f.temporary = temporary;
    make_private_folder(documents);
    make_private_folder(temporary);
}

std::string default_documents_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "pelun").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / "pelun").string();
}

std::string default_resource_dir() {
    if (const char* dir = std::getenv("PELUN_RESOURCES"); dir && *dir)
        return dir;
#ifdef PELUN_RESOURCE_DIR
    return PELUN_RESOURCE_DIR;
#else
    return "resources";
#endif
}

std::string path_for_file(const std::string& name, Folder folder) {
    const auto& f = folders();
    const std::string& base = folder == Folder::Resource    ? f.resource
                              : folder == Folder::Documents ? f.documents
                                                            : f.temporary;
    if (name.empty())
        return base;
    fs::path rel(name);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return {};
    for (const auto& part : rel)
        if (part == "..")
            return {};
    return (fs::path(base) / rel).string();
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

void log_line(const std::string& service, const std::string& message) {
    std::cerr << "pelun: " << service << ": " << message << std::endl;
}

const char* to_string(EntryKind kind) {
    switch (kind) {
    case EntryKind::file:
        return "file";
    case EntryKind::directory:
        return "directory";
    case EntryKind::other:
        break;
    }
    return "other";
}

namespace {

// A file descriptor that closes itself.
class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close itself succeeded (it can
    // report a deferred write error).
    bool close() {
        if (m_fd < 0)
            return true;
        int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

  private:
    int m_fd;
};

FileResult fail(const std::string& what, const std::string& path, int err) {
    std::string message = what + " \"" + path + "\": " + std::strerror(err);
    log_line("files", message);
    return FileResult::failure(message, fault_of_errno(err));
}

FileResult refused(const std::string& name) {
    std::string message = "the name \"" + name + "\" leaves its folder and is refused";
    log_line("files", message);
    return FileResult::failure(message);
}

bool write_all(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a folder and its missing parents, each new one for the user alone.
bool create_private_folders(const fs::path& path, std::error_code& ec) {
    ec.clear();
    if (path.empty() || fs::is_directory(path, ec))
        return true;
    if (path.has_parent_path() && path.parent_path() != path)
        if (!create_private_folders(path.parent_path(), ec))
            return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    ec.clear();
    return true;
}

FileResult make_parent(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty())
        return FileResult::success();
    std::error_code ec;
    if (!create_private_folders(parent, ec))
        return fail("cannot create the folder of", path, ec.value());
    return FileResult::success();
}

double to_epoch(fs::file_time_type t) {
    using namespace std::chrono;
    auto sys = file_clock::to_sys(t);
    return duration<double>(sys.time_since_epoch()).count();
}

} // namespace

FolderClaim claim_documents_folder() {
    // The descriptor stays open for the life of the process: closing it
    // would let go of the lock. A claim made again (a test that moves the
    // folders) gives up the one before.
    static int held = -1;
    if (held >= 0) {
        ::close(held);
        held = -1;
    }
    const std::string path = path_for_file("pelun.lock", Folder::Documents);
    if (path.empty())
        return FolderClaim::failed;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        log_line("files",
                 "cannot open the lock of the documents folder: " + std::string(std::strerror(errno)));
        return FolderClaim::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return FolderClaim::in_use;
        log_line("files", "cannot lock the documents folder: " + std::string(std::strerror(err)));
        return FolderClaim::failed;
    }
    held = fd;
    return FolderClaim::taken;
}

FileFault fault_of_errno(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FileFault::no_space;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileFault::no_permission;
    default:
        return FileFault::other;
    }
}

FileResult write_file_at(const std::string& path, const std::string& contents, unsigned mode,
                         MissingFolders missing) {
    if (path.empty())
        return FileResult::failure("no file name");
    if (missing == MissingFolders::make)
        if (auto r = make_parent(path); !r)
            return r;
    // The new contents go to a temporary file beside the target, which then
    // replaces the target in one step.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (!fd.valid())
        return fail("cannot write", path, errno);
    if (!write_all(fd.get(), contents) || ::fsync(fd.get()) != 0) {
        int err = errno;
        fd.close();
        ::unlink(tmp.c_str());
        return fail("cannot write", path, err);
    }
    // The mode asked for holds even under a permissive umask.
    ::fchmod(fd.get(), static_cast<mode_t>(mode));
    if (!fd.close()) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot write", path, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail("cannot replace", path, err);
    }
    return FileResult::success();
}

FileResult read_file_at(const std::string& path, std::string& contents) {
    contents.clear();
    if (path.empty())
        return FileResult::failure("no file name");
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return fail("cannot read", path, errno);
    struct stat st {};
    const bool stated = ::fstat(fd.get(), &st) == 0;
    if (stated && S_ISDIR(st.st_mode))
        return fail("cannot read", path, EISDIR);
    // Room for the whole file at once: grown a piece at a time, a large
    // file would leave every smaller buffer before it behind in memory.
    if (stated && S_ISREG(st.st_mode) && st.st_size > 0)
        contents.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            contents.clear();
            return fail("cannot read", path, err);
        }
        if (n == 0)
            break;
        contents.append(buf, static_cast<std::size_t>(n));
    }
    return FileResult::success();
}

FileResult read_file(const std::string& name, Folder folder, std::string& contents) {
    std::string path = path_for_file(name, folder);
    if (path.empty()) {
        contents.clear();
        return refused(name);
    }
    return read_file_at(path, contents);
}

FileResult write_file(const std::string& name, Folder folder, const std::string& contents) {
    if (name.empty())
        return FileResult::failure("no file name");
    std::string path = path_for_file(name, folder);
    if (path.empty())
        return refused(name);
    return write_file_at(path, contents);
}

FileResult append_file(const std::string& name, Folder folder, const std::string& contents) {
    if (name.empty())
        return FileResult::failure("no file name");
    std::string path = path_for_file(name, folder);
    if (path.empty())
        return refused(name);
    if (auto r = make_parent(path); !r)
        return r;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (!fd.valid())
        return fail("cannot append to", path, errno);
    struct stat before {};
    ::fstat(fd.get(), &before);
    if (!write_all(fd.get(), contents) || !fd.close()) {
        int err = errno;
        // Take back a partial line, so that the file keeps only whole appends.
        if (::truncate(path.c_str(), before.st_size) != 0)
            log_line("files", "cannot take back a partial append to \"" + path + "\"");
        return fail("cannot append to", path, err);
    }
    return FileResult::success();
}

std::optional<std::uintmax_t> file_size(const std::string& name, Folder folder) {
    std::string path = path_for_file(name, folder);
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    auto size = fs::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return size;
}

FileResult list_folder(const std::string& name, Folder folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string path = path_for_file(name, folder);
    if (path.empty())
        return refused(name);
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec)
        return fail("cannot list", path, ec.value());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        FolderEntry e;
        e.name = it->path().filename().string();
        std::error_code sec;
        auto status = it->status(sec);
        e.kind = fs::is_directory(status)      ? EntryKind::directory
                 : fs::is_regular_file(status) ? EntryKind::file
                                               : EntryKind::other;
        if (e.kind == EntryKind::file)
            e.size = it->file_size(sec);
        auto mtime = it->last_write_time(sec);
        if (!sec)
            e.modified = to_epoch(mtime);
        entries.push_back(std::move(e));
    }
    if (ec) {
        entries.clear();
        return fail("cannot list", path, ec.value());
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return FileResult::success();
}

FileResult make_folder(const std::string& name, Folder folder) {
    std::string path = path_for_file(name, folder);
    if (path.empty())
        return refused(name);
    std::error_code ec;
    if (!create_private_folders(path, ec))
        return fail("cannot create the folder", path, ec.value());
    if (!fs::is_directory(path, ec))
        return fail("cannot create the folder", path, EEXIST);
    return FileResult::success();
}

FileResult remove_file(const std::string& name, Folder folder) {
    if (name.empty())
        return FileResult::failure("no file name");
    std::string path = path_for_file(name, folder);
    if (path.empty())
        return refused(name);
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        return fail("cannot remove", path, ec.value());
    return FileResult::success();
}

FileResult rename_file(const std::string& from, const std::string& to, Folder folder) {
    if (from.empty() || to.empty())
        return FileResult::failure("no file name");
    std::string src = path_for_file(from, folder);
    if (src.empty())
        return refused(from);
    std::string dst = path_for_file(to, folder);
    if (dst.empty())
        return refused(to);
    if (auto r = make_parent(dst); !r)
        return r;
    if (::rename(src.c_str(), dst.c_str()) != 0)
        return fail("cannot rename", src, errno);
    // The file keeps the mode it had under its old name; in the app's
    // folders it is the user's alone, also when it came from elsewhere.
    std::error_code ec;
    close_to_others(dst, fs::symlink_status(dst, ec));
    return FileResult::success();
}

} // namespace platform
