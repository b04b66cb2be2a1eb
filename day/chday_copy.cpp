/*
 * The older day screen (see chday_copy.h). It builds on the live screen's
 * list, rows and actions and changes what the older form did otherwise.
 */
#include "day/chday_copy.h"

#include "app/services.h"
#include "app/state.h"
#include "core/cycle.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "day/day.h"
#include "day/fixedbar.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/native/native.h"
#include "ui/tableview.h"

namespace day {

using namespace platform;
using l10n::lg;

// ---- Text forms of the recorded values ---------------------------------------

std::string ChDayCopyScene::temperature_text(const std::string& stored, const std::string& unit) {
    if (unit == "0")
        return stored + "F";
    return fahrenheit_to_celsius(core::to_number(stored).value_or(0)) + "c";
}

std::string ChDayCopyScene::weight_text(const std::string& stored, const std::string& unit) {
    if (unit == "0")
        return stored + " lb";
    // Every other unit, stone included, shows kilograms here.
    return pounds_to_kilogram(core::to_number(stored).value_or(0)) + " kg";
}

std::string ChDayCopyScene::mood_text(const std::string& stored) {
    const double value = core::to_number(stored).value_or(0);
    const std::string band = value > 67   ? lg("lg_mood_bad")
                             : value > 33 ? lg("lg_mood_casual")
                                          : lg("lg_mood_great");
    return band + " (" + core::number_text(100 - value) + "%)";
}

std::string ChDayCopyScene::bloodflow_text(const std::string& stored) {
    return stored + " %";
}

// ---- Rows ---------------------------------------------------------------------

ChDayScene::Look ChDayCopyScene::look() const {
    Look l;
    l.modern = false;
    l.language_forms = false;
    l.aspect_text = false;
    l.black = true;
    l.plain_futurenote = true;
    l.ends_busy = false;
    return l;
}

void ChDayCopyScene::read_rows() {
    const core::Prefs& p = core::prefs();
    if (m_future) {
        if (p.hide_note != 1)
            add_note_row();
    } else {
        add_flag_rows();
        if (p.hide_intimate != 1) {
            // The single intercourse flag of the older diary: "p" protected,
            // "u" unprotected.
            const bool rec = recorded(core::keys::hs);
            const std::string v = stored(core::keys::hs);
            std::string subtitle = "--", image = "sex_off.png";
            if (rec && p.protectedsex != "1") {
                subtitle = lg("lg_d_remtookpilli");
                image = "sex.png";
            } else if (rec && v == "u") {
                subtitle = lg("lg_d_remintimate2");
                image = "sex.png";
            } else if (rec) {
                subtitle = lg("lg_d_remintimate3");
                image = "sex_prot.png";
            }
            add_data(task_intimate, lg(rec ? "lg_d_remintimate" : "lg_d_intimate"), subtitle,
                     image_path(image), 0, lg("lg_common"));
        }
        static const ValueTexts k_texts{temperature_text, weight_text, mood_text, bloodflow_text};
        const bool pregnant_order = add_value_rows(k_texts, PregnancyText::due_date);
        if (pregnant_order)
            use_pregnant_order();
    }
    add_pregweek_row();
    // The photo row stands on every day, future days included.
    if (p.hide_photo != 1)
        add_photo_row();
}

void ChDayCopyScene::restore_position() {
    // On every day, future days included, the kept position returns within
    // 30 s of the last row tap.
    const auto& kept = handover().myDayListScrollToTime;
    if (m_list && kept && core::now_seconds() - *kept < 30)
        m_list->scrollTo(app::state().myDayListScrollTo);
}

void ChDayCopyScene::build_title_controls(Group& view) {
    const app::RunState& s = app::state();
    FixedBarOptions bar;
    bar.title = std::to_string(s.choosedday) + ". " +
                l10n::option_entry(l10n::option_lists().monthlist, s.showmonth) + " " +
                std::to_string(s.showyear);
    bar.backImage = "graphics/theme0/backButton2.png";
    bar.onBack = [this] { backBtnRelease(); };
    bar.trashImage = "graphics/theme0/trash_btn2.png";
    bar.onTrash = [this] { trashBtnRelease(); };
    bar.onBarTap = [this] {
        if (m_list)
            m_list->scrollTo(0);
    };
    add_fixed_bar(view, bar);
}

// ---- Actions -------------------------------------------------------------------

void ChDayCopyScene::act(const Row& row) {
    // On a future day the live screen's rule holds: only the note row leads
    // anywhere, and the photo row keeps the list position and plays the tap
    // sound, nothing more.
    if (m_future) {
        ChDayScene::act(row);
        return;
    }
    switch (row.idtask) {
    case task_periodstart:
        toggle_flag(core::keys::sp, core::keys::ep, true, std::nullopt);
        return;
    case task_periodend:
        toggle_flag(core::keys::ep, core::keys::sp, false, std::nullopt);
        return;
    case task_ovulation:
        ask_ovulation(false);
        return;
    case task_pregnancy:
        toggle_pregnancy(false);
        return;
    case task_intimate:
        if (recorded(core::keys::hs)) {
            if (!core::db_delete(m_day, core::keys::hs)) {
                tell_not_saved();
                return;
            }
            gotocalendar(core::scenes::pelun);
        } else if (core::prefs().protectedsex == "1") {
            ask(lg("lg_d_withprot"), "", {lg("lg_d_protected"), lg("lg_d_unprotected")},
                [this](const Event& e) { onCompleteProt(e); });
        } else {
            if (!core::db_insert(m_day, core::keys::hs, "u")) {
                tell_not_saved();
                return;
            }
            gotocalendar(core::scenes::pelun);
        }
        return;
    default:
        ChDayScene::act(row);
    }
}

void ChDayCopyScene::onCompleteProt(const Event& event) {
    if (event.text("action") != "clicked")
        return;
    const int index = event.data.value("index", 0);
    if (index != 1 && index != 2)
        return;
    if (!core::db_insert(m_day, core::keys::hs, index == 1 ? "p" : "u")) {
        tell_not_saved();
        return;
    }
    gotocalendar(core::scenes::pelun);
}

std::vector<std::string> ChDayCopyScene::deleted_kinds() const {
    return {core::keys::sp, core::keys::ep, core::keys::tp, core::keys::hs, core::keys::ba,
            core::keys::we, core::keys::no, core::keys::mo, core::keys::bf, core::keys::ov,
            core::keys::pr, core::keys::pe, core::keys::cm, core::keys::sy};
}

void ChDayCopyScene::gotocalendar(app::SceneChange change) {
    checkforbackup(change.scene);
    removeall();
    app::change_scene_soon(std::move(change));
}

void ChDayCopyScene::backBtnRelease() {
    core::audiotap();
    gotocalendar(core::scenes::pelun);
}

void ChDayCopyScene::onSystemEvent(const Event& event) {
    // Suspend runs the core library's work alone; resume shows the lock
    // screen when the rule holds and otherwise leaves the screen as it is.
    app::Scene::onSystemEvent(event);
}

} // namespace day
