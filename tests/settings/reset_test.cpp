/*
 * The reset screen against a prepared diary of two users with entries,
 * intercourse entries, settings, a passcode, a backup account, day photos,
 * the wallpaper, the calendar capture and the other files of the documents
 * folder: what each answer of the two confirmations keeps and what it
 * removes, byte for byte; and a reset of all data in a folder where the
 * database cannot be replaced, which keeps the diary and says so once.
 */
#include "settings_fixture.h"

#include "core/prefs.h"
#include "settings/reset.h"
#include "support/protected_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace settingstest;
using settings::ResetScene;

namespace {

// The whole file comes back as raw bytes; binary mode keeps line ends untouched. A file that can't
// be opened gives an empty string, not an error, so callers that must tell a missing file from an
// empty one check for existence first.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The files of the documents folder the diary brings, with their contents.
const std::map<std::string, std::string>& prepared_files() {
    // Built once and shared by reference, so the setup that writes the files and the checks that
    // compare them use the same bytes.
    static const std::map<std::string, std::string> files = {
        {"Images/dphoto-2026-01-06.jpg", std::string("\xff\xd8\xff\xe0 photo of the 6th", 20)},
        {"Images/dphoto-wallpaper.jpg", std::string("\xff\xd8\xff\xe0 wallpaper", 15)},
        {"Images/screenshot.jpg", std::string("\xff\xd8\xff\xe0 capture", 13)},
        {"pelunbackup.xml", "<?xml version=\"1.0\"?><pelun><end>OK</end></pelun>"},
        {"netData.json", "{\"version\": 3}"},
        {"log_1.txt", "a line of the log\n"},
    };
    return files;
}

// Fixture for the reset tests: it fills the diary before each test and offers snapshots of tables,
// settings and files. A test takes a snapshot, drives the screen and compares with a second one.
class ResetTest : public SettingsFixture {
  protected:
    // The base setup comes first because prepare_diary already needs the open database and the
    // documents folder.
    void SetUp() override {
        SettingsFixture::SetUp();
        core::globals().derirUIAvailable = true;
        prepare_diary();
    }

    // Also called in the middle of a test, after the database has been made anew, so it must work
    // with files of an earlier round still in place.
    void prepare_diary() {
        core::sql::Connection& db = core::db();
        // The basic settings go in first and are then overridden with values that differ from
        // them, so that a reset is visible: "!cl!" is 31 here and must read 28 afterwards, "!th!"
        // is 18 and must become 50.
        EXPECT_TRUE(core::setbasicprefs());
        set_pref("!cl!", "31");
        set_pref("!ca!", "0");
        set_pref("!te!", "1");
        set_pref("!th!", "18");
        set_pref("!hpt!", "1");
        set_pref("!hte!", "1");
        set_pref("!syn3!", "Backache");
        set_pref("!la!", "2");
        const long long maria = core::db_insertUser("Maria");
        // The rest of the tests address this user by the literal id "2", so another id would make
        // their checks meaningless.
        ASSERT_EQ(maria, 2);
        // Only the first element names std::pair; it fixes the element type of the list, and the
        // bare braces after it convert to that type.
        for (auto [key, value] : {std::pair{"!cl!", "26"}, {"!th!", "3"}, {"!so!", "1"}, {"!la!", "2"}})
            set_pref(key, value, "2");
        // These rows are stored under user id 0, which is neither of the two users. Some must
        // outlive a settings reset, such as "!pw!", while others go back to their defaults, such
        // as "!aub_m!" from 1 to 0.
        for (auto [key, value] : {std::pair{"!pw!", "1234"},
                                  {"!tm_ver!", "3"},
                                  {"!pelbem!", "a@example.org"},
                                  {"!fs!", "0"},
                                  {"!aub_m!", "1"},
                                  {"!aus!", "1"}})
            set_pref(key, value, "0");
        // Both users get the same kinds of rows, and the note text carries the user id, so rows
        // lost or mixed up between users show in a comparison.
        for (const char* user : {"1", "2"}) {
            db.run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)",
                   {user, "2026-01-06", "!sp!", ""});
            db.run("INSERT INTO data (userid, day, kind, value) VALUES (?, ?, ?, ?)",
                   {user, "2026-01-08", "!no!", std::string("note of ") + user});
            db.run("INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {user, "2026-01-09", "", "1", "0", "0", "0"});
        }
        // An output stream doesn't create missing folders, so Images has to exist before the loop.
        // An existing folder is left as it is.
        fs::create_directories(fs::path(documents()) / "Images");
        for (const auto& [name, bytes] : prepared_files()) {
            // Opening truncates an older copy, and the stream closes at the end of each pass, so
            // the bytes are written out before a test reads them.
            std::ofstream out(fs::path(documents()) / name, std::ios::binary);
            out << bytes;
        }
        m_rnd_id = pref("!rnd_id!", "0");
        // A date other than the expected 2026, 1, 15, so that the tests can tell a calendar moved
        // to today from one left alone.
        app::state().showyear = 2025;
        app::state().showmonth = 11;
        app::state().choosedday = 3;
    }

