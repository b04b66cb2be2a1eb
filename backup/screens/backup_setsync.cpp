/*
 * The automatic backup settings (see backup_setsync.h).
 */
#include "backup/screens/backup_setsync.h"

#include "app/director.h"
#include "app/state.h"
#include "backup/screens/look.h"
#include "backup/screens/screens.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <cmath>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// Rows count from 1 and days from 0, so a row is its days plus one: row 1 is 0 days, row 30 is 29
// days. picker_labels, start_row and showpickervalues all rely on this shift; a change in one of
// them alone would store a different interval from the one shown.
constexpr int k_rows = 30;

// A text that is no number counts as 0, so an unreadable stored switch reads as off.
int number_of(const std::string& text) {
    return static_cast<int>(core::to_number(text).value_or(0));
}

} // namespace

std::string BackupSetsyncScene::title() const {
    return lg("lg_autobackup") + " Pelun";
}

// The entry for 0 days comes first, then the loop adds 1 to 29 days, which gives exactly k_rows
// labels in row order.
std::vector<std::string> BackupSetsyncScene::picker_labels() {
    std::vector<std::string> labels{lg("lg_ab_eachappexit")};
    for (int days = 1; days < k_rows; ++days)
        labels.push_back(core::numbersToLang(days) + " " + core::lgformat(lg("lg_p_days"), days));
    return labels;
}

int BackupSetsyncScene::start_row(const std::string& badays) {
    // The picker holds 0 to 29 days. A stored value outside that range (the
    // "never" of -1 included) starts at the nearest row it has; a text that
    // is no number at the screen's default of 10 days.
    const auto days = core::to_number(badays);
    // Row 11 is 10 days. NaN and infinity must leave here, since converting them to int below
    // would be undefined.
    if (!days || !std::isfinite(*days))
        return 11;
    // Clamping happens while the value is still a double, so a huge stored number cannot overflow
    // the int. "3" gives row 4, "-1" gives 0 and is raised to 1, "45" gives 46 and is lowered to
    // 30.
    const double row = std::round(*days) + 1;
    return static_cast<int>(std::clamp(row, 1.0, static_cast<double>(k_rows)));
}

