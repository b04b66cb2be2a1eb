/*
 * The passcode lock screen: the unlock, the fingerprint login, the
 * recovery request to a loopback server and the wait after wrong tries.
 */
#include "users_fixture.h"

#include "core/dates.h"
#include "support/fake_server.h"
#include "users/getpassword.h"
#include "users/passcode_wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace userstest {

namespace {

using users::GetPasswordScene;

class LockTest : public UsersFixture {
  protected:
    GetPasswordScene* lock() { return module<GetPasswordScene>("pelun-getpassword"); }

    void open_lock() {
        open("pelun-getpassword");
        ASSERT_NE(lock(), nullptr);
    }

    // Types into the passcode field and presses the login button.
    void try_passcode(const std::string& text) {
        ASSERT_NE(lock(), nullptr);
        lock()->field()->setText(text);
        lock()->login();
        Runtime::get().advance(10);
    }

    void dismiss_alerts() {
        while (!native::alerts().empty())
            answer_alert(1);
    }
};

TEST_F(LockTest, OnlyTheExactPasscodeUnlocks) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "Rose 12"));
    struct Case {
        const char* typed;
        bool unlocks;
    };
    const Case cases[] = {
        {"rose 12", false}, {"Rose 12 ", false}, {" Rose 12", false},
        {"Rose12", false},  {"", false},         {"Rose 12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        users::passcode_wait::record_unlock(); // the cases are no tries in a row
        open_lock();
        try_passcode(c.typed);
        settle(100);
        if (c.unlocks) {
            EXPECT_TRUE(native::alerts().empty());
            EXPECT_EQ(scene(), "pelun");
            EXPECT_TRUE(native::textFields().empty()) << "the passcode field leaves with the lock";
        } else {
            EXPECT_EQ(alert_titles(), std::vector<std::string>{l10n::lg("lg_pw_wrong")});
            EXPECT_EQ(scene(), "pelun-getpassword");
            EXPECT_EQ(lock()->field()->text(), c.typed) << "the field keeps what was typed";
            dismiss_alerts();
        }
    }
    EXPECT_EQ(pref("!pw!"), "Rose 12");
}

TEST_F(LockTest, TheLockTakesNoKeyNoResumeAndNoResize) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    open_lock();
    lock()->field()->setText("12");
    Runtime& rt = Runtime::get();
    rt.dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "back"}}});
    rt.dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", "menu"}}});
    rt.dispatch(Event{"system", Json{{"type", "applicationSuspend"}}});
    rt.dispatch(Event{"system", Json{{"type", "applicationResume"}}});
    rt.dispatch(Event{"resize", Json::object()});
    settle();
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(lock()->builds(), 1);
    EXPECT_EQ(lock()->field()->text(), "12");
}

TEST_F(LockTest, ThePasscodeFieldTakesTheFocusHalfASecondAfterTheBuild) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    // Fingerprint login allowed on a phone without the service: the field
    // takes the focus as always and no prompt is shown.
    EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "1"));
    app::director().changeScene("pelun-getpassword");
    Runtime::get().advance(450);
    EXPECT_EQ(native::keyboardFocus(), nullptr);
    Runtime::get().advance(100);
    ASSERT_NE(lock(), nullptr);
    EXPECT_EQ(native::keyboardFocus(), lock()->field());
    EXPECT_TRUE(lock()->field()->isSecure);
    EXPECT_TRUE(last_fingerprint_reason().empty());
}

class FingerprintLockTest : public LockTest {
  protected:
    void SetUp() override { start("iphone"); }
};

TEST_F(FingerprintLockTest, TheFingerprintAnswerDecides) {
    struct Case {
        const char* name;
        Json answer; // the owner's answer at the prompt; null for none
        bool unlocks;
        bool focus; // the passcode field takes the focus after the answer
    };
    const Case cases[] = {
        {"recognised", "success", true, false},
        {"not recognised", "failed", false, false},
        {"cancelled", "cancel", false, false},
        {"no finger enrolled", "Does not support touch id", false, false},
        {"no answer", nullptr, false, false},
        {"wants to type", "enter password", false, true},
    };
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store_device_setting("fingerprintAnswer", c.answer));
        finish_changes();
        app::director().changeScene("pelun-getpassword");
        Runtime::get().advance(100);
        EXPECT_EQ(native::keyboardFocus(), nullptr) << "the keyboard waits for the prompt";
        // The prompt comes 500 ms after the build; its answer 500 ms later
        // unlocks or gives the field the focus.
        Runtime::get().advance(450);
        EXPECT_EQ(last_fingerprint_reason(), "Use Touch ID to login to Pelun X.");
        Runtime::get().advance(550);
        if (c.unlocks) {
            EXPECT_EQ(scene(), "pelun");
            continue;
        }
        EXPECT_EQ(scene(), "pelun-getpassword");
        EXPECT_EQ(native::keyboardFocus() != nullptr, c.focus);
        EXPECT_TRUE(native::alerts().empty()) << "a failed fingerprint says nothing";
        // The passcode stays the way in.
        try_passcode("1234");
        settle(100);
        EXPECT_EQ(scene(), "pelun");
    }
}

