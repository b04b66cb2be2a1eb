/*
 * The server configuration: the merge rules of each key, the type checks of
 * answers and cache files, and the whole start-up path against a loopback
 * server (defaults, cache file, request, merge, consent pop-up, failures).
 */
#include "app/config.h"

#include "core/db.h"
#include "platform/device/files.h"
#include "platform/net/http.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"
#include "support/shell_stub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;
using app::PlxConfig;
using nlohmann::json;
using testsupport::FakeResponse;
using testsupport::FakeServer;

namespace {

// A fresh documents folder with the app database, the real clock, and the
// app's server on the loopback interface.
class ConfigTest : public testsupport::CoreFixture {
  protected:
    // GoogleTest builds a new fixture object for each test, so m_server is already running and
    // m_crumbs is empty here. The base class comes first because the steps below build on it. The
    // old base URL has to be read before it is replaced, or TearDown would have nothing to
    // restore. The URL must also be set before a test asks for the defaults, because the default
    // consent links contain the server's host.
    void SetUp() override {
        CoreFixture::SetUp();
        open_database();
        testsupport::use_real_clock();
        platform::network::cancel_all();
        m_saved_base = platform::network::server_base_url();
        platform::network::set_server_base_url(m_server.base_url());
        app::reset_plxconfig();
        testsupport::config_stub().install();
    }
    // Undoes SetUp in reverse, with the base class last. Requests are cancelled first, while
    // m_server and the other members still exist. The base URL and the configuration live outside
    // the fixture, so without these resets they would carry over into the next test.
    void TearDown() override {
        platform::network::cancel_all();
        app::reset_plxconfig();
        testsupport::config_stub().install();
        platform::network::set_server_base_url(m_saved_base);
        CoreFixture::TearDown();
    }