    ResetScene* reset() { return module<ResetScene>("pelun-reset"); }

    // Rows of a table, of one user or (for "") of every user.
    std::vector<std::string> rows(const std::string& table, const std::string& user) {
        std::vector<std::string> out;
        // The bars on both sides make the match exact: user 1 is found as "|userid=1|", which
        // doesn't match user 11. A table without a userid column, such as users, can only be asked
        // for with "".
        for (const std::string& line : dump_table(table))
            if (user.empty() || line.find("|userid=" + user + "|") != std::string::npos)
                out.push_back(line);
        return out;
    }
    // The preference rows of a user without their ids, in key order.
    std::map<std::string, std::string> prefs_of(const std::string& user) {
        std::map<std::string, std::string> out;
        // A row without a value entry counts as an empty string. Leaving the row ids out means
        // that only keys and values are compared.
        for (const auto& r : core::db().query("SELECT pref, value FROM prefs WHERE userid = ?", {user}))
            out[r.at("pref")] = r.count("value") ? r.at("value") : "";
        return out;
    }
    std::string db_bytes() { return read_bytes(db_path()); }
    // A missing file is left out of the map, so comparing two maps catches both a removed file and
    // a changed one. Files outside the prepared set are not looked at.
    std::map<std::string, std::string> files_now() {
        std::map<std::string, std::string> out;
        for (const auto& [name, bytes] : prepared_files()) {
            const fs::path p = fs::path(documents()) / name;
            if (fs::exists(p))
                out[name] = read_bytes(p);
        }
        return out;
    }

    std::string m_rnd_id;
};

} // namespace

