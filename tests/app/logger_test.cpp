/*
 * The logger against real files, a real "sample.db" and a loopback server:
 * the line format, the ring of files and its index, lost lines, unhandled
 * errors with their alert, upload and report mail, the redaction of secrets
 * and the app's switches with the start-up error guard.
 */
#include "app/logger.h"

#include "app/reset.h"
#include "app/services.h"
#include "app/state.h"
#include "core/backup_transport.h"
#include "core/shell_link.h"
#include "root/root.h"

#include "core/db.h"
#include "core/sqlite.h"
#include "core/state.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <sys/stat.h>

namespace fs = std::filesystem;
using app::logger;
using testsupport::FakeServer;

namespace {

// 2026-01-15 09:00:00 UTC, 10:00 in Berlin.
constexpr double k_start_epoch = 1768467600;

// A missing or unreadable file gives an empty string, because the iterators meet the end at once.
// A check that some text is absent therefore also holds when no file was written. Binary mode
// keeps the line breaks as they are on disk.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is emptied first, so the file holds just the given text afterwards, and its
// size is the length of that text.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each character adds six bits at the low end of value, and a byte leaves as soon as eight are
// waiting. For "TWFu", T (19) and W (22) make 1238 with 12 bits, and 1238 >> 4 is 77, the letter
// M. The four bits left over go into the next byte, so the result is "Man".
std::string base64_decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        auto pos = alphabet.find(c);
        if (pos == std::string::npos)
            continue; // padding and line breaks
        // The value is not masked after a byte is taken. Old bits move out at the top of the
        // unsigned number, which is well defined, and the 0xff below cuts off those still there.
        value = (value << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// A documents folder with the app database, a virtual clock that stands
// still, a display for alerts and the app's server on the loopback interface.
class LoggerTest : public testsupport::CoreFixture {
  protected:
    // The base fixture goes first, and the device and the server address are saved before they are
    // replaced, since TearDown puts both back. The address must point to m_server before a test
    // reports an error, or the upload would go elsewhere.
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        testsupport::use_virtual_clock(k_start_epoch);
        m_saved_device = platform::device();
        platform::set_device(*platform::find_profile("android"));
        platform::reset_for_tests();
        platform::Display::configure(768, 1024, 0);
        platform::network::cancel_all();
        platform::sdk::bugsnag().init();
        m_saved_base = platform::network::server_base_url();
        platform::network::set_server_base_url(m_server.base_url());
        m_server.route("POST", app::k_log_upload_path, testsupport::FakeResponse{});
        app::reset_for_tests();
        app::set_console_route(app::ConsoleRoute::silent);
    }
    // Requests are cancelled first, while m_server still exists, as members are destroyed only
    // after TearDown. The base fixture comes last because the other steps undo what was set up on
    // top of it.
    void TearDown() override {
        platform::network::cancel_all();
        app::reset_for_tests();
        app::clear_log_secrets();
        platform::reset_for_tests();
        platform::network::set_server_base_url(m_saved_base);
        platform::set_device(m_saved_device);
        CoreFixture::TearDown();
    }

    // The logger as the app sets it up, on a database of its own.
    void set_up_logger() {
        // The settings carry the address of this member and not a connection of their own, so a
        // test that closes m_log_db to change the file must call this method again before it logs.
        m_log_db.open(documents() + "/sample.db");
        app::LoggerSettings s;
        s.db = &m_log_db;
        s.alertEmail = app::k_support_address;
        logger().set(s);
    }

    fs::path file(int index) const {
        return fs::path(documents()) / ("log_" + std::to_string(index) + ".txt");
    }

    // Reads the row itself and not the logger's member, so that a test can compare what the next
    // run will find with what the logger holds in memory.
    std::optional<std::string> stored_index() {
        return m_log_db.scalar("SELECT value FROM log_params WHERE name = 'lastFileIndex'");
    }

    // The server counts all requests since it was last cleared, so a test that waits for an upload
    // more than once has to clear them in between. The result is false when the count is not
    // reached within the limit.
    bool wait_for_uploads(std::size_t count) {
        return testsupport::run_loop_until([&] { return m_server.requests().size() >= count; }, 5000);
    }

    FakeServer m_server;
    core::sql::Connection m_log_db;

  private:
    platform::DeviceProfile m_saved_device;
    std::string m_saved_base;
};

// The clock is moved by 1234.5 milliseconds, so the time of day shows 10:00:01 without the
// fraction, while the timer field shows 1234.5. The line numbers of the callers are matched as any
// digits, so edits to the sources don't break the pattern. TestBody is the function that the test
// macro defines.
TEST_F(LoggerTest, InfoLineCarriesTimeTimerLevelMessageAndCallers) {
    set_up_logger();
    static_cast<platform::VirtualClock&>(platform::Runtime::get().clock()).advance(1234.5);
    logger().log({"one", 2, 3.5, true, nlohmann::json{{"k", 1}}});
    const std::string text = read_text(file(1));
    const std::regex shape(R"(15\.01\.2026\. 10:00:01 - 1234\.5 - INFO - one, 2, 3\.5, true, \{"k":1\})"
                           R"(\n\tlog \(line \d+\) <- TestBody \(line \d+\)\n)");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

// The settings are public members read at each call, so they may change between two lines. The
// separator stands between the arguments, and a depth of 1 leaves just the frame of log itself,
// which is why no "<-" may appear in the file.
TEST_F(LoggerTest, SeparatorAndCallerSettingsShapeTheLine) {
    set_up_logger();
    logger().separator = "\n";
    logger().debugCalls = false;
    logger().log({"first", "second"});
    EXPECT_EQ(read_text(file(1)), "15.01.2026. 10:00:00 - 0 - INFO - first\nsecond\n");

    logger().debugCallDepth = 1;
    logger().debugCalls = true;
    logger().log({"third"});
    EXPECT_NE(read_text(file(1)).find("INFO - third\n\tlog (line "), std::string::npos);
    EXPECT_EQ(read_text(file(1)).find("<-"), std::string::npos);
}

// An empty argument list returns before the file is opened, so not even an empty line or an empty
// file comes from it.
TEST_F(LoggerTest, NoArgumentsWriteNothing) {
    set_up_logger();
    logger().log({});
    EXPECT_FALSE(fs::exists(file(1)));
}

// Setting the logger up leaves the database untouched. The table, the index row and the first file
// come into being with the first line.
TEST_F(LoggerTest, FirstLineCreatesTheTableAndTheIndexRow) {
    set_up_logger();
    EXPECT_FALSE(m_log_db.scalar("SELECT name FROM sqlite_master WHERE name = 'log_params'"));
    logger().log({"hello"});
    EXPECT_EQ(stored_index(), "1");
    EXPECT_EQ(logger().currentFileIndex, 1);
    EXPECT_TRUE(fs::exists(file(1)));
}

// The size is checked before a line is written, and only a file above 102400 bytes is left. A file
// may thus pass the limit by its last line, and the line after that goes to the next file, which
// is emptied first.
TEST_F(LoggerTest, FilesRollOverWhenTheCurrentOnePassesTheLimit) {
    struct Case {
        const char* name;
        int index;               // stored current index
        // Zero means that the test creates no current file at all.
        std::uintmax_t size;     // size of the current file before the line
        bool next_has_old_lines; // the next file holds lines of an older round
        int expected;            // current index after the line
    };
    const std::vector<Case> cases = {
        {"below the limit", 2, 100, true, 2},
        {"exactly at the limit is appended to", 2, 102400, true, 2},
        {"one byte over moves on and empties the next", 2, 102401, true, 3},
        {"after the fourth comes the first", 4, 200000, true, 1},
        {"a missing current file starts empty", 3, 0, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i <= 4; ++i)
            fs::remove(file(i));
        // The logger must forget its index and the connection must be closed before the database
        // file is removed. Otherwise the index of the case before would decide where the line
        // goes.
        app::reset_logging();
        m_log_db.close();
        fs::remove(documents() + "/sample.db");
        set_up_logger();
        m_log_db.exec("CREATE TABLE log_params (id INTEGER PRIMARY KEY autoincrement, name, value)");
        m_log_db.run("INSERT INTO log_params (name, value) VALUES ('lastFileIndex', ?)", {c.index});
        if (c.size > 0)
            write_text(file(c.index), std::string(c.size, 'x'));
        // The ring has four files numbered from 1, so 4 is followed by 1 and there is no file 0.
        const int next = c.index == 4 ? 1 : c.index + 1;
        if (c.next_has_old_lines && next != c.index)
            write_text(file(next), "old round\n");

        logger().log({"new line"});
        EXPECT_EQ(logger().currentFileIndex, c.expected);
        // The new index must be in the database as well as in memory, or the next run would go
        // back to the full file.
        EXPECT_EQ(stored_index(), std::to_string(c.expected));
        const std::string written = read_text(file(c.expected));
        EXPECT_NE(written.find("INFO - new line"), std::string::npos);
        if (c.expected != c.index) {
            EXPECT_EQ(written.find("old round"), std::string::npos);
            EXPECT_EQ(fs::file_size(file(c.index)), c.size); // the full file is left as it was
        } else {
            EXPECT_GT(fs::file_size(file(c.index)), c.size);
        }
    }
}

// Index 3 is stored beforehand so that a logger which ignored the row and began at file 1 would
// fail. The reset stands for the end of a run: the memory is lost, while the database and the
// files stay.
TEST_F(LoggerTest, NextRunAppendsToTheFileTheLastRunEndedWith) {
    set_up_logger();
    m_log_db.exec("CREATE TABLE log_params (id INTEGER PRIMARY KEY autoincrement, name, value)");
    m_log_db.run("INSERT INTO log_params (name, value) VALUES ('lastFileIndex', '3')", {});
    logger().log({"first run"});
    app::reset_logging();
    set_up_logger();
    logger().log({"second run"});
    const std::string text = read_text(file(3));
    EXPECT_NE(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
}

// An index counts only if it is a whole number from 1 to 4, so "abc" and "2.5" fail by their form,
// and "0" and "9" by the range. The usable value is written back, which repairs the row for the
// next run.
TEST_F(LoggerTest, DamagedIndexFallsBackToTheFirstFile) {
    for (const char* stored : {"abc", "0", "9", "2.5", ""}) {
        SCOPED_TRACE(stored);
        app::reset_logging();
        m_log_db.close();
        fs::remove(documents() + "/sample.db");
        set_up_logger();
        m_log_db.exec("CREATE TABLE log_params (id INTEGER PRIMARY KEY autoincrement, name, value)");
        m_log_db.run("INSERT INTO log_params (name, value) VALUES ('lastFileIndex', ?)", {stored});
        logger().log({"line"});
        EXPECT_EQ(logger().currentFileIndex, 1);
        EXPECT_EQ(stored_index(), "1");
    }
}

// The logger is deliberately not set up here. Its own error goes to the standard error stream even
// though SetUp made the console silent, and the index stays unset because there is nowhere to read
// it from.
TEST_F(LoggerTest, WithoutDatabaseLinesAreDroppedWithAConsoleMessage) {
    testing::internal::CaptureStderr();
    logger().log({"lost"});
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ADVANCED LOGGING MODULE - internal error - no referece to database set"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(file(1)));
    EXPECT_FALSE(logger().currentFileIndex);
}

// A path below a plain file can't be opened as a folder. The failure must not change the logger's
// state, so the next line, with the folder put back, still lands in file 1.
TEST_F(LoggerTest, UnwritableFolderLosesTheLineOnly) {
    set_up_logger();
    write_text(fs::path(documents()) / "plain-file", "x");
    logger().directory = documents() + "/plain-file/logs";
    logger().log({"lost"});
    logger().directory = documents();
    logger().log({"kept"});
    const std::string text = read_text(file(1));
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("kept"), std::string::npos);
}

// A value is masked when it follows a marker word and a separator such as a comma, colon or equals
// sign. The mask ends where the value ends, so "&x=1" and ";next" survive. A marker word alone, as
// in "passcode screen shown", changes nothing.
TEST_F(LoggerTest, SecretsNeverReachTheFile) {
    struct Case {
        const char* message;
        const char* secret;   // must not appear
        const char* expected; // the message as written
    };
    const std::vector<Case> cases = {
        {"password, hunter2", "hunter2", "password, ***"},
        {"Password: hunter2 accepted", "hunter2", "Password: *** accepted"},
        {"login?user=anna&password=s3cret&x=1", "s3cret", "login?user=anna&password=***&x=1"},
        {R"({"userPassword":"abc123","name":"anna"})", "abc123", R"({"userPassword":"***","name":"anna"})"},
        {"!pw!, 4711", "4711", "!pw!, ***"},
        {"pwd = 0815", "0815", "pwd = ***"},
        {"passcode=1234;next", "1234", "passcode=***;next"},
        {"Passwort: geheim", "geheim", "Passwort: ***"},
        {"passcode screen shown", nullptr, "passcode screen shown"},
        {"no secret here, 4711", nullptr, "no secret here, 4711"},
    };
    set_up_logger();
    logger().debugCalls = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Removing the file lets each case compare the whole content with a single line. The
        // logger keeps its index and creates file 1 again.
        fs::remove(file(1));
        logger().log({c.message});
        const std::string text = read_text(file(1));
        if (c.secret) {
            EXPECT_EQ(text.find(c.secret), std::string::npos) << text;
        }
        EXPECT_EQ(text, std::string("15.01.2026. 10:00:00 - 0 - INFO - ") + c.expected + "\n");
    }
}

// The passcode is matched by its value, with no marker word near it. 124689 contains the digits
// 2468 but has other digits on both sides, so it is left alone.
TEST_F(LoggerTest, RegisteredPasscodeIsRedactedAsAWholeWord) {
    set_up_logger();
    logger().debugCalls = false;
    app::add_log_secret("2468");
    logger().log({"entered", "2468"});
    logger().log({"year 124689 stays"});
    const std::string text = read_text(file(1));
    EXPECT_NE(text.find("INFO - entered, ***\n"), std::string::npos) << text;
    EXPECT_NE(text.find("year 124689 stays"), std::string::npos);
}

TEST_F(LoggerTest, StoredSecretValuesAreRedactedWhereverTheyAppear) {
    set_up_logger();
    logger().debugCalls = false;
    // Values stored after logging started, in phrasings no marker word names.
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1357"));
    // The preferences go into the app's database and not into sample.db, which holds just the
    // log's own table. The logger has to look them up after its setup, since they are stored later
    // than that.
    EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", "7f3a9c2e5b1d4e8f"));
    EXPECT_TRUE(core::db_insertpref(0, "!dbtok!", "tok-abcdef123456"));
    EXPECT_TRUE(core::db_insertpref(0, "!dbpw!", "my secret phrase"));
    struct Case {
        const char* message;
        const char* expected;
    };
    // A short passcode is masked only where it stands alone, so 13579 and 1357x stay. The long
    // backup id is masked even when it is joined to other letters, as in "id7f3a9c2e5b1d4e8f".
    const Case cases[] = {
        {"Passcode set to 1357 for everyone", "Passcode set to *** for everyone"},
        {"UPDATE prefs SET value = '1357' WHERE pref = '!pw!'",
         "UPDATE prefs SET value = '***' WHERE pref = '!pw!'"},
        {"download for id7f3a9c2e5b1d4e8f done", "download for id*** done"},
        {"headers {BackupId 7f3a9c2e5b1d4e8f}", "headers {BackupId ***}"},
        {"login answer token=tok-abcdef123456&ok", "login answer token=***&ok"},
        {"community login with my secret phrase ok", "community login with *** ok"},
        {"counter 13579 and year 1357x stay", "counter 13579 and year 1357x stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove(file(1));
        logger().log({c.message});
        EXPECT_EQ(read_text(file(1)), std::string("15.01.2026. 10:00:00 - 0 - INFO - ") + c.expected + "\n");
    }
    // The uploaded error message too.
    EXPECT_TRUE(logger().handle_unhandled_error("failed for 7f3a9c2e5b1d4e8f", ""));
    // The message is masked before it is kept, so whatever is built from this member, such as the
    // alert text, has the mask too.
    EXPECT_EQ(logger().lastErrorMessage, "failed for ***");
}

// With a umask of 0 the system takes no permission bits away, so 0600 can only come from the mode
// that the logger itself asks for. The old umask is put back before the check, as it belongs to
// the whole process.
TEST_F(LoggerTest, LogFilesAreTheUsersAlone) {
    const mode_t old_umask = ::umask(0);
    set_up_logger();
    logger().log({"a line"});
    ::umask(old_umask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(file(1)).permissions()), 0600u);
}

// The passcode is stored before logging starts, and the message has no marker word, so it can only
// be masked by its stored value.
TEST_F(LoggerTest, StoredPasscodeIsKnownOnceFileLoggingStarts) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "9753"));
    app::startFileLogging();
    logger().log({"typed 9753"});
    EXPECT_EQ(read_text(file(1)).find("9753"), std::string::npos);
}

