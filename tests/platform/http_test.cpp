/*
 * The HTTP client against real servers on 127.0.0.1: methods, headers and
 * bodies as the server sees them, downloads to files, progress, time-outs,
 * refused headers, TLS verification, refused connections and answers that
 * are too large. The runtime runs on the real clock.
 */
#include "platform/device/files.h"
#include "platform/net/http.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/closed_port.h"
#include "support/fake_server.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;
using namespace platform;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

// Binary mode keeps every byte as stored, so the result can be compared with what a server sent. A
// file that cannot be opened reads as an empty string, just as an empty file does.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream does not create folders, so the parent must exist,
// which is why the upload test makes Images first. The data is flushed when the stream closes on
// return, before a request can read the file.
void write_file(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Lets the checks on error texts ignore case. The lambda takes an unsigned char because
// std::tolower is undefined for negative values, which a plain char above 0x7f can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

using testsupport::closed_port;

// Gives each test its own server and a temporary root with the app's three folders below it. Tests
// queue requests and then drive the loop themselves, mostly through run(), since events reach a
// listener only while the loop runs.
class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::use_real_clock();
        // Copied before set_folders changes the shared setting, so that TearDown can put the old
        // folders back for later tests in the same process.
        m_saved = folders();
        m_folder = std::make_unique<testsupport::TempFolder>("pelun-http");
        m_root = m_folder->path();
        // The folders are siblings below m_root, so a path such as "../outside.pel" leaves docs
        // but still lands inside the temporary folder, where a test can place a file or look for
        // one.
        set_folders((m_root / "res").string(), (m_root / "docs").string(), (m_root / "tmp").string());
        platform::reset_for_tests();
    }

    void TearDown() override {
        // Comes first: a request still running may hold references to locals of the finished test,
        // or have a file open in the folder that is removed below.
        network::cancel_all();
        folders() = m_saved;
        m_folder.reset();
    }

    fs::path docs() const { return m_root / "docs"; }

    // Sends a request and runs the loop until its final event; returns every
    // event it got.
    std::vector<Event> run(const std::string& url, const std::string& method,
                           network::RequestParams params = {}, double wait_ms = 8000) {
        std::vector<Event> events;
        bool ended = false;
        network::RequestId id = network::request(
            url, method,
            [&](const Event& e) {
                events.push_back(e);
                // Requests with progress also deliver "began" and "progress" events. They are
                // collected, but only "ended" stops the wait.
                if (e.text("phase") == "ended")
                    ended = true;
            },
            std::move(params));
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function returning void. After a time-out the caller gets the events that did arrive, so
        // tests check the count before they index.
        EXPECT_TRUE(testsupport::run_loop_until([&] { return ended; }, wait_ms))
            << "no final event for " << url;
        // Every event must carry the id that request() returned. An event without the field is
        // compared as 0.
        for (const auto& e : events)
            EXPECT_EQ(e.data.value("requestId", std::uint64_t{0}), id);
        return events;
    }

    FakeServer m_server;
    Folders m_saved;
    // Held by pointer so that SetUp can create the folder and TearDown can choose when it goes,
    // after the requests are cancelled.
    std::unique_ptr<testsupport::TempFolder> m_folder;
    fs::path m_root;
};

