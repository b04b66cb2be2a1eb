/*
 * The user list and the name editor on a real database: the rows and their
 * controls, the switch of the active user with everything that follows
 * her, the deletion of a user's rows and nobody else's, the refusal to
 * delete the active user, and names stored and found exactly as typed.
 */
#include "users_fixture.h"

#include "core/prefs.h"
#include "platform/device/notifications.h"
#include "users/usermanagement.h"
#include "users/username.h"

#include <gtest/gtest.h>

namespace userstest {

namespace {

using users::UserManagementScene;
using users::UserNameScene;
using Pending = UserManagementScene::Pending;

// Runs the user list and the name editor against the app's database, acting through row controls,
// alerts and keys, and then reads the rows back. Taps go through real touches and may start a
// scene change, so a test settles before it looks at the new scene. What a tap on a row does
// depends on the list's pending action: choose switches to that user, del starts a deletion. User
// 1, "Default User", is the active one at the start of each test, and users added later stand
// above her in the list.
class UserManagementTest : public UsersFixture {
  protected:
    void SetUp() override {
        UsersFixture::SetUp();
        core::prefs().actuserid = "1";
    }
    UserManagementScene* list() { return module<UserManagementScene>("pelun-usermanagement"); }
    UserNameScene* editor() { return module<UserNameScene>("pelun-username"); }
    void open_list() {
        open("pelun-usermanagement");
        ASSERT_NE(list(), nullptr);
    }
    // The SQL must have exactly one placeholder, which takes the user id. A query without a result
    // counts as -1, which no real count can be.
    static long long count(const std::string& sql, const std::string& user) {
        return std::stoll(core::db().scalar(sql, {user}).value_or("-1"));
    }
    // A user with a day entry, an intercourse entry and two preferences.
    static std::string add_user_with_rows(const std::string& name, const std::string& theme) {
        // Adds four rows that rows_of counts: one day entry, one intercourse entry and two
        // preferences.
        const std::string id = std::to_string(core::db_insertUser(name));
        core::db().run("INSERT INTO data (userid, day, kind, value) VALUES (?, '2026-01-02', '!sp!', '')",
                       {id});
        core::db().run("INSERT INTO multisex (userid, day, comment, protected, orgasm, length, other) "
                       "VALUES (?, '2026-01-03', 'c', '0', '0', '0', '0')",
                       {id});
        EXPECT_TRUE(core::db_insertpref(id, "!th!", theme));
        EXPECT_TRUE(core::db_insertpref(id, "!o_co!", "DE"));
        return id;
    }
    // The row in the users table is not part of this sum; tests check it through db_getusername.
    static long long rows_of(const std::string& user) {
        return count("SELECT COUNT(*) FROM data WHERE userid = ?", user) +
               count("SELECT COUNT(*) FROM multisex WHERE userid = ?", user) +
               count("SELECT COUNT(*) FROM prefs WHERE userid = ?", user);
    }
    void key_back() { key("back"); }
    void key_menu() { key("menu"); }
    void key(const char* name) {
        Runtime::get().dispatch(Event{"key", Json{{"phase", "up"}, {"keyName", name}}});
        settle();
    }
    // Touches a row's control (or the row itself for "") and lets the tap act.
    void tap_row(int position, const std::string& control = "") {
        // Positions count from 1 while rows() counts from 0, so position 1 is rows()[0]. The short
        // settle lets the tap act but may not finish a scene change, so callers that expect one
        // settle again.
        ASSERT_TRUE(ui::tableView::current_list());
        GroupPtr row = ui::tableView::current_list()->row_at(position);
        ASSERT_TRUE(row);
        ObjectPtr target = control.empty() ? find_in(row, "user name") : find_in(row, control);
        ASSERT_TRUE(target) << control;
        tap(target);
        settle(20);
    }
};

TEST_F(UserManagementTest, ListsUsersNewestFirstWithTheActiveOneMarked) {
    const std::string zoe = add_user_with_rows("Zoë", "16");
    open_list();
    ASSERT_EQ(list()->rows().size(), 2u);
    EXPECT_EQ(list()->rows()[0].id, zoe);
    EXPECT_EQ(list()->rows()[0].name, "Zoë");
    EXPECT_FALSE(list()->rows()[0].active);
    EXPECT_EQ(list()->rows()[1].name, "Default User");
    EXPECT_TRUE(list()->rows()[1].active);
    // Every row can be renamed; only the others can be deleted.
    auto row = [](int p) { return ui::tableView::current_list()->row_at(p); };
    EXPECT_TRUE(find_in(row(1), "delete"));
    EXPECT_FALSE(find_in(row(2), "delete"));
    EXPECT_TRUE(find_in(row(2), "rename"));
    EXPECT_TRUE(find_in(row(2), "active user"));
}

TEST_F(UserManagementTest, SwitchingLoadsTheNewUsersSettingsAndOpensHerCalendar) {
    const std::string zoe = add_user_with_rows("Zoë", "16");
    EXPECT_TRUE(core::db_insertpref(zoe, "!li!", "filter"));
    // Left pending for the default user, so that the empty schedule after the switch proves it was
    // dropped.
    platform::NotificationOptions reminder;
    reminder.alert = "a reminder of the default user";
    platform::notifications().schedule_in(3600, reminder);
    open_list();
    tap_row(1);
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(core::db_getactualuserid(), zoe);
    EXPECT_EQ(core::prefs().actuserid, zoe);
    // The fixture starts on theme 50; 16 can only come from the new user's stored "!th!" row.
    EXPECT_EQ(core::prefs().acttheme, "16");
    // pref() reads the rows of user id 0, not those of the user switched to.
    EXPECT_EQ(pref("!ac!"), "1");
    EXPECT_TRUE(platform::notifications().scheduled().empty());
    EXPECT_EQ(core::db_getvaluepref(zoe, "!li!", "<none>"), "<none>");
    // A user never active before gets the device's language stored.
    EXPECT_EQ(core::db_getvaluepref(zoe, "!la!", "<none>"), core::prefs().actlanguage);
}

TEST_F(UserManagementTest, TappingTheActiveUserReloadsHer) {
    EXPECT_TRUE(core::db_insertpref(1, "!li!", "filter"));
    open_list();
    // With a single user, position 1 is the active one. The id stays the same, so the vanished
    // "!li!" row is the sign that the tap did run the switch.
    tap_row(1);
    settle();
    EXPECT_EQ(scene(), "pelun");
    EXPECT_EQ(core::db_getactualuserid(), "1");
    EXPECT_EQ(core::db_getvaluepref(1, "!li!", "<none>"), "<none>");
}

TEST_F(UserManagementTest, DeletingRemovesTheUsersRowsAndNobodyElses) {
    const std::string zoe = add_user_with_rows("Zoë", "16");
    const std::string ann = add_user_with_rows("O'Brien", "17");
    core::db().run("INSERT INTO data (userid, day, kind, value) VALUES ('1', '2026-01-05', '!sp!', '')", {});
    // Counted before the deletion and compared after it. The day entry added above gives the
    // default user a row in data that a delete without the right user id would take.
    const long long mine = rows_of("1"), zoes = rows_of(zoe);
    open_list();
    tap_row(1, "delete"); // the newest user, O'Brien
    ASSERT_EQ(alert_titles(), std::vector<std::string>{"Delete 'O'Brien'"});
    // Button 2 confirms the deletion; button 1, used in the next test, cancels it.
    answer_alert(2);
    settle();
    EXPECT_EQ(scene(), "pelun-usermanagement");
    EXPECT_EQ(rows_of(ann), 0);
    EXPECT_EQ(core::db_getusername(ann), "");
    EXPECT_EQ(rows_of("1"), mine);
    EXPECT_EQ(rows_of(zoe), zoes);
    EXPECT_EQ(core::db_getactualuserid(), "1");
    ASSERT_EQ(list()->rows().size(), 2u);
    EXPECT_EQ(list()->rows()[0].name, "Zoë");
    EXPECT_EQ(list()->pending(), Pending::choose);

    // A user made afterwards starts empty, also on the freed id.
    const std::string next = std::to_string(core::db_insertUser("New"));
    EXPECT_EQ(rows_of(next), 0);
}

TEST_F(UserManagementTest, CancelKeepsTheUserAndTheNextTapSwitches) {
    const std::string zoe = add_user_with_rows("Zoë", "16");
    open_list();
    tap_row(1, "delete");
    answer_alert(1);
    EXPECT_EQ(list()->pending(), Pending::choose);
    EXPECT_GT(rows_of(zoe), 0);
    // Were the pending action still del after the cancel, this tap would ask for a deletion again
    // instead of switching.
    tap_row(1);
    settle();
    EXPECT_EQ(core::db_getactualuserid(), zoe);
}

TEST_F(UserManagementTest, TheActiveUserIsNeverDeleted) {
    add_user_with_rows("Zoë", "16");
    const long long mine = rows_of("1");
    open_list();
    // Her row has no delete control; a pending deletion carried onto her row
    // (a touch on another row's control that ended as a scroll) is refused.
    list()->set_pending(Pending::del);
    // Position 2 is the default user, below the newer one. The refusal is titled "Delete User",
    // whereas the question before a real deletion names the user.
    tap_row(2);
    EXPECT_EQ(alert_titles(), std::vector<std::string>{"Delete User"});
    answer_alert(1);
    EXPECT_EQ(list()->pending(), Pending::choose);
    EXPECT_EQ(rows_of("1"), mine);
    EXPECT_EQ(core::db_getusername(1), "Default User");
    EXPECT_EQ(core::db_getactualuserid(), "1");
}

TEST_F(UserManagementTest, RenameAndAddOpenTheEditorWithTheirHandOver) {
    const std::string zoe = add_user_with_rows("Zoë", "16");
    open_list();
    tap_row(1, "rename");
    settle();
    ASSERT_EQ(scene(), "pelun-username");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(std::to_string(editor()->editing()), zoe);
    EXPECT_EQ(editor()->name_field()->text(), "Zoë");
    EXPECT_TRUE(find_text("Rename User")) << "the title bar names the action";
    EXPECT_FALSE(find_text("Create User"));
    key_back();
    EXPECT_EQ(scene(), "pelun-usermanagement");
    // The list is looked up again after the return to its scene. Adding hands the editor the id 0,
    // which stands for a user not stored yet, where renaming hands over the row's id.
    list()->add_user();
    settle();
    ASSERT_EQ(scene(), "pelun-username");
    EXPECT_EQ(editor()->editing(), 0);
    EXPECT_EQ(editor()->name_field()->text(), "");
    EXPECT_TRUE(find_text("Create User"));
}

// Adds the steps for the editor to the helpers of the list tests. The id travels in the scene
// change that open_username builds, with 0 for a new user. confirm_with does not report success: a
// test reads it from the scene, which is the list after a stored name and still the editor after a
// refused one.
class UserNameTest : public UserManagementTest {
  protected:
    void open_editor(long long id) {
        open(users::open_username(id));
        ASSERT_NE(editor(), nullptr);
    }
    void confirm_with(const std::string& name) {
        editor()->name_field()->setText(name);
        editor()->confirm();
        settle();
    }
};

TEST_F(UserManagementTest, KeysLeaveForTheirScreens) {
    open_list();
    key_back();
    EXPECT_EQ(scene(), "pelun-prefs");
    // The menu key goes from the editor straight to the settings, unlike the back key, which
    // returns to the list.
    open("pelun-username");
    key_menu();
    EXPECT_EQ(scene(), "pelun-prefs");
}

TEST_F(UserNameTest, NamesAreStoredAndFoundExactlyAsTyped) {
    // The names try quotes, characters beyond ASCII, SQL text and the LIKE wildcards % and _. Two
    // spaces are not an empty name, and " Default User" and "default user" differ from the
    // existing "Default User", so trimming or ignoring case would fail here. The users pile up
    // over the loop, so a name must also be told from those before it.
    const char* names[] = {
        "O'Brien",      "\"Quoted\" name",           "Zoë 🌸",  "مريم", "  ", " Default User",
        "default user", "x'); DROP TABLE users; --", "a\\b%_",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        open_editor(0);
        confirm_with(name);
        EXPECT_EQ(scene(), "pelun-usermanagement");
        EXPECT_TRUE(alert_titles().empty());
        const long long id = core::db_existsUsername(name);
        ASSERT_NE(id, 0);
        EXPECT_EQ(core::db_getusername(id), name);
        bool listed = false;
        for (const auto& row : list()->rows())
            listed = listed || row.name == name;
        EXPECT_TRUE(listed);
    }
    EXPECT_EQ(core::db_getusername(1), "Default User");
}

TEST_F(UserNameTest, EmptyAndTakenNamesAreRefused) {
    EXPECT_TRUE(core::db_insertUser("Zoë"));
    struct Case {
        long long editing;
        const char* name;
        const char* alert;
    };
    // Editing user 1 with her own name counts as taken too: the check makes no exception for the
    // user being edited.
    const Case cases[] = {
        {0, "", "The name cannot be empty."},
        {0, "Zoë", "A user with this name already exists."},
        {1, "Default User", "A user with this name already exists."}, // unchanged
        {1, "Zoë", "A user with this name already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No alert is answered in this test, so without the reset the titles of earlier cases
        // would still be in the queue.
        native::reset();
        // The helper needs a value to bind; "id > 0" takes in both users, so a refused name must
        // leave the count at 2.
        const long long before = count("SELECT COUNT(*) FROM users WHERE id > ?", "0");
        open_editor(c.editing);
        confirm_with(c.name);
        EXPECT_EQ(scene(), "pelun-username");
        EXPECT_EQ(alert_titles(), std::vector<std::string>{c.alert});
        EXPECT_EQ(editor()->name_field()->text(), c.name) << "the typed text stays";
        EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE id > ?", "0"), before);
    }
    EXPECT_EQ(core::db_getusername(1), "Default User");
}

TEST_F(UserNameTest, RenamingKeepsEveryRowOfTheUser) {
    const std::string zoe = add_user_with_rows("Zoë", "16");
    const long long rows = rows_of(zoe);
    open_editor(std::stoll(zoe));
    EXPECT_EQ(editor()->name_field()->text(), "Zoë");
    confirm_with("Zoë's \"diary\" 🌙");
    EXPECT_EQ(scene(), "pelun-usermanagement");
    EXPECT_EQ(core::db_getusername(zoe), "Zoë's \"diary\" 🌙");
    // The rows hang on the user id, which a rename leaves alone, so their number must not change.
    EXPECT_EQ(rows_of(zoe), rows);
    // Back after typing stores nothing.
    open_editor(std::stoll(zoe));
    editor()->name_field()->setText("Other");
    key_back();
    EXPECT_EQ(scene(), "pelun-usermanagement");
    EXPECT_EQ(core::db_getusername(zoe), "Zoë's \"diary\" 🌙");
}

} // namespace

} // namespace userstest
