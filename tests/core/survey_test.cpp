/*
 * Tests of the survey request over real HTTP to a loopback survey server,
 * which decodes the query as a form (a "+" there reads as a space) and
 * decrypts the record with the survey key: when the request is due, the
 * record's contents and windows, the encryption, the answers and the survey
 * state, and the survey settings.
 */
#include "core/survey.h"

#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "platform/device/files.h"
#include "platform/net/http.h"
#include "support/closed_port.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace core;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace fs = std::filesystem;

namespace {

// Reads the text as local time. A text that does not parse is reported by name, and the test goes
// on.
double local(const char* text) {
    double t = 0;
    EXPECT_TRUE(platform::parse_local_datetime(text, t)) << text;
    return t;
}

using testsupport::closed_port;

// Tests set preferences and entries, call send, and read what reached the server through
// record_of. The two shell stubs read use_mas and consent_version each time they are called, so
// assigning a member is enough to change the configuration in the middle of a test.
class SurveyTest : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Deferral ages, the day windows and the expected "f" are all worked out from this moment,
        // so moving it means recalculating the dates in the tests.
        m_now = local("2014-03-01 12:00");
        testsupport::use_virtual_clock(m_now);
        open_database();
        testsupport::shell_link_stub().on.use_mas = [this] { return use_mas; };
        // The user accepted the data-processing terms of version 2.
        testsupport::shell_link_stub().on.consent_version = [this] { return consent_version; };
        EXPECT_TRUE(db_insertpref(0, "!tm_ver!", "2"));
        // The settings are global, so they are copied before the server address is replaced, and
        // TearDown puts the copy back.
        m_settings = survey_settings();
        survey_settings().server = m_server.base_url();
        // The survey server speaks https with a certificate the client trusts.
        m_certificate = fs::path(documents()) / "survey-server.pem";
        // The client takes a path to the trusted certificates, so the server's self-signed one has
        // to be a file first. Without it the TLS handshake would fail and no request would be
        // recorded.
        ASSERT_TRUE(platform::write_file_at(m_certificate.string(), m_server.certificate_pem()));
        platform::network::set_trusted_certificates(m_certificate.string());
        // Cleared here and again in TearDown, so that a test starts from the state "unchecked".
        clearMASResponse();
        // The handler runs while the test may be changing the answer, so it copies status and body
        // under the lock that answer_with takes.
        m_server.route("GET", k_survey_path, [this](const FakeRequest&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            FakeResponse answer_now;
            answer_now.status = m_status;
            answer_now.body = m_answer;
            return answer_now;
        });
    }

    void TearDown() override {
        // Requests still under way are cancelled first, so that no late answer arrives after the
        // settings and the survey state have been put back.
        platform::network::cancel_all();
        platform::network::set_trusted_certificates("");
        survey_settings() = m_settings;
        clearMASResponse();
        CoreFixture::TearDown();
    }

    // Body and status change together under the lock, so a request never sees one of them new and
    // the other old. The answer stays in force for later requests until it is set again.
    void answer_with(const std::string& body, int status = 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = body;
        m_status = status;
    }

    // Sends and waits for the answer; the requests the server got.
    std::vector<FakeRequest> send(std::optional<double> lat = std::nullopt,
                                  std::optional<double> lon = std::nullopt) {
        // Earlier requests are dropped so that the returned list belongs to this call alone. When
        // no request is due, nothing is in flight, the wait ends and the list is empty.
        m_server.clear_requests();
        generateMASData(lat, lon);
        EXPECT_TRUE(testsupport::run_loop_until([] { return platform::network::in_flight() == 0; }));
        return m_server.requests();
    }

    // The record as the survey server reads it: the query decoded as a form,
    // the message decrypted with the key.
    static nlohmann::json record_of(const FakeRequest& r) {
        // The message is the first parameter; tests that inspect the raw query rely on this and
        // skip exactly the two characters "q=".
        EXPECT_EQ(r.query.rfind("q=", 0), 0u) << r.query;
        auto q = parseurl("?" + r.query, "q");
        EXPECT_TRUE(q.has_value());
        auto plain = decrypt_mas_message(q.value_or(""), survey_settings().key);
        EXPECT_TRUE(plain.has_value()) << r.query;
        // Exceptions are switched off, so a damaged record gives a discarded value and a failed
        // comparison instead of ending the test early. A failed decryption is parsed as "null".
        return nlohmann::json::parse(plain.value_or("null"), nullptr, false);
    }

    // An empty value stands for a configuration that lacks the switch, which is not the same as a
    // switch set to false.
    std::optional<bool> use_mas = true;
    std::optional<double> consent_version = 2;
    double m_now = 0;

  private:
    FakeServer m_server{FakeServer::Tls::self_signed};
    fs::path m_certificate;
    std::mutex m_mutex;
    // With this default, a sent request stores "!masdef!" and so blocks the next one. Tests that
    // send several times without removing that row set another answer.
    std::string m_answer = "defer";
    int m_status = 200;
    SurveySettings m_settings;
};

} // namespace