TEST_F(HttpTest, MethodsHeadersAndTextBodiesReachTheServer) {
    m_server.route("*", "/echo", [](const FakeRequest& r) {
        FakeResponse answer;
        // PUT gets a different success status, which shows that the event reports the server's own
        // status and not a fixed 200.
        answer.status = r.method == "PUT" ? 201 : 200;
        answer.body = "got " + r.method + " " + r.body;
        answer.headers = {{"X-Answer", "yes"}};
        return answer;
    });
    struct Case {
        const char* method;
        // Keeps "no body" apart from a given body. sent_body is what the server must see, an empty
        // string when there is none.
        std::optional<std::string> body;
        std::string sent_body;
        int status;
    };
    // A GET with a body must really send it, and a POST without one must still go out and be
    // answered.
    const Case cases[] = {
        {"GET", std::nullopt, "", 200},
        {"GET", std::string("data=null"), "data=null", 200},
        {"POST", std::string("UEVMVU4="), "UEVMVU4=", 200},
        {"POST", std::nullopt, "", 200},
        {"PUT", std::string("line one\nline two"), "line one\nline two", 201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " body " + (c.body ? *c.body : "none"));
        // The server's record is emptied for each case, so exactly one request is expected below.
        // The client's own log is not, and is checked once after the loop.
        m_server.clear_requests();
        network::RequestParams params;
        params.headers = {{"Content-Type", "multipart/text"}, {"eMail", "a@b.example"}, {"BackupTime", ""}};
        params.body = c.body;
        auto events = run(m_server.base_url() + "/echo?al=2&x=y", c.method, params);
        ASSERT_EQ(events.size(), 1u);
        const Event& e = events.back();
        EXPECT_EQ(e.name, "networkRequest");
        EXPECT_FALSE(e.data["isError"].get<bool>());
        EXPECT_EQ(e.number("status"), c.status);
        EXPECT_EQ(e.text("response"), "got " + std::string(c.method) + " " + c.sent_body);
        // The server sent "X-Answer". The event holds header names in lower case, so lookups have
        // to use that form.
        EXPECT_EQ(e.data["responseHeaders"].value("x-answer", ""), "yes");

        auto log = m_server.requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, c.method);
        EXPECT_EQ(log[0].path, "/echo");
        EXPECT_EQ(log[0].query, "al=2&x=y");
        EXPECT_EQ(log[0].body, c.sent_body);
        EXPECT_EQ(log[0].header("content-type"), "multipart/text");
        EXPECT_EQ(log[0].header("email"), "a@b.example");
        // Presence and value are checked separately, so a header dropped for having an empty value
        // cannot pass as an empty one.
        EXPECT_TRUE(log[0].has_header("BackupTime"));
        EXPECT_EQ(log[0].header("BackupTime"), "");
        // With "Expect: 100-continue" a client may hold the body back until the server sends an
        // interim answer, so the header must not be added.
        EXPECT_FALSE(log[0].has_header("Expect"));
    }
    // The client logs one line per request in the order of the calls, so index 4 is the PUT, the
    // last of the five cases.
    auto lines = network::request_log();
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_EQ(lines[0], "GET " + m_server.base_url() + "/echo?al=2&x=y");
    EXPECT_EQ(lines[4], "PUT " + m_server.base_url() + "/echo?al=2&x=y");
}

