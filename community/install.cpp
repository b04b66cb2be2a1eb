/*
 * Registers the screens of this folder under their scene names.
 */
#include "community/community.h"

#include "app/director.h"
#include "community/about.h"
#include "community/blog.h"
#include "community/calendar_help.h"
#include "community/calendar_newslink.h"
#include "community/community_scene.h"
#include "community/firststart.h"
#include "community/firststart_old.h"
#include "community/login.h"
#include "community/partneremail.h"
#include "community/settings.h"
#include "community/webpage.h"
#include "community/welcome.h"

namespace community {

void install() {
    // The settings are read once at start, so their salts are known to the
    // logger's redaction before anything could write them.
    settings();
    app::register_scene<WelcomeScene>("pelun-welcome");
    app::register_scene<FirstStartScene>("pelun-firststart");
    app::register_scene<FirstStartOldScene>("pelun-firststart_old");
    app::register_scene<HelpScreenScene>("pelun-helpscreen");
    app::register_scene<InfoBarLinkScene>("pelun-infobarlink");
    app::register_scene<LoginScene>("pelun-login");
    app::register_scene<CommunityScene>("pelun-community");
    app::register_scene<FaqScene>("pelun-faq");
    app::register_scene<FeedbackScene>("pelun-feedback");
    app::register_scene<FacebookScene>("pelun-facebook");
    app::register_scene<HomepageScene>("pelun-homepage");
    app::register_scene<NutritionScene>("pelun-nutrition");
    app::register_scene<CommunitySiteScene>("pelun-twitter");
    app::register_scene<BlogScene>("pelun-blog");
    app::register_scene<PartnerEmailScene>("pelun-partneremail");
    app::register_module("pelun-partneremail copy",
                         [] { return std::make_unique<PartnerEmailScene>(PartnerMailVariant::older); });
    app::register_scene<AboutScene>("pelun-about");
}

} // namespace community