// Each case raises the confirmation and then declines or abandons it. The database file, the
// prepared files and the shown year must be the same afterwards.
TEST_F(ResetTest, AnythingButOkChangesNothing) {
    struct Case {
        const char* name;
        ResetScene::Choice choice;
        const char* answer; // "cancel", "back" or "leave"
    };
    const Case cases[] = {
        {"cancel of the settings reset", ResetScene::Choice::preferences, "cancel"},
        {"cancel of the reset of all data", ResetScene::Choice::all_data, "cancel"},
        {"the back key on the alert", ResetScene::Choice::all_data, "back"},
        {"the screen left with the alert open", ResetScene::Choice::all_data, "leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("pelun-reset");
        ASSERT_NE(reset(), nullptr);
        // Taken after the screen has opened, so that anything written by opening it doesn't count
        // as a change.
        const std::string before = db_bytes();
        const auto files = files_now();
        reset()->ask(c.choice);
        const auto shown = native::alerts();
        ASSERT_EQ(shown.size(), 1u);
        const auto& a = shown.front();
        EXPECT_EQ(a.title, l10n::lg("lg_res_sure"));
        EXPECT_EQ(a.message, l10n::lg(c.choice == ResetScene::Choice::preferences ? "lg_res_surepref"
                                                                                  : "lg_res_sureall"));
        EXPECT_EQ(a.buttons, (std::vector<std::string>{l10n::lg("lg_cancel"), l10n::lg("lg_ok")}));
        const std::string answer = c.answer;
        if (answer == "cancel") {
            // Answers count from 1 in the order of the buttons checked above: 1 is Cancel, 2 is
            // OK.
            native::answerAlert(1);
        } else if (answer == "back") {
            native::cancelShownAlert();
        } else {
            // Back to the hub first; OK then reaches no screen.
            reset()->backBtnRelease();
            settle();
            EXPECT_EQ(scene(), "pelun-prefs");
            native::answerAlert(2);
        }
        settle();
        EXPECT_EQ(scene(), answer == "leave" ? "pelun-prefs" : "pelun-reset");
        EXPECT_EQ(db_bytes(), before);
        EXPECT_EQ(files_now(), files);
        EXPECT_EQ(app::state().showyear, 2025);
    }
}

// OK on the settings reset: entries, users and the second user's settings must stay as they were,
// while the first user and user 0 get default values for the keys listed below.
TEST_F(ResetTest, TheSettingsResetChangesOnlyTheActiveUsersSettings) {
    const auto data = rows("data", "");
    const auto multisex = rows("multisex", "");
    const auto users = rows("users", "");
    const auto maria = prefs_of("2");
    const auto files = files_now();

    open("pelun-reset");
    reset()->ask(ResetScene::Choice::preferences);
    native::answerAlert(2);
    settle();
    EXPECT_EQ(scene(), "pelun-prefs");

    // Kept, byte for byte.
    EXPECT_EQ(rows("data", ""), data);
    EXPECT_EQ(rows("multisex", ""), multisex);
    EXPECT_EQ(rows("users", ""), users);
    EXPECT_EQ(prefs_of("2"), maria);
    EXPECT_EQ(files_now(), files);
    EXPECT_EQ(pref("!pw!", "0"), "1234");
    EXPECT_EQ(pref("!tm_ver!", "0"), "3");
    EXPECT_EQ(pref("!pelbem!", "0"), "a@example.org");
    // Keys outside the default set stay.
    EXPECT_EQ(pref("!hpt!"), "1");
    EXPECT_EQ(pref("!hte!"), "1");
    EXPECT_EQ(pref("!syn3!"), "Backache");

    // Back to the first-start values.
    struct Expect {
        const char* key;
        const char* user;
        std::string value;
    };
    // User 0 is covered as well as user 1, since the reset reaches some shared keys: "!aus!" was
    // prepared as 1 and must read 0, while the passcode checked above stays.
    const Expect defaults[] = {
        {"!cl!", "1", "28"}, {"!ca!", "1", "1"},    {"!pl!", "1", "5"},     {"!pa!", "1", "1"},
        {"!ll!", "1", "4"},  {"!ws!", "1", "1"},    {"!te!", "1", "0"},     {"!we!", "1", "0"},
        {"!th!", "1", "50"}, {"!nro!", "1", "0"},   {"!hps!", "1", "0"},    {"!aub_m!", "0", "0"},
        {"!aus!", "0", "0"}, {"!aub_d!", "0", "0"}, {"!badays!", "0", "5"}, {"!fs!", "0", "0"},
        {"!ac!", "0", "1"},  {"!la!", "1", "1"},
    };
    for (const Expect& e : defaults) {
        SCOPED_TRACE(e.key);
        EXPECT_EQ(pref(e.key, e.user), e.value);
    }
    // The copy held in memory must follow the stored "!th!", or the running app would keep the old
    // theme.
    EXPECT_EQ(core::prefs().acttheme, "50");
    // A new anonymous installation id.
    EXPECT_NE(pref("!rnd_id!", "0"), m_rnd_id);
    EXPECT_EQ(pref("!rnd_id!", "0").size(), 36u);
    // The calendar will open on today.
    EXPECT_EQ(app::state().showyear, 2026);
    EXPECT_EQ(app::state().showmonth, 1);
    EXPECT_EQ(app::state().choosedday, 15);
}

// Run once from each user, because the active user may be one that the reset removes: starting
// from user 2, the app must end on user 1.
TEST_F(ResetTest, TheResetOfAllDataLeavesOneNewUserAndNoPhotos) {
    struct Case {
        const char* name;
        const char* active; // the user active before
    } cases[] = {{"from the first user", "1"}, {"from another user", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.active) == "2") {
            // A second round on a fresh diary.
            EXPECT_TRUE(core::newdb("1"));
            core::prefs().actuserid = "1";
            prepare_diary();
        }
        // The active user is set both in the database and in memory, so the two agree before the
        // screen opens.
        EXPECT_TRUE(core::db_setactualuserid(c.active));
        core::prefs().actuserid = c.active;
        open("pelun-reset");
        reset()->ask(ResetScene::Choice::all_data);
        native::answerAlert(2);
        settle();
        EXPECT_EQ(scene(), "pelun");
        EXPECT_TRUE(native::alerts().empty());

        EXPECT_TRUE(rows("data", "").empty());
        EXPECT_TRUE(rows("multisex", "").empty());
        EXPECT_EQ(rows("users", ""), std::vector<std::string>{"id=1|username=Default User|other="});
        EXPECT_EQ(core::prefs().actuserid, "1");
        EXPECT_EQ(pref("!au!", "0"), "1");
        // Nothing of the old diary is left among the settings.
        const auto all_users = core::db().query("SELECT DISTINCT userid FROM prefs", {});
        std::set<std::string> ids;
        for (const auto& r : all_users)
            ids.insert(r.at("userid"));
        EXPECT_EQ(ids, (std::set<std::string>{"0", "1"}));
        // "(none)" stands for a missing row, so the key itself has to be gone, not merely emptied.
        for (const char* gone : {"!pw!", "!tm_ver!", "!pelbem!"})
            EXPECT_EQ(pref(gone, "0"), "(none)") << gone;
        for (const char* gone : {"!hpt!", "!hte!", "!syn3!"})
            EXPECT_EQ(pref(gone), "(none)") << gone;
        EXPECT_EQ(pref("!fs!", "0"), "0");
        EXPECT_EQ(pref("!ac!", "0"), "1");
        EXPECT_EQ(pref("!cl!"), "28");
        EXPECT_EQ(pref("!th!"), "50");
        EXPECT_EQ(pref("!la!"), "1");

        // The photos, the wallpaper and the capture go; the folder and every
        // other file stay, byte for byte.
        auto files = files_now();
        EXPECT_TRUE(fs::is_directory(fs::path(documents()) / "Images"));
        for (const char* gone :
             {"Images/dphoto-2026-01-06.jpg", "Images/dphoto-wallpaper.jpg", "Images/screenshot.jpg"})
            EXPECT_EQ(files.count(gone), 0u) << gone;
        // Indexing adds an empty string for a missing file, so a lost file fails the comparison
        // instead of throwing.
        for (const char* kept : {"pelunbackup.xml", "netData.json", "log_1.txt"})
            EXPECT_EQ(files[kept], prepared_files().at(kept)) << kept;
        // The shown month stays.
        EXPECT_EQ(app::state().showyear, 2025);
        EXPECT_EQ(app::state().showmonth, 11);
    }
}