TEST_F(FingerprintLockTest, WithoutTheSwitchThereIsNoPrompt) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    ASSERT_TRUE(store_device_setting("fingerprintAnswer", "success"));
    open_lock();
    settle(1500);
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_EQ(native::keyboardFocus(), lock()->field());
}

TEST_F(FingerprintLockTest, InTheSimulatorThePromptAsksForThePasscodeAfterASecond) {
    restart_on("iphone", true);
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "1"));
    app::director().changeScene("pelun-getpassword");
    // Build, 500 ms to the prompt, 1000 ms to its answer, 500 ms to the focus.
    Runtime::get().advance(1950);
    EXPECT_EQ(native::keyboardFocus(), nullptr);
    Runtime::get().advance(100);
    ASSERT_NE(lock(), nullptr);
    EXPECT_EQ(native::keyboardFocus(), lock()->field());
    EXPECT_EQ(scene(), "pelun-getpassword");
}

TEST_F(FingerprintLockTest, AnAnswerAfterTheUnlockReachesNothing) {
    restart_on("iphone", true);
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    EXPECT_TRUE(core::db_insertpref(0, "!tchID!", "1"));
    open_lock();
    settle(600); // the prompt is open
    try_passcode("1234");
    settle(2000); // its answer arrives after the lock screen is gone
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(native::keyboardFocus(), nullptr);
}

TEST_F(LockTest, TheRecoveryControlShowsOnlyWithAnAddress) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    for (const char* theme : {"50", "19", "2"}) {
        SCOPED_TRACE(theme);
        set_theme(theme);
        EXPECT_TRUE(core::db_deletepref(0, "!empw!"));
        open_lock();
        EXPECT_EQ(find("recovery"), nullptr);
        open("pelun");
        EXPECT_TRUE(core::db_insertpref(0, "!empw!", "anna@example.org"));
        open_lock();
        EXPECT_NE(find("recovery"), nullptr);
        open("pelun");
    }
}

class RecoveryTest : public LockTest {
  protected:
    void SetUp() override {
        LockTest::SetUp();
        network::set_server_base_url(m_server.base_url());
    }
    // Starts the request from the lock screen and waits for its answer.
    void recover() {
        lock()->recover();
        EXPECT_EQ(alert_titles(), std::vector<std::string>{l10n::lg("lg_pwr_pwrecover")});
        ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }));
        Runtime::get().advance(10);
    }
    testsupport::FakeServer m_server;
};

