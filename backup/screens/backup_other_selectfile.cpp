/*
 * The restore from files on the device (see backup_other_selectfile.h).
 */
#include "backup/screens/backup_other_selectfile.h"

#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/look.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/device/storage.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// Lowers one byte at a time, for the search that ignores case. The parameter is an unsigned char
// because tolower is undefined for negative values, which a plain char can hold for bytes above
// 127.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives a folder one spelling, so that "/" can be appended without doubling it: "/a/b//" becomes
// "/a/b". A lone "/" is kept, and an empty path stays empty.
std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string remove_all(std::string text, const std::string& what) {
    // An empty search text would be found at every position and erase nothing, so the loop below
    // would never end.
    if (what.empty())
        return text;
    // Each search resumes where the last match was cut out, since the text behind it has moved up
    // to that position.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

std::string local_date(double epoch) {
    // The fraction of the second is dropped. The date is that of the device's own time zone, so
    // the same file can show another day elsewhere.
    const std::time_t t = static_cast<std::time_t>(epoch);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[48];
    // tm_year counts from 1900 and tm_mon from 0: the values 124, 0 and 5 give "2024-01-05".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

// What a found entry holds: only a file of a size that can be read whole
// is read and recognised; anything else is unusable, with the reason when
// it is more than "not a backup".
BackupKind content_of(const std::string& path, const FolderEntry& entry, std::string& refusal_short,
                      std::string& refusal) {
    // A link is not followed: what it points to may lie anywhere, outside
    // the shared storage too.
    if (entry.kind == EntryKind::other) {
        refusal_short = lg("lg_bafile_link_short");
        refusal = lg("lg_bafile_link");
        return BackupKind::none;
    }
    // A folder ends here with both refusal texts empty, and the list and the alert then fall back
    // to the general "not a backup" text.
    if (entry.kind != EntryKind::file)
        return BackupKind::none;
    // The size is tested before the read, because read_file puts the whole file into memory. A
    // file of exactly 64 MiB (67108864 bytes) is still read.
    if (entry.size > k_largest_backup_file) {
        refusal_short = lg("lg_bafile_large_short");
        refusal = lg("lg_bafile_large");
        return BackupKind::none;
    }
    std::string text;
    if (const FileResult read = storage::read_file(path, text); !read) {
        refusal_short = lg("lg_bafile_unread_short");
        refusal = core::lgformat(lg("lg_bafile_unread"), failure_reason(read.message));
        return BackupKind::none;
    }
    return recognise_backup(text);
}

} // namespace

std::string BackupOtherSelectfileScene::title() const {
    return lg("lg_badr_selectfile");
}

// The order given here is the order of the rows: ids are handed out as folders are searched. The
// desktop is left out when the simulator reports none.
std::vector<std::string> BackupOtherSelectfileScene::searched_folders() {
    std::vector<std::string> folders;
    if (is_simulator())
        if (auto desktop = storage::desktop_folder())
            folders.push_back(*desktop);
    folders.push_back(storage::k_internal_card);
    folders.push_back(storage::k_external_card);
    return folders;
}

// Hands over a folder before its contents. A folder that cannot be listed is passed over silently:
// the starting one yields nothing, a lower one yields only itself.
void BackupOtherSelectfileScene::dirtree(
    const std::string& folder,
    const std::function<void(const std::string& path, const FolderEntry& entry)>& yield) {
    // Depth first without recursion: each level keeps its entries and the
    // position of the next one, so a deep tree cannot exhaust the stack.
    struct Level {
        std::string path;
        std::vector<FolderEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    Level top{without_trailing_slash(folder), {}, 0};
    if (!storage::list_folder(top.path, top.entries))
        return;
    stack.push_back(std::move(top));
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        // The entry is copied and the position moved on before anything is pushed. Pushing may
        // move the stack's storage, after which `level` must not be used.
        const FolderEntry entry = level.entries[level.next++];
        // Below the root the parent part is left empty, so that an entry "a" becomes "/a" and not
        // "//a".
        const std::string path = (level.path == "/" ? std::string() : level.path) + "/" + entry.name;
        yield(path, entry);
        // Only real directories are entered. A link has the kind `other`, so it is yielded but not
        // descended into, and a link back to a parent cannot make the walk endless.
        if (entry.kind == EntryKind::directory) {
            Level below{path, {}, 0};
            if (storage::list_folder(path, below.entries))
                stack.push_back(std::move(below));
        }
    }
}

void BackupOtherSelectfileScene::selectfile(const std::string& folder) {
    // The same trimmed form serves the walk, the title and the subtitle; the title is cut
    // correctly only if it matches the start of the yielded paths.
    const std::string searched = without_trailing_slash(folder);
    dirtree(searched, [&](const std::string& path, const FolderEntry& entry) {
        if (lower(path).find("pelunbackup") == std::string::npos)
            return;
        Row row;
        // Taken before the row is added, so the first row gets 1. Numbering runs on over all
        // searched folders, because only build empties the rows.
        row.id = static_cast<int>(m_rows.size()) + 1;
        row.path = path;
        // With "/a" searched, "/a/x/pelunbackup.txt" is shown as "x/pelunbackup.txt".
        row.title = remove_all(path, searched + "/");
        row.subtitle = local_date(entry.modified) + "   '" + searched + "/'";
        row.folder = searched;
        row.kind = entry.kind;
        // The file is read here, during the search, so making the list takes longer with each
        // match. Only the verdict and the refusal texts are kept, not the file's text.
        row.content = content_of(path, entry, row.refusal_short, row.refusal);
        m_rows.push_back(std::move(row));
    });
}

void BackupOtherSelectfileScene::build(Group& view, const Json&) {
    native::setActivityIndicator(native::Indicator::off);
    // A list from an earlier build is cleaned up before its pointer is dropped.
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
    m_rows.clear();
    m_question.reset();
    // With no kind set, a late answer to a question about the old rows restores nothing.
    m_restore_kind = BackupKind::none;
    for (const std::string& folder : searched_folders())
        selectfile(folder);

    const std::string folder = ui::is_theme50() ? "theme50" : "theme0";
    const core::ThemeColours& th = core::theme();
    ui::tableView::ListOptions options;
    for (const Row& r : m_rows)
        options.data.push_back({{"title", r.title},
                                {"subtitle", r.subtitle},
                                {"image", "graphics/" + folder + "/list_pref_about.png"},
                                {"category", k_storage_category},
                                {"usable", r.usable()},
                                {"refusal", r.refusal_short},
                                {"id", r.id}});
    options.defaultImage = "graphics/" + folder + "/listItemBg.png";
    options.over = "graphics/" + folder + "/listItemBg_over.png";
    options.onRelease = [this](const TouchEvent& e) { return listButtonRelease(e); };
    options.top = 100;
    options.bottom = app::state().bannerHeight;
    options.cat = "category";
    m_order = {k_storage_category};
    // The list is given a pointer, so the order lives in a member that outlasts this call; a local
    // would be gone once build returns.
    options.order = &m_order;
    Rgba back = ui::rgba(th.listbackcolor);
    // The theme's colour is made opaque, whatever alpha it carries.
    back.a = 255;
    options.backgroundColor = back;
    options.useDefaultCells = true;
    options.isDerirHeader = ui::is_theme50();
    options.callback = [this](const Json& row) { return build_row(row); };
    m_list = ui::tableView::newList(std::move(options));
    // The list goes directly above the page background. This moves the title bar from position 2
    // to 3, where the code below looks for it.
    if (m_list && m_list->group())
        view.insert(2, m_list->group());

    // A tap on the title bar brings the list back to its top. The bar is the
    // first thing the scene base drew after the page background.
    if (view.numChildren() >= 3)
        view.child(3)->addTouchListener([this](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended && m_list)
                m_list->scrollTo(0);
            // Every phase of the touch is claimed, though only the end of it scrolls.
            return true;
        });
}

