/*
 * Registers the screens of this folder under their scene names.
 */
#include "community/community.h"

#include "app/director.h"
#include "community/calendar_help.h"
#include "community/calendar_newslink.h"
#include "community/firststart.h"
#include "community/firststart_old.h"
#include "community/welcome.h"

namespace community {

void install() {
    app::register_scene<WelcomeScene>("pelun-welcome");
    app::register_scene<FirstStartScene>("pelun-firststart");
    app::register_scene<FirstStartOldScene>("pelun-firststart_old");
    app::register_scene<HelpScreenScene>("pelun-helpscreen");
    app::register_scene<InfoBarLinkScene>("pelun-infobarlink");
}

} // namespace community
