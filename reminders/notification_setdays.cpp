/*
 * The older days-before screen `pelun-notification-setdays`: one wheel of
 * the days, 1 to 30, from which the period reminders start before a
 * predicted period start. The back button stores the wheel; the keys leave
 * without storing.
 */
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "reminders/older_screen.h"
#include "reminders/popup_frame.h"
#include "ui/kit.h"

#include <algorithm>

namespace reminders {

using namespace platform;
using l10n::lg;

std::string NotificationSetDaysScene::bar_title() const {
    return lg("lg_not_startbefore");
}

void NotificationSetDaysScene::build_content(Group& view) {
    const double left = ui::min_vis_x(), w = ui::visible_width();
    add_text(view, lg("lg_not_daysbefore"), left + 40, 130, w - 80, 28, text_colour(), TextAlign::center)
        ->name = "days before";
    native::PickerOptions o;
    o.left = left + w * 0.3;
    o.top = 210;
    o.width = w * 0.4;
    o.height = 330;
    o.fontSize = 36;
    o.rowHeight = 50;
    native::PickerColumn c;
    for (int d = 1; d <= 30; ++d)
        c.labels.push_back(core::numbersToLang(d));
    // A stored value outside the wheel goes to its nearest entry.
    c.startIndex = std::clamp(core::prefs().NfDays, 1, 30);
    o.columns = {c};
    m_wheel = native::newPickerWheel(&view, o);
}

int NotificationSetDaysScene::chosen() const {
    if (!m_wheel)
        return core::prefs().NfDays;
    const auto v = m_wheel->getValues();
    return v.empty() ? 1 : std::clamp(v[0].index, 1, 30);
}

void NotificationSetDaysScene::choose(int days) {
    if (m_wheel)
        m_wheel->selectValue(1, days);
}

void NotificationSetDaysScene::on_back_button() {
    core::audiotap();
    const int k = chosen();
    core::Prefs& p = core::prefs();
    if (k != p.NfDays)
        core::saveanychange("1");
    p.NfDays = k;
    if (!core::db_insertpref(p.actuserid, core::keys::nfd, k))
        core::tell_not_saved();
}

} // namespace reminders