// One reported error passes through the whole chain: the masked line in the file, the alert, the
// upload with its headers, and the mail from the alert's button. The preferences, the language and
// the version are set first because the upload headers are filled from them.
TEST_F(LoggerTest, UnhandledErrorWritesAlertsAndUploads) {
    EXPECT_TRUE(core::db_insertpref(0, "!pelbem!", "anna@example.org"));
    EXPECT_TRUE(core::db_insertpref(0, "!pelbid!", "B-42"));
    core::prefs().actlanguage = "2";
    app::log_context().appversion = "3.312";
    app::startFileLogging();
    platform::Runtime::get().report_error("attempt to index nil, password=topsecret\nsecond line",
                                          "chday.cpp:12");

    const std::string text = read_text(file(1));
    EXPECT_NE(text.find("ERROR - attempt to index nil, password=***\nsecond line\nin chday.cpp:12\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("topsecret"), std::string::npos);
    // The line break stays in the stored message and in the file. It is replaced only in the
    // request header checked below.
    EXPECT_EQ(logger().lastErrorMessage, "attempt to index nil, password=***\nsecond line");

    const auto shown = platform::native::alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Oops, an error occurred");
    EXPECT_EQ(shown[0].message, "The details of this error have been passed onto the Pelun team: \n\n" +
                                    logger().lastErrorMessage);
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Report on email", "Dismiss"}));

    ASSERT_TRUE(wait_for_uploads(1));
    const auto req = m_server.requests().at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/!uploaduserdata/logError.php");
    EXPECT_EQ(req.header("Content-Type"), "multipart/text");
    EXPECT_EQ(req.header("eMail"), "anna@example.org");
    EXPECT_EQ(req.header("BackupId"), "B-42");
    EXPECT_EQ(req.header("platform"), "1");
    EXPECT_EQ(req.header("appversion"), "3.312");
    EXPECT_EQ(req.header("slang"), "2");
    // Line breaks would make the request invalid; they travel as blanks.
    EXPECT_EQ(req.header("message"), "attempt to index nil, password=*** second line");
    // The body is the current file in base64. Comparing it with the file as it is now works
    // because nothing is logged between the error and this check.
    EXPECT_EQ(base64_decode(req.body), read_text(file(1)));

    // "Report on email" opens the error report with the current file.
    ASSERT_TRUE(platform::native::answerAlert(1));
    const auto box = platform::native::outbox();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].to, app::k_support_address);
    EXPECT_EQ(box[0].subject, "Error report - " + platform::app_name());
    EXPECT_EQ(box[0].attachments, (std::vector<std::string>{"log_1.txt"}));
    const std::string mail = read_text(box[0].file);
    // The mail text includes the line of device_information, and this spelling is part of it, so a
    // change there has to be made here as well.
    EXPECT_NE(mail.find("Arhitecure"), std::string::npos);
}