// Draws a row from the JSON that build prepared, without looking into m_rows. A value needed here
// must therefore be added to the data there as well.
ObjectPtr BackupOtherSelectfileScene::build_row(const Json& row) {
    const core::ThemeColours& th = core::theme();
    const bool modern = ui::is_theme50();
    const bool rtl = l10n::mirrored_layout();
    // A row without the mark counts as unusable.
    const bool usable = row.value("usable", false);
    const double w = ui::visible_width();
    GroupPtr group = Display::newGroup();
    if (modern) {
        auto bg = Display::newRect(group.get(), 15, 5, w - 30, 100);
        ui::fill_with(*bg, ui::derir().rowBG);
        bg->name = "row background";
    }
    auto icon =
        Display::newImageRect(group.get(), row.value("image", std::string()), Folder::Resource, 64, 64);
    icon->x = rtl ? w - 60 : 60;
    icon->y = 55;
    if (modern)
        ui::fill_with(*icon, ui::derir().generalImage);
    icon->name = "icon";

    const Rgba colour =
        modern ? ui::rgba(th.listtextcolorDerir, ui::rgba(th.listtextcolor)) : ui::rgba(th.listtextcolor);
    // In a mirrored layout the text is anchored at its right end: with a width of 640 it ends at
    // 530, beside the icon at 580, instead of starting at 110.
    const double text_x = rtl ? w - 110 : 110;
    const double anchor = rtl ? 1 : 0;
    TextOptions options;
    options.text = row.value("title", std::string());
    options.font = app::state().systemFontBold;
    options.fontSize = 28 * font_resize();
    TextPtr title = Display::newText(group.get(), options);
    title->setTextColor(colour.r, colour.g, colour.b, usable ? colour.a : colour.a * 0.5);
    title->anchorX = anchor;
    title->x = text_x;
    title->y = 38;
    title->name = "title";
    // The file name may be longer than the row: it is shrunk to fit.
    const double room = w - 140;
    if (title->width() > room && title->width() > 0)
        title->xScale = title->yScale = room / title->width();

    options.text = row.value("subtitle", std::string());
    if (!usable) {
        const std::string refusal = row.value("refusal", std::string());
        options.text += "   " + (refusal.empty() ? lg("lg_bawi_alert6") : refusal);
    }
    options.font = app::state().systemFont;
    options.fontSize = 20 * font_resize();
    TextPtr subtitle = Display::newText(group.get(), options);
    const Rgba sub = usable ? ui::rgba(th.listtext2color) : Rgba{200, 60, 60, 255};
    subtitle->setTextColor(sub.r, sub.g, sub.b, sub.a);
    subtitle->anchorX = anchor;
    subtitle->x = text_x;
    subtitle->y = 78;
    subtitle->name = usable ? "subtitle" : "unusable";
    if (subtitle->width() > room && subtitle->width() > 0)
        subtitle->xScale = subtitle->yScale = room / subtitle->width();
    return group;
}