TEST_F(SurveyTest, WhenTheRequestIsDue) {
    struct Case {
        const char* name;
        std::optional<bool> use_mas;
        const char* mas;    // nullptr: no row
        const char* masdef; // seconds before now, or nullptr: no row
        bool sent;
    };
    // Seven days are 7 * 86400 = 604800 seconds, and the limit itself already counts as due. One
    // hour less, 604800 - 3600 = 601200, does not.
    const Case cases[] = {
        {"switched on, nothing stored", true, nullptr, nullptr, true},
        {"refused for good", true, "1", nullptr, false},
        {"not refused", true, "0", nullptr, true},
        {"deferred 6 days 23 hours ago", true, nullptr, "601200", false},
        {"deferred 7 days ago", true, nullptr, "604800", true},
        {"switch off", false, nullptr, nullptr, false},
        {"switch absent", std::nullopt, nullptr, nullptr, false},
    };
    answer_with("ok");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows are removed first, because either could be left from the case before and would
        // decide this one.
        EXPECT_TRUE(db_deletepref(0, "!mas!"));
        EXPECT_TRUE(db_deletepref(0, "!masdef!"));
        if (c.mas) {
            EXPECT_TRUE(db_insertpref(0, "!mas!", c.mas));
        }
        if (c.masdef) {
            // The preference holds a point in time, not an age, so the age in the table is
            // subtracted from the fixed clock.
            EXPECT_TRUE(db_insertpref(0, "!masdef!",
                                      number_text(static_cast<long long>(m_now) - std::stoll(c.masdef))));
        }
        use_mas = c.use_mas;
        EXPECT_EQ(send().size(), c.sent ? 1u : 0u);
    }
    // Without the configuration's switch the survey is off.
    testsupport::shell_link_stub().on.use_mas = nullptr;
    EXPECT_TRUE(send().empty());
}

