/*
 * The older badge screen `pelun-notification-badge`: what the app icon's
 * badge counts, one row a kind; the kinds that fit today's pregnancy state
 * are offered, and a tap makes a kind the stored one.
 */
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "reminders/older_screen.h"

namespace reminders {

using namespace platform;
using l10n::lg;

std::string NotificationBadgeScene::bar_title() const {
    return lg("lg_badge_choose");
}

void NotificationBadgeScene::build_content(Group& view) {
    const std::string stored = core::db_getvaluepref(core::prefs().actuserid, core::keys::bg, "1");
    const l10n::OptionList& names = l10n::option_lists().myBadges;
    std::vector<Row> rows;
    auto add = [&](int digit) {
        const bool marked = stored.find(static_cast<char>('0' + digit)) != std::string::npos;
        Row r{digit, core::numbersToLang(l10n::option_entry(names, digit)),
              "graphics/theme0/list_pref_badge_des.png", 1};
        if (!marked && digit == 1)
            r.icon = "graphics/theme0/list_pref_badge_des_off.png";
        else if (!marked)
            r.icon_alpha = 0.35;
        rows.push_back(r);
    };
    add(1);
    for (int digit : pregnant() ? std::vector<int>{5, 6} : std::vector<int>{2, 3, 4})
        add(digit);
    build_list(view, rows, true, while_alive([this](int digit) { tap_badge(digit); }));
}

void NotificationBadgeScene::tap_badge(int digit) {
    core::audiotap();
    core::saveanychange("1");
    core::prefs().actbadge = std::to_string(digit);
    if (!core::db_insertpref(core::prefs().actuserid, core::keys::bg, std::to_string(digit)))
        core::tell_not_saved();
    leave_for(core::scenes::notification_badge);
}

} // namespace reminders
