/*
 * The Wi-Fi backup screen against real clients over real sockets on an
 * address of the loopback range (not 127.0.0.1) and a free port, both
 * given to the app through the device settings: the answer of every kind of
 * request line, the address token, uploads of a backup, an older Android
 * backup and other content with the question on the phone, the limits on
 * request lines, uploads and silent peers, one connection at a time, the
 * screen without a usable network and every way out.
 */
#include "support/shell_stub.h"
#include "wifi_fixture.h"

#include "app/services.h"
#include "core/db.h"
#include "core/state.h"
#include "l10n/languages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <regex>
#include <set>
#include <thread>
#include <utility>

namespace backupscreenstest {
namespace {

using l10n::lg;

TEST(WifiRequestName, FollowsTheNameForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"GET / HTTP/1.1", nullptr},
        {"GET /123 HTTP/1.1", nullptr},
        {"", nullptr},
        {"GET /pelunbackup_2024-3-7_9-5-0.pel HTTP/1.1", "pelunbackup"},
        {"GET /pelunbackup HTTP/1.1", "pelunbackup"},
        {"GET /backup.png HTTP/1.1", "backup.png"},
        {"GET /index.css?v=2 HTTP/1.1", "index.css"},
        {"GET /Backup.png HTTP/1.1", "Backup.png"},
        {"GET /backup/index.mp3 HTTP/1.1", "backup/index"},
        {"GET /favicon.ico HTTP/1.1", "favicon.ico"},
        {"post / HTTP/1.1", "post"},
        {"GET /a HTTP/1.1", nullptr},
        {"GET /9z HTTP/1.1", "9z"},
    };
    for (const auto& [line, name] : cases) {
        SCOPED_TRACE(line);
        const auto found = backup::screens::wifi_request_name(line);
        if (name)
            EXPECT_EQ(found.value_or("<none>"), name);
        else
            EXPECT_FALSE(found.has_value()) << *found;
    }
    // A long line of letters and digits is looked at once, not once per start.
    EXPECT_FALSE(backup::screens::wifi_request_name("GET /" + std::string(8000, '7') + " HTTP/1.1"));
}

TEST(WifiRequestName, AgreesWithTheBacktrackingFormOnShortLines) {
    // The same form as a regular expression: leftmost match, each part
    // greedy with backtracking. Short lines over a small alphabet meet every
    // way the parts can give and take.
    const std::regex form("[A-Za-z0-9]+/?.?[a-z]+");
    const std::string alphabet = "abZ9/. _?";
    std::mt19937 random(24);
    int names = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line(random() % 10, ' ');
        for (char& c : line)
            c = alphabet[random() % alphabet.size()];
        SCOPED_TRACE("\"" + line + "\"");
        std::smatch match;
        const bool found = std::regex_search(line, match, form);
        const auto name = backup::screens::wifi_request_name(line);
        ASSERT_EQ(name.has_value(), found);
        if (found) {
            ASSERT_EQ(*name, match.str());
            ++names;
        }
    }
    EXPECT_GT(names, 1000) << "the lines hold names often enough to compare them";
}

TEST(WifiToken, AStartIsRefusedOnlyWhenNoLineThatBeginsSoIsTaken) {
    // Random lines from the pieces of real and wrong requests: a start that
    // the early look refuses never begins a line that the whole check
    // takes, and every start of a line it takes is let through.
    const std::string token = "k2qz";
    const std::vector<std::string> pieces = {
        "GET", "POST", "post", " ", "/",    token, "/" + token + "/", " /" + token + "/", "k2",
        "q",   "z7",   "/x",   "8", "\x16", "G"};
    std::mt19937 random(35);
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        for (int n = random() % 5; n >= 0; --n)
            line += pieces[random() % pieces.size()];
        SCOPED_TRACE("\"" + line + "\"");
        const bool whole = backup::screens::wifi_without_token(line, token).has_value();
        taken += whole;
        for (std::size_t end = 0; end <= line.size(); ++end) {
            const bool may = backup::screens::wifi_may_hold_token(line.substr(0, end), token);
            if (whole) {
                ASSERT_TRUE(may) << "start of " << end << " characters";
            }
            if (!may) {
                ASSERT_FALSE(whole);
            }
        }
    }
    EXPECT_GT(taken, 200) << "the lines are taken often enough to compare them";
    // A method longer than any is refused before its blank.
    EXPECT_FALSE(backup::screens::wifi_may_hold_token(std::string(17, 'G'), token));
    EXPECT_TRUE(backup::screens::wifi_may_hold_token(std::string(16, 'G'), token));
}