// Loads the stored switches into the shared Prefs and into m_server_on and m_sync_on, which the
// taps change and show_rows draws from. Both rows are built whatever the state, so a later tap
// only has to show or hide them.
void BackupSetsyncScene::build(Group& view, const Json&) {
    core::Prefs& p = core::prefs();
    p.autobackup_pelun = number_of(core::db_getvaluepref(0, core::keys::aub_m, "0"));
    p.autobackup_dropbox = number_of(core::db_getvaluepref(0, core::keys::aub_d, "0"));
    p.autosync = number_of(core::db_getvaluepref(0, core::keys::aus, "0"));
    m_server_on = p.autobackup_pelun == 1;
    m_sync_on = p.autosync == 1;
    // A rebuild makes a new picker; with the flag still set, showpickervalues would not remove it.
    m_picker_removed = false;

    const bool rtl = l10n::mirrored_layout();
    const double left = ui::min_vis_x() + 50;
    const double right = ui::min_vis_x() + ui::visible_width() - 50;
    const double top = ui::min_vis_y() + 150;
    const double size = 30 * font_resize();
    const double label_x = rtl ? right - 150 : left;
    const double switch_x = rtl ? left + 60 : right - 60;
    const double label_anchor = rtl ? 1 : 0;
    // A label longer than its room, as on a narrow phone or in a longer
    // language, is made smaller rather than run off the screen or under
    // its switch.
    const auto fit = [](const TextPtr& text, double room) {
        // Both axes get the same factor, so the letters keep their shape: a text 600 wide in a
        // room of 450 is scaled to 0.75.
        if (text->width() > room && text->width() > 0)
            text->xScale = text->yScale = room / text->width();
    };
    const double switch_label_room = right - left - 150;

    TextPtr server_label =
        add_text(view, lg("lg_badr_autoback"), label_x, top + 40, size, label_anchor, 0, true);
    server_label->name = "server label";
    fit(server_label, switch_label_room);
    m_server_switch = add_switch(view, m_server_on, switch_x, top + 40);
    on_release(*m_server_switch, [this] { confirm_bc(); });

    // The interval picker with its label.
    m_picker_row = Display::newGroup();
    // Label and picker share this group, so one visibility flag hides the whole interval row.
    view.insert(m_picker_row);
    m_picker_label = add_text(*m_picker_row, lg("lg_badr_setdaysab"), rtl ? right : left, top + 130, size,
                              label_anchor, 0, true);
    m_picker_label->name = "picker label";
    fit(m_picker_label, right - left);
    const std::vector<std::string> labels = picker_labels();
    const int start = start_row(core::db_getvaluepref(0, core::keys::badays, "10"));
    const double picker_w = 420;
    const double picker_left = ui::min_vis_x() + (ui::visible_width() - picker_w) / 2;
    // Just one of the two pickers is made, depending on the theme. picker_row and pick_row pass
    // both holders on, so their callers need not know which one is in use.
    if (ui::is_theme50()) {
        std::vector<Json> entries(labels.begin(), labels.end());
        m_wheel = ui::newPicker::create(m_picker_row.get(), picker_left, top + 170, picker_w, 265, entries);
        m_wheel.picker->setIndex(start);
    } else {
        native::PickerOptions options;
        options.left = picker_left;
        options.top = top + 170;
        options.width = picker_w;
        options.height = 265;
        // Five rows fit the height: 5 times 53 is 265.
        options.rowHeight = 53;
        options.fontSize = 30;
        options.columns.push_back({labels, start, TextAlign::center, 0});
        m_native_picker = native::newPickerWheel(m_picker_row.get(), options);
    }

    // The sync row and its information text.
    m_sync_row = Display::newGroup();
    view.insert(m_sync_row);
    TextPtr sync_label =
        add_text(*m_sync_row, lg("lg_ab_setautosync"), label_x, top + 500, size, label_anchor, 0, true);
    sync_label->name = "sync label";
    fit(sync_label, switch_label_room);
    m_sync_switch = add_switch(*m_sync_row, m_sync_on, switch_x, top + 500);
    on_release(*m_sync_switch, [this] { confirm_bc_autosync(); });
    TextPtr info = add_text(*m_sync_row, lg("lg_ab_autosyncinfo"), rtl ? right : left, top + 560,
                            26 * font_resize(), label_anchor, right - left);
    // Anchored at its top edge, a text that wraps to more lines grows downwards, away from the
    // switch above it.
    info->anchorY = 0;
    info->name = "sync info";
    // Comes last because it needs the groups and switches made above.
    show_rows();
}

void BackupSetsyncScene::on_remove(app::RemoveReason) {
    native::setKeyboardFocus(nullptr);
}

bool BackupSetsyncScene::sync_row_visible() const {
    return m_sync_row && m_sync_row->isVisible;
}

// Looks at the row's group, not at the picker in it, so it can still be true after
// showpickervalues has taken the picker away.
bool BackupSetsyncScene::picker_visible() const {
    return m_picker_row && m_picker_row->isVisible;
}

int BackupSetsyncScene::picker_row() const {
    return wheel_row(m_wheel, m_native_picker);
}

void BackupSetsyncScene::pick_row(int row) {
    pick_wheel_row(m_wheel, m_native_picker, row);
}

// While the server backup is off nothing else shows; while automatic sync
// is on the interval does not matter and its picker is hidden.
void BackupSetsyncScene::show_rows() {
    if (m_sync_row)
        m_sync_row->isVisible = m_server_on;
    if (m_picker_row)
        m_picker_row->isVisible = m_server_on && !m_sync_on;
    paint_switches();
}

