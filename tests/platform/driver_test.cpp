/*
 * Tests of the headless driver. Most cases run scripts through the real
 * pelun binary, the way scenarios and people use it, and check the exit
 * status and what it printed; the rest run scripts in this process against
 * a display tree built by the test, to reach cases the start screen cannot
 * show (texts off the screen, hidden or covered) and to plug a service
 * command into the registry.
 */
#include "platform/backends/driver.h"
#include "platform/backends/launch.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare environ. run_pelun hands it to posix_spawn, so a
// variable set with setenv in this test process, such as PELUN_START or PELUN_ANALYTICS_URL,
// reaches the child.
extern char** environ;

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Binary mode keeps PNG bytes as they are. A file that cannot be opened gives an empty string
// instead of an error, so a caller notices a missing file when its own checks on the contents
// fail; png_size, for one, rejects it as too short.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The status stays -1 when pelun could not be started or was ended by a signal. The cases expect
// 0, 1 or 2, so neither can pass for an expected result.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// What pelun starts: the plain start screen or the whole app.
enum class Start { plain, app };

// Runs pelun with the given arguments; the script goes in as a file, or on
// standard input when the arguments say "--script -".
RunResult run_pelun(const testsupport::TempFolder& dir, const std::string& script,
                    std::vector<std::string> args, Start start = Start::plain) {
    // The script and the captured output lie directly in the test's folder, next to the "docs"
    // folder that the arguments name. Nothing here creates "docs"; FoldersAreCreated relies on
    // that.
    const fs::path script_file = dir / "script.pls";
    const fs::path out_file = dir / "stdout.txt";
    const fs::path err_file = dir / "stderr.txt";
    {
        // The inner block closes the stream before pelun is started. Without it the text could
        // still sit in the stream's buffer, and the child would read an empty or cut-off script.
        std::ofstream s(script_file, std::ios::binary);
        s << script;
    }
    // An argument that is exactly "SCRIPT" becomes the path of the script file, which a test
    // cannot know when it writes its list. The vector came in by value, so the caller's table row
    // keeps the placeholder.
    for (auto& a : args)
        if (a == "SCRIPT")
            a = script_file.string();
    std::vector<std::string> all = {PELUN_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings held by "all". That vector must not change or go away
    // until posix_spawn has returned, since growing it could move the strings.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    // The argument list must end with a null pointer; posix_spawn gets no count and would
    // otherwise read past the end of the vector.
    argv.push_back(nullptr);

    // Most cases drive the plain start screen, not the app.
    if (start == Start::plain)
        setenv("PELUN_START", "plain", 1);
    else
        unsetenv("PELUN_START");
    // The script file is opened as standard input in every run, which is what lets "--script -"
    // work without a pipe. Output and errors go to two files, so a talkative child cannot stall on
    // a full pipe while this process is waiting for it, and the tests can check the two streams
    // apart.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, script_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult result;
    // posix_spawn returns the error number itself, with 0 for success. It takes argv[0] as a path
    // and does not search PATH, so PELUN_BINARY has to name the file. On an error there is no
    // child to wait for, hence the early return with a message in err.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.err = "could not start " + all[0];
        return result;
    }
    int wstatus = 0;
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first; a crash
    // leaves the status at -1. Waiting also comes before reading the two files, which are complete
    // only once the child has ended.
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    return result;
}