TEST(WifiRequestName, DownloadNameHasNoLeadingZeros) {
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    EXPECT_EQ(backup::screens::wifi_download_name(std::mktime(&tm)), "pelunbackup_2024-3-7_9-5-0");
}

TEST_F(WifiTest, ShowsAnAddressWithARandomTokenAndServesIt) {
    BackupWifiScene* s = open_screen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->serving());
    port = s->port();
    const std::string token = s->token();
    EXPECT_GE(token.size() * 5, 96u) << "at least 96 bits";
    EXPECT_EQ(s->shown_address(), "http://" + address + ":" + std::to_string(port) + "/" + token + "/");
    EXPECT_TRUE(find_text(s->shown_address()));
    for (const char* key :
         {"lg_bawi_info1", "lg_bawi_info2", "lg_bawi_info3", "lg_bawi_info4", "lg_bawi_info5"})
        EXPECT_TRUE(find_text(lg(key))) << key;
    EXPECT_TRUE(doc_exists("pelunbackup_email.pel")) << "written before the first request";

    // Each opening draws a new token.
    std::set<std::string> tokens{token};
    for (int i = 0; i < 3; ++i) {
        s->removeall();
        s = open_screen();
        tokens.insert(s->token());
    }
    EXPECT_EQ(tokens.size(), 4u);
}

