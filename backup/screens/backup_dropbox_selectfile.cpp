/*
 * The Dropbox backup file list `pelun-backup-dropbox-selectfile` (see
 * dropbox_screens.h): the backups in the app's Dropbox folder, the
 * automatic backup first and then the dated ones from the newest; a tap
 * restores the file, or deletes it after a touch on its delete button.
 */
#include "app/director.h"
#include "app/state.h"
#include "backup/screens/dropbox_screens.h"
#include "backup/screens/look.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <algorithm>
#include <sstream>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// Taken off the names in rows_of and put back in restore and ask_delete, so Row::name is never the
// full file name in Dropbox.
constexpr const char* k_prefix = "pelunbackup_";
// The one category that the rows share. The same value has to stand in m_order, by which the list
// orders its categories.
constexpr const char* k_category = "dropbox";

} // namespace

std::string BackupDropboxSelectfileScene::title() const {
    return lg("lg_badr_selectfile");
}

// Turns a file name into a readable date by replacing characters, without parsing it.
// "2024-03-05_14-30" becomes "2024:03:05 14:30", and then the first two colons become slashes:
// "2024/03/05 14:30". A name with fewer dashes just gets fewer slashes.
std::string BackupDropboxSelectfileScene::title_of(const std::string& name) {
    std::string t = name;
    std::replace(t.begin(), t.end(), '_', ' ');
    std::replace(t.begin(), t.end(), '-', ':');
    for (int i = 0; i < 2; ++i)
        if (auto at = t.find(':'); at != std::string::npos)
            t[at] = '/';
    return t;
}

// Makes the rows from the search's list, one path per line; empty lines are skipped.
// "/pelunbackup_2024-03-05_14-30" loses its slash and prefix, and the rest serves as the name and
// the source of the title.
std::vector<BackupDropboxSelectfileScene::Row>
BackupDropboxSelectfileScene::rows_of(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        std::string name = line[0] == '/' ? line.substr(1) : line;
        if (name.rfind(k_prefix, 0) == 0)
            name = name.substr(std::string(k_prefix).size());
        rows.push_back({name, title_of(name), 0});
    }
    // Descending order puts the newest date on top, and a title that starts with a letter before
    // those that start with a digit. Different names can share a title ("a_b" and "a b"), so the
    // name settles ties and keeps the order fixed.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.title != b.title ? a.title > b.title : a.name > b.name;
    });
    // Positions count from 1 and are given after sorting. They become the row ids in the list, by
    // which choose_row finds the row again.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].position = static_cast<int>(i) + 1;
    return rows;
}

void BackupDropboxSelectfileScene::build(Group& view, const Json&) {
    DropboxGlobals& g = dropbox_globals();
    // This flag is shared by the Dropbox code; a value left from an earlier restore would make the
    // next restore's watcher finish at once.
    g.backupinstalled = false;
    m_rows.clear();
    m_delete_mode = false;
    m_restore_watch = false;
    // The search writes the list anew before the screen reads it.
    (void)platform::remove_file(k_filelist_file, Folder::Documents);

    // While the search runs only the page shows: the title bar and its back
    // button come with the list.
    m_hidden.clear();
    // Children count from 1, and the first, the page, stays visible. Only objects visible now are
    // remembered, so show_list does not reveal one that was hidden for another reason.
    for (int i = 2; i <= view.numChildren(); ++i)
        if (ObjectPtr child = view.child(i); child && child->isVisible) {
            child->isVisible = false;
            m_hidden.push_back(child);
        }

    connect_client();
    native::setActivityIndicator(native::Indicator::on);
    // Turns the indicator off even when the search has not answered. The watcher below goes on
    // waiting and still shows a list that comes later.
    after(10000, [] { native::setActivityIndicator(native::Indicator::off); });
    m_searching = true;
    // Must be cleared before the search starts, or the watcher could take the previous search's
    // result for this one's.
    g.searchlistdone = 0;
    if (DropboxModule* client = dropbox())
        client->searchFileList();
    watch([this] {
        DropboxGlobals& g = dropbox_globals();
        if (g.searchlistdone <= 0)
            return false;
        native::setActivityIndicator(native::Indicator::off);
        m_searching = false;
        // The outcome is copied before the shared flag is cleared. A value of 2 leaves the screen
        // as the back button would; another positive value goes on to read the list file.
        const int outcome = g.searchlistdone;
        g.searchlistdone = 0;
        if (outcome == 2) {
            backBtnRelease();
            return true;
        }
        std::string text;
        // A list that cannot be read shows as an empty one.
        (void)platform::read_file(k_filelist_file, Folder::Documents, text);
        // Filled before show_list, which builds the table from m_rows.
        m_rows = rows_of(text);
        if (GroupPtr v = this->view())
            show_list(*v);
        return true;
    });
}