// Without a stored address, a release build sends an empty eMail header and a debug build sends
// the test address. The headers are sent even when there is no value: BackupId is still present,
// and the version reads "unknown".
TEST_F(LoggerTest, UploadHeadersFallBackWhenValuesAreMissing) {
    struct Case {
        const char* profile;
        app::BuildKind build;
        const char* platform;
        const char* email;
    };
    const std::vector<Case> cases = {
        {"android", app::BuildKind::release, "1", ""},
        {"ipad", app::BuildKind::release, "2", ""},
        {"iphone", app::BuildKind::release, "3", ""},
        {"iphone", app::BuildKind::debug, "3", app::k_developer_test_address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        app::reset_logging();
        // Without this, the request of the case before would satisfy wait_for_uploads(1) at once,
        // and its headers would be compared with the wrong row.
        m_server.clear_requests();
        platform::set_device(*platform::find_profile(c.profile));
        app::log_context().build = c.build;
        app::startFileLogging();
        platform::Runtime::get().report_error("boom", "test");
        ASSERT_TRUE(wait_for_uploads(1));
        const auto req = m_server.requests().at(0);
        EXPECT_EQ(req.header("platform"), c.platform);
        EXPECT_EQ(req.header("eMail"), c.email);
        EXPECT_TRUE(req.has_header("BackupId"));
        EXPECT_EQ(req.header("appversion"), "unknown");
        // Drops the alert that the reported error left on the screen, so that the next case starts
        // without one.
        platform::native::reset();
    }
}

TEST_F(LoggerTest, SimulatorShowsTheAlertButUploadsNothing) {
    auto sim = platform::device();
    sim.environment = "simulator";
    platform::set_device(sim);
    app::startFileLogging();
    platform::Runtime::get().report_error("boom", "test");
    EXPECT_EQ(platform::native::alerts().size(), 1u);
    // A request that must not come can't be waited for, so the loop runs for a while to give a
    // wrongly sent one time to reach the server.
    testsupport::run_loop_for(200);
    EXPECT_EQ(m_server.request_count(), 0u);
}

// The upload reports false in two different states: before the first line, when no index is known,
// and later, when the index is known but its file is gone.
TEST_F(LoggerTest, MissingFileUploadsNothing) {
    set_up_logger();
    EXPECT_FALSE(logger().upload_current_file()); // no index yet
    logger().log({"x"});
    fs::remove(file(1));
    EXPECT_FALSE(logger().upload_current_file());
}

// The current file is attached first, then the one before it in the ring, so file 1 is paired with
// file 4. Older files stay out, as file 1 does when 3 is current, and a missing file is skipped
// without stopping the mail.
TEST_F(LoggerTest, ReportMailCarriesTheCurrentAndThePreviousFile) {
    struct Case {
        const char* name;
        int current;
        std::vector<int> present;
        std::vector<std::string> attached;
    };
    const std::vector<Case> cases = {
        {"first file alone", 1, {1}, {"log_1.txt"}},
        {"first file after a full round", 1, {1, 4}, {"log_1.txt", "log_4.txt"}},
        {"third after second", 3, {1, 2, 3}, {"log_3.txt", "log_2.txt"}},
        {"current file missing", 2, {1}, {"log_1.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outbox keeps its mails in this folder, so it is removed to let each case find
        // exactly one mail.
        fs::remove_all(fs::path(documents()) / "Outbox");
        for (int i = 1; i <= 4; ++i)
            fs::remove(file(i));
        set_up_logger();
        // Setting the index by hand avoids writing a log line, which would create the current file
        // and spoil the case where it is missing.
        logger().currentFileIndex = c.current;
        for (int i : c.present)
            write_text(file(i), "line of file " + std::to_string(i) + "\n");
        logger().sendEmail();
        const auto box = platform::native::outbox();
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].subject, "Log report - " + platform::app_name());
        EXPECT_EQ(box[0].attachments, c.attached);
    }
}

TEST_F(LoggerTest, ReportMailBeforeTheFirstLineDoesNotFail) {
    // Without a database: a mail without files.
    logger().sendEmail();
    ASSERT_EQ(platform::native::outbox().size(), 1u);
    EXPECT_TRUE(platform::native::outbox()[0].attachments.empty());

    // With a database, the stored index names the files.
    fs::remove_all(fs::path(documents()) / "Outbox");
    set_up_logger();
    m_log_db.exec("CREATE TABLE log_params (id INTEGER PRIMARY KEY autoincrement, name, value)");
    m_log_db.run("INSERT INTO log_params (name, value) VALUES ('lastFileIndex', '2')", {});
    write_text(file(2), "from the last run\n");
    // No line has been logged yet in this run, so the index in memory is unset and 2 can only come
    // from the database. File 1 would be the previous one, but it doesn't exist and is left out.
    logger().sendEmail();
    ASSERT_EQ(platform::native::outbox().size(), 1u);
    EXPECT_EQ(platform::native::outbox()[0].attachments, (std::vector<std::string>{"log_2.txt"}));
}

TEST_F(LoggerTest, DeviceInformationNamesPlatformDeviceAndVersion) {
    app::log_context().appversion = "3.312";
    const auto& dev = platform::device();
    EXPECT_EQ(logger().device_information(), "Platform: " + dev.platformName + " " + dev.platformVersion +
                                                 ", Device: " + dev.name + " - " + dev.model +
                                                 ", Arhitecure: " + dev.architecture + ", AppVersion: 3.312");
}

// Exactly one of the two handles an unhandled error at a time. The alert tells them apart, since
// the logger shows one and the guard doesn't, so alerts are cleared before the roles change.
TEST_F(LoggerTest, SwitchesHandUnhandledErrorsBetweenLoggerAndGuard) {
    app::register_startup_error_guard();
    app::set_console_route(app::ConsoleRoute::silent); // a release build before logging runs

    // Before the logger runs, the guard takes the error: no alert.
    EXPECT_TRUE(platform::Runtime::get().dispatch(
        {"unhandledError", {{"errorMessage", "early"}, {"stackTrace", "in test"}}}));
    EXPECT_TRUE(platform::native::alerts().empty());
    EXPECT_EQ(platform::sdk::bugsnag().breadcrumbs().back(), "main unhandled error");

    app::startFileLogging();
    EXPECT_TRUE(app::file_logging_on());
    EXPECT_FALSE(app::startup_error_guard_registered());
    EXPECT_EQ(app::console_route(), app::ConsoleRoute::platform_and_files);
    EXPECT_NE(read_text(file(1)).find("INFO - Advanced logging module is now ready"), std::string::npos);
    EXPECT_EQ(logger().numberOfRollingFiles, 4);
    EXPECT_EQ(logger().debugCallDepth, 3);
    EXPECT_EQ(logger().alertEmail, app::k_support_address);

    testing::internal::CaptureStderr();
    app::console_print({"console", "line"});
    // The same call is written in two forms: joined by a tab on the console, and joined by the
    // logger's separator in the file.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "console\tline\n");
    EXPECT_NE(read_text(file(1)).find("INFO - console, line"), std::string::npos);

    platform::Runtime::get().report_error("while logging", "test");
    EXPECT_EQ(platform::native::alerts().size(), 1u);
    platform::native::reset();

    // Stopping gives the errors back to the guard but leaves the console route to the files in
    // place, as the checks below show.
    app::stopFileLogging();
    EXPECT_FALSE(app::file_logging_on());
    EXPECT_TRUE(app::startup_error_guard_registered());
    testing::internal::CaptureStderr();
    platform::Runtime::get().report_error("after stop", "test");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform::native::alerts().empty());
    // The guard's debug line reaches the files as console output does, but
    // no ERROR line is written.
    EXPECT_EQ(read_text(file(1)).find("ERROR - after stop"), std::string::npos);
    EXPECT_NE(read_text(file(1)).find("INFO - unhandled error, after stop"), std::string::npos);

    // Console output of a release build still reaches the files.
    testing::internal::CaptureStderr();
    app::console_print({"still", "logged"});
    testing::internal::GetCapturedStderr();
    EXPECT_NE(read_text(file(1)).find("INFO - still, logged"), std::string::npos);

    // Starting again takes over from the guard once more.
    app::startFileLogging();
    EXPECT_FALSE(app::startup_error_guard_registered());
    platform::Runtime::get().report_error("again", "test");
    EXPECT_EQ(platform::native::alerts().size(), 1u);
}