void BackupSetsyncScene::paint_switches() {
    if (m_server_switch)
        set_switch(*m_server_switch, m_server_on);
    if (m_sync_switch)
        set_switch(*m_sync_switch, m_sync_on);
}

// Runs on a tap of the server switch, with m_server_on still holding the state before the tap.
// Switching off needs no question; switching on needs the stored consent, or the pop-up's. In the
// simulator the consent is reset on each tap, so the pop-up comes each time the backup is switched
// on.
void BackupSetsyncScene::confirm_bc() {
    if (app::state().isSimulator)
        if (!core::db_insertpref(0, core::keys::tm_bu, "0"))
            core::tell_not_saved();
    if (m_server_on) {
        switch_off_server();
        return;
    }
    if (core::db_getvaluepref(0, core::keys::tm_bu, "0") == "1") {
        switch_on_server();
        return;
    }
    native::setKeyboardFocus(nullptr);
    // The guard drops an answer that arrives after the screen has gone. A refusal goes through
    // switch_off_server, which repaints the switch and stores the off state.
    host().termsPopupBackupCommunity_show("backup", while_alive([this](bool accepted) {
                                              if (accepted)
                                                  switch_on_server();
                                              else
                                                  switch_off_server();
                                          }),
                                          std::nullopt, true);
}

// The name passed here comes back in prepare as m_from, which decides both the way back and
// whether switch_on_server asks about the other backup.
app::SceneChange open_backup_setsync(const std::string& from) {
    return app::SceneChange{.scene = core::scenes::backup_setsync, .params = Json{{"from", from}}};
}

// A missing "from", or one that is no string, leaves m_from as it was.
void BackupSetsyncScene::prepare(const Json& params) {
    const auto from = params.find("from");
    if (from != params.end() && from->is_string())
        m_from = from->get<std::string>();
}

// Opened from the own-server screen while autobackup_dropbox is 1, this only asks: m_server_on
// stays false and nothing is stored until onCompleteProt gets the confirming button. Without such
// a conflict the switch takes effect at once.
void BackupSetsyncScene::switch_on_server() {
    const core::Prefs& p = core::prefs();
    const std::string& from = m_from;
    const bool other_on = (from == core::scenes::backup_pelun && p.autobackup_dropbox == 1) ||
                          (from == core::scenes::backup_dropbox && p.autobackup_pelun == 1);
    if (other_on) {
        const std::string text = p.autobackup_pelun == 1
                                     ? core::lgformat(lg("lg_ba_deactivate"), "Dropbox", "Pelun")
                                     : core::lgformat(lg("lg_ba_deactivate"), "Pelun", "Dropbox");
        ask(lg("lg_autobackup"), text, {lg("lg_cancel"), lg("lg_ok")}, [this](const Event& e) {
            if (e.text("action") == "clicked")
                onCompleteProt(static_cast<int>(e.number("index")));
        });
        return;
    }
    m_server_on = true;
    show_rows();
    setswitchafterclick();
}

// m_sync_on and its stored value are left alone, so switching on again without the question about
// the other backup brings the sync row back in its former state.
void BackupSetsyncScene::switch_off_server() {
    m_server_on = false;
    show_rows();
    setswitchafterclick();
}

// Buttons count from 1, so 2 is the "lg_ok" of the question and a cancel changes nothing. Unlike
// the direct path in switch_on_server, this one also turns automatic sync off, and so the interval
// picker appears.
void BackupSetsyncScene::onCompleteProt(int index) {
    if (index != 2)
        return;
    m_server_on = true;
    m_sync_on = false;
    core::prefs().autosync = 0;
    if (!core::db_insertpref(0, core::keys::aus, "0"))
        core::tell_not_saved();
    show_rows();
    setswitchafterclick();
}

