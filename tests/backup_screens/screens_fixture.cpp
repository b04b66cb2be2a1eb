/*
 * The headless app of the backup screen tests (see screens_fixture.h).
 */
#include "screens_fixture.h"
#include "support/host_stubs.h"

#include "ads/globals.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/reset.h"
#include "backup/screens/reset.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/state.h"
#include "core/theme.h"
#include "core/xml.h"
#include "day/reset.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/backends/input.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/host_stubs.h"
#include "ui/kit.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace backupscreenstest {

// Reads server, so it can run only after SetUp has created the server. A derived fixture may take
// this result and change single fields, as the narrow phone test does with the device and its
// pixel size.
testsupport::AppOptions ScreensFixture::options() const {
    testsupport::AppOptions o{"android", 1080, 2160};
    o.server = server->base_url();
    o.placeholders = k_neighbours;
    return o;
}

void ScreensFixture::SetUp() {
    // The server first: the app starts with its address.
    server = std::make_unique<testsupport::BackupServer>();
    // Requests belong to the process and not to the fixture, so one left over from an earlier test
    // is dropped before it can answer into this app.
    network::cancel_all();
    HeadlessApp::SetUp();
    core::xml::set_log_sink([](const std::string&) {});
    root::install_services();
    backup::reset_for_tests();
    core::reset_backup_transport();
    // The screens' host is a stub; this fixture gives the consent's own.
    backup::screens::reset_for_tests();
    day::reset_for_tests();
    ads::globals() = ads::AdGlobals{};
    app::state().androidbackbutton = 1;
    // The texts follow the language loaded here; a test that writes "!la!" later has to call this
    // again, as the layout tests do.
    l10n::setlocallanguage();
    core::prefs().acttheme = "19";
    core::setglobalcolors("19");
    // A backup was made just now, so no automatic backup comes between.
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(k_start)));

    testsupport::backup_screens_host().install();
    auto& h = testsupport::backup_screens_host().on;
    // Stands in for the pop-up without drawing anything. The answer comes 1 ms of app time later
    // and not inside the call, so a test can look at the screen while the question is still open.
    h.termsPopupBackupCommunity_show = [this](const std::string&, std::function<void(bool)> answer,
                                              std::optional<backup::screens::ConsentPanel> rect,
                                              bool manage) {
        ++consent.asked;
        consent.rect = rect;
        consent.manage_ui = manage;
        // Copied now, so that a test that changes or replaces consent before the timer fires does
        // not alter the answer already on its way.
        const bool given = consent.answer;
        Runtime::get().perform_with_delay(1, [given, answer](const Event&) {
            // The stored consent comes before the callback, which may read it. A refusal writes
            // nothing.
            if (given) {
                EXPECT_TRUE(core::db_insertpref(0, "!tm_bu!", "1"));
            }
            if (answer)
                answer(given);
        });
    };
    h.termsPopupBackupCommunity_isVisible = [this] { return consent.visible; };

    // find_named() and find_text() search from the stage down, so the director's view has to hang
    // there. It may still have its parent from an earlier test.
    if (!app::director().directorView->parent())
        Display::stage().insert(app::director().directorView);
    app::director().changeScene("pelun");
    advance(500);
}

// Requests are cancelled first, so that no answer reaches a screen being taken down, and the
// server goes last. The device profile is shared by the process, so a test that chose another
// phone must not pass it on.
void ScreensFixture::TearDown() {
    network::cancel_all();
    backup::screens::reset_for_tests();
    day::reset_for_tests();
    HeadlessApp::TearDown();
    ads::globals() = ads::AdGlobals{};
    backup::reset_for_tests();
    core::xml::set_log_sink({});
    set_device(*find_profile("android"));
    server.reset();
}

void ScreensFixture::open(const std::string& scene) {
    open(app::SceneChange{scene});
}

// Waits at most 100 steps of 16 ms, 1.6 s of app time, for a running change and then goes on
// without a failure. Tests therefore check scene() or the result of screen() afterwards.
void ScreensFixture::open(const app::SceneChange& change) {
    // A change that is still running would drop this one.
    for (int i = 0; i < 100 && app::director().changing(); ++i)
        advance(16);
    app::director().changeScene(change);
    advance(600);
}

std::string ScreensFixture::scene() const {
    return app::director().getCurrScene();
}

// Steps of at most 16 ms, as frames would come: advance(20) runs 16 and then 4. It does not wait
// in real time, so a server answer needs pump_until() or settle().
void ScreensFixture::advance(double ms) {
    for (double t = 0; t < ms; t += 16)
        Runtime::get().advance(std::min(16.0, ms - t));
}

// The limit is real time while each turn moves the app's clock by 5 ms and sleeps at least 0.3 ms.
// The app's clock can thus run far ahead: 30 ms of real waiting may be up to 100 turns, or 500 ms
// for the app's timers. A condition that holds already returns true without a step.
bool ScreensFixture::pump_until(const std::function<bool()>& done, double timeout_ms) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >
            timeout_ms)
            return false;
        Runtime::get().advance(5);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

void ScreensFixture::settle() {
    EXPECT_TRUE(pump_until([] { return network::in_flight() == 0; })) << "a request is still in flight";
    advance(200);
}

