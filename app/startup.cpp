/*
 * The entry sequence `main`: it runs once when the process starts, before
 * any screen exists. It detects the platform and the screen, shifts the
 * view below a notch, puts up the splash, defines the notification
 * template, starts the crash reporters and the analytics clients, loads the
 * shared modules, handles the launch arguments, installs the error guard,
 * switches the logger on, loads the server configuration, lets the run-time
 * state, the ad configuration and the system-event handling set themselves
 * up and finally calls the start function `run`.
 */
#include "app/startup.h"

#include "app/buildconfig.h"
#include "app/director.h"
#include "app/logger.h"
#include "app/services.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "platform/ascii.h"
#include "platform/device/device_services.h"
#include "platform/device/files.h"
#include "platform/device/notifications.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/crash_reporters.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace app {

using namespace platform;

namespace {

struct StartupParts {
    GroupPtr group;
    ListenerId notification_listener = 0;
    ListenerId error_guard = 0;
};

StartupParts& parts() {
    static StartupParts p;
    return p;
}

// The first number of a text: digits, an optional point, digits.
std::optional<double> first_number(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size())
        return std::nullopt;
    std::size_t j = i;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
        ++j;
    if (j + 1 < text.size() && text[j] == '.' && std::isdigit(static_cast<unsigned char>(text[j + 1]))) {
        ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
    }
    return std::strtod(text.substr(i, j - i).c_str(), nullptr);
}

bool on_notification(const Event& event) {
    if (event.text("type") == "remoteRegistration") {
        state().googleRegistrationId = event.text("token");
        return false;
    }
    dprnt("notification: " + event.data.dump());
    return false;
}

void detect_screen() {
    RunState& s = state();
    const DeviceProfile& dev = device();
    const DisplayMetrics& m = Display::metrics();
    s.unStretchScale = 1.333 / (static_cast<double>(m.pixelHeight) / m.pixelWidth);
    NotchCheck notch = check_notch(dev.architecture, dev.environment, dev.model, m.pixelWidth, m.pixelHeight);
    s.iphoneXFix = notch.iphoneXFix;
    s.isXcode = notch.isXcode;
    s.isDesktop = dev.platform == "macos" || dev.platform == "win32";
    s.isHTML5 = dev.platform == "html5";
    s.minVisX = m.screenOriginX;
    s.minVisY = m.screenOriginY;
    s.maxVisX = m.viewableContentWidth - m.screenOriginX;
    s.maxVisY = m.viewableContentHeight - m.screenOriginY;
    s._W = s.maxVisX - s.minVisX;
    s._H = s.maxVisY - s.minVisY;
    s.centerX = s.minVisX + s._W / 2;
    s.centerY = s.minVisY + s._H / 2;
    s.bannerHeight = 130;
}

// The whole view tree moves below the notch and shrinks to the safe area;
// the platform's own screen mapping stays as it is, so touches, captures and
// the driver's view of the screen keep working in content units.
void shift_below_notch() {
    RunState& s = state();
    if (!s.iphoneXFix)
        return;
    const double offset = Display::metrics().safeAreaInsetTop;
    s.iphoneFixOffset = offset;
    Group& stage = Display::stage();
    const double stage_h = Display::metrics().contentHeight;
    stage.y = s.minVisY + offset;
    stage.yScale = (stage_h - offset) / stage_h;
    s.iPhoneXBG = Display::newRect(nullptr, s.minVisX, s.minVisY - offset - 5, s._W, offset + 5);
    s.iPhoneXBG->name = "iPhoneXBG";
    s.iPhoneXBGMonthRect =
        Display::newRect(nullptr, s.minVisX, s.minVisY - offset - 5, s._W * 0.33, offset + 10);
    s.iPhoneXBGMonthRect->name = "iPhoneXBGMonthRect";
    s.iPhoneXBGMonthRect->isVisible = false;
    s.iPhoneXBGBottom = Display::newRect(nullptr, s.minVisX, s.maxVisY, s._W, offset + 5);
    s.iPhoneXBGBottom->name = "iPhoneXBGBottom";
}

void build_startup_group() {
    const RunState& s = state();
    const DisplayMetrics& m = Display::metrics();
    GroupPtr group = Display::newGroup();
    group->name = "startup";
    auto white = Display::newRect(group.get(), 0, 0, m.contentWidth, s._H);
    white->setFillColor(255, 255, 255);
    white->name = "startup white";
    const double w = m.contentWidth;
    const double h = m.contentWidth * 2.33333 * s.unStretchScale;
    ImagePtr splash = Display::newImageRect(group.get(), build::splash_image, Folder::Resource, w, h);
    splash->x = m.contentWidth / 2;
    splash->y = m.contentHeight / 2;
    splash->name = "splash";
    parts().group = group;
}