TEST_F(RecoveryTest, TheRequestCarriesTheAddressAndTheEncodedPasscode) {
    struct Case {
        const char* email;
        const char* passcode;
        const char* email_sent;    // as it stands in the query
        const char* password_sent; // Base64 of the escaped passcode, percent-encoded
        const char* password_read; // what the server reads after decoding
    };
    const Case cases[] = {
        {"anna@example.org", "1234", "anna%40example.org", "MTIzNA%3D%3D", "MTIzNA=="},
        // Spaces, "&" and non-ASCII letters are escaped before Base64; the
        // Base64 text itself has "+", "/" and "=" encoded, so that the
        // server's decoding of the query gives it back unchanged.
        {"a+b@example.org", "a b&c", "a%2Bb%40example.org", "YSUyMGIlMjZj", "YSUyMGIlMjZj"},
        {"Me me@example.org", "\xc3\xa4\xc3\xb6?>", "Me%20me%40example.org", "JWMzJWE0JWMzJWI2JTNmJTNl",
         "JWMzJWE0JWMzJWI2JTNmJTNl"},
        {"x@y.de&password=evil#", "~~~", "x%40y.de%26password%3Devil%23", "JTdlJTdlJTdl", "JTdlJTdlJTdl"},
        {"z@q.com", "\xff\xfe", "z%40q.com", "JWZmJWZl", "JWZmJWZl"},
        {"b@c.com", "?\?>", "b%40c.com", "JTNmJTNmJTNl", "JTNmJTNmJTNl"},
    };
    testsupport::FakeResponse ok;
    ok.body = "OK";
    m_server.route("GET", "/!extras/pelungetpw.php", ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        m_server.clear_requests();
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", c.passcode));
        EXPECT_TRUE(core::db_insertpref(0, "!empw!", c.email));
        open_lock();
        recover();
        ASSERT_EQ(m_server.request_count(), 1u);
        const testsupport::FakeRequest r = m_server.requests()[0];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, "/!extras/pelungetpw.php");
        EXPECT_EQ(r.query, std::string("email=") + c.email_sent + "&password=" + c.password_sent);
        EXPECT_EQ(core::parseurl("?" + r.query, "email").value_or(""), c.email);
        EXPECT_EQ(core::parseurl("?" + r.query, "password").value_or(""), c.password_read);
        EXPECT_TRUE(r.body.empty());
        dismiss_alerts();
    }
}

TEST_F(RecoveryTest, OnlyTheAnswerOkCountsAsSent) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    EXPECT_TRUE(core::db_insertpref(0, "!empw!", "anna@example.org"));
    struct Case {
        int status;
        const char* body;
        bool sent;
    };
    const Case cases[] = {{200, "OK", true}, {200, "OK\n", false}, {200, "ok", false},
                          {500, "OK", true}, {200, "", false},     {404, "not found", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " \"" + c.body + "\"");
        testsupport::FakeResponse answer;
        answer.status = c.status;
        answer.body = c.body;
        m_server.route("GET", "/!extras/pelungetpw.php", answer);
        open_lock();
        recover();
        ASSERT_EQ(native::alerts().size(), 1u) << "the sending alert is gone";
        const native::AlertInfo shown = native::alerts()[0];
        EXPECT_EQ(shown.title, l10n::lg("lg_pwr_pwrecover"));
        if (c.sent)
            EXPECT_EQ(shown.message, l10n::lg("lg_pwr_sendto") + "\nanna@example.org");
        else
            EXPECT_EQ(shown.message, l10n::lg("lg_pwr_network"));
        EXPECT_EQ(scene(), "pelun-getpassword");
        dismiss_alerts();
    }
}

TEST_F(RecoveryTest, NoServerGivesTheNetworkAlertAndTheAddressIsNeverLogged) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "Secret99"));
    EXPECT_TRUE(core::db_insertpref(0, "!empw!", "anna@example.org"));
    network::set_server_base_url("http://127.0.0.1:" + std::to_string(testsupport::FakeServer().port()));
    open_lock();
    testing::internal::CaptureStderr();
    recover();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(native::alerts().at(0).message, l10n::lg("lg_pwr_network"));
    for (const std::string& line : network::request_log()) {
        if (line.find("pelungetpw") == std::string::npos)
            continue;
        EXPECT_EQ(line.find("anna"), std::string::npos) << line;
        EXPECT_EQ(line.find("password="), std::string::npos) << line;
    }
    EXPECT_EQ(err.find("anna"), std::string::npos) << err;
    EXPECT_EQ(err.find("password="), std::string::npos) << err;
    // The answer of a request that outlives the lock screen only shows its alert.
    dismiss_alerts();
    lock()->recover();
    try_passcode("Secret99");
    settle(100);
    ASSERT_EQ(scene(), "pelun");
    ASSERT_TRUE(testsupport::run_loop_until([] { return network::in_flight() == 0; }));
    Runtime::get().advance(10);
    EXPECT_EQ(native::alerts().back().message, l10n::lg("lg_pwr_network"));
}

class WaitTest : public LockTest {
  protected:
    static double left() { return users::passcode_wait::remaining(); }