void BackupDropboxSelectfileScene::show_list(Group& view) {
    const std::string folder = ui::is_theme50() ? "theme50" : "theme0";
    const core::ThemeColours& th = core::theme();
    ui::tableView::ListOptions options;
    for (const Row& r : m_rows)
        options.data.push_back({{"title", r.title},
                                {"image", "graphics/theme0/list_pref_usermanagement.png"},
                                {"category", k_category},
                                {"id", r.position}});
    options.defaultImage = "graphics/theme0/listItemBg.png";
    options.over = "graphics/theme0/listItemBg_over.png";
    // A release that belongs to no row is left unhandled. Otherwise the choice runs a moment
    // later, when the list's own touch handling has returned, because it may take the whole screen
    // down. The position is passed on rather than a pointer into m_rows.
    options.onRelease = [this](const TouchEvent& e) {
        const std::optional<int> row = ui::tableView::released_row_id(e);
        if (!row)
            return false;
        const int position = *row;
        after(1, [this, position] { choose_row(position); });
        return true;
    };
    options.top = 150;
    options.bottom = app::state().bannerHeight;
    options.cat = "category";
    options.preventCategoryHeaders = true;
    // The options take a pointer to the order, so it is kept in a member; a local vector would be
    // gone when this method returns.
    m_order = {k_category};
    options.order = &m_order;
    Rgba back = ui::rgba(th.listbackcolor);
    // The theme's colour is made fully opaque whatever alpha it carries.
    back.a = 255;
    options.backgroundColor = back;
    options.useDefaultCells = true;
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    // Index 2 puts the list directly above the page and below the title bar and the other objects,
    // which then become visible again.
    if (m_list && m_list->group())
        view.insert(2, m_list->group());
    for (const ObjectPtr& o : m_hidden)
        o->isVisible = true;
    m_hidden.clear();
    const bool rtl = l10n::mirrored_layout();
    TextPtr label = add_text(view, lg("lg_badr_delete"),
                             rtl ? ui::min_vis_x() + 20 : ui::min_vis_x() + ui::visible_width() - 20,
                             ui::min_vis_y() + 125, 20 * font_resize(), rtl ? 0 : 1);
    label->name = "delete label";
    (void)folder;
}

// Lays out one row from the data that show_list gave it. With a visible width of 640 the icon is
// at 60, the title starts at 110 and the delete button is at 580. In a mirrored layout the icon is
// at 580, the title ends at 530 and the delete button is at 60.
ObjectPtr BackupDropboxSelectfileScene::build_row(const Json& row) {
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    GroupPtr group = Display::newGroup();
    auto icon =
        Display::newImageRect(group.get(), row.value("image", std::string()), Folder::Resource, 64, 64);
    icon->x = rtl ? w - 60 : 60;
    icon->y = 55;
    icon->name = "icon";
    TextPtr title = add_text(*group, row.value("title", std::string()), rtl ? w - 110 : 110, 55,
                             30 * font_resize(), rtl ? 1 : 0, 0, true);
    title->name = "title";
    auto del = Display::newImageRect(group.get(), "graphics/theme0/delete_btn.png", Folder::Resource, 70, 70);
    del->x = rtl ? 60 : w - 60;
    del->y = 55;
    del->name = "delete";
    // The touch goes on to the row: lifting the finger there asks the question.
    del->addTouchListener(while_alive([this](const TouchEvent& e) {
        // The began phase comes before the release, so delete_touched has run by the time
        // choose_row decides between deleting and restoring.
        if (e.phase == TouchPhase::began)
            delete_touched();
        return false;
    }));
    return group;
}