void start_analytics() {
    RunState& s = state();
    breadcrumb("main setup done, load analytics");
    AnalyticsSetup setup;
    setup.propertyId = build::analytics_property_id;
    setup.protocolVersion = 1;
    setup.host = build::analytics_host;
    setup.appName = build::analytics_app_name;
    setup.appVersion = s.appversion;
    setup.appId = build::analytics_app_id;
    shell_host().googleAnalytics_new(setup);
    breadcrumb("load GA");
    shell_host().firebaseAnalyticsManager_init();
    breadcrumb("load FA");
    sdk::crashlytics().start();
    breadcrumb("load FC");
    shell_host().amplitudeManager_init();
    breadcrumb("load AM");
    if (s.usingIronSource) {
        shell_host().load_ironSourceManager();
        breadcrumb("load IM1A");
    }
}

// Placeholder identifiers of the maker's ad accounts; the ad configuration
// replaces them.
void set_default_ad_units() {
    RunState& s = state();
    s.inmobi_android = "inmobi-android";
    s.inmobi_android2 = "inmobi-android-2";
    s.innera_android = "innera-android";
    s.admob_android = "admob-android";
    s.inmobi_ipad = "inmobi-ipad";
    s.inmobi_ipad2 = "inmobi-ipad-2";
    s.innera_ipad = "innera-ipad";
    s.admob_ipad = "admob-ipad";
    s.inmobi_iphone = "inmobi-iphone";
    s.inmobi_iphone2 = "inmobi-iphone-2";
    s.innera_iphone = "innera-iphone";
    s.admob_iphone = "admob-iphone";
    s.inmobi_int_android = "inmobi-int-android";
    s.inmobi_int_iphone = "inmobi-int-iphone";
    s.admob_int_android = "admob-int-android";
    s.admob_int_iphone = "admob-int-iphone";
    s.vungle_int_android = "vungle-int-android";
    s.vungle_int_iphone = "vungle-int-iphone";
    s.adrally_int_android = "adrally-int-android";
    s.adrally_int_iphone = "adrally-int-iphone";
    s.admob_banner.clear();
    s.admob_int.clear();
}

// Why the diary cannot be opened, in the terms a user can be told: no room
// left where it is kept, or a folder or file the app may not write; the
// rest (such as a folder where the file belongs) gets the plain request to
// try again later.
platform::FileFault why_the_diary_cannot_be_opened() {
    namespace fs = std::filesystem;
    const std::string path = core::database_path();
    const std::string folder = fs::path(path).parent_path().string();
    std::error_code ec;
    const fs::space_info room = fs::space(folder, ec);
    if (!ec && room.available < 64 * 1024)
        return platform::FileFault::no_space;
    if (::access(folder.c_str(), W_OK) != 0 ||
        (fs::exists(path, ec) && ::access(path.c_str(), R_OK | W_OK) != 0))
        return platform::FileFault::no_permission;
    return platform::FileFault::other;
}

} // namespace

// A diary that cannot be opened, or one that could not be read and was kept
// aside for a fresh one: the user hears of it in her language and in plain
// words; the path and SQLite's own text go to the log only.
void tell_about_the_diary() {
    // A diary that cannot be opened at all (a folder in its place, no room,
    // no permission) keeps nothing the user records: she hears of it at
    // every start, rather than finding the welcome screen again each time.
    if (core::store().held_elsewhere) {
        native::showAlert("Pelun", core::lg("lg_diary_inuse"), {"OK"}, {});
        return;
    }
    if (!core::db().is_open()) {
        core::core_log("The diary " + core::database_path() + " cannot be opened: " + core::db().error());
        native::showAlert("Pelun",
                          core::lg("lg_diary_notopened") + "\n" +
                              core::fault_text(why_the_diary_cannot_be_opened()),
                          {"OK"}, {});
        return;
    }
    const auto notice = core::take_damaged_database_notice();
    if (!notice)
        return;
    std::string message = core::lg("lg_diary_damaged");
    if (notice->moved)
        message += " " + core::lgformat(core::lg("lg_diary_keptas"),
                                        std::filesystem::path(notice->moved_to).filename().string());
    native::showAlert("Pelun", message, {"OK"}, {});
}