    // Wrong passcodes at the lock screen until the wait that follows runs.
    void wrong_tries(int n) {
        for (int i = 0; i < n; ++i) {
            try_passcode("0000");
            dismiss_alerts();
        }
    }
    // The record of the wait, as the database holds it ("" when none).
    static std::string record() {
        const auto rows = core::db().query(std::string("SELECT failures, remaining FROM ") +
                                           users::passcode_wait::k_table + " WHERE id = 1");
        if (rows.empty())
            return "";
        return rows[0].at("failures") + "/" + rows[0].at("remaining");
    }
    static void set_record(const std::string& sql) { ASSERT_TRUE(core::db().exec(sql)) << sql; }
    // A new start of the app on the same documents folder, a while after
    // the last one ended: what the run knew is gone, the clocks moved on.
    void start_again_after(double seconds) {
        app::unload_director();
        users::passcode_wait::forget_run();
        settle(seconds * 1000);
        app::load_director();
        open_lock();
    }
};

TEST_F(WaitTest, AfterFiveWrongTriesEachFurtherTryWaitsTwiceAsLong) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    open_lock();
    // The record is there from the first look at the lock.
    EXPECT_EQ(record(), "0/0");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(lock()->wait_text(), nullptr);
        wrong_tries(1);
    }
    // The sixth try waits 30 s, shown and counted down on the screen.
    ASSERT_NE(lock()->wait_text(), nullptr);
    EXPECT_EQ(lock()->wait_text()->text(), "Too many wrong passwords. You can try again in 0:30.");
    settle(10000);
    EXPECT_EQ(lock()->wait_text()->text(), "Too many wrong passwords. You can try again in 0:20.");
    // While it waits even the right passcode is not taken.
    try_passcode("1234");
    EXPECT_EQ(scene(), "pelun-getpassword");
    EXPECT_TRUE(native::alerts().empty());
    settle(20000);
    EXPECT_EQ(lock()->wait_text(), nullptr);
    // The sixth wrong try brings 60 s, the seventh 120 s.
    for (double wait : {60.0, 120.0}) {
        SCOPED_TRACE(wait);
        wrong_tries(1);
        EXPECT_NEAR(left(), wait, 0.5);
        settle(wait * 1000);
    }
    try_passcode("1234");
    settle(100);
    EXPECT_EQ(scene(), "pelun");
    // The unlock ends the count; the passcode as stored never changed.
    EXPECT_EQ(users::passcode_wait::failures(), 0);
    EXPECT_EQ(record(), "0/0");
    EXPECT_EQ(pref("!pw!"), "1234");
}

TEST_F(WaitTest, ANewStartWaitsWhatWasLeftHoweverLongTheAppWasAway) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
    open_lock();
    wrong_tries(5);
    settle(30000);
    wrong_tries(1); // the sixth, after its 30 s, is wrong again: 60 s
    settle(20000);
    EXPECT_NEAR(left(), 40, 0.5);
    // The record holds the time still to wait and no passcode; the file of
    // earlier versions is not written any more.
    EXPECT_EQ(record(), "6/40");
    EXPECT_FALSE(file_exists(path_for_file(users::passcode_wait::k_file, Folder::Documents)));

    // Started again two hours later (the device's clock moved on, the app's
    // running time did not): the 40 s are still to wait.
    start_again_after(7200);
    ASSERT_NE(lock()->wait_text(), nullptr);
    EXPECT_EQ(lock()->wait_text()->text(), "Too many wrong passwords. You can try again in 0:40.");
    try_passcode("1234");
    EXPECT_EQ(scene(), "pelun-getpassword");
    // Killed 15 s later, started again: the 25 s left.
    settle(15000);
    start_again_after(600);
    EXPECT_NEAR(left(), 25, 1);
    settle(26000);
    try_passcode("1234");
    settle(100);
    EXPECT_EQ(scene(), "pelun");
}

