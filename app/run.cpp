/*
 * The start function `run` and the choice of the first screen. `run`
 * attaches the scene manager's view, repairs and loads the stored data and
 * the texts, resets the shown month to today and fades the splash out; when
 * the splash time has passed, `goToFirstScene` chooses the automatic restore,
 * the lock screen, the welcome screen on a first start, or the month
 * calendar. Two seconds after `run` began the advertising step sends the
 * first ad configuration request.
 */
#include "app/buildconfig.h"
#include "app/director.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/repairs.h"
#include "core/scenes.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "platform/device/permissions.h"
#include "platform/device/profile.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"
#include "ui/touchblocker.h"

#include <algorithm>
#include <cmath>

namespace app {

using namespace platform;

namespace {

const char* const k_language_codes[30] = {"en", "de", "ar", "ro",    "pt", "bg", "fr", "hr", "nl", "es",
                                          "ca", "it", "zh", "zh-tw", "pl", "fi", "uk", "no", "sr", "ru",
                                          "mk", "da", "ko", "el",    "id", "fa", "cz", "jp", "sw", "th"};

bool location_permission_granted() {
    if (is_ios())
        return location_permission_state() == "granted";
    const auto granted = granted_permissions();
    return std::find(granted.begin(), granted.end(), "Location") != granted.end();
}

void fade_splash(double splash_ms) {
    GroupPtr group = startup_group();
    if (!group)
        return;
    ObjectPtr white, splash;
    for (const auto& child : group->children()) {
        if (child->name == "startup white")
            white = child;
        else if (child->name == "splash")
            splash = child;
    }
    if (white)
        white->toFront();
    if (!splash) {
        state().splashHidden = true;
        return;
    }
    splash->toFront();
    std::weak_ptr<DisplayObject> weak_white = white, weak_splash = splash;
    TransitionParams grow;
    grow.time = splash_ms;
    grow.easing = Easing::inCubic;
    grow.to = {{Prop::xScale, 1.1}, {Prop::yScale, 1.1}};
    grow.onComplete = [weak_white, weak_splash] {
        if (auto w = weak_white.lock())
            w->removeSelf();
        if (auto s = weak_splash.lock())
            s->removeSelf();
        state().splashHidden = true;
    };
    TransitionParams fade;
    fade.time = splash_ms;
    fade.easing = Easing::inExpo;
    fade.to = {{Prop::alpha, 0}};
    Runtime::get().transition_to(splash, std::move(grow));
    Runtime::get().transition_to(splash, std::move(fade));
}

// Debug builds in the simulator: a grey panel that the insert key shows and
// hides, and a picture of the screen on F13.
void simulator_debug_panel() {
    const RunState& s = state();
    const double h = s._H * 0.37;
    ShapePtr panel = Display::newRect(nullptr, s.minVisX, s.maxVisY - h, s._W, h);
    panel->setFillColor(128, 128, 128);
    panel->isVisible = false;
    panel->name = "debug panel";
    std::weak_ptr<ShapeObject> weak = panel;
    Runtime::get().add_listener("key", [weak](const Event& e) {
        if (e.text("phase") != "up")
            return false;
        const std::string key = e.text("keyName");
        if (key == "insert") {
            if (auto p = weak.lock())
                p->isVisible = !p->isVisible;
        } else if (key == "f13") {
            ui::screenShot::save();
        }
        return false;
    });
}

// The simulator's stand-in for the ad banner, kept in front on every frame.
void simulator_banner() {
    const RunState& s = state();
    const DisplayMetrics& m = Display::metrics();
    ShapePtr banner =
        Display::newRect(nullptr, 0, m.contentHeight - s.bannerHeight, m.contentWidth, s.bannerHeight);
    banner->setFillColor(255, 0, 0, 128);
    banner->name = "simulator banner";
    TextOptions options;
    options.text = "Simulator Banner Ad";
    options.font = s.systemFontBold;
    options.fontSize = 30;
    options.align = TextAlign::center;
    TextPtr label = Display::newText(nullptr, options);
    label->x = m.contentWidth / 2;
    label->y = m.contentHeight - s.bannerHeight / 2;
    std::weak_ptr<ShapeObject> weak_banner = banner;
    std::weak_ptr<TextObject> weak_label = label;
    Runtime::get().add_listener("enterFrame", [weak_banner, weak_label](const Event&) {
        if (auto b = weak_banner.lock())
            b->toFront();
        if (auto l = weak_label.lock())
            l->toFront();
        return false;
    });
}

bool restore_due() {
    const core::Prefs& p = core::prefs();
    const bool own = p.autobackup_pelun == 1;
    const bool dropbox = state().canUseDropbox && p.autobackup_dropbox == 1;
    return (own || dropbox) && p.autosync == 1;
}

bool upload_unconfirmed() {
    return core::db_getvaluepref(0, core::keys::abs, "0") == "1";
}

void change_to(const std::string& scene) {
    director().changeScene(scene);
}

void plain_choice(bool first) {
    if (first && core::globals().derirUIAvailable) {
        core::prefs().acttheme = core::globals().derirThemeID;
        if (!core::db_insertpref(core::prefs().actuserid, core::keys::th, core::prefs().acttheme))
            core::tell_not_saved();
        core::loadbasicprefs();
        change_to(core::scenes::welcome);
    } else {
        change_to(core::scenes::pelun);
    }
}

} // namespace

Json startup_event_properties() {
    const RunState& s = state();
    const core::Prefs& p = core::prefs();
    Json props = Json::object();
    if (!p.acttheme.empty())
        props["theme"] = p.acttheme;
    if (!s.appversion.empty())
        props["version"] = s.appversion;
    if (auto n = core::to_number(p.actlanguage); n && *n >= 1 && *n <= 30 && std::floor(*n) == *n)
        props["language"] = k_language_codes[static_cast<int>(*n) - 1];
    const char* const names[6] = {"notification_period",  "notification_ovulation", "notification_nuva",
                                  "notification_duedate", "notification_pregweek",  "notification_pill"};
    for (int i = 0; i < 6; ++i)
        props[names[i]] = p.actnotification.find(static_cast<char>('1' + i)) != std::string::npos;
    props["emailSub"] = !s.subscriptionEmail.empty();
    props["daysSinceInstall"] =
        static_cast<long long>(std::floor((core::now_seconds() - s.firststarttime) / 86400.0));
    Json network = shell_host().premiumInterstitialNetwork();
    std::optional<double> number;
    if (network.is_number())
        number = network.get<double>();
    else if (network.is_string())
        number = core::to_number(network.get<std::string>());
    if (number && *number >= 1 && *number <= 10 && std::floor(*number) == *number)
        props["adnetwork"] = network;
    else
        props["adnetwork"] = "admob";
    return props;
}

bool run() {
    RunState& s = state();
    // 1. The scene manager's view goes above the white rectangle and the splash.
    breadcrumb("main RUN");
    if (GroupPtr group = startup_group(); group && s.director)
        group->insert(s.director->directorView);

    // 2. The active user and the reminder report.
    s.doubleclickneeded = 0;
    core::prefs().actuserid = core::db_getactualuserid();
    if (!core::prefs().actuserid.empty())
        shell_host().recordNotifications();

    // 3.
    s.lasttouch_x = 0;
    s.lasttouch_y = 0;
    ui::kit().movenavbarfromtop = 40;

    // 4. Repairs of old data. The intercourse flags are found through an
    // index; the malformed day keys only by reading the whole diary, which
    // is done when the database is older or the last run did not end well.
    if (!core::prefs().actuserid.empty())
        core::db_convertSingleToMultiSex();
    if (core::startup_repairs_due()) {
        core::db_removeInvalidDates();
        core::note_repaired();
    }
    core::mark_run_started();

    // 5. The option lists.
    breadcrumb("main RUN2");
    shell_host().create_option_lists();

    // 6. Preferences, then English and the user's language over it.
    core::loadbasicprefs();
    shell_host().setlg_en();
    shell_host().setlocallanguage();
    // A diary that cannot be opened or was replaced is told now, in the
    // language just chosen.
    tell_about_the_diary();

    // 7. The shown month is today's.
    const core::Prefs& p = core::prefs();
    s.showmonth = p.tdmonth;
    s.showyear = p.tdyear;
    s.choosedday = p.tdday;
    s.showyear_land = p.tdyear;
    core::resettempvars();

    // 8. The splash time.
    breadcrumb("main RUN3");
    double splash_ms = build::default_splash_ms;
    if (auto t = shell_host().splashTime(); t && std::isfinite(*t) && *t >= 0)
        splash_ms = *t;
    if (s.isSimulator)
        splash_ms = build::simulator_splash_ms;

    // 9. The splash grows and fades.
    fade_splash(splash_ms);

    // 10. The first screen when the splash has gone; ads two seconds in.
    breadcrumb("main RUN4");
    Runtime::get().perform_with_delay(splash_ms, [](const Event&) { goToFirstScene(); });
    Runtime::get().perform_with_delay(2000, [](const Event&) { advertising_step(); });

    // 11. and 12. Simulator helpers.
    if (s.isDebug && s.isSimulator)
        simulator_debug_panel();
    if (s.isSimulator)
        simulator_banner();
    return true;
}

void advertising_step() {
    RunState& s = state();
    breadcrumb("main CADS Start");
    s.advertisingId.clear();
    if (is_ios() && !s.isSimulator && !s.isDesktop && !s.isHTML5) {
        AdvertisingInfo info = advertising_info();
        if (info.available && info.trackingEnabled)
            s.advertisingId = info.id;
    }
    shell_host().checkadnetwork(false);
}

void goToFirstScene() {
    RunState& s = state();
    breadcrumb("main GTFS");
    Json props = startup_event_properties();

    breadcrumb("main GTFS2");
    s.attStatus = core::db_getvaluepref(0, core::keys::atts, "");
    if (is_ios() && (s.attStatus == "notDetermined" || s.attStatus.empty()))
        request_tracking_authorization([](const std::string& status) {
            state().attStatus = status;
            core::bookkeeping(core::db_insertpref(0, core::keys::atts, status));
        });

    props["locationPermission"] = location_permission_granted();
    if (core::EventLogger* amplitude = core::services().amplitudeManager)
        amplitude->logEvent("startup", props);
    breadcrumb("main GTFS3");

    const bool restore = restore_due();
    if (shell_host().shouldShowPasswordScreen(director().getCurrScene())) {
        breadcrumb("main GTFS SP1");
        shell_host().close_web_popups();
        if (restore) {
            Runtime::get().perform_with_delay(10, [](const Event&) {
                core::backup_globals().errorjumppelun = 0;
                if (!upload_unconfirmed()) {
                    shell_host().loadautobackup();
                } else {
                    core::saveanychange("1");
                    change_to(core::scenes::getpassword);
                }
            });
        } else {
            change_to(core::scenes::getpassword);
        }
        return;
    }

    breadcrumb("main GTFS4");
    s.firststart = core::db_getvaluepref(0, core::keys::fs, "1") == "1";
    // A diary that cannot be opened (held by another program, or no file
    // where it belongs) is no first start: nothing is written over it and
    // the user, who was told, does not find the welcome as if it were gone.
    const bool first = s.firststart && core::db().is_open();
    if (first) {
        Runtime::get().perform_with_delay(10, [](const Event&) {
            breadcrumb("main GTFS5");
            if (!core::setbasicprefs())
                core::tell_not_saved();
            core::savelastbackup();
            core::savelastnotification();
            core::saveanychange("0");
            breadcrumb("main GTFS6");
        });
    }
    if (restore) {
        breadcrumb("main GTFS BU1");
        core::backup_globals().errorjumppelun = 0;
        if (!upload_unconfirmed()) {
            shell_host().loadautobackup();
            return;
        }
        core::saveanychange("1");
    } else {
        breadcrumb("main GTFS BU2");
    }
    plain_choice(first);
}

} // namespace app