namespace {

void load_modules() {
    RunState& s = state();
    s.director = &load_director();
    breadcrumb("main load Mod2");
    // What an earlier run left half-done goes before anything reads the
    // folder; then loading the core library opens (or creates) the app
    // database.
    core::remove_leftovers();
    // A diary that could not be opened is told about once the language is
    // chosen (tell_about_the_diary); the log keeps what failed.
    if (!core::newdb())
        breadcrumb("main load: the database could not be opened or prepared");
    breadcrumb("main load Mod3");
    breadcrumb("main load Mod4");
    install_device_services();
    s.notifications = &notifications();
    shell_host().load_derirManager();
    s.canUseDropbox = shell_host().load_dropbox();
}

void set_crash_identity() {
    RunState& s = state();
    const std::string email = core::db_getvaluepref(0, core::keys::pelbem, "");
    if (!email.empty()) {
        sdk::crashlytics().set_user_id(email);
        sdk::bugsnag().init(sdk::BugsnagUser{"someUserID", email, "userName"});
    }
    s.environment = device().environment;
    core::prefs().actuserid = core::db_getactualuserid();
    const std::string& uid = core::prefs().actuserid;
    if (!uid.empty()) {
        sdk::crashlytics().set_key_value("actUID", uid);
        sdk::bugsnag().init(sdk::BugsnagUser{uid, email, "userName"});
    }
    breadcrumb("main load AID");
}

// The notification that came with the launch, as the platform hands it
// over after a tap: its custom data, or nothing.
const Json* launch_notification_custom(const Json& args) {
    auto note = args.find("notification");
    if (note == args.end() || !note->is_object())
        return nullptr;
    auto custom = note->find("custom");
    return custom != note->end() && custom->is_object() ? &*custom : nullptr;
}

// The action button of the pill reminder: the intent extras
// notificationType "pill" and clickIndex 1. Any other app can start Pelun
// with an intent of made-up extras, so they are taken only when the launch
// came from a tap on a notification of the app itself, a pill reminder.
bool is_pill_action(const Json& args) {
    const Json* custom = launch_notification_custom(args);
    if (!custom) {
        if (args.contains("androidIntent"))
            dprnt("launch: intent extras without the app's notification are ignored");
        return false;
    }
    auto kind = custom->find("notificationType");
    if (kind == custom->end() || !kind->is_string() || kind->get<std::string>() != "pill")
        return false;
    auto intent = args.find("androidIntent");
    if (intent == args.end() || !intent->is_object())
        return false;
    auto extras = intent->find("extras");
    if (extras == intent->end() || !extras->is_object())
        return false;
    auto type = extras->find("notificationType");
    auto index = extras->find("clickIndex");
    if (type == extras->end() || !type->is_string() || type->get<std::string>() != "pill")
        return false;
    if (index == extras->end())
        return false;
    if (index->is_number())
        return index->get<double>() == 1;
    return index->is_string() && core::to_number(index->get<std::string>()) == 1.0;
}

void handle_launch_arguments() {
    breadcrumb("main load lARGS");
    Json args = notifications().take_launch_arguments();
    if (!args.is_object() || args.empty())
        return;
    if (auto n = args.find("notification"); n != args.end() && n->is_object()) {
        Event e;
        e.name = "notification";
        e.data = *n;
        Runtime::get().dispatch(e);
    }
    if (is_pill_action(args) && !core::prefs().actuserid.empty())
        if (!core::db_insert(core::day_key_of(core::now_seconds()), core::keys::tp, ""))
            core::tell_not_saved();
}

void start_logging() {
    RunState& s = state();
    if (s.isDebug)
        shell_host().startFileLogging();
    breadcrumb("main load logger");
    s.shouldLogToServer = core::db_getvaluepref(0, core::keys::logerr, "1") == "1";
    if (s.shouldLogToServer)
        shell_host().startFileLogging();
}

} // namespace

void breadcrumb(const std::string& text) {
    sdk::bugsnag().leaveBreadcrumb(text);
}

NotchCheck check_notch(const std::string& architecture, const std::string& environment,
                       const std::string& model, int pixel_width, int pixel_height) {
    NotchCheck out;
    static const char* const k_codes[] = {"iPhone10,3", "iPhone10,6", "iPhone11,2",
                                          "iPhone11,4", "iPhone11,6", "iPhone11,8"};
    for (const char* code : k_codes)
        if (architecture.find(code) != std::string::npos)
            out.iphoneXFix = true;
    std::string pointed = architecture;
    for (char& c : pointed)
        if (c == ',')
            c = '.';
    std::size_t letters = 0;
    while (letters < pointed.size() && std::isalpha(static_cast<unsigned char>(pointed[letters])))
        ++letters;
    if (platform::ascii_lower(pointed.substr(0, letters)) == "iphone") {
        if (auto n = first_number(pointed); n && *n >= 10.3)
            out.iphoneXFix = true;
    }
    const bool simulator = environment == "simulator";
    if (simulator && model == "iPhone" && pixel_width > 0 &&
        static_cast<double>(pixel_height) / pixel_width > 2)
        out.iphoneXFix = true;
    if (architecture == "x86_64" && !simulator) {
        out.iphoneXFix = true;
        out.isXcode = true;
    }
    return out;
}

