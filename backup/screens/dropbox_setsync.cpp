/*
 * The Dropbox automatic backup settings `pelun-dropbox-setsync` (see
 * dropbox_screens.h): one switch for the automatic backup to Dropbox and a
 * wheel for the interval (off, at each exit, or every 1 to 28 days). The
 * switch is stored at once, the interval when the back button is used. No
 * screen of the app opens it; it is reached by its scene name.
 */
#include "app/director.h"
#include "backup/screens/dropbox_screens.h"
#include "backup/screens/look.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "ui/kit.h"

#include <algorithm>
#include <cmath>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

constexpr int k_rows = 30;

} // namespace

std::string DropboxSetsyncScene::title() const {
    return lg("lg_autobackup");
}

std::vector<std::string> DropboxSetsyncScene::picker_labels() {
    std::vector<std::string> labels{lg("lg_ab_off"), lg("lg_ab_eachappexit")};
    for (int days = 1; days <= 28; ++days)
        labels.push_back(core::numbersToLang(days) + " " + core::lgformat(lg("lg_p_days"), days));
    return labels;
}

int DropboxSetsyncScene::start_row(const std::string& badays) {
    // Row r stands for r - 2 days. A stored value beyond the wheel (the other
    // settings screen stores up to 29) starts at the nearest row it has; a
    // text that is no number at 10 days.
    const auto days = core::to_number(badays);
    if (!days || !std::isfinite(*days))
        return 12;
    return static_cast<int>(std::clamp(std::round(*days) + 2, 1.0, static_cast<double>(k_rows)));
}

void DropboxSetsyncScene::build(Group& view, const Json&) {
    const int on =
        static_cast<int>(core::to_number(core::db_getvaluepref(0, core::keys::aub_d, "0")).value_or(0));
    core::prefs().autobackup_dropbox = on;
    m_on = on == 1;

    const bool rtl = l10n::mirrored_layout();
    const double left = ui::min_vis_x() + 50;
    const double right = ui::min_vis_x() + ui::visible_width() - 50;
    const double top = ui::min_vis_y() + 150;
    const double size = 30 * font_resize();
    TextPtr label = add_text(view, lg("lg_ab_autosync") + ":", rtl ? right - 150 : left, top + 40, size,
                             rtl ? 1 : 0, 0, true);
    label->name = "switch label";
    // A long label (German) is made smaller rather than run under the switch.
    const double label_room = right - left - 150;
    if (label->width() > label_room && label->width() > 0)
        label->xScale = label->yScale = label_room / label->width();
    m_switch = add_switch(view, m_on, rtl ? left + 60 : right - 60, top + 40);
    on_release(*m_switch, [this] { switch_tapped(); });
    TextPtr info = add_text(view, lg("lg_ab_autosyncinfo"), rtl ? right : left, top + 100, 24 * font_resize(),
                            rtl ? 1 : 0, right - left);
    info->anchorY = 0;
    info->name = "info";

    // The wheel stands below the information text, however far it wraps.
    const double wheel_top = info->y + info->height() + 50;
    m_wheel_row = Display::newGroup();
    view.insert(m_wheel_row);
    TextPtr wheel_label = add_text(*m_wheel_row, lg("lg_badr_setdaysab"), rtl ? right : left, wheel_top, size,
                                   rtl ? 1 : 0, 0, true);
    wheel_label->name = "picker label";
    // A label longer than its room (a narrow phone, a longer language) is
    // made smaller rather than run off the screen.
    if (wheel_label->width() > right - left && wheel_label->width() > 0)
        wheel_label->xScale = wheel_label->yScale = (right - left) / wheel_label->width();
    const std::vector<std::string> labels = picker_labels();
    const int start = start_row(core::db_getvaluepref(0, core::keys::badays, "10"));
    const double picker_w = 420;
    const double picker_left = ui::min_vis_x() + (ui::visible_width() - picker_w) / 2;
    // The wheel begins below its label, also where a large text factor
    // makes the label taller than the usual gap; the rows that leave the
    // wheel at its top pass through its mask's edge, which reaches a little
    // above the frame, so that edge too stays below the label.
    const double label_bottom =
        wheel_label->y + (1 - wheel_label->anchorY) * wheel_label->height() * wheel_label->yScale;
    const double picker_top = std::max(wheel_top + 40, label_bottom + 30);
    if (ui::is_theme50()) {
        std::vector<Json> entries(labels.begin(), labels.end());
        m_wheel = ui::newPicker::create(m_wheel_row.get(), picker_left, picker_top, picker_w, 265, entries);
        m_wheel.picker->setIndex(start);
    } else {
        native::PickerOptions options;
        options.left = picker_left;
        options.top = picker_top;
        options.width = picker_w;
        options.height = 265;
        options.rowHeight = 53;
        options.fontSize = 30;
        options.columns.push_back({labels, start, TextAlign::center, 0});
        m_native_picker = native::newPickerWheel(m_wheel_row.get(), options);
    }
    show_state();
}

void DropboxSetsyncScene::show_state() {
    if (m_switch)
        set_switch(*m_switch, m_on);
    if (m_wheel_row)
        m_wheel_row->isVisible = !m_on;
}

bool DropboxSetsyncScene::picker_visible() const {
    return m_wheel_row && m_wheel_row->isVisible;
}

int DropboxSetsyncScene::picker_row() const {
    return wheel_row(m_wheel, m_native_picker);
}

void DropboxSetsyncScene::pick_row(int row) {
    pick_wheel_row(m_wheel, m_native_picker, row);
}

void DropboxSetsyncScene::switch_tapped() {
    if (m_on) {
        m_on = false;
        core::prefs().autobackup_dropbox = 0;
        if (!core::db_insertpref(0, core::keys::aub_d, "0"))
            core::tell_not_saved();
        show_state();
        return;
    }
    m_on = true;
    core::prefs().autobackup_dropbox = 1;
    if (!core::db_insertpref(0, core::keys::aub_d, "1"))
        core::tell_not_saved();
    show_state();
    native::showAlert(lg("lg_ab_setautosync"), lg("lg_ab_setautosync2"), {lg("lg_cancel"), lg("lg_ok")},
                      handled_while_alive([this](const Event& e) {
                          if (e.text("action") != "clicked" || e.number("index") != 2)
                              return;
                          removeall();
                          core::backup_globals().errorjumppelun = 1;
                          core::loadautobackup("setsync");
                      }));
}

void DropboxSetsyncScene::backBtnRelease() {
    const int row = picker_row();
    if (row >= 1)
        if (!core::db_insertpref(0, core::keys::badays, std::to_string(row - 2)))
            core::tell_not_saved();
    BackupScene::backBtnRelease();
}

void DropboxSetsyncScene::on_remove(app::RemoveReason) {
    native::setKeyboardFocus(nullptr);
    if (m_native_picker)
        m_native_picker->removeSelf();
    m_native_picker.reset();
}

} // namespace backup::screens