TEST_F(WifiTest, AnswersEachKindOfRequest) {
    BackupWifiScene* s = open_screen();
    ASSERT_TRUE(s && s->serving());
    port = s->port();
    const std::string t = s->token();
    const std::string backup_file = doc("pelunbackup_email.pel");
    ASSERT_FALSE(backup_file.empty());
    const std::string not_found = k_file_header + k_not_found;
    const std::string& css = k_css_header;
    const std::string png = "HTTP/1.0 200 OK\r\nContent-type: image/png\r\n\r\n";

    struct Case {
        std::string line;
        std::string expected; // empty: the page
        bool counts_as_backup;
    };
    const Case cases[] = {
        {"GET /" + t + "/ HTTP/1.1", "", true},
        {"GET /" + t + "/123 HTTP/1.1", "", true},
        {"GET /" + t + "/backup.png HTTP/1.1", png + resource("backup/backup.mp3"), true},
        {"GET /" + t + "/pelun.png HTTP/1.1", png + resource("backup/pelun.mp3"), true},
        {"GET /" + t + "/restore.png HTTP/1.1", png + resource("backup/restore.mp3"), true},
        {"GET /" + t + "/index.css HTTP/1.1", css + resource("backup/index.css"), true},
        {"GET /" + t + "/index.css?v=2 HTTP/1.1", css + resource("backup/index.css"), true},
        {"GET /" + t + "/pelunbackup_2024-3-7_9-5-0.pel HTTP/1.1", k_file_header + backup_file, true},
        {"GET /" + t + "/pelunbackup HTTP/1.1", k_file_header + backup_file, true},
        {"GET /" + t + "/favicon.ico HTTP/1.1", not_found, false},
        {"GET /" + t + "/Backup.png HTTP/1.1", not_found, false},
        {"GET /" + t + "/backup/index.mp3 HTTP/1.1", not_found, false},
        {"GET /" + t + "/mime.xml HTTP/1.1", not_found, false},
        // Lower case "post" is no upload; its name decides.
        {"post /" + t + "/ HTTP/1.1", not_found, false},
        // Without the token nothing is served, whatever the request.
        {"GET / HTTP/1.1", not_found, false},
        {"", not_found, false},
        {"GET /index.css HTTP/1.1", not_found, false},
        {"GET /pelunbackup HTTP/1.1", not_found, false},
        {"GET /" + t + " HTTP/1.1", not_found, false},
        {"GET /" + t.substr(1) + "a/ HTTP/1.1", not_found, false},
        {"GET /x" + t + "/ HTTP/1.1", not_found, false},
        {"POST / HTTP/1.1", not_found, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        set_pref("!lb!", "5");
        const std::string answer = exchange(c.line + "\r\nHost: phone\r\n\r\n");
        if (c.expected.empty()) {
            ASSERT_EQ(answer.rfind(k_page_header, 0), 0u) << answer.substr(0, 80);
            EXPECT_EQ(answer.find("!filename!"), std::string::npos);
            EXPECT_NE(answer.find("href=\"pelunbackup_2026-1-15_"), std::string::npos);
        } else {
            EXPECT_EQ(answer, c.expected);
        }
        advance(20);
        EXPECT_EQ(pref("!lb!") != "5", c.counts_as_backup) << pref("!lb!");
        EXPECT_FALSE(doc_exists("imported.xml"));
        EXPECT_TRUE(native::alerts().empty());
    }
}

TEST_F(WifiTest, ThePageSpeaksThePhonesLanguageWhereTheAppHasItsTexts) {
    struct Case {
        const char* language;
        const char* code;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"1", "en", {"<title>Wi-Fi Backup</title>", ">Restore Backup</h2>", ">Upload</button>"}},
        {"2",
         "de",
         {"<title>WLAN-Sicherung</title>", ">Sicherung wiederherstellen</h2>", ">Hochladen</button>"}},
        {"28", "ja", {"lang=\"ja\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", c.language));
        l10n::setlocallanguage();
        BackupWifiScene* s = open_screen();
        ASSERT_TRUE(s && s->serving());
        port = s->port();
        const std::string answer = exchange("GET /" + s->token() + "/ HTTP/1.1\r\nHost: phone\r\n\r\n");
        ASSERT_EQ(answer.rfind(k_page_header, 0), 0u) << answer.substr(0, 80);
        EXPECT_NE(answer.find(std::string("lang=\"") + c.code + "\" dir=\"auto\""), std::string::npos);
        for (const std::string& text : c.texts)
            EXPECT_NE(answer.find(text), std::string::npos) << text;
        for (const char* mark : {"!lang!", "!title!", "!restore!", "!upload!"})
            EXPECT_EQ(answer.find(mark), std::string::npos) << mark;
        s->removeall();
    }
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", "1"));
    l10n::setlocallanguage();
}

TEST_F(WifiTest, AMissingBackupFileGivesTheHeaderAlone) {
    BackupWifiScene* s = open_screen();
    port = s->port();
    ASSERT_TRUE(platform::remove_file("pelunbackup_email.pel", Folder::Documents));
    set_pref("!lb!", "5");
    EXPECT_EQ(exchange("GET /" + s->token() + "/pelunbackup HTTP/1.0\r\n\r\n"), k_file_header);
    advance(20);
    EXPECT_EQ(pref("!lb!"), "5");
}