// Consent counts when the stored version is at least the one in the configuration: 3 covers 2,
// while 1 and 0 do not. A missing version on either side also means that nothing is sent.
TEST_F(SurveyTest, NothingLeavesWithoutConsentOrInTheClear) {
    // "ok" contains neither "defer" nor "no". With the default answer, the first case would store
    // a deferral and hold back the second, which must be sent.
    answer_with("ok");
    struct Case {
        const char* name;
        const char* accepted; // nullptr: no row
        std::optional<double> version;
        std::string server;
        bool sent;
    };
    const std::string https = survey_settings().server;
    // Cutting the five letters of "https" leaves "://" with host and port, so the last case
    // differs from the first in its scheme alone.
    const std::string http = "http" + https.substr(5);
    const Case cases[] = {
        {"consent to the current terms", "2", 2, https, true},
        {"consent to newer terms", "3", 2, https, true},
        {"consent to older terms only", "1", 2, https, false},
        {"consent withdrawn", "0", 2, https, false},
        {"never asked", nullptr, 2, https, false},
        {"no terms in the configuration", "2", std::nullopt, https, false},
        {"a plain http server", "2", 2, http, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already stored a "2", which must go before a case can stand for a user who was
        // never asked.
        EXPECT_TRUE(db_deletepref(0, "!tm_ver!"));
        if (c.accepted) {
            EXPECT_TRUE(db_insertpref(0, "!tm_ver!", c.accepted));
        }
        consent_version = c.version;
        survey_settings().server = c.server;
        EXPECT_EQ(send().size(), c.sent ? 1u : 0u);
    }
    // The built-in address has to pass the same https rule, or the survey could not run without a
    // settings file.
    EXPECT_EQ(SurveySettings{}.server.rfind("https://", 0), 0u);
}

// Checks the whole record for a diary whose entries lie on the edges of the three windows. Each
// window is 30 days long with both ends included, so a limit that is off by one day changes a
// count.
TEST_F(SurveyTest, TheRecordAndItsWindows) {
    EXPECT_TRUE(db_insertpref(0, "!rnd_id!", "inst-1234"));
    EXPECT_TRUE(db_insertpref(0, "!fst!", "1388534400"));
    const std::string user = prefs().actuserid;
    // Period starts, newest first at most four.
    for (const char* day : {"2013-10-05", "2013-11-02", "2013-11-30", "2013-12-28", "2014-01-25"})
        EXPECT_TRUE(db_insert(day, "!sp!", ""));
    // Today is 1 March: window 1 from 31 January, window 2 from 1 January to
    // 30 January, window 3 from 2 December to 31 December.
    const std::pair<const char*, const char*> entries[] = {
        {"2014-03-01", "!ba!"}, {"2014-01-31", "!ba!"}, {"2014-02-10", "!we!"}, // window 1
        {"2014-01-30", "!ba!"}, {"2014-01-01", "!no!"},                         // window 2
        {"2013-12-31", "!we!"}, {"2013-12-02", "!ba!"},                         // window 3
        {"2013-12-01", "!ba!"}, {"2014-03-02", "!ba!"},                         // outside
    };
    for (const auto& [day, kind] : entries)
        EXPECT_TRUE(db_insert(day, kind, "1"));
    // Another user's entries are not counted.
    EXPECT_TRUE(db_setactualuserid("2"));
    prefs().actuserid = "2";
    // This day lies in window 1. If it were counted, the first numbers of "t" and "u" would be 3
    // and 4 instead of 2 and 3.
    EXPECT_TRUE(db_insert("2014-02-20", "!ba!", "36.5"));
    prefs().actuserid = user;

    // Both coordinates are exact in binary, so they survive the way through JSON text and can be
    // compared for equality.
    auto got = send(47.5, 9.25);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].path, "/rec.php");
    const nlohmann::json record = record_of(got[0]);
    // "t" counts the "!ba!" entries in each window, newest window first. "u" also takes in the
    // other kinds, period starts included: window 2 reaches 3 with 30 January, 1 January and the
    // start on 25 January. Of the five period starts the oldest, 5 October, is left out of "p".
    // "f" is the stored text, hence a string.
    const nlohmann::json expected{
        {"r", "inst-1234"},
        {"g", {47.5, 9.25}},
        {"p", {"2014-01-25", "2013-12-28", "2013-11-30", "2013-11-02"}},
        {"t", {2, 1, 1}},
        {"u", {3, 3, 3}},
        {"f", "1388534400"},
    };
    EXPECT_EQ(record, expected);
}

TEST_F(SurveyTest, AnEmptyDiaryWithoutLocation) {
    auto got = send();
    ASSERT_EQ(got.size(), 1u);
    const nlohmann::json record = record_of(got[0]);
    // A missing location is sent as two zeros, not left out. JSON numbers compare by value, so 0
    // and 0.0 are equal here.
    EXPECT_EQ(record["g"], nlohmann::json({0, 0}));
    EXPECT_EQ(record["p"], nlohmann::json::array());
    EXPECT_EQ(record["t"], nlohmann::json({0, 0, 0}));
    EXPECT_EQ(record["u"], nlohmann::json({0, 0, 0}));
    // Without a first-start time the time of the request, as a number.
    EXPECT_EQ(record["f"], nlohmann::json(static_cast<long long>(m_now)));
    // Without an installation id a fresh one, not stored.
    ASSERT_TRUE(record["r"].is_string());
    EXPECT_EQ(record["r"].get<std::string>().size(), 36u);
    EXPECT_FALSE(db_getvaluepref(0, "!rnd_id!").has_value());
}