TEST_F(WaitTest, NoEditOfTheRecordOrOfTheOldFileShortensTheWait) {
    using users::passcode_wait::k_file;
    using users::passcode_wait::k_longest_wait_seconds;
    const std::string table = users::passcode_wait::k_table;
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool restart;
        double wait; // what is left after the edit
    };
    const std::vector<Case> cases = {
        // The file of earlier versions plays no part any more.
        {"the old file deleted", [] { ASSERT_TRUE(remove_file(k_file, Folder::Documents)); }, true, 60},
        {"the old file emptied", [] { ASSERT_TRUE(write_file(k_file, Folder::Documents, "").ok); }, false,
         60},
        // The record: missing, damaged or changed means the longest wait.
        {"the record deleted while the app runs", [&] { set_record("DELETE FROM " + table); }, false,
         k_longest_wait_seconds},
        {"the record set to no wait while the app runs",
         [&] { set_record("UPDATE " + table + " SET failures = '0', remaining = '0'"); }, false,
         k_longest_wait_seconds},
        {"the record's time shortened while the app runs",
         [&] { set_record("UPDATE " + table + " SET remaining = '1'"); }, false, k_longest_wait_seconds},
        {"the record deleted, then a new start", [&] { set_record("DELETE FROM " + table); }, true,
         k_longest_wait_seconds},
        {"a damaged count, then a new start",
         [&] { set_record("UPDATE " + table + " SET failures = 'seven'"); }, true, k_longest_wait_seconds},
        {"a time the count cannot give, then a new start",
         [&] { set_record("UPDATE " + table + " SET remaining = '99999'"); }, true, k_longest_wait_seconds},
        {"a negative time, then a new start",
         [&] { set_record("UPDATE " + table + " SET remaining = '-5'"); }, true, k_longest_wait_seconds},
        {"the table dropped while the app runs", [&] { set_record("DROP TABLE " + table); }, false,
         k_longest_wait_seconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_on("android");
        EXPECT_TRUE(core::db_insertpref(0, "!pw!", "1234"));
        users::passcode_wait::forget_run();
        open_lock();
        wrong_tries(5);
        settle(30000);
        wrong_tries(1);
        ASSERT_NEAR(left(), 60, 0.5);
        // The old file, as an earlier version left it: the wait over.
        ASSERT_TRUE(write_file(k_file, Folder::Documents, R"({"failures": 0, "notBefore": 0})").ok);
        c.edit();
        if (c.restart)
            start_again_after(5);
        EXPECT_NEAR(left(), c.wait, 0.5);
        try_passcode("1234");
        EXPECT_EQ(scene(), "pelun-getpassword");
    }
}

TEST_F(WaitTest, TheCountOfAnEarlierVersionIsTakenOverOnce) {
    using users::passcode_wait::k_file;
    struct Case {
        const char* name;
        std::string file; // $SOON stands for 50 s after the device's clock, $PAST 50 s before
        int failures;
        double wait;
    };
    const std::vector<Case> cases = {
        {"a wait under way", R"({"failures": 6, "notBefore": $SOON})", 6, 50},
        {"a wait over", R"({"failures": 6, "notBefore": $PAST})", 6, 0},
        {"free tries", R"({"failures": 2, "notBefore": 0})", 2, 0},
        // A time beyond what the count gives is cut to it.
        {"a clock set back", R"({"failures": 5, "notBefore": 9e18})", 5, 30},
        // The file was only ever written after a wrong try.
        {"an emptied file", "", 12, 3600},
        {"not JSON", "not json", 12, 3600},
        {"a count that is no number", R"({"failures": "seven", "notBefore": 0})", 12, 3600},
        {"a time that is no number", R"({"failures": 5, "notBefore": "soon"})", 12, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_on("android");
        users::passcode_wait::forget_run();
        std::string text = c.file;
        const long long now = static_cast<long long>(core::now_seconds());
        for (const auto& [mark, value] : {std::pair{"$SOON", now + 50}, std::pair{"$PAST", now - 50}})
            if (auto at = text.find(mark); at != std::string::npos)
                text.replace(at, 5, std::to_string(value));
        ASSERT_TRUE(write_file(k_file, Folder::Documents, text).ok);
        EXPECT_EQ(users::passcode_wait::failures(), c.failures);
        EXPECT_NEAR(left(), c.wait, 1);
        EXPECT_FALSE(file_exists(path_for_file(k_file, Folder::Documents))) << "taken over once";
        // Taken over: the file of a later start changes nothing.
        ASSERT_TRUE(write_file(k_file, Folder::Documents, R"({"failures": 0, "notBefore": 0})").ok);
        users::passcode_wait::forget_run();
        EXPECT_EQ(users::passcode_wait::failures(), c.failures);
        EXPECT_NEAR(left(), c.wait, 1);
    }
}

TEST_F(WaitTest, TheWaitGrowsWithTheCountUpToAnHour) {
    struct Case {
        int failures;
        double wait;
    };
    const Case cases[] = {{0, 0}, {4, 0}, {5, 30}, {6, 60}, {10, 960}, {12, 3600}, {40, 3600}, {1000, 3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        EXPECT_DOUBLE_EQ(users::passcode_wait::wait_after(c.failures), c.wait);
    }
}

} // namespace

} // namespace userstest