// Carries m_server_on into Prefs and the database, so it must be set before the call. Switching on
// clears the Dropbox flag, so the two are not both on; switching off keeps the Dropbox flag as it
// is. A failed write is reported, but the screen and Prefs keep the new state.
void BackupSetsyncScene::setswitchafterclick() {
    core::Prefs& p = core::prefs();
    p.autobackup_pelun = m_server_on ? 1 : 0;
    if (p.autobackup_pelun == 1)
        p.autobackup_dropbox = 0;
    if (!core::db_insertpref(0, core::keys::aub_m, p.autobackup_pelun == 1 ? "1" : "0"))
        core::tell_not_saved();
    if (!core::db_insertpref(0, core::keys::aub_d, p.autobackup_dropbox == 1 ? "1" : "0"))
        core::tell_not_saved();
}

// Sync is switched on and stored before the question is asked. The question only decides whether a
// restore starts right away: after a cancel, sync stays on.
void BackupSetsyncScene::confirm_bc_autosync() {
    core::Prefs& p = core::prefs();
    if (m_sync_on) {
        m_sync_on = false;
        p.autosync = 0;
        if (!core::db_insertpref(0, core::keys::aus, "0"))
            core::tell_not_saved();
        show_rows();
        return;
    }
    m_sync_on = true;
    p.autosync = 1;
    if (!core::db_insertpref(0, core::keys::aus, "1"))
        core::tell_not_saved();
    show_rows();
    ask(lg("lg_ab_setautosync"), lg("lg_ab_setautosync2"), {lg("lg_cancel"), lg("lg_ok")},
        [this](const Event& e) {
            if (e.text("action") == "clicked")
                onCompleteSync(static_cast<int>(e.number("index")));
        });
}

void BackupSetsyncScene::onCompleteSync(int index) {
    if (index != 2)
        return;
    // The screen is cleared before the restore starts, and from here on only shared state is used,
    // no member. errorjumppelun has to be set before the load; start_server_restore sets it to 0
    // for a restore that may stay on its screen.
    removeall();
    core::backup_globals().errorjumppelun = 1;
    // The restore ends in the lock screen or the calendar, whatever it finds.
    core::loadautobackup("setsync");
}

// Returns the chosen days and takes the picker off the screen. The row has to be read first, as
// the removal empties both holders. Row 11 gives 10 days; a row below 1 counts as row 1, so the
// result is never negative.
int BackupSetsyncScene::showpickervalues() {
    const int days = std::max(picker_row(), 1) - 1;
    if (!m_picker_removed) {
        if (m_wheel.group)
            m_wheel.group->removeSelf();
        if (m_native_picker)
            m_native_picker->removeSelf();
        m_wheel = {};
        m_native_picker.reset();
        m_picker_removed = true;
    }
    return days;
}

// Every origin other than the own-server screen, the Dropbox screen included, leads back to
// core::scenes::pelun.
std::string BackupSetsyncScene::back_target() const {
    return m_from == core::scenes::backup_pelun ? core::scenes::backup_pelun : core::scenes::pelun;
}

// Does nothing while the consent pop-up is open. Otherwise the interval is stored even if its row
// is hidden, so the choice is kept for when automatic sync is off again.
void BackupSetsyncScene::backBtnRelease() {
    if (host().termsPopupBackupCommunity_isVisible())
        return;
    const int days = showpickervalues();
    if (!core::db_insertpref(0, core::keys::badays, days))
        core::tell_not_saved();
    gotoscene(back_target());
}

// Acts on the release only, so one key press does not leave twice, and leaves keys unhandled while
// the consent pop-up is open. The menu key goes to the settings hub wherever the screen was opened
// from.
bool BackupSetsyncScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up" || host().termsPopupBackupCommunity_isVisible())
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu") {
        gotoscene(core::scenes::prefs);
        return true;
    }
    if (key == "back" || (app::state().isSimulator && key == "end")) {
        gotoscene(back_target());
        return true;
    }
    return false;
}

} // namespace backup::screens
