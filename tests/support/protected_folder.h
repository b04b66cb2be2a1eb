#pragma once
/*
 * A folder in which no entry can be made, removed or renamed while the
 * guard lives, the way a read-only documents folder behaves: the
 * directory's write permission is taken away, and for the superuser, whom
 * permissions do not stop, the file system's immutable flag is set on it.
 * The files inside keep their contents and can still be read and written.
 * Tests skip the case when neither can be done here.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace test_support {

class ProtectedFolder {
  public:
    explicit ProtectedFolder(const std::string& path) : m_path(path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            return;
        m_mode = st.st_mode & 07777;
        if (geteuid() == 0) {
            int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd < 0)
                return;
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                m_flags = flags;
                flags |= FS_IMMUTABLE_FL;
                m_immutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            close(fd);
            m_active = m_immutable;
        } else {
            m_chmod = chmod(path.c_str(), 0555) == 0;
            m_active = m_chmod;
        }
    }
    ~ProtectedFolder() { release(); }
    ProtectedFolder(const ProtectedFolder&) = delete;
    ProtectedFolder& operator=(const ProtectedFolder&) = delete;

    bool active() const { return m_active; }

    void release() {
        if (m_immutable) {
            int fd = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd >= 0) {
                ioctl(fd, FS_IOC_SETFLAGS, &m_flags);
                close(fd);
            }
            m_immutable = false;
        }
        if (m_chmod) {
            chmod(m_path.c_str(), m_mode);
            m_chmod = false;
        }
        m_active = false;
    }

  private:
    std::string m_path;
    mode_t m_mode = 0755;
    int m_flags = 0;
    bool m_immutable = false;
    bool m_chmod = false;
    bool m_active = false;
};

} // namespace test_support