TEST_F(ResetTest, ADiaryThatCannotBeReplacedIsKeptAndTheUserToldOnce) {
    // The screen opens and the snapshots are taken before the folder is protected, so only the
    // reset itself meets the failure.
    open("pelun-reset");
    const std::string before = db_bytes();
    const auto data = rows("data", "");
    const auto files = files_now();
    test_support::ProtectedFolder guard(documents());
    // Without working protection the reset would succeed and the checks below would fail for the
    // wrong reason, so the test is skipped.
    if (!guard.active())
        GTEST_SKIP() << "the documents folder cannot be protected here";

    reset()->ask(ResetScene::Choice::all_data);
    native::answerAlert(2);
    settle();
    ASSERT_EQ(native::alerts().size(), 1u);
    EXPECT_EQ(native::alerts().front().message, ResetScene::k_failed_message);
    native::answerAlert(1);
    settle();
    // Answering the message must not bring up another one, and the screen stays open for a new
    // attempt.
    EXPECT_TRUE(native::alerts().empty());
    EXPECT_EQ(scene(), "pelun-reset");

    // The diary is still open and whole; nothing else was reset.
    EXPECT_TRUE(core::db().is_open());
    EXPECT_EQ(rows("data", ""), data);
    EXPECT_EQ(core::db_getusername("2"), "Maria");
    EXPECT_EQ(files_now(), files);
    // Protection has to end before the second attempt below, which needs to write to the folder.
    guard.release();
    EXPECT_EQ(db_bytes(), before);
    // A failed attempt must not leave a half-made database beside the real one.
    EXPECT_FALSE(fs::exists(db_path() + "-new"));

    // Once the folder can be written again, the reset goes through.
    reset()->ask(ResetScene::Choice::all_data);
    native::answerAlert(2);
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_TRUE(rows("data", "").empty());
}

TEST_F(ResetTest, TheWaysBackLeaveWithoutAReset) {
    for (const char* way : {"arrow", "back", "menu"}) {
        SCOPED_TRACE(way);
        open("pelun-reset");
        if (std::string(way) == "arrow")
            reset()->backBtnRelease();
        else
            key(way);
        settle();
        EXPECT_EQ(scene(), "pelun-prefs");
        // A reset of all data would leave a single user, so two rows show that none took place.
        EXPECT_EQ(rows("users", "").size(), 2u);
    }
}
