#pragma once
/*
 * A file-size limit for the whole test process, so that writes fail the way
 * they do on a full disk. The limit also applies to the process's own
 * standard streams when they go to a file (a log the test runner keeps, or
 * the file behind a captured stderr): a line written while it holds fails,
 * and the failure sticks to the stream (std::cerr's badbit, the C stream's
 * error flag), which would silence every later message of the run. The guard
 * therefore gives back the streams' state together with the limit and the
 * signal disposition.
 */
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/resource.h>

namespace test_support {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_cout_state(std::cout.rdstate()), m_cerr_state(std::cerr.rdstate()),
          m_clog_state(std::clog.rdstate()), m_stdout_error(std::ferror(stdout) != 0),
          m_stderr_error(std::ferror(stderr) != 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() { release(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit took effect.
    bool active() const { return m_set && !m_released; }

    // Lifts the limit before the end of the scope; later calls do nothing.
    void release() {
        if (m_released)
            return;
        m_released = true;
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_old_handler);
        if (!m_stdout_error)
            std::clearerr(stdout);
        if (!m_stderr_error)
            std::clearerr(stderr);
        std::cout.clear(m_cout_state);
        std::cerr.clear(m_cerr_state);
        std::clog.clear(m_clog_state);
    }

  private:
    std::ios_base::iostate m_cout_state;
    std::ios_base::iostate m_cerr_state;
    std::ios_base::iostate m_clog_state;
    bool m_stdout_error;
    bool m_stderr_error;
    rlimit m_old{};
    void (*m_old_handler)(int) = nullptr;
    bool m_set = false;
    bool m_released = false;
};

} // namespace test_support
