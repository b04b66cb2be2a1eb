/*
 * The older time screen `pelun-notification-settime`: one wheel of three
 * columns (hours, minutes and the word for hours) for the time of day of
 * the reminders. The back button stores the time as two-digit hour and
 * minute; the keys leave without storing.
 */
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "reminders/older_screen.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

#include <algorithm>

namespace reminders {

using namespace platform;
using l10n::lg;

std::string NotificationSetTimeScene::bar_title() const {
    return lg("lg_not_setnottime2");
}

void NotificationSetTimeScene::build_content(Group& view) {
    const double left = ui::min_vis_x(), w = ui::visible_width();
    add_text(view, lg("lg_not_setnottime"), left + 40, 130, w - 80, 28, text_colour(), TextAlign::center)
        ->name = "set time";
    native::PickerOptions o;
    o.left = left + w * 0.1;
    o.top = 210;
    o.width = w * 0.8;
    o.height = 330;
    o.fontSize = 36;
    o.rowHeight = 50;
    native::PickerColumn hours, minutes, word;
    for (int h = 0; h < 24; ++h)
        hours.labels.push_back(core::numbersToLang(h));
    for (int m = 0; m < 60; ++m)
        minutes.labels.push_back(core::numbersToLang(core::makeprezero(m)));
    word.labels.push_back(lg("lg_not_hour"));
    const core::Prefs& p = core::prefs();
    // A damaged time goes to the nearest entries.
    hours.startIndex = static_cast<int>(core::to_number(p.NfHour).value_or(7)) + 1;
    minutes.startIndex = static_cast<int>(core::to_number(p.NfMinute).value_or(0)) + 1;
    word.startIndex = 1;
    o.columns = {hours, minutes, word};
    m_wheel = native::newPickerWheel(&view, o);
}

int NotificationSetTimeScene::hour() const {
    if (!m_wheel)
        return 0;
    const auto v = m_wheel->getValues();
    return v.size() > 0 ? std::clamp(v[0].index - 1, 0, 23) : 0;
}

int NotificationSetTimeScene::minute() const {
    if (!m_wheel)
        return 0;
    const auto v = m_wheel->getValues();
    return v.size() > 1 ? std::clamp(v[1].index - 1, 0, 59) : 0;
}

void NotificationSetTimeScene::choose(int h, int m) {
    if (!m_wheel)
        return;
    m_wheel->selectValue(1, h + 1);
    m_wheel->selectValue(2, m + 1);
}

void NotificationSetTimeScene::on_back_button() {
    core::audiotap();
    const std::string hh = core::makeprezero(hour());
    const std::string mm = core::makeprezero(minute());
    core::Prefs& p = core::prefs();
    const std::string old = p.NfHour + ":" + p.NfMinute;
    p.NfHour = hh;
    p.NfMinute = mm;
    // Leading zeros count: "7:0" and a chosen 07:00 differ.
    if (old != hh + ":" + mm)
        core::saveanychange("1");
    if (!core::db_insertpref(p.actuserid, core::keys::nft, hh + ":" + mm))
        core::tell_not_saved();
}

} // namespace reminders