TEST_F(HttpTest, APrivateQueryStaysOutOfTheLogLines) {
    m_server.route("GET", "/secret", FakeResponse{200, "OK", {}, 0, "", false});
    network::RequestParams params;
    params.private_query = true;
    std::vector<Event> events;
    network::request(
        m_server.base_url() + "/secret?email=anna%40example.org&password=MTIzNA%3D%3D", "GET",
        [&](const Event& e) { events.push_back(e); }, params);
    // A refused one, and one that gets no answer, print their failure lines.
    network::RequestParams bad = params;
    // The line break makes the client refuse this request, so it takes the failure path without
    // reaching the server.
    bad.headers = {{"X", "a\nb"}};
    // Capturing starts before the call, so a failure line is caught whether it is printed inside
    // request() or later on the loop.
    testing::internal::CaptureStderr();
    network::request(
        m_server.base_url() + "/secret?password=refused", "GET", [&](const Event& e) { events.push_back(e); },
        bad);
    network::request(
        "http://127.0.0.1:" + std::to_string(closed_port()) + "/secret?password=lost", "GET",
        [&](const Event& e) { events.push_back(e); }, params);
    // None of the three requests asks for progress, so each delivers a single final event and
    // three events mean that all have ended.
    ASSERT_TRUE(testsupport::run_loop_until([&] { return events.size() == 3; }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("password"), std::string::npos) << err;
    // The path stays readable in the failure lines and only the query is replaced by "...", so a
    // failure can still be told apart by its address.
    EXPECT_NE(err.find("/secret?..."), std::string::npos) << err;
    // Only the first request arrives: the second was refused before sending and the third went to
    // a closed port.
    ASSERT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(m_server.requests()[0].query, "email=anna%40example.org&password=MTIzNA%3D%3D")
        << "the request itself carries the whole address";
    for (const auto& line : network::request_log())
        EXPECT_EQ(line.find("password"), std::string::npos) << line;
    EXPECT_EQ(network::request_log().front(), "GET " + m_server.base_url() + "/secret?...");
}

TEST_F(HttpTest, HttpErrorStatusIsAnAnswerNotANetworkError) {
    m_server.route("GET", "/broken", FakeResponse{500, "<html>oops</html>", {}, 0, "", false});
    auto events = run(m_server.base_url() + "/broken", "GET");
    ASSERT_EQ(events.size(), 1u);
    // isError is kept for requests that got no usable answer. A 500 is a complete answer, so
    // callers have to look at status as well.
    EXPECT_FALSE(events[0].data["isError"].get<bool>());
    EXPECT_EQ(events[0].number("status"), 500);
    EXPECT_EQ(events[0].text("response"), "<html>oops</html>");

    // An unrouted path gets the fake's 404.
    events = run(m_server.base_url() + "/nowhere", "GET");
    EXPECT_EQ(events.back().number("status"), 404);
}

TEST_F(HttpTest, FileBodyIsSentByteForByte) {
    // The lengths are given because a string built from a bare literal ends at its first zero
    // byte, which would leave the "\0\r\n" piece empty.
    std::string bytes("\xff\xd8\xff\xe0", 4);
    bytes += std::string("\0\r\n", 3);
    // Since 7 is odd, i * 7 cut to a byte passes through all 256 values in every 256 steps. The
    // body is 4 + 3 + 200000 = 200007 bytes, so any text conversion or early stop shows in the
    // size or the comparison.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    fs::create_directories(docs() / "Images");
    write_file(docs() / "Images" / "theme.jpg", bytes);
    m_server.route("PUT", "/themes/_upload_images.php", FakeResponse{200, "stored", {}, 0, "", false});

    network::RequestParams params;
    params.headers = {{"Content-Type", "image/jpeg"}};
    params.body_file = network::FileRef{"Images/theme.jpg", Folder::Documents};
    // Asking for progress is what adds the "began" event checked below. Requests without it get
    // the final event alone.
    params.progress = network::Progress::upload;
    params.timeout = 60;
    auto events = run(m_server.base_url() + "/themes/_upload_images.php", "PUT", params);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().text("phase"), "began");
    const Event& last = events.back();
    EXPECT_FALSE(last.data["isError"].get<bool>());
    EXPECT_EQ(last.text("response"), "stored");
    EXPECT_EQ(last.number("bytesTransferred"), static_cast<double>(bytes.size()));

    auto log = m_server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "PUT");
    EXPECT_EQ(log[0].header("Content-Type"), "image/jpeg");
    EXPECT_EQ(log[0].header("Content-Length"), std::to_string(bytes.size()));
    // Compared inside EXPECT_TRUE so that a failure does not print two binary strings of 200007
    // bytes.
    EXPECT_TRUE(log[0].body == bytes);
}

TEST_F(HttpTest, BadBodyFilesAreRefusedWithAnErrorEvent) {
    const char* names[] = {"missing.pel", "../outside.pel", "/etc/passwd", ""};
    // The file behind "../outside.pel" really exists, so that name must be refused for where it
    // points and not because nothing can be opened there.
    write_file(m_root / "outside.pel", "secret");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        network::RequestParams params;
        params.body_file = network::FileRef{name, Folder::Documents};
        auto events = run(m_server.base_url() + "/upload", "POST", params);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].data["isError"].get<bool>());
        EXPECT_EQ(events[0].number("status"), -1);
        EXPECT_FALSE(events[0].text("errorMessage").empty());
    }
    // A body file is checked before anything is sent, so the server sees none of the four
    // requests.
    EXPECT_EQ(m_server.request_count(), 0u);
}