// Reports the touch as handled only when it released a row; other touches are left to the caller.
bool BackupOtherSelectfileScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    choose_row(*id);
    return true;
}

void BackupOtherSelectfileScene::choose_row(int id) {
    // One question at a time: a second tap while an alert is open would otherwise replace the
    // copied file and the kind being asked about.
    if (m_question)
        return;
    auto row = std::find_if(m_rows.begin(), m_rows.end(), [id](const Row& r) { return r.id == id; });
    if (row == m_rows.end())
        return;
    app::RunState& s = app::state();
    if (m_list)
        s.myPrefListScrollTo = m_list->getyVal();
    s.myPrefListScrollToTime = core::now_seconds();

    // Anything but a click counts as index 0, which onComplete treats like a cancel. The question
    // is cleared first, so that rows can be tapped again.
    const auto answer = handled_while_alive([this](const Event& e) {
        m_question.reset();
        onComplete(e.text("action") == "clicked" ? static_cast<int>(e.number("index")) : 0);
    });
    // The file is read again: it may have changed since the list was made.
    // Each way it can fail is told as what happened.
    std::string refusal = row->refusal;
    bool copied = false;
    // An unusable row is never read again; its stored refusal, if it has one, goes straight to the
    // alert.
    if (row->usable()) {
        // The text is let go before the check reads the copy.
        std::string text;
        if (const FileResult read = storage::read_file(row->path, text); !read)
            refusal = core::lgformat(lg("lg_bafile_unread"), failure_reason(read.message));
        else if (const FileResult copy = platform::write_file(core::k_imported_file, Folder::Documents, text);
                 !copy)
            refusal = core::lgformat(lg("lg_bafile_nocopy"), failure_reason(copy.message));
        else
            copied = true;
    }
    BackupModule& module = wzbackup();
    // Set again only in the two branches that offer a confirm button, so the answer to a plain
    // notice cannot start a restore.
    m_restore_kind = BackupKind::none;
    if (!copied && !refusal.empty()) {
        m_question = native::showAlert(lg("lg_bawi_alert1"), refusal, {lg("lg_ok")}, answer);
    } else if (copied && module.check_imported() == 1) {
        // The kind follows from the check of the fresh copy, not from the row, whose file may hold
        // something else by now.
        m_restore_kind = BackupKind::backup;
        m_question = native::showAlert(lg("lg_bawi_alert1"), lg("lg_bawi_alert2"),
                                       {lg("lg_cancel"), lg("lg_confirm")}, answer);
    } else if (copied && module.check_androidpelun() == 1) {
        m_restore_kind = BackupKind::legacy;
        m_question = native::showAlert(lg("lg_bawi_alert3"),
                                       lg("lg_bawi_alert4") + ": " + state().androidusername + "\n" +
                                           lg("lg_bawi_alert5"),
                                       {lg("lg_cancel"), lg("lg_confirm")}, answer);
    } else {
        // Reached by a folder, which has no refusal text, and by a copy that neither check
        // accepts.
        m_question = native::showAlert(lg("lg_bawi_alert1"), lg("lg_bawi_alert6"), {lg("lg_ok")}, answer);
    }
}

