/*
 * Tests of the desktop window. The window test starts its own virtual X
 * server, opens pelun on it, clicks the start screen's button with xdotool
 * and reads pelun's output to see that the start screen got the tap; then it
 * presses Esc, which an Android app does not handle, so pelun must leave.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// The environment of this process with some variables replaced or removed
// (an empty value removes the variable).
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name))
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty())
            env.push_back(name + "=" + value);
    return env;
}

// A child process that is ended and reaped when the object goes.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool start(std::vector<std::string> args, const std::vector<std::string>& env,
               const fs::path& out_file = {}, const fs::path& err_file = {}) {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_copy = env;
        std::vector<char*> envp;
        for (auto& e : env_copy)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (!out_file.empty())
            posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        if (!err_file.empty())
            posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        int rc = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            m_pid = -1;
        return m_pid > 0;
    }

    pid_t pid() const { return m_pid; }

    // Waits for the child to end; its exit status, or -1 on a timeout or a signal.
    int wait_for(std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (m_pid > 0) {
            int status = 0;
            pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > until)
                return -1;
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    void stop() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        if (wait_for(3s) == -1 && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

  private:
    pid_t m_pid = -1;
};

// Runs a short command line and returns what it printed.
std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    ::pclose(pipe);
    return out;
}

// A virtual X server of this test alone, on a display number it picks itself.
class VirtualDisplay {
  public:
    bool start(std::string& error) {
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe";
            return false;
        }
        bool started = m_server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       "1280x1024x24", "-nolisten", "tcp"},
                                      environment_with({}));
        ::close(fds[1]);
        if (!started) {
            ::close(fds[0]);
            error = "Xvfb did not start";
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (::poll(&p, 1, 200) > 0) {
                char c = 0;
                ssize_t n = ::read(fds[0], &c, 1);
                if (n <= 0 || c == '\n')
                    break;
                number += c;
            }
        }
        ::close(fds[0]);
        if (number.empty()) {
            error = "Xvfb gave no display number";
            return false;
        }
        m_name = ":" + number;
        return true;
    }
    const std::string& name() const { return m_name; }

  private:
    Child m_server;
    std::string m_name;
};

bool wait_for_text(const fs::path& file, const std::string& text, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (read_file(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The environment of a pelun window on the virtual display. SDL draws in
// software and shows the result without OpenGL: a virtual X server has no
// graphics card, and Mesa's software driver leaks at exit, which the
// sanitizer build would report as ours.
std::vector<std::string> window_environment(const VirtualDisplay& display) {
    return environment_with({{"DISPLAY", display.name()},
                             {"WAYLAND_DISPLAY", ""},
                             {"SDL_RENDER_DRIVER", "software"},
                             {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"PELUN_START", "plain"}});
}

// The id of the pelun window once it shows ("" when none came); x is the
// "DISPLAY=... " prefix of the commands.
std::string find_window(const std::string& x) {
    std::string window =
        output_of(x + "timeout 20 xdotool search --sync --onlyvisible --name '^Pelun$' 2>/dev/null");
    return window.substr(0, window.find('\n'));
}

// The window's X, Y, WIDTH and HEIGHT as xdotool tells them.
std::map<std::string, double> window_geometry(const std::string& x, const std::string& window) {
    std::map<std::string, double> geometry;
    std::istringstream lines(output_of(x + "xdotool getwindowgeometry --shell " + window));
    std::string line;
    while (std::getline(lines, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            geometry[line.substr(0, eq)] = std::atof(line.substr(eq + 1).c_str());
    return geometry;
}

} // namespace

TEST(Window, TakesAClickAndLeavesOnEscape) {
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed, so no virtual X server can run";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is missing; `make deps` installs it";

    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(error)) << error;
    const std::string x = "DISPLAY=" + display.name() + " ";

    testsupport::TempFolder dir{"pelun-window-test"};
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    Child pelun;
    ASSERT_TRUE(pelun.start({PELUN_BINARY, "--docs", (dir / "docs").string()}, window_environment(display),
                            out, err));

    const std::string window = find_window(x);
    ASSERT_FALSE(window.empty()) << "no pelun window appeared; stderr:\n" << read_file(err);

    // Where the button's middle is in the window: the device's 1080 x 2160
    // screen is scaled to fit and centred, and the canvas is 768 x 1024.
    std::map<std::string, double> geometry = window_geometry(x, window);
    const double ww = geometry["WIDTH"], wh = geometry["HEIGHT"];
    ASSERT_GT(ww, 0);
    ASSERT_GT(wh, 0);
    const double scale = std::min(ww / 1080, wh / 2160);
    const double left = (ww - 1080 * scale) / 2, top = (wh - 2160 * scale) / 2;
    const long cx = std::lround(left + 384.0 * 1080 / 768 * scale);
    const long cy = std::lround(top + 594.0 * 2160 / 1024 * scale);

    bool tapped = false;
    for (int attempt = 0; attempt < 3 && !tapped; ++attempt) {
        output_of(x + "xdotool mousemove --window " + window + " " + std::to_string(cx) + " " +
                  std::to_string(cy) + " click 1");
        tapped = wait_for_text(err, "start screen: button tapped (", 5s);
    }
    EXPECT_TRUE(tapped) << "stdout:\n" << read_file(out) << "stderr:\n" << read_file(err);

    // Esc is the back key; the start screen leaves it to the platform, and
    // on Android that ends the app.
    output_of(x + "timeout 5 xdotool windowfocus --sync " + window + " 2>/dev/null");
    output_of(x + "xdotool key Escape");
    int status = pelun.wait_for(10s);
    EXPECT_EQ(status, 0) << "pelun did not leave on Esc; stderr:\n" << read_file(err);
}

TEST(Window, F8TurnsTheWindowOnTheScreenAtALegibleScale) {
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed, so no virtual X server can run";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is missing; `make deps` installs it";

    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(error)) << error;
    const std::string x = "DISPLAY=" + display.name() + " ";

    testsupport::TempFolder dir{"pelun-window-turn"};
    const fs::path err = dir / "stderr.txt";
    Child pelun;
    ASSERT_TRUE(
        pelun.start({PELUN_BINARY, "--docs", (dir / "docs").string()}, window_environment(display), {}, err));
    const std::string window = find_window(x);
    ASSERT_FALSE(window.empty()) << "no pelun window appeared; stderr:\n" << read_file(err);
    auto geometry = [&] { return window_geometry(x, window); };
    const auto upright = geometry();
    ASSERT_GT(upright.at("HEIGHT"), upright.at("WIDTH"));
    // The phone's 1080 x 2160 pixels, scaled to fit the window.
    const double upright_scale = std::min(upright.at("WIDTH") / 1080, upright.at("HEIGHT") / 2160);

    output_of(x + "timeout 5 xdotool windowfocus --sync " + window + " 2>/dev/null");
    output_of(x + "xdotool key F8");
    std::map<std::string, double> turned;
    for (int i = 0; i < 100; ++i) {
        turned = geometry();
        if (turned["WIDTH"] > turned["HEIGHT"])
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(turned["WIDTH"], turned["HEIGHT"]) << "the window did not turn; stderr:\n" << read_file(err);
    // The whole window lies on the 1280 x 1024 screen ...
    EXPECT_GE(turned["X"], 0);
    EXPECT_GE(turned["Y"], 0);
    EXPECT_LE(turned["X"] + turned["WIDTH"], 1280);
    EXPECT_LE(turned["Y"] + turned["HEIGHT"], 1024);
    // ... and shows the turned screen no smaller than the upright one.
    const double turned_scale = std::min(turned["WIDTH"] / 2160, turned["HEIGHT"] / 1080);
    EXPECT_GE(turned_scale, upright_scale - 0.01);

    output_of(x + "xdotool key Escape");
    EXPECT_EQ(pelun.wait_for(10s), 0) << "stderr:\n" << read_file(err);
}

// A window run that ends because its X server went away takes its own
// temporary folder with it, as every other way out does.
TEST(Window, AVanishedXServerLeavesNoTemporaryFolder) {
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed, so no virtual X server can run";
    ASSERT_TRUE(on_path("xdotool")) << "xdotool is missing; `make deps` installs it";
    testsupport::TempFolder dir{"pelun-window-test"};
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    fs::create_directories(dir / "tmp");
    auto display = std::make_unique<VirtualDisplay>();
    std::string error;
    ASSERT_TRUE(display->start(error)) << error;
    const std::string x = "DISPLAY=" + display->name() + " ";
    // No documents folder named: the app takes the default one below its
    // own data folder here, and a temporary folder of its own.
    Child pelun;
    ASSERT_TRUE(pelun.start({PELUN_BINARY},
                            environment_with({{"DISPLAY", display->name()},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"XDG_DATA_HOME", (dir / "data").string()},
                                              {"TMPDIR", (dir / "tmp").string()},
                                              {"SDL_RENDER_DRIVER", "software"},
                                              {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"PELUN_START", "plain"}}),
                            out, err));
    const fs::path temporary = dir / "tmp" / ("pelun-" + std::to_string(pelun.pid()));
    std::string window =
        output_of(x + "timeout 20 xdotool search --sync --onlyvisible --name '^Pelun$' 2>/dev/null");
    ASSERT_FALSE(window.empty()) << "no pelun window appeared; stderr:\n" << read_file(err);
    EXPECT_TRUE(fs::is_directory(temporary)) << temporary;

    display.reset(); // the X server goes away
    const int status = pelun.wait_for(20s);
    EXPECT_NE(status, -1) << "pelun did not end with its X server; stderr:\n" << read_file(err);
    EXPECT_FALSE(fs::exists(temporary)) << temporary << " is left behind; stderr:\n" << read_file(err);
}

// Without any display the desktop app says how to run headless.
TEST(Window, WithoutADisplayItExplainsHeadless) {
    testsupport::TempFolder dir{"pelun-window-test"};
    const fs::path err = dir / "stderr.txt";
    Child pelun;
    ASSERT_TRUE(pelun.start({PELUN_BINARY, "--docs", (dir / "docs").string()},
                            environment_with({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), dir / "out.txt",
                            err));
    EXPECT_EQ(pelun.wait_for(20s), 1);
    std::string message = read_file(err);
    EXPECT_NE(message.find("no display found"), std::string::npos) << message;
    EXPECT_NE(message.find("--headless --script"), std::string::npos) << message;
}