TEST_F(HttpTest, DownloadToFileWithProgress) {
    std::string backup = "<?xml version=\"1.0\"?><pelun>";
    while (backup.size() < 300000)
        backup += "<day d=\"2024-03-07\" k=\"p\" v=\"1\"/>";
    backup += "</pelun>";
    write_file(m_root / "served.xml", backup);
    FakeResponse served;
    served.file = (m_root / "served.xml").string();
    m_server.route("GET", "/!uploaduserdata/download_backup.php", served);
    // A file already stands at the target, so the download has to replace it completely. Old bytes
    // left behind would fail the comparison below.
    write_file(docs() / "imported.xml", "old content");

    network::RequestParams params;
    params.headers = {{"BTime", "1700000000"}, {"BackupTime", ""}};
    params.response_file = network::FileRef{"imported.xml", Folder::Documents};
    params.progress = network::Progress::download;
    auto events = run(m_server.base_url() + "/!uploaduserdata/download_backup.php", "GET", params);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().text("phase"), "began");
    // The number of progress events is left open, as it depends on how the data arrives. The first
    // and last events are skipped; with just two events the loop does not run at all.
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i].text("phase"), "progress");
    const Event& last = events.back();
    EXPECT_EQ(last.text("phase"), "ended");
    EXPECT_FALSE(last.data["isError"].get<bool>());
    EXPECT_EQ(last.number("status"), 200);
    // For a download to a file, "response" holds the full path of the target instead of the body.
    EXPECT_EQ(last.text("response"), path_for_file("imported.xml", Folder::Documents));
    EXPECT_EQ(last.number("bytesTransferred"), static_cast<double>(backup.size()));
    EXPECT_TRUE(read_file(docs() / "imported.xml") == backup);
    // Nothing but the target is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(docs()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"imported.xml"});
}

TEST_F(HttpTest, FailedDownloadKeepsTheOldFile) {
    write_file(docs() / "imported.xml", "the user's file");
    struct Case {
        const char* what;
        std::string url;
        std::size_t limit;
    };
    m_server.route("GET", "/big", FakeResponse{200, std::string(200000, 'x'), {}, 0, "", false});
    // The first case fails before any data comes. The second fails once there is an answer, 200000
    // bytes against a limit of 1000. Both must leave the target as it was.
    const Case cases[] = {
        {"refused connection", "http://127.0.0.1:" + std::to_string(closed_port()) + "/x", 0},
        {"answer too large", m_server.base_url() + "/big", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        network::RequestParams params;
        params.response_file = network::FileRef{"imported.xml", Folder::Documents};
        params.max_response_bytes = c.limit;
        auto events = run(c.url, "GET", params);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].data["isError"].get<bool>());
        EXPECT_EQ(read_file(docs() / "imported.xml"), "the user's file");
        // One entry means that the old file is alone in the folder, with no partial download
        // beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(docs()), fs::directory_iterator()), 1);
    }
}