TEST_F(SurveyTest, EachRequestDrawsItsOwnVectorAndPlusSignsSurvive) {
    // A stored id keeps "r" the same in each record. Without one each request would carry a fresh
    // id, and the queries would differ even if the vector were repeated.
    EXPECT_TRUE(db_insertpref(0, "!rnd_id!", "inst-1234"));
    answer_with("ok");
    std::vector<std::string> queries;
    bool saw_plus = false;
    // Base64 holds "+" in most messages; a few requests make sure one did.
    for (int i = 0; i < 8; ++i) {
        auto got = send();
        ASSERT_EQ(got.size(), 1u);
        const std::string& q = got[0].query;
        // The search starts behind "q=". Any "+", "/" or "=" of the Base64 text has to arrive
        // percent-escaped.
        EXPECT_EQ(q.find_first_of("+/", 2), std::string::npos) << q;
        EXPECT_EQ(q.find('=', 2), std::string::npos) << q;
        saw_plus = saw_plus || q.find("%2B") != std::string::npos;
        // The server decodes the form, where a bare "+" would become a space.
        EXPECT_EQ(record_of(got[0])["r"], "inst-1234");
        queries.push_back(q);
    }
    EXPECT_TRUE(saw_plus);
    // Each later query is compared with the first one only, not with all the others.
    for (std::size_t i = 1; i < queries.size(); ++i)
        EXPECT_NE(queries[i], queries[0]);
}

TEST_F(SurveyTest, EncryptionLayout) {
    const std::string key = survey_settings().key;
    ASSERT_TRUE(valid_survey_key(key));
    // The sizes lie around the 16-byte block, where the amount of padding changes: 15 bytes still
    // fit one block with their padding, 16 need a second one.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 100u}) {
        SCOPED_TRACE(size);
        const std::string plain(size, 'x');
        const std::string message = encrypt_mas_message(plain, key);
        // 16 bytes of vector, then whole blocks with at least one byte of padding.
        const std::size_t bytes = 16 + (size / 16 + 1) * 16;
        // Base64 turns each started group of three bytes into four characters. For 15 bytes of
        // text that is 16 + 16 = 32 bytes and (32 + 2) / 3 * 4 = 44 characters; for 16 bytes it is
        // 48 bytes and 64 characters.
        EXPECT_EQ(message.size(), (bytes + 2) / 3 * 4);
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_EQ(decrypt_mas_message(message, key), plain);
        // The other key also has 32 characters, so it is not turned down for its length.
        // Decrypting with it may give no value or other bytes; both pass.
        EXPECT_NE(decrypt_mas_message(message, "another key of thirty-two chars!"), plain);
    }
    // A key of the wrong length gives an empty text instead of an exception, so a caller has to
    // treat an empty message as a failure.
    EXPECT_EQ(encrypt_mas_message("x", "short"), "");
    EXPECT_FALSE(decrypt_mas_message("not base64!", key).has_value());
    EXPECT_FALSE(decrypt_mas_message("", key).has_value());
    EXPECT_EQ(query_escape("ab+c/d=="), "ab%2Bc%2Fd%3D%3D");
}