namespace {

// An object counts as shown only if it and all its ancestors are visible and not fully
// transparent. walk() skips hidden branches but does not look at alpha.
bool shown(const DisplayObject& object) {
    for (const DisplayObject* o = &object; o; o = o->parent()) {
        if (!o->isVisible || o->alpha <= 0)
            return false;
    }
    return true;
}

// Goes depth first, a group before its children. Both callers return false from visit, so the
// search covers the whole visible tree.
void walk(const Group& group, const std::function<bool(const ObjectPtr&)>& visit) {
    for (const ObjectPtr& child : group.children()) {
        if (!child->isVisible)
            continue;
        if (visit(child))
            return;
        if (child->kind() == DisplayObject::Kind::Group)
            walk(static_cast<const Group&>(*child), visit);
    }
}

} // namespace

ObjectPtr ScreensFixture::find_named(const std::string& name) {
    ObjectPtr found;
    walk(Display::stage(), [&](const ObjectPtr& o) {
        // A later match replaces an earlier one, so among several objects of one name the last in
        // stage order is returned.
        if (o->name == name && shown(*o))
            found = o;
        return false;
    });
    return found;
}

TextPtr ScreensFixture::find_text(const std::string& text) {
    TextPtr found;
    walk(Display::stage(), [&](const ObjectPtr& o) {
        if (auto t = std::dynamic_pointer_cast<TextObject>(o); t && t->text() == text && shown(*t))
            found = t;
        return false;
    });
    return found;
}

void ScreensFixture::key(const std::string& name) {
    send_key(name, "down");
    send_key(name, "up");
}

std::vector<std::string> ScreensFixture::alert_texts() {
    std::vector<std::string> out;
    for (const auto& a : native::alerts())
        out.push_back(a.title + ": " + a.message);
    return out;
}

std::vector<std::string> ScreensFixture::alert_titles() {
    std::vector<std::string> out;
    for (const auto& a : native::alerts())
        out.push_back(a.title);
    return out;
}

// A failed ASSERT leaves only this function; the calling test runs on with the failure recorded.
void ScreensFixture::answer(int index) {
    ASSERT_TRUE(native::answerAlert(index)) << "no alert with button " << index;
}

std::string ScreensFixture::pref(const char* key, const char* fallback) const {
    return core::db_getvaluepref(0, key, fallback);
}

void ScreensFixture::set_pref(const char* key, const std::string& value) {
    EXPECT_TRUE(core::db_insertpref(0, key, value));
}

void ScreensFixture::write_diary() {
    EXPECT_TRUE(core::db_insert("2025-12-01", "!sp!", ""));
    EXPECT_TRUE(core::db_insert("2025-12-05", "!ep!", ""));
    EXPECT_TRUE(core::db_insert("2025-12-02", "!ba!", "97.88"));
    // Markup characters, both kinds of quotes, a line break and a two-byte UTF-8 letter, each of
    // which a text backup has to carry through unchanged.
    EXPECT_TRUE(core::db_insert("2025-12-03", "!no!", "a<b & \"c\" it's\nnew line, caf\xc3\xa9"));
    EXPECT_TRUE(core::db_insert("2025-12-04", "!we!", "140.5"));
    EXPECT_TRUE(core::db_insert_multisex("2025-12-06", "with \"\"\" quotes <and> tags", 1, 1, 20, 0));
    // An entry with nothing but an empty text and zeros still has to survive as a row.
    EXPECT_TRUE(core::db_insert_multisex("2025-12-07", "", 0, 0, 0, 0));
    EXPECT_TRUE(core::db_insertUser("Zo\xc3\xab O'Hara"));
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!la!", "1"));
    EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!cl!", "29"));
}

std::vector<std::string> ScreensFixture::diary_rows() {
    std::vector<std::string> rows;
    for (const char* table : {"data", "multisex", "users"})
        for (std::string& row : dump_table(table))
            rows.push_back(std::string(table) + ":" + row);
    // The times and flags that the backup and the restore write themselves.
    const std::vector<std::string> own = {"!lb!",    "!ln!",  "!ac!",     "!lbafile!", "!fst!",
                                          "!laulm!", "!abs!", "!pelbem!", "!pelbid!",  "!tm_bu!"};
    // The ids are part of each line, so a restore that renumbers the preferences gives a different
    // list.
    auto st = core::db().prepare("SELECT id, userid, pref, value FROM prefs ORDER BY id");
    while (st.step()) {
        if (std::find(own.begin(), own.end(), st.text(2)) != own.end())
            continue;
        rows.push_back("prefs:" + st.text(0) + "|" + st.text(1) + "|" + st.text(2) + "|" + st.text(3));
    }
    return rows;
}

// The old database is closed before the folders change, and the store is replaced so that nothing
// read from it stays in memory. The folder object is kept in m_more_docs because it has to outlive
// this call.
void ScreensFixture::use_fresh_documents() {
    core::store().db.close();
    m_more_docs.push_back(std::make_unique<testsupport::TempFolder>());
    const std::string docs = m_more_docs.back()->path();
    set_folders(folders().resource, docs, docs + "/tmp");
    core::store() = core::Store{};
    open_database();
    // The new database has no backup time yet; without one an automatic backup could come between.
    EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(k_start)));
}

} // namespace backupscreenstest
