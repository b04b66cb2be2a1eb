/*
 * Registration of the reminder scenes and the partner layer (see reminders.h).
 */
#include "reminders/reminders.h"

#include "app/director.h"
#include "reminders/derir_hookpopup.h"
#include "reminders/derir_introduction.h"
#include "reminders/derir_manager.h"
#include "reminders/derir_notification.h"
#include "reminders/derir_notificationpopup.h"
#include "reminders/derir_pickerpopups.h"
#include "reminders/derir_valueintroductionpopup.h"
#include "reminders/nuvaring.h"
#include "reminders/older_screen.h"

namespace reminders {

void install() {
    app::register_scene<DerirNotificationScene>("derir-notification");
    app::register_scene<NuvaringScene>("pelun-nuvaring");
    app::register_scene<NotificationTypeScene>("pelun-notification-type");
    app::register_scene<NotificationBadgeScene>("pelun-notification-badge");
    app::register_scene<NotificationSetDaysScene>("pelun-notification-setdays");
    app::register_scene<NotificationSetTimeScene>("pelun-notification-settime");
    app::register_scene<DerirIntroductionScene>("derir-introduction");
    install_derirManager();
}

void reset_popups() {
    reset_pickers();
    derirHookPopup::hide();
    derirNotificationPopup::hide();
    derirValueIntroductionPopup::reset();
}

} // namespace reminders
