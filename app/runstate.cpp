/*
 * The step of the start-up that gives the run-time state its values for the
 * run: device-wide preferences, device and platform values, the activity
 * ping, the run flags, the fixed switches, the defaults of the preference
 * mirrors until the start function loads the user's preferences, and the
 * device-wide preferences written at every start.
 */
#include "app/buildconfig.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/value.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "ui/kit.h"

#include <cctype>

namespace app {

using namespace platform;

namespace {

// The device model as the system names it: "iPhone" and "iPad" on iOS
// (without the hardware number), the model name elsewhere.
std::string device_model() {
    const DeviceProfile& dev = device();
    if (dev.platform != "ios")
        return dev.model;
    std::size_t n = 0;
    while (n < dev.model.size() && std::isalpha(static_cast<unsigned char>(dev.model[n])))
        ++n;
    return n ? dev.model.substr(0, n) : dev.model;
}

// Installation time: now on a first start; a restored database without a
// stored time counts as a little under 58 days old.
void installation_time() {
    RunState& s = state();
    const std::string stored = core::db_getvaluepref(0, core::keys::fst, "0");
    const std::string fs = core::db_getvaluepref(0, core::keys::fs, "1");
    const double now = core::now_seconds();
    if (fs == "1") {
        s.firststarttime = now;
    } else if (stored == "0") {
        s.firststarttime = now - 5000000;
    } else {
        auto n = core::to_number(stored);
        s.firststarttime = n ? *n : now - 5000000;
    }
    core::bookkeeping(
        core::db_insertpref(0, core::keys::fst, core::number_text(static_cast<long long>(s.firststarttime))));
    s.firststart = fs == "1";
}

void test_ads_mode() {
    RunState& s = state();
    s.testads.reset();
    const std::string& uid = core::prefs().actuserid;
    if (uid.empty())
        return;
    const std::string code = core::day_key_of(core::now_seconds()) + build::testads_code_suffix;
    if (core::db_getusername(uid) == code)
        s.testads = core::db_getvaluepref(0, core::keys::tadstr, "8*51*9*9*1*8*dd*aa*1");
}

} // namespace

void load_runtime_state() {
    RunState& s = state();
    installation_time();
    s.isSubscribed = core::db_getvaluepref(0, core::keys::issubsc, "0") == "1";
    s.subscriptionEmail = core::db_getvaluepref(0, core::keys::subsc, "");
    s.lastReadSubscVersion = core::db_getvaluepref(0, core::keys::lastsubver, "0");
    s.currentSubscVersion = core::db_getvaluepref(0, core::keys::subver, s.lastReadSubscVersion);
    s.lastCommCount = core::db_getvaluepref(0, core::keys::lastcommcount, "0");
    test_ads_mode();

    // The app's own monthly activity ping and the ad SDK managers.
    shell_host().recordMAU();
    shell_host().init_ad_sdk_managers();

    const DeviceProfile& dev = device();
    const DisplayMetrics& m = Display::metrics();
    s.whatplatform = dev.platformName;
    s.whatdevice = device_model();
    s.osxapp = (dev.environment == "device" && dev.platformName == "Mac OS X") ? 1 : 0;
    s.fixratio = 2 - (static_cast<double>(m.pixelHeight) / m.pixelWidth) / 1.5;
    s.appstarttimestamp = core::now_seconds();
    core::globals().tapSound = [] { native::playSound("tapsound.mp3"); };

    // Run flags, before any screen exists.
    s.hasShownPelunScene = false;
    s.showfirststartextendedintro = false;
    s.showcssads = false;
    s.showprefuserstat = true;
    s.backupinstalled = false;
    s.debugFullScreenCount = 0;
    s.inmobisuspend = 0;
    s.admobad_loading = 0;
    s.myDayListScrollTo = 100;
    s.myPrefListScrollTo = 100;
    s.myPrefListScrollToTime.reset();
    s.sortStatList = 0;
    s.onoffvalue = 0;
    s.statlistsearch.clear();
    s.statlistsearchdoit = 0;
    s.orientationTimer.reset();
    s.themespart = "0";
    s.dothemescreenshot = "0";
    s.showpreview = "0";
    s.showpreviewoldtheme.clear();
    core::globals().lastinfobarnewsrequest = 0;
    core::store().anychangebeforeautobackup = 0;
    ui::kit().font_resize = 1;
}

void apply_ui_defaults() {
    RunState& s = state();
    core::CoreGlobals& g = core::globals();
    g.calcnpfrommanovulation = "1";
    s.renamesymptoms = true;
    s.showpregweekinfo = false;
    s.todayframe = true;

    // The preference mirrors until the start function loads the preferences.
    core::Prefs& p = core::prefs();
    p.tapsound = "1";
    p.hideperiod = "0";
    p.hideovulation = "0";
    p.showcycledays = "0";
    p.showoldpredicts = "0";
    p.showgender = "0";
    p.notificationSound = "1";
    p.nuvaring = "1";
    p.nuvaringdate = "2014-01-01";
    p.NfHour = "7";
    p.NfMinute = "0";
    p.NfDays = 5;
    p.NfOvuDays = 5;
    p.actbadge = "1";
    p.actnotification = "0";
    p.showfollowPointer = "1";
    p.shortpressButton = "1";
    p.protectedsex = "0";
    p.android_exityn = "1";
    p.showmoon = 1;

    g.theme_indi_org1 = "6a6a6a9f";
    g.theme_indi_org2 = "dffe14d1";
    g.theme_indi_org3 = "ffffffbc";
    g.theme_indi_org4 = "ffffffa5";
    g.theme_indi_org5 = "ffffffd1";
    g.theme_indi_org6 = "ffffffff";
    g.theme_indi_org7 = "0000002d";
    g.theme_indi_org8 = "0000002d";
    g.theme_indi_org9 = "00000033";
    g.theme_indi_org10 = "000000ff";

    if (core::db_getvaluepref(0, core::keys::rnd_id, "").empty())
        core::bookkeeping(core::db_insertpref(0, core::keys::rnd_id, core::make_installation_id()));
}

void write_start_preferences() {
    RunState& s = state();
    const std::string later = core::number_text(static_cast<long long>(core::now_seconds()) + 1);
    for (const char* key : {core::keys::ri, core::keys::re})
        if (!core::db_ifsetpref(0, key))
            core::bookkeeping(core::db_insertpref(0, key, later));
    s.androidbackbutton = (is_android() || is_simulator()) ? 1 : 0;
}

} // namespace app