void BackupDropboxSelectfileScene::title_tapped() {
    if (m_list)
        m_list->scrollTo(0);
}

// The one way from a tap to an action. A position that no row has is ignored.
void BackupDropboxSelectfileScene::choose_row(int position) {
    auto row = std::find_if(m_rows.begin(), m_rows.end(),
                            [position](const Row& r) { return r.position == position; });
    if (row == m_rows.end())
        return;
    if (m_delete_mode)
        ask_delete(*row);
    else
        restore(*row);
}

// Requests the file under its full name, then waits for the shared backupinstalled flag. Each tap
// sends its own request, but m_restore_watch keeps it to one watcher, so the steps after a restore
// run once.
void BackupDropboxSelectfileScene::restore(const Row& row) {
    connect_client();
    if (DropboxModule* client = dropbox())
        client->getFile(k_prefix + row.name, true);
    if (m_restore_watch)
        return; // the running watcher serves this tap too
    m_restore_watch = true;
    watch([this] {
        DropboxGlobals& g = dropbox_globals();
        if (!g.backupinstalled)
            return false;
        // Both flags are cleared before the screen is taken down, so the finished restore is not
        // handled a second time.
        g.backupinstalled = false;
        m_restore_watch = false;
        removeall();
        // Stores the present time in whole seconds for user 0. This and the calls below finish
        // before the timer opens the next scene.
        core::bookkeeping(core::db_insertpref(0, core::keys::ri,
                                              std::to_string(static_cast<long long>(core::now_seconds()))));
        core::savelastbackup();
        core::savelastnotification();
        core::saveanychange("1");
        core::backup_host().setlocallanguage();
        // The callback captures nothing of this screen, which has been taken down by the time it
        // runs. It reads pw only then: an empty value leads to the main scene, a stored one to the
        // password scene first.
        Runtime::get().perform_with_delay(50, [](const Event&) {
            core::store().anychangebeforeautobackup = 1;
            app::director().changeScene(core::db_getvaluepref(0, core::keys::pw, "").empty()
                                            ? core::scenes::pelun
                                            : core::scenes::getpassword);
        });
        return true;
    });
}

// The question is answered later, so the full file name is copied into the handler instead of
// keeping the reference to the row.
void BackupDropboxSelectfileScene::ask_delete(const Row& row) {
    const std::string name = k_prefix + row.name;
    native::showAlert(lg("lg_badr_delete") + " '" + row.title + "'", lg("lg_badr_removec"),
                      {lg("lg_cancel"), lg("lg_confirm")}, handled_while_alive([this, name](const Event& e) {
                          // Buttons count from 1, so 2 is the confirm button. Reopening this same
                          // scene runs a new search and starts with delete mode off.
                          if (e.text("action") == "clicked" && e.number("index") == 2) {
                              if (DropboxModule* client = dropbox())
                                  client->deleteFile(name);
                              removeall();
                              app::change_scene_soon(core::scenes::backup_dropbox_selectfile);
                              return;
                          }
                          // After any other answer delete mode ends, so the next tap on a row
                          // restores again.
                          m_delete_mode = false;
                      }));
}

// The base class goes first, then the list is cleaned up and released. The screen may go before
// the search has produced a list, hence the test.
void BackupDropboxSelectfileScene::on_remove(app::RemoveReason reason) {
    DropboxScene::on_remove(reason);
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace backup::screens