// The usual headless arguments around a script file.
std::vector<std::string> headless(const testsupport::TempFolder& dir, std::vector<std::string> more = {}) {
    // The fixed local time keeps anything that depends on the date the same on each run. Further
    // options go at the end, after complete option and value pairs, so a test can add "--device",
    // "iphone" without disturbing the ones here.
    std::vector<std::string> args = {
        "--headless", "--script", "SCRIPT", "--docs", (dir / "docs").string(), "--now", "2026-01-15 10:00"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Reads the size from the fixed start of a PNG file: 8 bytes of signature, 4 of chunk length, the
// name IHDR at byte 12, then width at 16 and height at 20. These 24 bytes are the least that is
// needed. On false, width and height keep the values they had.
bool png_size(const fs::path& file, int& width, int& height) {
    std::string data = read_file(file);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG numbers have the highest byte first. The bytes 00 00 04 38 give 4 * 256 + 56 = 1080. The
    // casts to unsigned char matter where char is signed: a byte above 127 would turn negative and
    // spoil the bits above it. The caller has checked the length, so at + 3 is 23 at most.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(data[at]) << 24) |
               (static_cast<unsigned char>(data[at + 1]) << 16) |
               (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
    };
    width = static_cast<int>(be32(16));
    height = static_cast<int>(be32(20));
    return true;
}

} // namespace

// Scripts against the start screen, through the binary: what they expect of
// the exit status and of what was printed.
TEST(DriverBinary, ScriptsOnTheStartScreen) {
    // One row is one run of the binary. Status 0 means that the script went through or the app
    // left on its own, 1 that a command failed while running. Text in in_err does not imply
    // failure: the app's own lines go to standard error too, as in the row that expects "button
    // tapped (1)" with status 0.
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> options;
        int status;
        std::string in_out; // must appear in standard output
        std::string in_err; // must appear in standard error
    };
    // Some rows prove their point by contrast. "key back" is followed by an expectation that
    // cannot hold: on Android the run still ends with 0, so the second line was not reached, while
    // on the iPhone the same script goes on and fails there with 1. In the same way, taps at 60
    // 594 and on the button tell a miss from a hit.
    const std::vector<Case> cases = {
        {"texts that are there",
         "expect text \"Pelun\"\nexpect text \"A diary for your cycle\"\n",
         {},
         0,
         "",
         ""},
        {"a text that is not there names what was asked and what was there",
         "expect text \"Pelun\"\nexpect text \"Welcome\"\n",
         {},
         1,
         "",
         "script.pls:2: expect text \"Welcome\""},
        {"the failure lists the texts on screen",
         "expect text \"Welcome\"\n",
         {},
         1,
         "",
         "\"Nothing tapped yet\""},
        {"expect no text fails on a text that is there",
         "expect no text \"Pelun\"\n",
         {},
         1,
         "",
         "\"Pelun\" is on screen"},
        {"tap on a text changes the status line",
         "tap \"Tap here\"\nexpect text \"Tapped once\"\nexpect no text \"Nothing tapped yet\"\n",
         {},
         0,
         "",
         "start screen: button tapped (1)"},
        {"tap on a text that is not there", "tap \"Go\"\n", {}, 1, "", "no visible text on screen is \"Go\""},
        {"tap beside the button", "tap 60 594\nexpect text \"Nothing tapped yet\"\n", {}, 0, "", ""},
        {"a drag off the button is no tap",
         "drag 384 594 384 950 250\nexpect text \"Nothing tapped yet\"\n",
         {},
         0,
         "",
         ""},
        {"a long press is a tap", "press 384 594 800\nexpect text \"Tapped once\"\n", {}, 0, "", ""},
        {"comments and blank lines",
         "# a comment\n\n  expect text \"Pelun\"   # and another\n",
         {},
         0,
         "",
         ""},
        {"an unhandled back key on Android leaves the app",
         "key back\nexpect text \"not reached\"\n",
         {},
         0,
         "",
         "the back key was not handled"},
        {"phones without a back key stay",
         "key back\nexpect text \"not reached\"\n",
         {"--device", "iphone"},
         1,
         "",
         "expect text \"not reached\""},
        {"other keys pass", "key menu\nkey end\nexpect text \"Pelun\"\n", {}, 0, "", ""},
        {"system events and turns",
         "suspend\nwait 100\nresume\nrotate landscapeRight\nrotate portrait\nsettle\n",
         {},
         0,
         "",
         ""},
        {"no scene manager yet", "expect scene pelun\n", {}, 1, "", "no scene manager"},
        {"print scene without a scene manager", "print scene\n", {}, 1, "", "no scene manager"},
        {"alert with no alert open", "alert 1\n", {}, 1, "", "no alert open"},
        {"expect alert with no alert open",
         "expect alert \"Error\"\n",
         {},
         1,
         "",
         "no alert open (expected \"Error\")"},
        {"print mails with an empty outbox", "print mails\n", {}, 0, "no mails", ""},
        {"expect no file of a file that is not there", "expect no file \"Images/none.jpg\"\n", {}, 0, "", ""},
        {"expect file names the file that is not there",
         "expect file \"Images/none.jpg\"\n",
         {},
         1,
         "",
         "the documents folder holds no file \"Images/none.jpg\""},
        {"expect file outside the documents folder",
         "expect no file \"../secret\"\n",
         {},
         1,
         "",
         "\"../secret\" does not name a file in the documents folder"},
        {"type with no focused text field",
         "type \"hello\"\n",
         {},
         1,
         "",
         "no text field has the keyboard focus"},
        {"location reaches the device's location service", "location 47.37 8.54\n", {}, 0, "", ""},
        {"print notifications lists the plan",
         "print notifications\n",
         {},
         0,
         "no notifications planned",
         ""},
        {"dump lists the visible tree", "dump\n", {}, 0, "text (", ""},
        {"the script from standard input",
         "expect text \"Pelun\"\nexpect text \"Nope\"\n",
         {"--headless", "--script", "-", "--now", "2026-01-15 10:00"},
         1,
         "",
         "<stdin>:2: expect text \"Nope\""},
        {"the simulator shows in the footer",
         "expect text \"Android \u00b7 Pixel 5 \u00b7 1080 \u00d7 2160 \u00b7 simulator\"\n",
         {"--simulator"},
         0,
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir{"pelun-driver-test"};
        std::vector<std::string> args = c.options;
        // A row whose options begin with "--headless" brings its own command line and gets just
        // the documents folder added; the row that reads from standard input needs this, because
        // headless() would name the script file. The other rows are added to the usual arguments.
        // The test for an empty list comes first, as args[0] would otherwise be read from an empty
        // vector.
        if (args.empty() || args[0] != "--headless")
            args = headless(dir, c.options);
        else
            args.insert(args.end(), {"--docs", (dir / "docs").string()});
        RunResult r = run_pelun(dir, c.script, args);
        EXPECT_EQ(r.status, c.status) << "stdout:\n" << r.out << "stderr:\n" << r.err;
        // An empty expectation means that the row says nothing about this stream, not that the
        // stream must be empty.
        if (!c.in_out.empty()) {
            EXPECT_NE(r.out.find(c.in_out), std::string::npos) << r.out;
        }
        if (!c.in_err.empty()) {
            EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
        }
    }
}

// A run of the whole app: its standard output holds the results of "print"
// and nothing else, so that a script's caller can read them as they are;
// the app's own lines go to standard error and the log files.
TEST(DriverBinary, StandardOutputCarriesOnlyWhatIsPrinted) {
    testsupport::TempFolder dir{"pelun-driver-test"};
    // Both this address and the one given with --server are on the loopback interface, so what the
    // app sends to them stays on this machine. The variable is set here because run_pelun passes
    // on this process's environment.
    setenv("PELUN_ANALYTICS_URL", "http://127.0.0.1:9/collect", 1);
    // The script prints the scene before and after leaving the welcome screen. In between and
    // afterwards it taps, drags, suspends and resumes, which gives the app occasions to write
    // lines of its own. The doubled backslash in the button text reaches the script as \n, which
    // the script parser turns into the line break inside the label.
    RunResult r = run_pelun(dir,
                            "wait 3100\nprint scene\ntap \"I'm new to Pelun X,\\nor I would like to restore "
                            "my backup data later.\"\nwait 600\ntap \"OK\"\nwait 600\nsettle\nprint scene\n"
                            "drag 600 300 100 300 300\nwait 600\nsuspend\nresume\nwait 3500\nprint alerts\n",
                            headless(dir, {"--server", "http://127.0.0.1:9"}), Start::app);
    // The variable would otherwise remain in this process and be inherited by the runs of later
    // tests.
    unsetenv("PELUN_ANALYTICS_URL");
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared, not searched, so a single stray line fails the test. The three
    // lines come from the two "print scene" commands and the "print alerts" at the end.
    EXPECT_EQ(r.out, "pelun-welcome\npelun\nno alerts\n") << "stderr:\n" << r.err;
}

// Bad command lines and malformed scripts start nothing and exit with 2.
TEST(DriverBinary, BadCommandLinesAndScripts) {
    // Here args is the command line as the user would type it, without the additions of
    // headless(), since several rows are about arguments that are missing or do not fit together.
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> args; // "SCRIPT" is the script file
        std::string in_err;
    };
    // In the rows with two commands the first is well formed and the second is not. Status 2
    // together with "script.pls:2" shows that a fault further down counts as a malformed script
    // and not as a command that failed while running, which would give 1.
    const std::vector<Case> cases = {
        {"unknown option",
         "",
         {"--headless", "--script", "SCRIPT", "--colour", "red"},
         "unknown option --colour"},
        {"unknown device",
         "",
         {"--headless", "--script", "SCRIPT", "--device", "nokia"},
         "unknown device \"nokia\""},
        {"malformed start time",
         "",
         {"--headless", "--script", "SCRIPT", "--now", "15.01.2026"},
         "--now wants a local time"},
        {"option without its value", "", {"--headless", "--script"}, "--script needs a value"},
        {"an option where a value belongs",
         "",
         {"--headless", "--script", "--device", "ipad"},
         "--script needs a value"},
        {"headless without a script", "", {"--headless"}, "--headless needs --script"},
        {"a script without headless", "", {"--script", "SCRIPT"}, "--script works only with --headless"},
        {"a script that is not there",
         "",
         {"--headless", "--script", "/nonexistent/script.pls"},
         "cannot read the script"},
        {"unknown command",
         "expect text \"Pelun\"\njump 3\n",
         {"--headless", "--script", "SCRIPT"},
         "script.pls:2: jump 3\n  unknown command \"jump\""},
        {"unclosed quote", "tap \"Tap here\n", {"--headless", "--script", "SCRIPT"}, "not closed"},
        {"a key of no device",
         "key menu\nkey volumeUp\n",
         {"--headless", "--script", "SCRIPT"},
         "script.pls:2: key volumeUp\n  unknown key \"volumeUp\" (known: back, menu, end, insert, f13, "
         "enter, "
         "deleteBack)"},
        {"a key name in another case",
         "key Back\n",
         {"--headless", "--script", "SCRIPT"},
         "unknown key \"Back\""},
        {"unknown escape",
         "expect text \"a\\tb\"\n",
         {"--headless", "--script", "SCRIPT"},
         "unknown escape \\t"},
        {"wait without time", "wait\n", {"--headless", "--script", "SCRIPT"}, "usage: wait MS"},
        {"negative wait", "wait -5\n", {"--headless", "--script", "SCRIPT"}, "usage: wait MS"},
        {"tap with an unquoted text", "tap Here\n", {"--headless", "--script", "SCRIPT"}, "usage: tap X Y"},
        {"drag with too few numbers", "drag 1 2 3 4\n", {"--headless", "--script", "SCRIPT"}, "usage: drag"},
        {"unknown orientation", "rotate sideways\n", {"--headless", "--script", "SCRIPT"}, "usage: rotate"},
        {"alert with a bad button", "alert 0\n", {"--headless", "--script", "SCRIPT"}, "usage: alert N"},
        {"print of something unknown",
         "print weather\n",
         {"--headless", "--script", "SCRIPT"},
         "usage: print"},
        {"expect without a kind",
         "expect \"Pelun\"\n",
         {"--headless", "--script", "SCRIPT"},
         "usage: expect"},
        {"expect object with an unquoted name",
         "expect object cell\n",
         {"--headless", "--script", "SCRIPT"},
         "usage: expect"},
        {"expect image with half a point",
         "expect image \"a.png\" at 10\n",
         {"--headless", "--script", "SCRIPT"},
         "usage: expect"},
        {"expect no object without at",
         "expect no object \"cell\" 10 20\n",
         {"--headless", "--script", "SCRIPT"},
         "usage: expect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder dir{"pelun-driver-test"};
        // The documents folder goes in front. One row ends with "--script" and no value; an option
        // added behind it would no longer leave that value missing at the end of the command line.
        std::vector<std::string> args = {"--docs", (dir / "docs").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = run_pelun(dir, c.script, args);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("button tapped"), std::string::npos) << r.out;
    }
}

// Asking for help needs neither --headless nor a script, and the text goes to standard output with
// status 0, unlike the complaints about bad command lines, which go to standard error with 2.
TEST(DriverBinary, HelpExitsCleanly) {
    testsupport::TempFolder dir{"pelun-driver-test"};
    RunResult r = run_pelun(dir, "", {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}

// "shot" writes a PNG at the device's pixel size, turned with the device.
TEST(DriverBinary, ShotHasTheDevicePixelSize) {
    struct Case {
        std::string device;
        std::string turn;
        int width, height;
    };
    // A quarter turn swaps the sides, so the Android screen of 1080 by 2160 gives a picture of
    // 2160 by 1080. Half a turn leaves them alone, which the iPad row with portraitUpsideDown
    // covers. An empty turn leaves the rotate line out of the script.
    const std::vector<Case> cases = {
        {"android", "", 1080, 2160},
        {"iphone", "", 1170, 2532},
        {"iphone8", "", 750, 1334},
        {"ipad", "", 1536, 2048},
        {"android", "landscapeLeft", 2160, 1080},
        {"ipad", "portraitUpsideDown", 1536, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device + " " + c.turn);
        testsupport::TempFolder dir{"pelun-driver-test"};
        const fs::path shot = dir / "screen.png";
        std::string script = c.turn.empty() ? "" : "rotate " + c.turn + "\n";
        script += "shot \"" + shot.string() + "\"\n";
        RunResult r = run_pelun(dir, script, headless(dir, {"--device", c.device}));
        // An ASSERT leaves the whole test function, so the rows after a failing one are not run.
        // It is used here because the size cannot be judged without a picture; the two comparisons
        // below are EXPECT, so that a wrong width does not hide a wrong height.
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        int w = 0, h = 0;
        ASSERT_TRUE(png_size(shot, w, h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST(DriverBinary, ShotIntoAMissingFolderFails) {
    testsupport::TempFolder dir{"pelun-driver-test"};
    // The folders "no" and "such" do not exist. The script itself is well formed, so this is a
    // failure while running, with status 1, and not a malformed script with 2.
    RunResult r =
        run_pelun(dir, "shot \"" + (dir / "no" / "such" / "x.png").string() + "\"\n", headless(dir));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("could not write the PNG file"), std::string::npos) << r.err;
}

TEST(DriverBinary, DumpIntoAFile) {
    testsupport::TempFolder dir{"pelun-driver-test"};
    const fs::path file = dir / "tree.txt";
    // The path is put in quotes so that it stays one word of the script even if the temporary
    // folder has a space in its name.
    RunResult r = run_pelun(dir, "dump \"" + file.string() + "\"\n", headless(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string tree = read_file(file);
    // The checks look for three things: a group, a rounded rectangle and the title text in quotes.
    // They do not fix the order or the numbers, so moving something on the start screen leaves
    // this test passing.
    EXPECT_NE(tree.find("group ("), std::string::npos) << tree;
    EXPECT_NE(tree.find("roundedRect ("), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"Pelun\""), std::string::npos) << tree;
}

// The documents folder is created, with the temporary folder beside it.
TEST(DriverBinary, FoldersAreCreated) {
    testsupport::TempFolder dir{"pelun-driver-test"};
    // The script does nothing with files, so both folders must come from starting up. The name of
    // the temporary one is that of the documents folder with "-tmp" added: "docs" gives
    // "docs-tmp".
    RunResult r = run_pelun(dir, "wait 10\n", headless(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "docs"));
    EXPECT_TRUE(fs::is_directory(dir / "docs-tmp"));
}

// Splitting lines into words: quotes, escapes and comments.
TEST(DriverScript, WordsQuotesAndComments) {
    struct Case {
        std::string line;
        // The flag has to survive the parser because quotes change the meaning: tap "12" looks for
        // a text, while a bare 12 is a number, and a bare lg_today is a language key where
        // "lg_today" is the text itself.
        std::vector<std::pair<std::string, bool>> words; // text, quoted
    };
    // These strings pass through two rounds of escapes, first C++ and then the script. The third
    // row is the script word "a\"b\\c\nd", which must come out as a, quote, b, backslash, c, line
    // break, d. The last row ends in a carriage return, as in a file with Windows line ends, and
    // it must not stick to 16.5.
    const std::vector<Case> cases = {
        {"tap 10 20", {{"tap", false}, {"10", false}, {"20", false}}},
        {"  tap\t\"Save\"  ", {{"tap", false}, {"Save", true}}},
        {"type \"a\\\"b\\\\c\\nd\"", {{"type", false}, {"a\"b\\c\nd", true}}},
        {"expect text \"# not a comment\" # a comment",
         {{"expect", false}, {"text", false}, {"# not a comment", true}}},
        {"expect text \"\"", {{"expect", false}, {"text", false}, {"", true}}},
        {"tap \"12\"", {{"tap", false}, {"12", true}}},
        {"wait 16.5\r", {{"wait", false}, {"16.5", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::istringstream in(c.line + "\n");
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(parse_script(in, "t.pls", commands, error)) << error;
        // The counts are asserted before the loop, since a missing command or word would make the
        // indexing below read past the end of a vector.
        ASSERT_EQ(commands.size(), 1u);
        ASSERT_EQ(commands[0].words.size(), c.words.size());
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(commands[0].words[i].text, c.words[i].first);
            EXPECT_EQ(commands[0].words[i].quoted, c.words[i].second);
        }
        EXPECT_EQ(commands[0].line, 1);
    }
}

TEST(DriverScript, LineNumbersCountBlankAndCommentLines) {
    // Of these five lines only the third and the fifth hold commands. Counting commands instead of
    // lines would give 1 and 2, and error messages such as "script.pls:2" would then point to the
    // wrong place.
    std::istringstream in("# header\n\nwait 10\n   # indented comment\nsettle\n");
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parse_script(in, "t.pls", commands, error)) << error;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[1].line, 5);
}

TEST(DriverScript, EveryCommandShapeIsAccepted) {
    // The script is parsed and not run, so files, texts and alerts named in it need not exist. It
    // covers the optional forms, such as with and without "at", and negative numbers where they
    // are allowed, as in a latitude or longitude. Whoever adds a line must raise the count of 41
    // below.
    const char* script = "wait 0\nsettle\ntap 1 2\ntap \"x\"\npress 1 2 300\ndrag 1 2 3 4 100\nkey back\n"
                         "suspend\nresume\nrotate landscapeLeft\nalert 2\nalert cancel\ntype \"x\"\n"
                         "navigate \"https://example.org/a?b=c\"\nlocation 47.3 -8.5\nlocation denied\n"
                         "photo pic.jpg\nexpect scene pelun-chday\nexpect text \"x\"\nexpect no text \"x\"\n"
                         "expect alert \"T\"\nshot a.png\ndump\ndump tree.txt\nprint scene\nprint alerts\n"
                         "print notifications\nprint requests\nprint mails\nexpect file a.jpg\n"
                         "expect no file \"Images/b c.jpg\"\nexpect object \"cell\"\n"
                         "expect object \"cell\" at 10 20.5\nexpect no object \"cell\"\n"
                         "expect no object \"cell\" at 10 20\nexpect image \"a.png\"\n"
                         "expect no image \"a.png\" at -1 2\ntap lg_today\nexpect text lg_today\n"
                         "expect no text lg_today\ntap object \"settings icon\"\n";
    std::istringstream in(script);
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(parse_script(in, "t.pls", commands, error)) << error;
    EXPECT_EQ(commands.size(), 41u);
}

// Scripts run in this process against a tree the test builds.
class DriverInProcess : public ::testing::Test {
  protected:
    // Gives each test an Android device, an upright screen of 1080 by 2160 pixels and a clock that
    // starts at 0, which the expected times in TouchPhasesAndTimes build on. The tests place
    // objects in content units and not in pixels: the screen is 768 of them wide, so something at
    // x = 800 lies outside.
    void SetUp() override {
        set_device(*find_profile("android"));
        platform::reset_for_tests();
        Display::configure(1080, 2160, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        install_render_services();
    }
    void TearDown() override {
        platform::reset_for_tests();
        // Listeners of a test capture its locals; none may outlive it.
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        // These are the names that tests of this fixture register. Their handlers may hold
        // references to a test's locals, and a failed ASSERT can leave a test before its own
        // clean-up, so the names are removed here after each test, whether or not it registered
        // them.
        for (const char* name : {"alert", "expect alert", "print alerts"})
            unregister_driver_command(name);
    }

    // Parses and runs a script on the display tree as it stands, and returns the exit status.
    // Several calls in one test share the tree, the clock and the listeners, so later scripts see
    // what earlier ones did. A script that does not parse is reported as a test failure and gives
    // -1, with err left untouched.
    static int run(const std::string& script, std::string* err = nullptr) {
        std::istringstream in(script);
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!parse_script(in, "t.pls", commands, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        // GoogleTest allows one capture of a stream at a time, so a test must not capture standard
        // error around run(). Standard output is free, and ServiceCommandsComeFromTheRegistry
        // captures it around a call.
        testing::internal::CaptureStderr();
        int status = run_script(commands, "t.pls");
        std::string captured = testing::internal::GetCapturedStderr();
        if (err)
            *err = captured;
        return status;
    }

    // The position is the left and top edge of the text. A null parent is what the tests pass for
    // a text that belongs to no group of their own.
    static TextPtr text(Group* parent, const std::string& s, double left, double top) {
        TextOptions o;
        o.text = s;
        o.left = left;
        o.top = top;
        return Display::newText(parent, o);
    }
};

// Only what a person could read counts: texts off the screen, hidden, fully
// transparent or in a hidden group do not.
TEST_F(DriverInProcess, OnlyVisibleTextsOnTheScreenCount) {
    text(nullptr, "Here", 100, 100);
    text(nullptr, "Next month", 800, 100); // to the right of the screen
    text(nullptr, "Above", 100, -200);
    text(nullptr, "Hidden", 100, 300)->isVisible = false;
    text(nullptr, "Clear", 100, 400)->alpha = 0;
    // This text and the one in the moved group are visible and in place by their own values; it is
    // the group that takes them away. They fail if the search looks at a text's own fields without
    // going up through its parents.
    GroupPtr hidden_group = Display::newGroup();
    text(hidden_group.get(), "In hidden group", 100, 500);
    hidden_group->isVisible = false;
    GroupPtr moved = Display::newGroup();
    text(moved.get(), "Moved off", 100, 600);
    moved->x = -2000;
    text(nullptr, "Line one\nLine two", 100, 700);

    struct Case {
        std::string script;
        int status;
    };
    // A text matches as a whole or by one full line of it, so "Line two" is found and "Line" is
    // not. "Next month" is asked for in three ways to show that tap and both forms of expect agree
    // on what is on screen.
    const std::vector<Case> cases = {
        {"expect text \"Here\"", 0},
        {"expect no text \"Next month\"", 0},
        {"expect no text \"Above\"", 0},
        {"expect no text \"Hidden\"", 0},
        {"expect no text \"Clear\"", 0},
        {"expect no text \"In hidden group\"", 0},
        {"expect no text \"Moved off\"", 0},
        {"expect text \"Line two\"", 0},
        {"expect text \"Line one\\nLine two\"", 0},
        {"expect text \"Line\"", 1},
        {"tap \"Next month\"", 1},
        {"expect text \"Next month\"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script + "\n"), c.status);
    }
}

// Objects count by their name and images by the end of their file path;
// a point must lie in the object's box. As with texts, only what is visible
// and on the screen counts.
TEST_F(DriverInProcess, ObjectsAndImagesByNameAndPoint) {
    // The box runs from 100 to 150 across and from 200 to 240 down. The point 150 240 is its far
    // corner and still counts as inside, while 160 220 is 10 units too far to the right.
    auto fill = Display::newRect(nullptr, 100, 200, 50, 40);
    fill->name = "ovulation";
    auto hidden = Display::newRect(nullptr, 300, 200, 50, 40);
    hidden->name = "fertile";
    hidden->isVisible = false;
    // Shares its name with the hidden rectangle, so "expect no object" for that name holds only if
    // both reasons for not counting are respected. At x = 900 it starts beyond the right edge at
    // 768.
    auto off = Display::newRect(nullptr, 900, 200, 50, 40);
    off->name = "fertile";
    GroupPtr cell = Display::newGroup();
    cell->name = "day cell";
    ImagePtr img =
        Display::newImage(cell.get(), "graphics/theme0/day_ovulation_hf.png", Folder::Resource, 400, 600);

    struct Case {
        std::string script;
        int status;
    };
    // The name must agree in case, so "Ovulation" finds nothing. An image may be named by its file
    // name or with folders in front, but the end of the path must fit: day_ovulation.png is not
    // the end of day_ovulation_hf.png.
    const std::vector<Case> cases = {
        {"expect object \"ovulation\"", 0},
        {"expect object \"ovulation\" at 120 220", 0},
        {"expect object \"ovulation\" at 150 240", 0},
        {"expect object \"ovulation\" at 160 220", 1},
        {"expect no object \"ovulation\" at 160 220", 0},
        {"expect no object \"ovulation\"", 1},
        {"expect object \"Ovulation\"", 1},
        {"expect no object \"fertile\"", 0},
        {"expect object \"day cell\"", 0},
        {"expect image \"day_ovulation_hf.png\"", 0},
        {"expect image \"theme0/day_ovulation_hf.png\"", 0},
        {"expect image \"day_ovulation.png\"", 1},
        {"expect no image \"day_ovulation.png\"", 0},
        {"expect image \"day_ovulation_hf.png\" at 401 601", 0},
        {"expect image \"day_ovulation_hf.png\" at 120 220", 1},
        {"expect no image \"day_ovulation_hf.png\" at 120 220", 0},
        {"expect no image \"day_ovulation_hf.png\"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script + "\n"), c.status);
    }
    // Hiding the group must take the image with it, although the image's own flag is unchanged.
    cell->isVisible = false;
    EXPECT_EQ(run("expect no image \"day_ovulation_hf.png\"\n"), 0);
}

// tap "TEXT" goes to the centre of the topmost text that matches.
TEST_F(DriverInProcess, TapTextHitsTheTopmostMatch) {
    std::vector<std::string> hits;
    // Both have the same parent, and the one added later lies on top. They are placed apart so
    // that the centre of one is not inside the other, and the listener that is called shows which
    // was chosen.
    auto lower = text(nullptr, "Same", 100, 100);
    auto upper = text(nullptr, "Same", 300, 400);
    for (auto& [t, label] :
         {std::pair{lower, std::string("lower")}, std::pair{upper, std::string("upper")}}) {
        // The label is captured by value because the pairs of the loop are gone when the script
        // runs; hits outlives the script and is captured by reference.
        t->addTouchListener([&hits, label](const TouchEvent& e) {
            hits.push_back(label + " " + to_string(e.phase));
            return true;
        });
    }
    ASSERT_EQ(run("tap \"Same\"\n"), 0);
    EXPECT_EQ(hits, (std::vector<std::string>{"upper began", "upper ended"}));
}

// An unquoted language key stands for the text the app's language gives
// it, so that one script walks the same road in every language; a key that
// names no text fails the command instead of tapping nothing.
TEST_F(DriverInProcess, LanguageKeysStandForTheirTexts) {
    std::vector<std::string> hits;
    auto label = text(nullptr, "Heute", 100, 100);
    label->addTouchListener([&hits](const TouchEvent& e) {
        hits.push_back(to_string(e.phase));
        return true;
    });
    // This text reads like the key itself. It lets the quoted form "lg_today" succeed and so shows
    // that quoted words are not translated.
    text(nullptr, "lg_today", 100, 300);
    // An app that knows one language key.
    class Texts final : public PlainAppHost {
      public:
        std::optional<std::string> language_text(const std::string& key) override {
            return key == "lg_today" ? std::string("Heute") : std::string();
        }
    } texts;
    // The host is a local object and the driver gets its address, so it must be taken out again
    // before the test ends. Between here and that call the test uses EXPECT and not ASSERT, which
    // would return early and leave the pointer behind.
    set_app_host(&texts);
    struct Case {
        std::string script;
        int status;
        std::string in_err;
    };
    const std::vector<Case> cases = {
        {"expect text lg_today", 0, ""},
        {"expect no text lg_today", 1, "\"Heute\" is on screen"},
        {"expect text \"lg_today\"", 0, ""},
        {"expect no text lg_tomorrow", 1, "the language key lg_tomorrow names no text"},
        {"tap lg_tomorrow", 1, "the language key lg_tomorrow names no text"},
        {"tap lg_today", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string err;
        EXPECT_EQ(run(c.script + "\n", &err), c.status);
        // For the rows without an expected message this passes by itself, as an empty string is
        // found at position 0.
        EXPECT_NE(err.find(c.in_err), std::string::npos) << err;
    }
    // One began and one ended come from "tap lg_today" alone. A touch from the failed "tap
    // lg_tomorrow" on the label would add to the list.
    EXPECT_EQ(hits, (std::vector<std::string>{"began", "ended"}));
    set_app_host(nullptr);
    std::string err;
    // The same script passed while the host was set. Without one the command fails with a message
    // of its own, which tells a run that has no language texts from a key that is unknown.
    EXPECT_EQ(run("expect text lg_today\n", &err), 1);
    EXPECT_NE(err.find("no language texts in this run"), std::string::npos) << err;
}

// tap object "NAME" goes to the centre of the topmost visible object of
// that name, of the part of it on the screen; hidden ones do not count.
TEST_F(DriverInProcess, TapObjectHitsTheTopmostOfThatName) {
    std::vector<std::string> hits;
    auto lower = Display::newRect(nullptr, 100, 100, 40, 40);
    // It spans 700 to 900, of which 700 to 768 is on the screen. The middle of that part is (700 +
    // 768) / 2 = 734, and 900 + 40 / 2 = 920 down. The centre of the whole rectangle, 800, would
    // be off the screen and the tap would miss.
    auto upper = Display::newRect(nullptr, 700, 900, 200, 40); // half off the right edge
    auto hidden = Display::newRect(nullptr, 300, 300, 40, 40);
    hidden->isVisible = false;
    for (auto& [r, label] : {std::pair{lower, std::string("lower")}, std::pair{upper, std::string("upper")},
                             std::pair{hidden, std::string("hidden")}}) {
        r->name = label == "lower" ? "icon" : label == "upper" ? "icon" : "other";
        r->addTouchListener([&hits, label](const TouchEvent& e) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s %s %.0f,%.0f", label.c_str(), to_string(e.phase), e.x, e.y);
            hits.push_back(buf);
            return true;
        });
    }
    ASSERT_EQ(run("tap object \"icon\"\n"), 0);
    EXPECT_EQ(hits, (std::vector<std::string>{"upper began 734,920", "upper ended 734,920"}));
    std::string err;
    EXPECT_EQ(run("tap object \"other\"\n", &err), 1);
    EXPECT_NE(err.find("no visible object \"other\" is on screen"), std::string::npos) << err;
}

// A tap is a touch that begins and ends at one point, a frame apart.
TEST_F(DriverInProcess, TouchPhasesAndTimes) {
    // Covers the content area from its top left corner, so the touches below all land on it and
    // are recorded.
    auto r = Display::newRect(nullptr, 0, 0, 768, 1024);
    std::vector<std::string> seen;
    r->addTouchListener([&seen](const TouchEvent& e) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.0f,%.0f t=%.1f", to_string(e.phase), e.x, e.y, e.time);
        seen.push_back(buf);
        return true;
    });
    ASSERT_EQ(run("tap 10 20\n"), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "began 10,20 t=0.0");
    // A frame lasts a sixtieth of a second, 1000 / 60 = 16.7 ms, and the clock still stood at 0
    // when the finger came down.
    EXPECT_EQ(seen[1], "ended 10,20 t=16.7");

    seen.clear();
    // 50 ms are three frames of 16.7 ms, so the 100 units are covered in steps to 33, 67 and 100.
    // With began and ended that makes five events. The times are cut off in the checks, because
    // the clock has moved on since the first script.
    ASSERT_EQ(run("drag 0 100 100 100 50\n"), 0);
    // Three frames of movement, then the finger is lifted a frame later.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].substr(0, 11), "began 0,100");
    EXPECT_EQ(seen[1].substr(0, 12), "moved 33,100");
    EXPECT_EQ(seen[3].substr(0, 13), "moved 100,100");
    EXPECT_EQ(seen[4].substr(0, 13), "ended 100,100");
}

TEST_F(DriverInProcess, KeysAndSystemEvents) {
    std::vector<std::string> seen;
    Runtime& rt = Runtime::get();
    // The return value decides how the script goes on: an unhandled back key on this Android
    // device would leave the app, and the commands after it would not run.
    rt.add_listener("key", [&seen](const Event& e) {
        seen.push_back("key " + e.text("keyName") + " " + e.text("phase"));
        return true; // handled: the back key does not leave
    });
    rt.add_listener("system", [&seen](const Event& e) {
        seen.push_back("system " + e.text("type"));
        return false;
    });
    rt.add_listener("orientation", [&seen](const Event& e) {
        seen.push_back("orientation " + e.text("type") + " " +
                       std::to_string(static_cast<int>(e.number("delta"))));
        return false;
    });
    rt.add_listener("resize", [&seen](const Event&) {
        seen.push_back("resize " + std::to_string(Display::metrics().pixelWidth) + "x" +
                       std::to_string(Display::metrics().pixelHeight));
        return false;
    });
    ASSERT_EQ(run("key back\nsuspend\nresume\nrotate landscapeLeft\nrotate portrait\n"), 0);
    // One "key back" gives both down and up. For each turn the orientation event comes before the
    // resize, and the listener already reads the swapped pixel size from the metrics. The delta is
    // the change from the previous position, so turning back gives -90. The last entry has no
    // command of its own: it is sent when the script ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"key back down", "key back up", "system applicationSuspend",
                                              "system applicationResume", "orientation landscapeLeft 90",
                                              "resize 2160x1080", "orientation portrait -90",
                                              "resize 1080x2160", "system applicationExit"}));
}

// A service plugs its driver commands into the registry by name.
TEST_F(DriverInProcess, ServiceCommandsComeFromTheRegistry) {
    std::vector<std::vector<std::string>> calls;
    // A handler gets the words after the command's name, so "alert 2" arrives as {"2"}. It returns
    // whether the command succeeded; the out string is the text to print after a success and the
    // reason to report after a failure.
    register_driver_command("alert", [&calls](const std::vector<std::string>& args, std::string& out) {
        calls.push_back(args);
        if (args[0] == "3") {
            out = "alert 3: the open alert has 2 buttons";
            return false;
        }
        return true;
    });
    // A name may have two words. The driver looks up "print alerts" as one entry, separate from
    // other kinds of print.
    register_driver_command("print alerts", [](const std::vector<std::string>&, std::string& out) {
        out = "1. \"Error\" (OK)";
        return true;
    });
    register_driver_command("expect alert", [](const std::vector<std::string>& args, std::string& out) {
        if (args[0] == "Error")
            return true;
        out = "the open alert is \"Error\", not \"" + args[0] + "\"";
        return false;
    });
    EXPECT_TRUE(has_driver_command("alert"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(run("alert 2\nalert cancel\nprint alerts\nexpect alert \"Error\"\n"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // The handler gives its text without a line end, and the driver adds it. The commands whose
    // handlers leave out empty print nothing, not even a blank line.
    EXPECT_EQ(out, "1. \"Error\" (OK)\n");
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"2"}, {"cancel"}}));

    std::string err;
    EXPECT_EQ(run("alert 3\n", &err), 1);
    // A failure is reported as script name, line number and the command as written, then on the
    // next line, indented by two spaces, the reason the handler gave.
    EXPECT_NE(err.find("t.pls:1: alert 3\n  alert 3: the open alert has 2 buttons"), std::string::npos)
        << err;
    EXPECT_EQ(run("expect alert \"Oops\"\n", &err), 1);
    EXPECT_NE(err.find("the open alert is \"Error\", not \"Oops\""), std::string::npos) << err;

    unregister_driver_command("alert");
    EXPECT_FALSE(has_driver_command("alert"));
    // The command is still well formed without a handler, so it passes the parser and fails only
    // when it is run, with 1. Were it refused while parsing, run() would return -1.
    EXPECT_EQ(run("alert 1\n", &err), 1);
    EXPECT_NE(err.find("nothing in this build handles \"alert\" yet"), std::string::npos) << err;
}

// An exception thrown by a service's handler fails the command instead of ending the run.
TEST_F(DriverInProcess, AThrowingHandlerFailsTheCommand) {
    // The return type must be written out. The body has no return statement, so the compiler would
    // deduce void, and the lambda would not fit a handler that returns bool.
    register_driver_command("alert", [](const std::vector<std::string>&, std::string&) -> bool {
        throw std::runtime_error("broken alert queue");
    });
    std::string err;
    EXPECT_EQ(run("alert 1\n", &err), 1);
    EXPECT_NE(err.find("broken alert queue"), std::string::npos) << err;
}

// A request to exit from the app ends the script there with status 0.
TEST_F(DriverInProcess, ExitRequestEndsTheScript) {
    Runtime::get().perform_with_delay(100, [](const Event&) { Runtime::get().request_exit(); });
    std::string out;
    EXPECT_EQ(run("wait 200\nexpect text \"not reached\"\n", &out), 0);
    EXPECT_NE(out.find("asked to exit at t.pls:1"), std::string::npos) << out;
}
