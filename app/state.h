/*
 * The run-time state of the app shell that the whole app shares: the
 * environment flags, the screen geometry, the build switches, the device-wide
 * values read at start, the session's flags and the few values that must
 * outlive the screen that set them (a list's position kept across visits,
 * a theme capture that passes through the calendar). The start-up sequence
 * sets them and the screens read them. It is one plain struct reached
 * through one accessor; each member keeps the app's own name and its real
 * type (a text is a std::string, a number a number, a switch a bool: "1" is
 * not true), and a value that may be absent is an std::optional. Where a
 * switch is stored as "0"/"1", the code that reads or writes the storage
 * converts it there.
 *
 * A value that one screen hands to the next is no member here: it travels
 * in the params of the scene change that opens the next screen, which reads
 * it in its prepare or build (the intercourse editor's entry, the user name
 * editor's user, the news link page's link, the backup screen's empty id).
 *
 * Values that other subsystems own live with them and are only set by the
 * start-up: the active user and the preference mirrors (core::prefs()), the
 * theme's switches and start colours (core::globals()), the change flag
 * (core::store()), the list widget's text-size factor and the navigation
 * bar's y (ui::kit()), the analytics clients (core::services()).
 */
#pragma once

#include "platform/device/notifications.h"
#include "platform/display/display.h"
#include "platform/runtime/event.h"
#include "platform/version.h"

#include <functional>
#include <optional>
#include <string>

namespace app {

class Director;

struct RunState {
    // ---- Environment and build switches --------------------------------
    std::string protocol = "https";
    // The host of the outside pregnancy-information website whose week pages
    // the pregnancy-week page shows (with the scheme of `protocol`).
    std::string pregnancySiteHost = "pregnancy.example.org";
    double titleIconSize = 40;
    std::string appversion = platform::application_version;
    bool usingIronSource = true;
    double unStretchScale = 1;
    bool iphoneXFix = false;
    bool isXcode = false;
    bool isDesktop = false;
    bool isHTML5 = false;
    bool isSimulator = false;
    bool isDebug = false;
    bool usingNewCommunityButton = true;
    bool usingAppoDeal = false;
    bool sendGoogleAnalyticsForAds = false;
    bool canUseDropbox = false;
    std::string environment = "device";
    // The system fonts; Android sets Roboto at start.
    std::string systemFont = "Helvetica";
    std::string systemFontBold = "Helvetica-Bold";

    // ---- Screen geometry (computed before the notch shift) ---------------
    double minVisX = 0, minVisY = 0, maxVisX = 768, maxVisY = 1024;
    double _W = 768, _H = 1024;
    double centerX = 384, centerY = 512;
    double bannerHeight = 130;
    double iphoneFixOffset = 0;
    // The notch strips; null while iphoneXFix is false.
    platform::ShapePtr iPhoneXBG;
    platform::ShapePtr iPhoneXBGMonthRect;
    platform::ShapePtr iPhoneXBGBottom;

    // The local-notification template; the reminder planner overwrites its
    // alert, badge and sound in place for every notification it plans.
    platform::NotificationOptions notf_options;

    // ---- Output routing ------------------------------------------------
    // The platform's own console output.
    std::function<void(const std::string&)> releaseprint;
    // The console output operation the app writes through; it does nothing
    // in release builds until file logging starts.
    std::function<void(const std::string&)> print;
    // Debug output.
    std::function<void(const std::string&)> dprnt;

    // ---- Module handles --------------------------------------------------
    Director* director = nullptr;
    platform::LocalNotifications* notifications = nullptr;

    // ---- Identity and session ------------------------------------------
    std::string googleRegistrationId;
    bool shownFullscreenInfoThisSession = false;
    std::string whatplatform;
    std::string whatdevice;
    int osxapp = 0;
    double fixratio = 1;
    int androidbackbutton = 0;
    double appstarttimestamp = 0;

    // ---- Device-wide values read at start ------------------------------
    // Unix time of the installation. Kept as a number in every case (the
    // stored text is read into it).
    double firststarttime = 0;
    // The device's first start ("!fs!" is "1"), until the introduction or
    // the calendar has stored "0".
    bool firststart = true;
    // The newsletter subscription ("!issubsc!" is "1").
    bool isSubscribed = false;
    std::string subscriptionEmail;
    std::string lastReadSubscVersion = "0";
    std::string currentSubscVersion = "0";
    std::string lastCommCount = "0";
    // The test ad record in test-ads mode; nothing otherwise (false).
    std::optional<std::string> testads;

