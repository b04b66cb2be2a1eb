/*
 * Registers the screens of this folder under their scene names.
 */
#include "community/community.h"
#include "core/scenes.h"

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

// Loads the community settings first and then gives the app one entry per scene name, so a screen
// can later be asked for by its name alone. Most entries pair a name with a screen class; the last
// but one supplies a factory function instead. Nothing is shown here.
void install() {
    // The settings are read once at start, so their salts are known to the
    // logger's redaction before anything could write them.
    settings();
    app::register_scene<WelcomeScene>(core::scenes::welcome);
    app::register_scene<FirstStartScene>(core::scenes::firststart);
    app::register_scene<FirstStartOldScene>(core::scenes::firststart_old);
    app::register_scene<HelpScreenScene>(core::scenes::helpscreen);
    app::register_scene<InfoBarLinkScene>(core::scenes::infobarlink);
    app::register_scene<LoginScene>(core::scenes::login);
    app::register_scene<CommunityScene>(core::scenes::community);
    app::register_scene<FaqScene>(core::scenes::faq);
    app::register_scene<FeedbackScene>(core::scenes::feedback);
    app::register_scene<FacebookScene>(core::scenes::facebook);
    app::register_scene<HomepageScene>(core::scenes::homepage);
    app::register_scene<NutritionScene>(core::scenes::nutrition);
    // The name and the class differ in wording here: the twitter scene is a CommunitySiteScene.
    app::register_scene<CommunitySiteScene>(core::scenes::twitter);
    app::register_scene<BlogScene>(core::scenes::blog);
    app::register_scene<PartnerEmailScene>(core::scenes::partneremail);
    // The second partner mail scene reuses the class above in another variant. The variant is a
    // constructor argument, which register_scene has no place for, so this entry hands over a
    // factory that passes it.
    app::register_module(core::scenes::partneremail_copy,
                         [] { return std::make_unique<PartnerEmailScene>(PartnerMailVariant::older); });
    app::register_scene<AboutScene>(core::scenes::about);
}

} // namespace community