TEST_F(WifiTest, AnUploadIsRestoredOnlyAfterTheUserConfirms) {
    write_diary();
    const std::string text = other_backup();
    const auto before = diary_rows();
    struct Case {
        const char* name;
        int button; // 0: the alert is dismissed
        bool restored;
    };
    const Case cases[] = {{"cancel", 1, false}, {"dismissed", 0, false}, {"confirm", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupWifiScene* s = open_screen();
        port = s->port();
        const std::string page = exchange(upload_request(s->token(), "pelunbackup.pel", text));
        EXPECT_EQ(page.rfind(k_page_header, 0), 0u) << "the browser gets the page";
        advance(20);
        ASSERT_EQ(alert_texts(),
                  std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert2")});
        EXPECT_EQ(native::alerts()[0].buttons, (std::vector<std::string>{lg("lg_cancel"), lg("lg_confirm")}));
        EXPECT_EQ(diary_rows(), before) << "nothing changes before the answer";
        EXPECT_NE(doc("imported.xml").find("filename=\"pelunbackup.pel\""), std::string::npos)
            << "the request is stored as sent";
        if (c.button)
            answer(c.button);
        else
            native::cancelShownAlert();
        advance(600);
        if (c.restored) {
            EXPECT_NE(diary_rows(), before);
            EXPECT_TRUE(core::db_getvalue("2025-11-11", "!sp!").has_value());
            EXPECT_EQ(scene(), "pelun-backup-others");
            EXPECT_FALSE(doc_exists("imported.xml"));
            EXPECT_FALSE(port_open());
        } else {
            EXPECT_EQ(diary_rows(), before);
            EXPECT_EQ(scene(), "pelun-backup-wifi");
            EXPECT_TRUE(doc_exists("imported.xml")) << "kept until the screen leaves";
            s->removeall();
        }
    }
}

TEST_F(WifiTest, ARestoreThatTheDatabaseRefusesKeepsTheDiaryAndSaysSo) {
    write_diary();
    const std::string text = other_backup();
    const auto before = diary_rows();
    BackupWifiScene* s = open_screen();
    port = s->port();
    exchange(upload_request(s->token(), "pelunbackup.pel", text));
    advance(20);
    ASSERT_TRUE(s->question_open());
    // Another connection holds the database's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(core::database_path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    answer(2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    advance(600);
    EXPECT_EQ(diary_rows(), before);
    EXPECT_EQ(alert_texts(), std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert6")});
    EXPECT_EQ(scene(), "pelun-backup-wifi") << "no leave as after a restore";
    EXPECT_TRUE(s->serving());
}

TEST_F(WifiTest, AnOlderAndroidBackupNamesItsUserAndSaysTheDiaryStays) {
    write_diary();
    const auto before = diary_rows();
    BackupWifiScene* s = open_screen();
    port = s->port();
    const std::string legacy = "<data>/2013-01-01/!sp!/</data>\n<cyclefixed 1/>\n<cyclelength 28/>\n";
    exchange(upload_request(s->token(), "Ann_Lee.pel", legacy));
    advance(20);
    // The question says what the import does: it adds a user and keeps
    // what the diary holds.
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts()[0].title, lg("lg_bawi_alert3"));
    EXPECT_EQ(native::alerts()[0].message,
              lg("lg_bawi_alert4") +
                  ": Ann Lee\nIt will be added as a new user. Your current data will be kept.");
    EXPECT_EQ(core::db_existsUsername("Ann Lee"), 0);
    answer(2);
    advance(600);
    EXPECT_GT(core::db_existsUsername("Ann Lee"), 1);
    EXPECT_EQ(scene(), "pelun-backup-others");
    const auto after = diary_rows();
    for (const std::string& row : before)
        EXPECT_NE(std::find(after.begin(), after.end(), row), after.end()) << row;
}

TEST_F(WifiTest, OtherContentIsRefusedAndTheDiaryStays) {
    write_diary();
    const auto before = diary_rows();
    const std::string half = other_backup().substr(0, 300);
    struct Case {
        const char* name;
        std::string content;
        bool close_sending; // false: the browser pauses and the server stops after 1 s
    };
    const Case cases[] = {
        {"other content", "just some words", true}, {"cut off by a pause", half, false}, {"empty", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackupWifiScene* s = open_screen();
        port = s->port();
        const std::string page = exchange(upload_request(s->token(), "x.pel", c.content), c.close_sending);
        EXPECT_EQ(page.rfind(k_page_header, 0), 0u);
        advance(20);
        EXPECT_EQ(alert_texts(),
                  std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert6")});
        answer(1);
        advance(600);
        EXPECT_EQ(diary_rows(), before);
        EXPECT_EQ(scene(), "pelun-backup-wifi");
        s->removeall();
    }
}

TEST_F(WifiTest, WhileTheQuestionIsOpenNoFurtherUploadIsTaken) {
    write_diary();
    const std::string text = other_backup();
    BackupWifiScene* s = open_screen();
    port = s->port();
    exchange(upload_request(s->token(), "first.pel", text));
    advance(20);
    ASSERT_TRUE(s->question_open());
    const std::string first = doc("imported.xml");
    // The browser is told why, in a page, and so is the phone's user, after
    // the question.
    const std::string page = exchange(upload_request(s->token(), "second.pel", "other words"));
    EXPECT_EQ(page.rfind(k_refusal_header("409 Conflict"), 0), 0u) << page.substr(0, 80);
    EXPECT_NE(page.find(lg("lg_bawi_refused_question")), std::string::npos) << page;
    advance(20);
    EXPECT_EQ(doc("imported.xml"), first);
    EXPECT_EQ(alert_texts(),
              (std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_alert2"),
                                        lg("lg_bawi_alert1") + ": " + lg("lg_bawi_refused_question")}));
    // A second refusal replaces the first word instead of adding to it.
    exchange(upload_request(s->token(), "third.pel", "more words"));
    advance(20);
    EXPECT_EQ(native::alerts().size(), 2u);
    // Downloads are still served.
    EXPECT_EQ(exchange("GET /" + s->token() + "/pelunbackup HTTP/1.0\r\n\r\n").rfind(k_file_header, 0), 0u);
    answer(2);
    advance(600);
    EXPECT_TRUE(core::db_getvalue("2025-11-11", "!sp!").has_value()) << "the file the question named";
}

TEST_F(WifiTest, OverlongLinesAndUploadsAreRefused) {
    write_diary();
    const auto before = diary_rows();
    BackupWifiScene* s = open_screen();
    port = s->port();
    const std::string t = s->token();
    EXPECT_EQ(exchange("GET /" + t + "/" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"), "");
    EXPECT_EQ(exchange("POST /" + t + "/" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n"), "");
    // A valid backup at the front, then more than 64 MB in all: the
    // browser gets a page that says why (after the app read and dropped
    // the rest, so that the browser is not reset before it reads it), and
    // the phone says so too.
    const std::string big = upload_request(t, "big.pel", other_backup() + std::string((64u << 20) + 10, ' '));
    // The client waits as long as the app may take to read 64 MB (slow
    // under the sanitizers), so that the app, not the client, ends it.
    const std::string page = exchange(big, false, 120);
    EXPECT_EQ(page.rfind(k_refusal_header("413 Payload Too Large"), 0), 0u) << page.substr(0, 80);
    EXPECT_NE(page.find(lg("lg_bawi_refused_large")), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"index.css\""), std::string::npos) << "in the page's own look";
    advance(20);
    EXPECT_EQ(alert_texts(),
              std::vector<std::string>{lg("lg_bawi_alert1") + ": " + lg("lg_bawi_refused_large")});
    answer(1);
    EXPECT_FALSE(doc_exists("imported.xml"));
    EXPECT_EQ(diary_rows(), before);
    // The server goes on serving.
    EXPECT_EQ(exchange("GET /" + t + "/index.css HTTP/1.0\r\n\r\n"),
              k_css_header + resource("backup/index.css"));
}

TEST_F(WifiTest, FirstBytesThatCannotLeadToTheTokensPathAreAnsweredAtOnce) {
    BackupWifiScene* s = open_screen();
    port = s->port();
    const std::string t = s->token();
    // A token of the same length that differs in its first character.
    std::string wrong = t;
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    const std::string not_found = k_file_header + k_not_found;
    // Each client sends its bytes without a line end and keeps its side
    // open: a start that cannot become a request for the token's path gets
    // the not-found answer without waiting for more, and every other start
    // waits for the rest of its line (and is closed without an answer when
    // no more comes).
    struct Case {
        const char* name;
        std::string bytes;
        std::string answer;
    };
    const Case cases[] = {
        {"no method", "\x16\x03\x01", not_found},
        {"a method too long", std::string(17, 'G'), not_found},
        {"no path", "GET x", not_found},
        {"a path beside the token", "GET /index.css", not_found},
        {"a character no token holds", "GET /" + t.substr(0, 3) + "8", not_found},
        {"a wrong token, whole", "GET /" + wrong + "/", not_found},
        {"the token without its slash", "GET /" + t + " ", not_found},
        // Part of a token is never compared on its own: a first character
        // that is wrong and one that is right get the same treatment.
        {"the first character of a wrong token", "GET /" + wrong.substr(0, 1), ""},
        {"the first character of the token", "GET /" + t.substr(0, 1), ""},
        {"a method still coming", "POS", ""},
        {"the token's path still coming", "POST /" + t + "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchange(c.bytes, false), c.answer);
        advance(20);
        EXPECT_TRUE(native::alerts().empty());
    }
}

TEST_F(WifiTest, ARequestLineThatTricklesInIsCutOffSoThePageStaysOpenToOthers) {
    BackupWifiScene* s = open_screen();
    port = s->port();
    // The start of a request for the token's path (which an early look
    // cannot refuse), one byte every 400 ms: each wait is shorter than the
    // limit of 1 s, so only the limit of the whole line ends it.
    const std::string slow = "GET /" + s->token() + "/" + std::string(40, 'a');
    std::future<std::pair<std::size_t, std::string>> trickle = std::async(std::launch::async, [this, slow] {
        Client c(address, port, 30);
        std::size_t sent = 0;
        for (char b : slow) {
            if (!c.send(std::string(1, b)))
                break;
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        return std::make_pair(sent, c.read_all());
    });
    // The trickling peer is accepted first; a browser then waits its turn.
    pump_until([] { return false; }, 150);
    const std::string answer = exchange("GET /" + s->token() + "/index.css HTTP/1.0\r\n\r\n", true, 30);
    EXPECT_EQ(answer, k_css_header + resource("backup/index.css"));
    ASSERT_TRUE(pump_until(
        [&] { return trickle.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    const auto [sent, trickled_answer] = trickle.get();
    EXPECT_LT(sent, slow.size()) << "the app closed the connection before the peer sent all of it";
    EXPECT_EQ(trickled_answer, "") << "closed without an answer";
}

TEST_F(WifiTest, OneConnectionAtATimeAndASilentOneIsDroppedAfterASecond) {
    BackupWifiScene* s = open_screen();
    port = s->port();
    const auto started = std::chrono::steady_clock::now();
    std::future<double> silent = std::async(std::launch::async, [this, started] {
        Client c(address, port);
        c.read_all();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    });
    // The silent peer is accepted first.
    pump_until([] { return false; }, 150);
    const std::string answer = exchange("GET /" + s->token() + "/index.css HTTP/1.0\r\n\r\n");
    const double second =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    pump_until([&] { return silent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
    const double first = silent.get();
    EXPECT_EQ(answer, k_css_header + resource("backup/index.css"));
    EXPECT_GE(first, 900) << "the silent peer had its second";
    EXPECT_LT(first, 4500) << "closed by the app, not by the client's own limit";
    EXPECT_GE(second, 900) << "the second connection waited for the first";
}

TEST_F(WifiTest, WithoutAUsableNetworkNothingIsServed) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    int taken_fd = -1;
    const Case cases[] = {
        {"loopback address", [&] { ASSERT_TRUE(store_device_setting("networkAddress", "127.0.0.1")); }},
        {"port taken",
         [&] {
             // Another program listens on the port.
             ASSERT_TRUE(store_device_setting("networkAddress", address));
             taken_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_in addr{};
             addr.sin_family = AF_INET;
             ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
             ::bind(taken_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
             ::listen(taken_fd, 1);
             socklen_t len = sizeof addr;
             ::getsockname(taken_fd, reinterpret_cast<sockaddr*>(&addr), &len);
             ASSERT_TRUE(store_device_setting("wifiBackupPort", static_cast<int>(ntohs(addr.sin_port))));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        BackupWifiScene* s = open_screen();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->serving());
        EXPECT_TRUE(s->shown_address().empty());
        EXPECT_TRUE(find_text(lg("lg_bawi_info6")));
        EXPECT_TRUE(find_text(lg("lg_bawi_info7")));
        EXPECT_FALSE(find_text(lg("lg_bawi_info1")));
        EXPECT_FALSE(find_text(lg("lg_bawi_info5")));
        // The screen that says there is no network keeps no socket open
        // that would never answer.
        EXPECT_FALSE(s->listening());
        s->removeall();
    }
    if (taken_fd >= 0)
        ::close(taken_fd);
}

TEST_F(WifiTest, LeavingByAnyPathClosesThePortAndDeletesBothFiles) {
    set_pref("!pw!", "1234");
    struct Case {
        const char* name;
        std::function<void(BackupWifiScene&)> act;
        const char* next;
    };
    const Case cases[] = {
        {"back arrow", [](BackupWifiScene& s) { s.backBtnRelease(); }, "pelun-backup-others"},
        {"back key", [](BackupWifiScene&) { key("back"); }, "pelun-prefs"},
        {"menu key", [](BackupWifiScene&) { key("menu"); }, "pelun-prefs"},
        {"resume with the lock",
         [this](BackupWifiScene&) {
             testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return true; };
             system_event("applicationSuspend");
             system_event("applicationResume");
         },
         "pelun-getpassword"},
        {"resize",
         [](BackupWifiScene&) {
             Event e;
             e.name = "resize";
             Runtime::get().dispatch(e);
         },
         "pelun-backup-wifi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::shell_stub().on.shouldShowPasswordScreen = [](const std::string&) { return false; };
        BackupWifiScene* s = open_screen();
        ASSERT_TRUE(s && s->serving());
        port = s->port();
        const std::string token = s->token();
        exchange(upload_request(token, "x.pel", "words"));
        advance(20);
        ASSERT_TRUE(doc_exists("imported.xml"));
        ASSERT_TRUE(doc_exists("pelunbackup_email.pel"));
        answer(1);
        c.act(*s);
        advance(600);
        EXPECT_EQ(scene(), c.next);
        if (std::string(c.next) == "pelun-backup-wifi") {
            // Built again: a new socket, a new token and a fresh backup file.
            s = screen<BackupWifiScene>("pelun-backup-wifi");
            ASSERT_TRUE(s && s->serving());
            EXPECT_NE(s->token(), token);
            EXPECT_FALSE(doc_exists("imported.xml"));
            EXPECT_TRUE(doc_exists("pelunbackup_email.pel"));
            port = s->port();
            EXPECT_EQ(exchange("GET /" + token + "/ HTTP/1.0\r\n\r\n"), k_file_header + k_not_found);
            s->removeall();
            continue;
        }
        EXPECT_FALSE(port_open());
        EXPECT_FALSE(doc_exists("imported.xml"));
        EXPECT_FALSE(doc_exists("pelunbackup_email.pel"));
    }
}

} // namespace
} // namespace backupscreenstest
