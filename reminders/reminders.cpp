/*
 * Registration of the reminder scenes and the partner layer (see reminders.h).
 */
#include "reminders/reminders.h"

#include "app/director.h"
#include "core/scenes.h"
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

// Makes the reminder scenes known to the scene manager and takes the reminder pop-ups down again.
// install() ties each scene class to its name in core::scenes and then installs the partner layer,
// while reset_popups() goes through the pickers and the partner pop-ups one by one.
void install() {
    app::register_scene<DerirNotificationScene>(core::scenes::derir_notification);
    app::register_scene<NuvaringScene>(core::scenes::nuvaring);
    app::register_scene<NotificationTypeScene>(core::scenes::notification_type);
    app::register_scene<NotificationBadgeScene>(core::scenes::notification_badge);
    app::register_scene<NotificationSetDaysScene>(core::scenes::notification_setdays);
    app::register_scene<NotificationSetTimeScene>(core::scenes::notification_settime);
    app::register_scene<DerirIntroductionScene>(core::scenes::derir_introduction);
    install_derirManager();
}

void reset_popups() {
    // The start-up and the test reset both do this before reset_derirManager(), so the pop-ups are
    // down before the partner layer is dropped.
    reset_pickers();
    derirHookPopup::hide();
    derirNotificationPopup::hide();
    derirValueIntroductionPopup::reset();
}

} // namespace reminders