TEST_F(HttpTest, DiskFullDuringDownloadEndsAsAnErrorAndKeepsTheOldFile) {
    // A file size limit for the process makes writes fail the way a full
    // disk does (without the signal, which is ignored here).
    write_file(docs() / "imported.xml", "the user's file");
    // The body is five times the size limit set below, so the download cannot be written in full,
    // while the short old file was stored before the limit applied.
    m_server.route("GET", "/big", FakeResponse{200, std::string(500000, 'd'), {}, 0, "", false});
    test_support::FileSizeLimit limit(100000);
    ASSERT_TRUE(limit.active());

    network::RequestParams params;
    params.response_file = network::FileRef{"imported.xml", Folder::Documents};
    auto events = run(m_server.base_url() + "/big", "GET", params);

    // Lifted before the checks, so that nothing the test does after the download is still held to
    // the limit.
    limit.release();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].data["isError"].get<bool>());
    EXPECT_NE(events[0].text("errorMessage").find("cannot be written"), std::string::npos)
        << events[0].text("errorMessage");
    EXPECT_EQ(read_file(docs() / "imported.xml"), "the user's file");
    EXPECT_EQ(std::distance(fs::directory_iterator(docs()), fs::directory_iterator()), 1);
}

TEST_F(HttpTest, ResponseFileOutsideItsFolderIsRefused) {
    network::RequestParams params;
    // This would resolve to escaped.xml directly below m_root, which is where the check below
    // looks.
    params.response_file = network::FileRef{"../escaped.xml", Folder::Documents};
    auto events = run(m_server.base_url() + "/x", "GET", params);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].data["isError"].get<bool>());
    EXPECT_FALSE(fs::exists(m_root / "escaped.xml"));
    EXPECT_EQ(m_server.request_count(), 0u);
}

TEST_F(HttpTest, SlowServerEndsInATimeOut) {
    // The server holds its answer back for 3000 ms and the request allows 0.3 s. Waiting at most
    // 2500 ms for the event proves that the time-out ended the request, not the late answer.
    m_server.route("GET", "/slow", FakeResponse{200, "late", {}, 3000, "", false});
    network::RequestParams params;
    params.timeout = 0.3;
    auto events = run(m_server.base_url() + "/slow", "GET", params, 2500);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].data["isError"].get<bool>());
    EXPECT_EQ(events[0].number("status"), -1);
    EXPECT_NE(lower(events[0].text("errorMessage")).find("timed out"), std::string::npos)
        << events[0].text("errorMessage");
}

TEST_F(HttpTest, HeaderWithLineBreakIsRefusedAndNeverSent) {
    struct Case {
        std::string name;
        std::string value;
    };
    // A line break would end the header and start another, so CR LF, a lone LF and a trailing CR
    // are all refused, in names as in values. A name with a space and an empty name are not valid
    // HTTP header names.
    const Case cases[] = {
        {"eMail", "a@b.example\r\nX-Injected: 1"},
        {"eMail", "a@b.example\nX-Injected: 1"},
        {"eMail", "a@b.example\r"},
        {"X-Bad\r\nX-Injected", "1"},
        {"Bad Name", "1"},
        {"", "1"},
    };
    for (const auto& c : cases) {
        // PrintToString shows line breaks as escapes, which keeps the trace readable.
        SCOPED_TRACE(testing::PrintToString(c.name) + ": " + testing::PrintToString(c.value));
        bool called = false;
        Event got;
        network::RequestParams params;
        // The first header is valid, so one bad header has to refuse the whole request and not
        // merely be left out.
        params.headers = {{"Content-Type", "multipart/text"}, {c.name, c.value}};
        // Called directly rather than through run(), which drives the loop at once and so could
        // not tell an event sent inside the call from one sent later.
        network::request(
            m_server.base_url() + "/upload", "POST",
            [&](const Event& e) {
                called = true;
                got = e;
            },
            params);
        // The refusal arrives on the loop, not inside the call.
        EXPECT_FALSE(called);
        ASSERT_TRUE(testsupport::run_loop_until([&] { return called; }, 2000));
        EXPECT_TRUE(got.data["isError"].get<bool>());
        EXPECT_EQ(got.text("phase"), "ended");
        EXPECT_NE(got.text("errorMessage").find("refused"), std::string::npos);
    }
    // Gives a request that was sent by mistake time to arrive before the server's count is read.
    testsupport::run_loop_for(100);
    EXPECT_EQ(m_server.request_count(), 0u);
    EXPECT_TRUE(network::request_log().empty());
}