// Buttons count from 1, so 2 is the confirm button; 1 is cancel or the single OK, and 0 a
// dismissed alert. Without a restore the copied file is removed here.
void BackupOtherSelectfileScene::onComplete(int index) {
    app::state().backupinstalled = false;
    if (index == 2 && m_restore_kind != BackupKind::none) {
        restore_confirmed();
        return;
    }
    m_restore_kind = BackupKind::none;
    core::remove_backupfiles();
    native::setActivityIndicator(native::Indicator::off);
}

// The restore runs on the next turn, so that the activity indicator shows
// while it works.
void BackupOtherSelectfileScene::restore_confirmed() {
    native::setActivityIndicator(native::Indicator::on);
    // The kind is handed to the delayed step and cleared at once, so a repeated answer cannot
    // start a second restore.
    const BackupKind kind = m_restore_kind;
    m_restore_kind = BackupKind::none;
    after(1, [this, kind] {
        BackupModule& module = wzbackup();
        bool installed = false;
        if (kind == BackupKind::backup) {
            // The times of the last backup and notification and the change
            // mark are written with the restored rows, in its transaction.
            const std::string now =
                core::number_text(static_cast<long long>(std::floor(core::now_seconds())));
            installed = core::install_checked_backup(
                core::RestoreOrigin::asked,
                {{core::keys::lb, now}, {core::keys::ln, now}, {core::keys::ac, std::string("1")}});
            // Done only after a successful install, so a failed one leaves no mark of a change.
            if (installed)
                core::mark_user_data_changed();
        } else {
            // The older form adds one user in one transaction; it is in
            // place when the table has a user more.
            const auto users = [] {
                // A query without a result, or with one that is no number, counts as 0.
                return core::to_number(core::db().scalar("SELECT COUNT(*) FROM users").value_or("0"))
                    .value_or(0);
            };
            const double before = users();
            module.create_newdb_fromandroid();
            // Success is judged by the count alone: 2 users before and 3 after is a restore, 2 and
            // 2 a failure.
            installed = users() > before;
            if (installed)
                core::tell_cut_texts();
        }
        // Comes before the test of the result, so that the copy is removed after a failure too.
        core::remove_backupfiles();
        if (!installed) {
            // The diary is as it was; the user is told and may choose again.
            native::setActivityIndicator(native::Indicator::off);
            native::showAlert(lg("lg_bawi_alert1"), lg("lg_bawi_alert6"), {lg("lg_ok")});
            return;
        }
        app::state().backupinstalled = true;
        // For a full backup these values were already written in its transaction; the older form
        // needs them written separately.
        if (kind != BackupKind::backup) {
            core::savelastbackup();
            core::savelastnotification();
            core::saveanychange("1");
        }
        l10n::setlocallanguage();
        after(50, [this] { leave_after_restore(); });
    });
}