GroupPtr startup_group() {
    return parts().group;
}

void reset_app() {
    // In the reverse order of the start: the system events, the error
    // guard, the scene manager with its screens, the notification listener
    // and the start-up group.
    remove_system_listener();
    remove_startup_error_guard();
    unload_director();
    if (parts().notification_listener)
        Runtime::get().remove_listener(parts().notification_listener);
    if (parts().group)
        parts().group->removeSelf();
    parts() = StartupParts{};
    reset_state();
}

void start_up(const LaunchOptions& options) {
    // Without the composition root's hosts the shell and the core library
    // could not take a step: stop here, before anything is shown.
    shell_host();
    core::shell_link();
    reset_app();
    Display::reset();
    native::reset();
    native::install();
    if (!options.server.empty())
        network::set_server_base_url(options.server);

    RunState& s = state();
    const DeviceProfile& dev = device();

    // 1. Constants.
    s.protocol = "https";
    core::globals().derirUIAvailable = true;
    core::globals().derirThemeID = "50";
    s.titleIconSize = 40;
    s.appversion = is_android() ? app_version() : build::application_version;
    s.usingIronSource = true;

    // 2. The crash reporter.
    sdk::bugsnag().init(std::nullopt, [](const Json& report) { dprnt("bugsnag: " + report.dump()); });
    breadcrumb("main App Start");

    // 3. Fonts, console and status bar.
    if (is_android()) {
        s.systemFont = "Roboto-Regular.ttf";
        s.systemFontBold = "Roboto-Bold.ttf";
    }
    std::cout << std::unitbuf;
    set_status_bar(StatusBar::hidden);

    // 4. and 5. The screen, and the shift below a notch.
    detect_screen();
    shift_below_notch();

    // 6. The start-up group with the splash.
    build_startup_group();

    // 7. The notification template.
    s.notf_options.alert = "Pelun is waiting for you.";
    s.notf_options.badge = -1;
    s.notf_options.sound = "alert_45.mp3";
    s.notf_options.custom = Json{{"msg", "Pelun-Message"}};

    // 8. Flags.
    s.isSimulator = dev.environment == "simulator";
    s.isDebug = s.isSimulator || app_name().find("debug") != std::string::npos;
    s.usingNewCommunityButton = true;
    s.usingAppoDeal = false;
    s.sendGoogleAnalyticsForAds = false;
    s.canUseDropbox = false;
    // The console is standard error; standard output is for the results a
    // driver script prints.
    s.releaseprint = [](const std::string& line) { std::cerr << line << std::endl; };

    // 9. Output routing: release builds stay silent until file logging starts.
    if (s.isDebug) {
        s.print = s.releaseprint;
        s.dprnt = s.releaseprint;
    } else {
        s.print = [](const std::string&) {};
        s.dprnt = [](const std::string&) {};
    }

    // 10. Analytics and crash clients.
    start_analytics();

    // 11. Notifications.
    parts().notification_listener = Runtime::get().add_listener("notification", on_notification);

    // 12. Ad units.
    set_default_ad_units();
    breadcrumb("main load Modules");

    // 13. Modules.
    load_modules();

    // 14. Crash-reporter identity.
    set_crash_identity();

    // 15. Launch arguments.
    handle_launch_arguments();

    // 16. The ad manager.
    breadcrumb("main load ADM");
    shell_host().load_adManager();

    // 17. The error guard, until the logger takes over.
    register_startup_error_guard();

    // 18. The logger.
    start_logging();

    // 19. The server configuration.
    s.shownFullscreenInfoThisSession = false;
    // The configuration module leaves its own breadcrumbs of this stage.
    shell_host().load_plxconfig();

    // 20. Run-time state, ad configuration, UI defaults, system events.
    load_runtime_state();
    shell_host().load_ad_configuration();
    apply_ui_defaults();
    write_start_preferences();
    shell_host().install_ad_listeners();
    install_system_listener();

    // 21. The start function.
    run();
}

} // namespace app