TEST_F(HttpTest, UnknownMethodsAndAddressesAreRefused) {
    struct Case {
        std::string url;
        std::string method;
    };
    // Methods are case-sensitive, so "get" is as unknown as "DELETE". The addresses fail on their
    // scheme, a space, a line break or being empty, and each refusal is still reported through one
    // final event.
    const Case cases[] = {
        {m_server.base_url() + "/x", "DELETE"},
        {m_server.base_url() + "/x", "get"},
        {"ftp://127.0.0.1/x", "GET"},
        {"file:///etc/passwd", "GET"},
        {m_server.base_url() + "/a b", "GET"},
        {m_server.base_url() + "/a\r\nHost: evil", "GET"},
        {"", "GET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + testing::PrintToString(c.url));
        auto events = run(c.url, c.method);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].data["isError"].get<bool>());
    }
    EXPECT_EQ(m_server.request_count(), 0u);
}

TEST_F(HttpTest, SelfSignedServerFailsVerification) {
    FakeServer tls_server(FakeServer::Tls::self_signed);
    tls_server.route("GET", "/!extras/plxconfig.php", FakeResponse{200, "{}", {}, 0, "", false});
    // The request sets no options, so this also shows that certificates are verified by default.
    auto events = run(tls_server.base_url() + "/!extras/plxconfig.php", "GET");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].data["isError"].get<bool>());
    EXPECT_EQ(events[0].number("status"), -1);
    EXPECT_NE(lower(events[0].text("errorMessage")).find("certificate"), std::string::npos)
        << events[0].text("errorMessage");
    // The handshake failed, so no request was read.
    EXPECT_EQ(tls_server.request_count(), 0u);
}

// A server with its own certificate that the client is told to trust, as
// the system's authorities vouch for a real server.
struct TrustedTlsServer {
    explicit TrustedTlsServer(const fs::path& folder) : trust(folder, {&server}) {}
    // Must stay declared before trust. Members are built in declaration order and trust is given
    // this server's address; they are destroyed in reverse, so the server also outlives trust.
    FakeServer server{FakeServer::Tls::self_signed};
    testsupport::TrustedServers trust;
};

TEST_F(HttpTest, RedirectsAreFollowedOnlyWhereTheyMay) {
    TrustedTlsServer tls(m_root);
    ASSERT_FALSE(tls.server.certificate_pem().empty());
    m_server.route("*", "/target", FakeResponse{200, "arrived", {}, 0, "", false});
    // Both servers use the path "/target" but answer with different bodies, so the response shows
    // which of them the redirect led to.
    tls.server.route("*", "/target", FakeResponse{200, "arrived securely", {}, 0, "", false});
    auto moved_to = [](const std::string& url) {
        return FakeResponse{302, "moved", {{"Location", url}}, 0, "", false};
    };
    m_server.route("*", "/moved", moved_to(m_server.base_url() + "/target"));
    tls.server.route("*", "/moved-secure", moved_to(tls.server.base_url() + "/target"));
    tls.server.route("*", "/moved-down", moved_to(m_server.base_url() + "/target"));
    struct Case {
        const char* name;
        std::string url;
        network::Redirects redirects;
        bool error;
        int status;
        const char* body;
    };
    // The error flag and status separate three outcomes: a followed redirect reports the target's
    // 200, one not followed hands the 302 to the caller as an ordinary answer, and a step down to
    // http is an error with status -1.
    const Case cases[] = {
        {"followed", m_server.base_url() + "/moved", network::Redirects::follow, false, 200, "arrived"},
        {"https to https", tls.server.base_url() + "/moved-secure", network::Redirects::follow, false, 200,
         "arrived securely"},
        {"not followed when the request says so", m_server.base_url() + "/moved", network::Redirects::none,
         false, 302, "moved"},
        {"never from https down to http", tls.server.base_url() + "/moved-down", network::Redirects::follow,
         true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the plain server is cleared, because it is the one whose record is searched for
        // "/target" below.
        m_server.clear_requests();
        network::RequestParams params;
        params.redirects = c.redirects;
        params.headers = {{"eMail", "ann@example.org"}};
        auto events = run(c.url, "POST", params);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].data["isError"].get<bool>(), c.error) << events[0].text("response");
        EXPECT_EQ(events[0].number("status"), c.status);
        if (!c.error) {
            EXPECT_EQ(events[0].text("response"), c.body);
        }
        if (c.status == 302 || c.error) {
            // Nothing of the request reached the address of the redirect.
            for (const auto& r : m_server.requests())
                EXPECT_NE(r.path, "/target");
        }
    }
}