    // ---- Run flags and values kept across screens ----------------------
    bool hasShownPelunScene = false;
    bool showfirststartextendedintro = false;
    bool showcssads = false;
    bool showprefuserstat = true;
    bool backupinstalled = false;
    int debugFullScreenCount = 0;
    int inmobisuspend = 0;
    // 1 while the photo picker or the camera has the screen: the resume that
    // the picker causes keeps the screen as it is, so that the picked photo
    // can still arrive (a long absence shows the passcode lock all the same).
    // The screens that open the picker set it; every resume clears it.
    int photosuspend = 0;
    int admobad_loading = 0;
    // The positions of the day list and the settings list, kept across
    // visits: the list opens again where the user left it, whichever screen
    // she came back from.
    double myDayListScrollTo = 100;
    double myPrefListScrollTo = 100;
    // When the settings list's position was last kept (seconds since the
    // epoch); nothing until the first row tap.
    std::optional<double> myPrefListScrollToTime;
    // The history list's sort order and its selection screen's switch,
    // kept for the run.
    int sortStatList = 0;
    int onoffvalue = 0;
    // The history list's note search: the last search text, kept across
    // visits (the search field shows it again), and 1 while the next build
    // of the list is to apply it. The calendars set the latter back to 0
    // through the legacy library's hook, so it stays here with the text.
    std::string statlistsearch;
    int statlistsearchdoit = 0;
    std::optional<platform::TimerId> orientationTimer;
    // The theme list's part: "0" all, "1" the transparent, "2" the plain
    // themes. Kept while the colour screens opened from a part are shown,
    // so that their way back finds the part again.
    std::string themespart = "0";
    // The theme upload's capture: "1" from the upload form until the
    // calendar has captured itself, "2" from then until the theme list has
    // sent the upload. It passes two changes of screen and the calendar's
    // whole opening chain, which reads it as well.
    std::string dothemescreenshot = "0";
    // The calendar's theme preview: "1" from the colour parts, "2" from the
    // colour picker (where the preview's end leads back), "0" none; and the
    // theme to go back to when the preview ends. The calendar's opening
    // chain reads them as well as its build.
    std::string showpreview = "0";
    std::string showpreviewoldtheme;

    // Fixed switches.
    bool renamesymptoms = true;
    bool showpregweekinfo = false;
    bool todayframe = true;

    // ---- Set by the start function --------------------------------------
    int doubleclickneeded = 0;
    double lasttouch_x = 0, lasttouch_y = 0;
    int showmonth = 1, showyear = 1970, choosedday = 1, showyear_land = 1970;
    bool splashHidden = false;
    std::string attStatus;
    std::string advertisingId;

    // ---- System events and the small server calls ------------------------
    // Unix time of the last suspension; nothing until the first one.
    std::optional<double> suspendTime;
    // Logging to the server's log ("!logerr!" is "1", the server's switch).
    bool shouldLogToServer = true;
    std::optional<std::string> customCommunityURL;

    // ---- Scene manager ---------------------------------------------------
    // The reload marker: the effect argument of the change that is running
    // (null when it passed none).
    platform::Json isReloadingCurrentScene;

    // ---- Default ad-unit identifiers (account settings of the maker) ------
    std::string inmobi_android, inmobi_android2, innera_android, admob_android;
    std::string inmobi_ipad, inmobi_ipad2, innera_ipad, admob_ipad;
    std::string inmobi_iphone, inmobi_iphone2, innera_iphone, admob_iphone;
    std::string inmobi_int_android, inmobi_int_iphone, admob_int_android, admob_int_iphone;
    std::string vungle_int_android, vungle_int_iphone, adrally_int_android, adrally_int_iphone;
    std::string admob_banner, admob_int;
};

// The one run-time state of the app.
RunState& state();
// Puts every member back to its start value (a new run, in tests).
void reset_state();

// Debug output through the state's dprnt (nothing when it is not set).
void dprnt(const std::string& line);
// Console output through the state's print (nothing when it is not set).
void console(const std::string& line);
// Sets the console output back to the platform's own (`reenablePrint`).
void reenablePrint();

} // namespace app