TEST_F(SurveyTest, Answers) {
    struct Case {
        const char* answer;
        int status;
        const char* state;
        std::optional<std::string> link;
        const char* mas;    // expected "!mas!", "" when no row
        bool masdef_is_now; // else no "!masdef!" row
    };
    // The words are looked for anywhere in the body and without regard to case, so even a link
    // containing "NoMad" is a refusal. Any other body with status 200 is taken as the link, with
    // spaces, tabs and line ends removed from its middle too. With status 500 the body is not
    // interpreted.
    const Case cases[] = {
        {"defer", 200, "defer", std::nullopt, "", true},
        {"Please DeFeR", 200, "defer", std::nullopt, "", true},
        {"no", 200, "reject", std::nullopt, "1", false},
        {"https://survey.example/NoMad", 200, "reject", std::nullopt, "1", false},
        {" https://survey.example/take it\r\n", 200, "success", "https://survey.example/takeit", "", false},
        {"HTTP://Survey.Example/A\tB", 200, "success", "HTTP://Survey.Example/AB", "", false},
        {"Internal Server Error", 500, "unchecked", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The "1" stored by a refusal would stop the next case from sending. The deferral stored
        // below is 700000 seconds old, past the limit of 604800, so it does not hold the request
        // back either.
        EXPECT_TRUE(db_deletepref(0, "!mas!"));
        // An earlier deferral is removed by every complete answer.
        EXPECT_TRUE(db_insertpref(0, "!masdef!", number_text(static_cast<long long>(m_now) - 700000)));
        clearMASResponse();
        answer_with(c.answer, c.status);
        ASSERT_EQ(send().size(), 1u);
        auto state = getMASResponse();
        EXPECT_EQ(state->state, c.state);
        EXPECT_EQ(state->link, c.link);
        EXPECT_EQ(db_getvaluepref(0, "!mas!", ""), c.mas);
        if (c.masdef_is_now)
            EXPECT_EQ(db_getvaluepref(0, "!masdef!", ""), number_text(static_cast<long long>(m_now)));
        else
            EXPECT_FALSE(db_getvaluepref(0, "!masdef!").has_value());
    }
}

// A request that gets no answer leaves the stored deferral as it was, whereas an answer with
// status 500 removes it. Nothing listens on the closed port, so the prepared "defer" is never
// delivered.
TEST_F(SurveyTest, ANetworkErrorChangesNothing) {
    survey_settings().server = "https://127.0.0.1:" + std::to_string(closed_port());
    EXPECT_TRUE(db_insertpref(0, "!masdef!", number_text(static_cast<long long>(m_now) - 700000)));
    answer_with("defer");
    send();
    EXPECT_EQ(getMASResponse()->state, "unchecked");
    EXPECT_EQ(db_getvaluepref(0, "!masdef!", ""), number_text(static_cast<long long>(m_now) - 700000));
    EXPECT_FALSE(db_getvaluepref(0, "!mas!").has_value());
}

// Clearing puts a new record in place instead of emptying the current one, so a caller holding the
// earlier record can go on reading it. Until then, repeated calls return the same record.
TEST_F(SurveyTest, ClearingKeepsAnEarlierRecord) {
    answer_with("https://survey.example/s1");
    send();
    auto earlier = getMASResponse();
    EXPECT_EQ(earlier->state, "success");
    EXPECT_EQ(getMASResponse(), earlier);
    clearMASResponse();
    EXPECT_EQ(earlier->state, "success");
    EXPECT_EQ(earlier->link, "https://survey.example/s1");
    EXPECT_EQ(getMASResponse()->state, "unchecked");
    EXPECT_FALSE(getMASResponse()->link.has_value());
}

TEST_F(SurveyTest, SettingsFileAndTheKeyNeverLogged) {
    std::vector<std::string> lines;
    globals().log = [&](const std::string& line) { lines.push_back(line); };
    const platform::Folders saved = platform::folders();
    const fs::path resources = fs::path(documents()) / "resources";
    fs::create_directories(resources);
    // Only the resources folder is redirected, because the settings file is read from there;
    // documents and temporary files stay in the fixture's folders.
    platform::set_folders(resources.string(), saved.documents, saved.temporary);

    struct Case {
        const char* file; // nullptr: no file
        std::string server;
        std::string key;
    };
    const SurveySettings defaults;
    // Unusable values fall back to the defaults instead of failing. The second case also shows
    // that the slash at the end of the server address is dropped, so the request path can be
    // appended.
    const Case cases[] = {
        {nullptr, defaults.server, defaults.key},
        {R"({"surveyServer": "https://survey.test:8080/", "surveyKey": "0123456789abcdef0123456789ABCDEF"})",
         "https://survey.test:8080", "0123456789abcdef0123456789ABCDEF"},
        // The record never goes out in the clear: a plain http address is refused.
        {R"({"surveyServer": "http://survey.test:8080/"})", defaults.server, defaults.key},
        {R"({"surveyKey": "too short"})", defaults.server, defaults.key},
        {R"({"surveyKey": 12})", defaults.server, defaults.key},
        {"not json", defaults.server, defaults.key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::error_code ec;
        fs::remove(resources / k_build_settings_file, ec);
        if (c.file) {
            ASSERT_TRUE(platform::write_file_at((resources / k_build_settings_file).string(), c.file));
        }
        // Each reload starts from the defaults. If values were carried over, the http case would
        // still show the server and key of the case before it.
        reload_survey_settings();
        EXPECT_EQ(survey_settings().server, c.server);
        EXPECT_EQ(survey_settings().key, c.key);
    }
    // The folders go back before the reload, so that the settings in force afterwards do not come
    // from the last test file.
    platform::folders() = saved;
    reload_survey_settings();

    // A full request and answer write no line that holds the key.
    survey_settings().server = "https://127.0.0.1:" + std::to_string(closed_port());
    send();
    // The lines have been collected since the start of the test, so those written during the
    // reloads are searched as well, for the key now in force.
    for (const auto& line : lines)
        EXPECT_EQ(line.find(survey_settings().key), std::string::npos) << line;
}