TEST_F(HttpTest, RefusedConnectionIsANetworkError) {
    auto events = run("http://127.0.0.1:" + std::to_string(closed_port()) + "/", "GET");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].data["isError"].get<bool>());
    EXPECT_EQ(events[0].number("status"), -1);
    // The failure text is also put in "response", so a listener that reads only that field still
    // gets something to show.
    EXPECT_FALSE(events[0].text("response").empty());
}

TEST_F(HttpTest, OversizeAnswerEndsAsAnError) {
    std::string body(300000, 'z');
    m_server.route("GET", "/sized", FakeResponse{200, body, {}, 0, "", false});
    // Serves the same 300000 bytes as "/sized" and differs only in the last field, so the limit
    // has to hold for both ways of sending.
    m_server.route("GET", "/chunked", FakeResponse{200, body, {}, 0, "", true});
    for (const char* path : {"/sized", "/chunked"}) {
        for (bool to_file : {false, true}) {
            SCOPED_TRACE(std::string(path) + (to_file ? " to a file" : " in memory"));
            network::RequestParams params;
            params.max_response_bytes = 100000;
            if (to_file)
                params.response_file = network::FileRef{"answer.bin", Folder::Documents};
            auto events = run(m_server.base_url() + path, "GET", params);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_TRUE(events[0].data["isError"].get<bool>());
            EXPECT_NE(events[0].text("errorMessage").find("too large"), std::string::npos)
                << events[0].text("errorMessage");
            // A refused answer must not leave a file behind, not even the part that fitted within
            // the limit.
            EXPECT_FALSE(fs::exists(docs() / "answer.bin"));
        }
    }
    // At the limit itself the answer is accepted.
    network::RequestParams exact;
    // 300000 bytes with a limit of 300000 must pass; only a body larger than the limit is refused.
    exact.max_response_bytes = body.size();
    auto events = run(m_server.base_url() + "/chunked", "GET", exact);
    EXPECT_FALSE(events.back().data["isError"].get<bool>());
    EXPECT_EQ(events.back().text("response").size(), body.size());
}

TEST_F(HttpTest, DefaultLimitRefusesAnAnnouncedHugeAnswer) {
    // The announced length alone ends the request; the body is not taken in.
    m_server.route("GET", "/huge", [](const FakeRequest&) {
        // One byte over the default, the smallest body that must be refused. The request below
        // sets no limit of its own, so the default applies.
        return FakeResponse{200, std::string(network::default_max_text_response + 1, 'h'), {}, 0, "", false};
    });
    auto events = run(m_server.base_url() + "/huge", "GET");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].data["isError"].get<bool>());
    EXPECT_NE(events[0].text("errorMessage").find("too large"), std::string::npos);
}

TEST_F(HttpTest, CancelledRequestGetsNoEvent) {
    m_server.route("GET", "/slow", FakeResponse{200, "late", {}, 400, "", false});
    int calls = 0;
    auto id = network::request(m_server.base_url() + "/slow", "GET", [&](const Event&) { ++calls; });
    // 50 ms starts the transfer but stays well short of the server's 400 ms delay, so the request
    // is cancelled while it waits for its answer.
    testsupport::run_loop_for(50);
    EXPECT_TRUE(Runtime::get().io_in_flight());
    EXPECT_EQ(network::in_flight(), 1u);
    EXPECT_TRUE(network::cancel(id));
    // The first cancel forgets the id, so a second one finds nothing and returns false.
    EXPECT_FALSE(network::cancel(id));
    // Runs well past the 400 ms delay, so a late answer that still reached the listener would be
    // counted.
    testsupport::run_loop_for(700);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(network::in_flight(), 0u);
    EXPECT_FALSE(Runtime::get().io_in_flight());
}