// The calls go through the shell host and the app state instead of the logger functions, so they
// also test the wiring made by install_services.
TEST_F(LoggerTest, TheServerSwitchLeavesTheReleaseConsoleInTheFiles) {
    // The app's own switches, as the start-up wires them.
    root::install_services();
    app::state().isDebug = false;
    app::shell_host().startFileLogging();
    app::state().print("while logging runs");
    app::shell_host().stopFileLogging();
    EXPECT_FALSE(app::file_logging_on());
    app::state().print("after the server switched logging off");
    const std::string text = read_text(file(1));
    EXPECT_NE(text.find("INFO - while logging runs"), std::string::npos) << text;
    EXPECT_NE(text.find("INFO - after the server switched logging off"), std::string::npos) << text;
    // Puts the test stubs back in place of the services installed above, for the tests that
    // follow. The checks before use EXPECT and not ASSERT, so these lines run even when one of
    // them fails.
    testsupport::shell_stub().install();
    testsupport::shell_link_stub().install();
    testsupport::backup_host().install();
    core::set_backup_file_module(nullptr);
}

// A debug build keeps the route it had when logging starts, so console output goes to the standard
// error stream and not into the log file.
TEST_F(LoggerTest, DebugBuildKeepsItsConsoleWhenLoggingStarts) {
    app::log_context().build = app::BuildKind::debug;
    app::set_console_route(app::ConsoleRoute::platform);
    app::startFileLogging();
    EXPECT_EQ(app::console_route(), app::ConsoleRoute::platform);
    testing::internal::CaptureStderr();
    app::console_print({"debug only"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "debug only\n");
    EXPECT_EQ(read_text(file(1)).find("debug only"), std::string::npos);
}

// A folder with the name of the database file can't be opened as a database. The log line has
// nowhere to go, but the error is still handled and the alert still appears, even without a stack
// trace in the event.
TEST_F(LoggerTest, UnusableLoggerDatabaseNeverStopsTheApp) {
    fs::create_directory(fs::path(documents()) / "sample.db");
    app::startFileLogging();
    logger().log({"line"});
    EXPECT_TRUE(platform::Runtime::get().dispatch({"unhandledError", {{"errorMessage", "boom"}}}));
    EXPECT_EQ(platform::native::alerts().size(), 1u);
}

} // namespace