    std::string cache_path() const { return documents() + "/plxconfig.json"; }
    bool cache_exists() const { return fs::exists(cache_path()); }
    // Binary mode keeps the bytes as they are on disk, which lets a test compare the file with a
    // dumped JSON text directly. A file that cannot be opened gives an empty string, so tests that
    // depend on the file's presence ask cache_exists() as well.
    std::string cache_text() const {
        std::ifstream in(cache_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Replaces whatever the file held. The stream closes at the end of the function, so a load
    // started right afterwards reads the complete text.
    void write_cache(const std::string& text) const {
        std::ofstream out(cache_path(), std::ios::binary);
        out << text;
    }

    // Sets what the server returns for the one path the configuration is requested from. The table
    // tests call it once per row on the same server and rely on the latest response being the one
    // served. It must be called before the load, as the request goes out from there.
    void answer(FakeResponse response) {
        m_server.route("GET", "/!extras/plxconfig.php", std::move(response));
    }

    // Loads the configuration and waits until the answer was handled.
    // The breadcrumbs are collected in m_crumbs.
    void load_and_wait() {
        // The crumb "main load PLXC4" marks the end of the handling for good and bad answers
        // alike, so this wait also works for error pages and an unreachable server. The handler
        // refers to the local flag, which is why it is emptied after the wait. The limit of 10000
        // keeps a missing crumb from hanging the test.
        bool done = false;
        testsupport::config_stub().on.breadcrumb = [&](const std::string& text) {
            m_crumbs.push_back(text);
            if (text == "main load PLXC4")
                done = true;
        };
        app::load_plxconfig();
        ASSERT_TRUE(testsupport::run_loop_until([&] { return done; }, 10000));
        testsupport::config_stub().on.breadcrumb = {};
    }

    FakeServer m_server;
    // Filled in the order of arrival and not cleared between loads, so a test that compares the
    // whole list loads only once.
    std::vector<std::string> m_crumbs;

  private:
    std::string m_saved_base;
};

// Built anew on each call, because the links in the default consent follow the base URL in force
// at that moment.
PlxConfig defaults() {
    return app::default_plxconfig();
}

FakeResponse reply(int status, std::string body, double delay_ms = 0,
                   std::vector<std::pair<std::string, std::string>> headers = {}) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.delay_ms = delay_ms;
    r.headers = std::move(headers);
    return r;
}

// A consent record as the server sends it.
json server_consent(double version) {
    // The nested braces become JSON by shape: a list of name and value pairs turns into an object,
    // and a lone text in braces into an array of one. json::array states outright that "list" is
    // an array, here with a single item. Only the version varies, since that is what the pop-up
    // decision depends on.
    return {
        {"version", version},
        {"mandatory", false},
        {"header", "Server header"},
        {"list",
         json::array({{{"text", "Server item"}, {"urls", {"https://x.example/a"}}, {"urlTexts", {"A"}}}})}};
}

TEST_F(ConfigTest, DefaultsHoldTheValuesOfTheTable) {
    const PlxConfig c = defaults();
    EXPECT_EQ(c.nutritionButtonText, "Nutrition");
    // The extra parentheses stop the preprocessor from taking the commas in the type and the
    // braces as separators between macro arguments.
    EXPECT_EQ(c.nutritionButtonColor, (std::array<double, 3>{48, 204, 59}));
    EXPECT_EQ(c.fullscreenInfoVersion, 0);
    EXPECT_EQ(c.fullscreenInfoURL, "");
    EXPECT_FALSE(c.pr_request);
    EXPECT_FALSE(c.pr_delete);
    EXPECT_FALSE(c.use_mas);
    EXPECT_EQ(c.mas_def, 9999);
    EXPECT_EQ(c.com_order, (std::vector<std::string>{"chat", "empowerment", "survey"}));
    EXPECT_EQ(c.com_first, "chat");

    EXPECT_EQ(c.t_and_c.version, 1);
    EXPECT_TRUE(c.t_and_c.mandatory);
    // The header is an optional, so its presence is asserted before the next line dereferences it.
    // The size checks below are assertions for the same reason: indexing a shorter list would be
    // undefined behaviour.
    ASSERT_TRUE(c.t_and_c.header);
    EXPECT_FALSE(c.t_and_c.header->empty());
    ASSERT_EQ(c.t_and_c.list.size(), 3u);
    EXPECT_EQ(c.t_and_c.list[0].urlTexts, (std::vector<std::string>{"Privacy Policy", "Business Partners"}));
    ASSERT_EQ(c.t_and_c.list[0].urls.size(), 2u);
    // Cuts the seven characters of the scheme and keeps the rest of the base URL. The expected
    // links then put https in front of it, so they follow the host in use but not its plain http
    // scheme.
    const std::string host = m_server.base_url().substr(std::string("http://").size());
    EXPECT_EQ(c.t_and_c.list[0].urls[0], "https://" + host + "/!extras/redirectforpelun.php?rd=21");
    EXPECT_NE(c.t_and_c.list[0].urls[1].find("/privacy-policy/#business-partners"), std::string::npos);
    EXPECT_EQ(c.t_and_c.list[1].text, "I have read the Terms of Service.");
    EXPECT_EQ(c.t_and_c.list[1].urls,
              (std::vector<std::string>{"https://" + host + "/!extras/redirectforpelun.php?rd=22"}));
    EXPECT_EQ(c.t_and_c.list[2].text, "I confirm that I am 16 years old or older.");
    EXPECT_TRUE(c.t_and_c.list[2].urls.empty());
    EXPECT_EQ(c.backup_t_and_c.list.size(), 1u);
    EXPECT_EQ(c.community_t_and_c.list.size(), 2u);
}

// Each case starts from a record (the defaults, changed by `before`), merges
// one answer and states the record that must result.
TEST_F(ConfigTest, AnswerMergeRulesKeyByKey) {
    // A row gives its result as a change to the starting record, not as a full record. Fields that
    // `expect` leaves alone are therefore claimed to be unchanged, which is how the rows prove
    // that a value was kept.
    struct Case {
        const char* name;
        std::function<void(PlxConfig&)> before;
        std::string answer;
        app::MergeOutcome outcome;
        std::function<void(PlxConfig&)> expect; // applied to the `before` record
    };
    auto none = [](PlxConfig&) {};
    // Being away from the defaults lets a row tell "kept" from "reset". For example, mas_def is 5
    // here: it stays 5 when the answer is ignored and becomes 9999 when an answer without that key
    // is merged.
    auto held = [](PlxConfig& c) {
        // Values the last run left behind, all away from the defaults.
        c.nutritionButtonText = "Food";
        c.nutritionButtonColor = {1, 2, 3};
        c.fullscreenInfoVersion = 4;
        c.fullscreenInfoURL = "https://info.example/";
        c.pr_request = true;
        c.pr_delete = true;
        c.use_mas = true;
        c.mas_def = 5;
        c.com_order = {"survey"};
        c.com_first = "survey";
        c.t_and_c.version = 2;
    };
    // These four fields do not remember the last run. Every merged answer sets them anew, and a
    // key that is absent or has the wrong type gives the default. The other fields keep their
    // value in that case. An ignored answer leaves even these four alone.
    auto back_to_defaults_of_last_group = [](PlxConfig& c) {
        c.use_mas = false;
        c.mas_def = 9999;
        c.com_order = {"chat", "empowerment", "survey"};
        c.com_first = "chat";
    };
    // The outcome depends on the body's outer shape: an object or a list counts as merged, while a
    // bare text, a bare number or anything that does not parse is ignored. Inside an object each
    // key is judged alone. A colour is taken whole or refused whole, so [0,256,0] leaves {1,2,3}
    // in place because 256 is above 255.
    const std::vector<Case> cases = {
        {"empty object resets only the last group", held, "{}", app::MergeOutcome::merged,
         back_to_defaults_of_last_group},
        {"a list brings no keys", held, "[1,2]", app::MergeOutcome::merged, back_to_defaults_of_last_group},
        {"HTML page is ignored", held, "<html><body>Error</body></html>", app::MergeOutcome::ignored, none},
        {"empty body is ignored", held, "", app::MergeOutcome::ignored, none},
        {"a JSON text is not a record", held, "\"hello\"", app::MergeOutcome::ignored, none},
        {"a JSON number is not a record", held, "42", app::MergeOutcome::ignored, none},
        {"server's no-input page is ignored", held, "No input file specified.\n", app::MergeOutcome::ignored,
         none},
        {"texts, colour and version are taken", none,
         R"({"nutBtTxt":"Essen","nutBtCol":[10,20,30],"fsInfoVer":7,"fsInfoURL":"https://i.example/7"})",
         app::MergeOutcome::merged,
         [](PlxConfig& c) {
             c.nutritionButtonText = "Essen";
             c.nutritionButtonColor = {10, 20, 30};
             c.fullscreenInfoVersion = 7;
             c.fullscreenInfoURL = "https://i.example/7";
         }},
        {"false keeps the button text", held, R"({"nutBtTxt":false})", app::MergeOutcome::merged,
         back_to_defaults_of_last_group},
        {"null keeps the button text", held, R"({"nutBtTxt":null})", app::MergeOutcome::merged,
         back_to_defaults_of_last_group},
        {"wrong types keep their values", held,
         R"({"nutBtTxt":12,"nutBtCol":"red","fsInfoVer":"7","fsInfoURL":[],"t_and_c":"yes",
             "bu_t_and_c":5,"com_t_and_c":[1],"pr_req":"1","pr_del":1})",
         app::MergeOutcome::merged, back_to_defaults_of_last_group},
        {"colour needs three components from 0 to 255", held, R"({"nutBtCol":[1,2]})",
         app::MergeOutcome::merged, back_to_defaults_of_last_group},
        {"colour out of range is refused", held, R"({"nutBtCol":[0,256,0]})", app::MergeOutcome::merged,
         back_to_defaults_of_last_group},
        {"colour with a text component is refused", held, R"({"nutBtCol":[0,"1",0]})",
         app::MergeOutcome::merged, back_to_defaults_of_last_group},
        {"pr_req false is taken", held, R"({"pr_req":false})", app::MergeOutcome::merged,
         [&](PlxConfig& c) {
             // False is a real value for this key, unlike for the button text, where false means
             // "keep". The record starts with true, so a false that was skipped would show. The
             // last group is reset as well, because the answer does not name it.
             back_to_defaults_of_last_group(c);
             c.pr_request = false;
         }},
        {"pr_del true is taken", none, R"({"pr_del":true})", app::MergeOutcome::merged,
         [](PlxConfig& c) { c.pr_delete = true; }},
        {"last group takes the answer's values", none,
         R"({"use_mas":true,"mas_def":12,"com_order":["survey","chat"],"com_first":"survey"})",
         app::MergeOutcome::merged,
         [](PlxConfig& c) {
             // The order list is taken as sent. The entry "empowerment" is in the defaults but not
             // in the answer, and it is not added back.
             c.use_mas = true;
             c.mas_def = 12;
             c.com_order = {"survey", "chat"};
             c.com_first = "survey";
         }},
        {"last group with wrong types goes to defaults", held,
         R"({"use_mas":"true","mas_def":"12","com_order":["survey",3],"com_first":7})",
         app::MergeOutcome::merged, back_to_defaults_of_last_group},
        {"unknown keys are ignored", none, R"({"something":1,"nutritionButtonText":"x"})",
         app::MergeOutcome::merged, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlxConfig record = defaults();
        c.before(record);
        // The copy is taken after `before` has run and before the merge. For the row with the
        // colour [0,256,0], both records start with mas_def 5; `expect` then sets the copy to 9999
        // and leaves its colour at {1,2,3}, and the merge must arrive at the same.
        PlxConfig expected = record;
        c.expect(expected);
        EXPECT_EQ(app::merge_plxconfig_answer(record, c.answer), c.outcome);
        EXPECT_EQ(app::plxconfig_to_json(record), app::plxconfig_to_json(expected));
    }
}

TEST_F(ConfigTest, ConsentRecordsComeWholeOrNotAtAll) {
    struct Case {
        const char* name;
        json record;
        bool taken;
    };
    // One field of the wrong type, even deep inside a list item, refuses the entire record.
    // Missing fields are no error, so the empty object and the item without links are taken. An
    // item without a text is the exception, as its text is required.
    const std::vector<Case> cases = {
        {"a full record", server_consent(3), true},
        {"an empty record", json::object(), true},
        {"version as text", {{"version", "3"}}, false},
        {"mandatory as number", {{"mandatory", 1}}, false},
        {"header as list", {{"header", json::array()}}, false},
        {"list as record", {{"list", json::object()}}, false},
        {"item without text", {{"list", json::array({json::object()})}}, false},
        {"item as text", {{"list", json::array({"text"})}}, false},
        {"urls as text", {{"list", json::array({{{"text", "t"}, {"urls", "https://x"}}})}}, false},
        {"url labels with a number",
         {{"list", json::array({{{"text", "t"}, {"urlTexts", {"a", 1}}}})}},
         false},
        {"item without links", {{"list", json::array({{{"text", "t"}}})}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlxConfig record = defaults();
        // Version 2 differs from the default of 1, so a refused record that fell back to the
        // default consent, instead of keeping the old one, would be noticed.
        record.t_and_c.version = 2;
        const app::ConsentRecord before = record.t_and_c;
        app::merge_plxconfig_answer(record, json{{"t_and_c", c.record}}.dump());
        if (c.taken) {
            // Nothing of the old record survives: fields the answer lacks
            // take the neutral values, not the old ones.
            auto expected = app::consent_record_from_json(c.record);
            ASSERT_TRUE(expected.has_value());
            EXPECT_EQ(record.t_and_c, *expected);
        } else {
            EXPECT_EQ(record.t_and_c, before);
        }
    }

    // The loop compares the merge with the same reader that produces its expected record, so it
    // does not pin the neutral values themselves. They are spelled out here: version 1, mandatory,
    // and an empty list. The empty list also proves the replacement, since the default consent has
    // three items.
    PlxConfig record = defaults();
    app::merge_plxconfig_answer(record, json{{"t_and_c", {{"header", "Only a header"}}}}.dump());
    EXPECT_EQ(record.t_and_c.version, 1);
    EXPECT_TRUE(record.t_and_c.mandatory);
    EXPECT_TRUE(record.t_and_c.list.empty());
    EXPECT_EQ(record.t_and_c.header, "Only a header");
}

TEST_F(ConfigTest, AConsentWithoutAHeaderIsToldFromOneWithAnEmptyHeader) {
    // The pop-up shows its own introduction for the first and none for the
    // second, and the cache keeps the difference.
    struct Case {
        json answer;
        std::optional<std::string> header;
    };
    const Case cases[] = {
        {json{{"t_and_c", {{"version", 3}}}}, std::nullopt},
        {json{{"t_and_c", {{"version", 3}, {"header", ""}}}}, std::string()},
        {json{{"t_and_c", {{"version", 3}, {"header", "Ours"}}}}, std::string("Ours")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        PlxConfig record = defaults();
        app::merge_plxconfig_answer(record, c.answer.dump());
        EXPECT_EQ(record.t_and_c.header, c.header);
        // Sends the record through its cache text and back. An absent header must not return as an
        // empty text, nor an empty one as absent.
        const PlxConfig cached = app::plxconfig_from_cache_text(app::plxconfig_to_json(record).dump());
        EXPECT_EQ(cached.t_and_c.header, c.header);
    }
}

TEST_F(ConfigTest, BackupAndCommunityConsentsComeUnderTheirAnswerKeys) {
    PlxConfig record = defaults();
    app::merge_plxconfig_answer(
        record, json{{"bu_t_and_c", server_consent(1)}, {"com_t_and_c", server_consent(1)}}.dump());
    ASSERT_EQ(record.backup_t_and_c.list.size(), 1u);
    EXPECT_EQ(record.backup_t_and_c.list[0].text, "Server item");
    ASSERT_EQ(record.community_t_and_c.list.size(), 1u);
    EXPECT_EQ(record.community_t_and_c.header, "Server header");
    EXPECT_EQ(record.t_and_c, defaults().t_and_c);
}

TEST_F(ConfigTest, CacheTextsAreCheckedKeyByKey) {
    PlxConfig changed = defaults();
    changed.nutritionButtonText = "Food";
    changed.mas_def = 3;
    // The dereference relies on server_consent() giving a well-formed record; for a malformed one
    // the optional would be empty.
    changed.t_and_c = *app::consent_record_from_json(server_consent(5));
    changed.com_order = {"survey"};
    const std::string full = app::plxconfig_to_json(changed).dump();

    struct Case {
        const char* name;
        std::string text;
        std::function<void(PlxConfig&)> expect; // applied to the defaults
    };
    // A cache text is read on top of the defaults, not on top of an earlier record, so a wrong
    // type here gives the default where an answer would keep the held value. One bad key does not
    // spoil the others: with "t_and_c" broken and mas_def 3, the result is the defaults with
    // mas_def 3. Text that is not a JSON object gives the plain defaults.
    const std::vector<Case> cases = {
        {"a saved record comes back whole", full, [&](PlxConfig& c) { c = changed; }},
        {"not JSON", "{\"nutritionButtonText\": \"Fo", [](PlxConfig&) {}},
        {"empty file", "", [](PlxConfig&) {}},
        {"a list", "[\"x\"]", [](PlxConfig&) {}},
        {"a text", "\"x\"", [](PlxConfig&) {}},
        {"keys missing from the file take their defaults", R"({"nutritionButtonText":"Food"})",
         [](PlxConfig& c) { c.nutritionButtonText = "Food"; }},
        {"a t_and_c that is not a record gives the default consent", R"({"t_and_c":"broken","mas_def":3})",
         [](PlxConfig& c) { c.mas_def = 3; }},
        {"wrong types give defaults",
         R"({"nutritionButtonText":1,"nutritionButtonColor":[1,2,300],"fullscreenInfoVersion":"2",
             "fullscreenInfoURL":false,"pr_request":"true","pr_delete":0,"use_mas":null,"mas_def":[],
             "com_order":"chat","com_first":{},"backup_t_and_c":[],"community_t_and_c":{"list":7}})",
         [](PlxConfig&) {}},
        {"record keys only, not answer keys", R"({"nutBtTxt":"Food","pr_req":true})", [](PlxConfig&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlxConfig expected = defaults();
        c.expect(expected);
        EXPECT_EQ(app::plxconfig_from_cache_text(c.text), expected);
    }
}

TEST_F(ConfigTest, FirstStartMergesTheAnswerAndCachesTheRecord) {
    answer(reply(
        200, R"({"nutBtTxt":"Essen","pr_req":true,"com_first":"survey","t_and_c":{"version":2,"list":[]}})"));
    load_and_wait();

    const auto& c = app::plxconfig();
    EXPECT_EQ(c.nutritionButtonText, "Essen");
    EXPECT_TRUE(c.pr_request);
    EXPECT_EQ(c.com_first, "survey");
    EXPECT_EQ(c.t_and_c.version, 2);

    // Checks what actually reached the server: one plain GET with an empty body.
    const auto reqs = m_server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, "/!extras/plxconfig.php");
    EXPECT_EQ(reqs[0].body, "");

    // The cache holds the record under its own key names.
    ASSERT_TRUE(cache_exists());
    const json cached = json::parse(cache_text());
    EXPECT_EQ(cached["nutritionButtonText"], "Essen");
    EXPECT_EQ(cached["pr_request"], true);
    EXPECT_FALSE(cached.contains("nutBtTxt"));
    EXPECT_EQ(app::plxconfig_from_cache_text(cache_text()), c);

    // There is no cache file on this start, and "main load PLXC3" is missing from the list; the
    // start with a cache has it between PLXC2 and PLXC4. PLXC5 follows the crumb that ends the
    // wait, so it has to arrive before the run loop returns to the test.
    EXPECT_EQ(m_crumbs, (std::vector<std::string>{"main load PLXC", "main load PLXC2", "main load PLXC4",
                                                  "main load PLXC5"}));
}

TEST_F(ConfigTest, NextStartBeginsWithTheCacheAndMergesOverIt) {
    PlxConfig cached = defaults();
    cached.nutritionButtonText = "Cached";
    cached.pr_request = true;
    cached.use_mas = true;
    write_cache(app::plxconfig_to_json(cached).dump());

    // A slow server: until it answers, the screens see the cached record.
    answer(reply(200, R"({"pr_req":false})", 300));
    // load_and_wait() would hide the moment this test is about, so the load and the wait are done
    // separately. The delayed answer leaves room to look at the record in between.
    bool done = false;
    testsupport::config_stub().on.breadcrumb = [&](const std::string& t) {
        m_crumbs.push_back(t);
        // The flag is joined with its old value so that a later crumb, such as PLXC5, cannot set
        // it back to false.
        done = done || t == "main load PLXC4";
    };
    app::load_plxconfig();
    // Holds as soon as the call returns, without the run loop turning, so the cache file is read
    // within the call itself.
    EXPECT_EQ(app::plxconfig(), cached);
    ASSERT_TRUE(testsupport::run_loop_until([&] { return done; }, 10000));

    EXPECT_EQ(app::plxconfig().nutritionButtonText, "Cached");
    EXPECT_FALSE(app::plxconfig().pr_request);
    EXPECT_FALSE(app::plxconfig().use_mas); // absent from the answer: back to its default
    EXPECT_EQ(m_crumbs, (std::vector<std::string>{"main load PLXC", "main load PLXC2", "main load PLXC3",
                                                  "main load PLXC4", "main load PLXC5"}));
}

TEST_F(ConfigTest, BadAnswersChangeNothingAndSaveNothing) {
    struct Case {
        const char* name;
        FakeResponse response;
    };
    const std::vector<Case> cases = {
        {"HTML error page", reply(500, "<html><head><title>500</title></head><body>Oops</body></html>", 0,
                                  {{"Content-Type", "text/html"}})},
        {"HTML with status 200", reply(200, "<!DOCTYPE html><html></html>")},
        {"empty body", reply(204, "")},
        {"truncated JSON", reply(200, "{\"nutBtTxt\":\"Ess")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one request goes out per run, so each row has to begin a new run, or its answer
        // would never be fetched.
        app::reset_plxconfig();
        PlxConfig cached = defaults();
        // The cached text is not the default one, so the check below tells a record that was left
        // alone from one that fell back to the defaults. The file is compared as raw text, which
        // would also reveal a rewrite in another format.
        cached.nutritionButtonText = "Cached";
        const std::string text = app::plxconfig_to_json(cached).dump();
        write_cache(text);
        answer(c.response);
        load_and_wait();
        EXPECT_EQ(app::plxconfig(), cached);
        EXPECT_EQ(cache_text(), text);
    }
}

TEST_F(ConfigTest, JsonAnswerIsMergedWhateverItsStatus) {
    // The body decides, not the status: this 500 carries a JSON object and is merged and cached,
    // while the 500 with an HTML page in the test above changes nothing.
    answer(reply(500, R"({"nutBtTxt":"From a 500"})"));
    load_and_wait();
    EXPECT_EQ(app::plxconfig().nutritionButtonText, "From a 500");
    EXPECT_TRUE(cache_exists());
}

TEST_F(ConfigTest, NoServerLeavesTheDefaultsAndWritesNoCache) {
    std::string closed;
    {
        // This server exists only to obtain an address. It is destroyed at the closing brace, so
        // nothing listens there when the request is made; the URL is copied out beforehand because
        // it is needed afterwards.
        FakeServer gone;
        closed = gone.base_url();
    }
    platform::network::set_server_base_url(closed);
    load_and_wait();
    // The expected defaults are built while the closed address is still the base URL, so the links
    // in both records name the same host.
    EXPECT_EQ(app::plxconfig(), app::default_plxconfig());
    EXPECT_FALSE(cache_exists());
}

TEST_F(ConfigTest, DamagedCacheIsIgnoredAndReplacedByTheNextAnswer) {
    write_cache("{\"nutritionButtonText\": \"Half");
    answer(reply(200, R"({"fsInfoVer":3})"));
    bool done = false;
    testsupport::config_stub().on.breadcrumb = [&](const std::string& t) {
        done = done || t == "main load PLXC4";
    };
    app::load_plxconfig();
    // The half-written file must not leave a partial record: the button text is the default, not
    // "Half". After the answer the file has to parse again and give version 3; a file still
    // damaged would give the default 0.
    EXPECT_EQ(app::plxconfig(), defaults());
    ASSERT_TRUE(testsupport::run_loop_until([&] { return done; }, 10000));
    EXPECT_EQ(app::plxconfig().fullscreenInfoVersion, 3);
    EXPECT_EQ(app::plxconfig_from_cache_text(cache_text()).fullscreenInfoVersion, 3);
}

TEST_F(ConfigTest, UnwritableCacheKeepsTheRecordInMemory) {
    // A file cannot be opened for writing under the name of an existing folder, which makes the
    // save fail without touching permissions. The last check makes sure the folder was not
    // replaced.
    fs::create_directory(cache_path()); // a folder where the file should go
    answer(reply(200, R"({"nutBtTxt":"Memory only"})"));
    load_and_wait();
    EXPECT_EQ(app::plxconfig().nutritionButtonText, "Memory only");
    EXPECT_TRUE(fs::is_directory(cache_path()));
}

TEST_F(ConfigTest, NewerConsentOpensThePopUpOnlyAfterTheCalendarWasShown) {
    struct Case {
        const char* name;
        bool calendar_shown;
        double version;
        const char* stored; // !tm_ver!, or nullptr for none
        bool popup;
    };
    // The pop-up needs both conditions: the calendar was shown, and the server's version is above
    // the stored one. With "2" stored, version 3 opens it and version 2 does not. A missing or
    // unreadable stored version counts as nothing accepted, so even version 1 opens it.
    const std::vector<Case> cases = {
        {"newer version after the calendar", true, 3, "2", true},
        {"newer version before the calendar", false, 3, "2", false},
        {"same version", true, 2, "2", false},
        {"older version", true, 1, "2", false},
        {"nothing accepted yet", true, 1, nullptr, true},
        {"stored version not a number", true, 1, "abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::reset_plxconfig();
        // The preference outlives a row because the database stays open for the whole test. Each
        // row therefore writes or deletes it; otherwise the row with nothing stored would still
        // find the "2" of the row before.
        if (c.stored)
            EXPECT_TRUE(core::db_insertpref(0, "!tm_ver!", c.stored));
        else
            EXPECT_TRUE(core::db_deletepref(0, "!tm_ver!"));
        answer(reply(200, json{{"t_and_c", server_consent(c.version)}}.dump()));
        // A fresh counter and fresh handlers for each row, so a pop-up from an earlier row is not
        // counted again. The comparison with exactly 1 also catches a pop-up that opens twice.
        int shown = 0;
        testsupport::config_stub().on.hasShownPelunScene = [&] { return c.calendar_shown; };
        testsupport::config_stub().on.showTermsPopup = [&] { ++shown; };
        load_and_wait();
        EXPECT_EQ(shown, c.popup ? 1 : 0);
        // The new consent is taken into the record in every row, including those without a pop-up;
        // the conditions govern only whether it is shown.
        EXPECT_EQ(app::plxconfig().t_and_c.version, c.version);
    }
}

TEST_F(ConfigTest, RequestIsSentOncePerRun) {
    answer(reply(200, "{}"));
    load_and_wait();
    // There is no reset before this second call, so it belongs to the same run. The run loop then
    // turns for a short while to give an unwanted second request time to reach the server before
    // the count is read.
    app::load_plxconfig();
    testsupport::run_loop_for(100);
    EXPECT_EQ(m_server.request_count(), 1u);
}

} // namespace