void BackupOtherSelectfileScene::leave_after_restore() {
    core::store().anychangebeforeautobackup = 1;
    removeall();
    native::setActivityIndicator(native::Indicator::off);
    // The preference is read after the restore, so the restored data decides whether the password
    // screen comes first.
    app::director().changeScene(core::db_getvaluepref(0, core::keys::pw, "").empty()
                                    ? core::scenes::pelun
                                    : core::scenes::getpassword);
}

void BackupOtherSelectfileScene::on_remove(app::RemoveReason) {
    // An open question goes with the screen; its answer then restores nothing.
    if (m_question) {
        // The id is copied out because cancelAlert needs it after the member has been emptied.
        const native::AlertId id = *m_question;
        m_question.reset();
        native::cancelAlert(id);
    }
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

void BackupOtherSelectfileScene::backBtnRelease() {
    core::audiotap();
    removeall(app::RemoveReason::nocleanskip);
    app::SceneChange change;
    change.scene = core::scenes::backup_others;
    change.effect = app::SceneEffect::moveFromLeft;
    app::change_scene_soon(std::move(change));
}

bool BackupOtherSelectfileScene::onKeyEvent(const Event& event) {
    // Acting on the release alone makes one key press count once.
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu") {
        gotoscene(core::scenes::prefs);
        return true;
    }
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        // The back key goes to the `pelun` scene, unlike the back button on the screen, which
        // returns to the other-backups menu.
        gotoscene(core::scenes::pelun);
        return true;
    }
    return false;
}

void BackupOtherSelectfileScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        native::setActivityIndicator(native::Indicator::on);
        app::shell_host().dowhenappexit();
        return;
    }
    if (type != "applicationResume")
        return;
    // The screen always leaves on a return: the files may have changed.
    // With automatic backup and sync on, the core's restore of a resume
    // leads on (and keeps an unconfirmed upload from being replaced).
    if (!core::autorestore_due(core::UploadStateCheck::honour))
        native::setActivityIndicator(native::Indicator::off);
    // The screen is taken down before the resume restore is tried. If that starts, no scene is
    // chosen here; otherwise the password screen or the preferences follow.
    removeall(app::RemoveReason::nocleanskip);
    if (core::restore_on_resume([] { app::shell_host().loadautobackup(); }) == core::ResumeRestore::started)
        return;
    native::setActivityIndicator(native::Indicator::off);
    core::audiotap();
    app::change_scene_soon(app::shell_host().shouldShowPasswordScreen(scene_name())
                               ? core::scenes::getpassword
                               : core::scenes::prefs);
}

} // namespace backup::screens