TEST_F(HttpTest, ListenersMayChainRequestsAndThrowingOnesAreReported) {
    m_server.route("GET", "/one", FakeResponse{200, "1", {}, 0, "", false});
    m_server.route("GET", "/two", FakeResponse{200, "2", {}, 0, "", false});
    std::string errors;
    Runtime::get().add_listener("unhandledError", [&](const Event& e) {
        errors += e.text("errorMessage");
        return true;
    });
    std::string chain;
    network::request(m_server.base_url() + "/one", "GET", [&](const Event& e) {
        chain += e.text("response");
        // Started from inside the first request's listener, so the client must accept a new
        // request while it is delivering an event.
        network::request(m_server.base_url() + "/two", "GET", [&](const Event& second) {
            chain += second.text("response");
            throw std::runtime_error("listener failed");
        });
    });
    // The error is the last step of the chain, so once it is seen both answers have been appended,
    // in the order "12".
    ASSERT_TRUE(testsupport::run_loop_until([&] { return !errors.empty(); }));
    EXPECT_EQ(chain, "12");
    EXPECT_NE(errors.find("listener failed"), std::string::npos);
    // The client goes on working.
    auto events = run(m_server.base_url() + "/one", "GET");
    EXPECT_EQ(events.back().text("response"), "1");
}

TEST_F(HttpTest, ClientSurvivesARuntimeReset) {
    m_server.route("GET", "/one", FakeResponse{200, "1", {}, 0, "", false});
    auto events = run(m_server.base_url() + "/one", "GET");
    testsupport::use_real_clock(); // drops every poller, ours included
    // The first request ran before the reset, so this one gets its final event only if the client
    // hooks itself into the loop again.
    events = run(m_server.base_url() + "/one", "GET");
    EXPECT_EQ(events.back().text("response"), "1");
}

TEST_F(HttpTest, AnswersArriveOnAVirtualClockWithRealWaiting) {
    // The headless app's clock moves only when driven; transfers and their
    // time-outs run in real time beside it.
    Runtime::get().reset(std::make_unique<VirtualClock>(1700000000.0));
    m_server.route("GET", "/!extras/plxconfig.php",
                   FakeResponse{200, "{\"use_mas\":true}", {}, 0, "", false});
    std::optional<Event> answer;
    network::request(m_server.base_url() + "/!extras/plxconfig.php", "GET",
                     [&](const Event& e) { answer = e; });
    EXPECT_TRUE(testsupport::run_loop_until([&] {
        // The condition moves the virtual clock on by one frame each time it is checked, while the
        // real waiting between checks lets the transfer proceed.
        Runtime::get().advance(Runtime::frame_ms);
        return answer.has_value();
    }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text("response"), "{\"use_mas\":true}");
    EXPECT_FALSE(Runtime::get().io_in_flight());
}

TEST(HttpServerAddress, BaseUrlIsSetWithoutClosingSlash) {
    // The base address is shared by the whole process, so it is kept here and put back at the end.
    // Its initial value must use https.
    std::string saved = network::server_base_url();
    EXPECT_EQ(saved.rfind("https://", 0), 0u);
    network::set_server_base_url("http://127.0.0.1:8123/");
    // Paths are joined to the base with their own leading slash, so a closing slash kept here
    // would give "//" in the address.
    EXPECT_EQ(network::server_base_url(), "http://127.0.0.1:8123");
    network::set_server_base_url(saved);
}

} // namespace
