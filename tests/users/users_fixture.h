/*
 * The lock, passcode and privacy screens and the consent pop-ups on the
 * shared headless app (tests/support/headless_app.h): the device profile a
 * test asks for, in the simulator where it says so, the server
 * configuration's defaults, theme 50, and plain stand-ins for the screens
 * that other parts of the app build (the calendar, the settings hub).
 */
#pragma once

#include "ads/ads.h"
#include "ads/globals.h"
#include "ads/popups.h"
#include "ads/reset.h"
#include "app/config.h"
#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/files.h"
#include "platform/device/fingerprint.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/headless_app.h"
#include "support/host_stubs.h"
#include "ui/kit.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"
#include "users/reset.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"
#include "users/users.h"

#include <string>
#include <vector>

namespace userstest {

using namespace platform;

constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

class UsersFixture : public testsupport::HeadlessApp {
  protected:
    void SetUp() override { start("android"); }
    void TearDown() override { stop(); }

    // Starts the app on a device profile (android, iphone, iphone8, ipad),
    // in the simulator when asked, on a fresh documents folder.
    void start(const std::string& profile, bool simulator = false) {
        CoreFixture::SetUp();
        testsupport::AppOptions o;
        o.device = profile;
        o.start = k_start;
        o.placeholders = {"pelun", "pelun-prefs"};
        HeadlessApp::start(o);
        if (simulator) {
            DeviceProfile dev = *find_profile(profile);
            dev.environment = "simulator";
            set_device(dev);
        }
        app::plxconfig() = app::default_plxconfig();
        ads::reset_for_tests();
        users::reset_for_tests();
        testsupport::users_host().install();
        // The ad managers take their consent from the configured version.
        testsupport::ad_host().install();
        testsupport::ad_host().on.consent_version = []() -> std::optional<double> {
            return app::plxconfig().t_and_c.version;
        };
        app::RunState& s = app::state();
        s.isSimulator = simulator;
        s.isDebug = simulator;
        s.androidbackbutton = profile == "android" || simulator ? 1 : 0;
        set_theme("50");
        m_started = true;
    }

    void stop() {
        if (!m_started)
            return;
        m_started = false;
        users::reset_for_tests();
        ads::reset_for_tests();
        HeadlessApp::stop();
        CoreFixture::TearDown();
    }

    // Another device: the running app ends and starts again on it.
    void restart_on(const std::string& profile, bool simulator = false) {
        stop();
        start(profile, simulator);
    }

    static void set_theme(const std::string& theme) {
        core::prefs().acttheme = theme;
        core::setglobalcolors(theme);
    }

    // Shows a scene and lets its change finish, after any change that a
    // screen asked for before has run.
    void open(const std::string& scene) { open(app::SceneChange{scene}); }
    // The same with a change that hands the screen its values.
    void open(const app::SceneChange& change) {
        finish_changes();
        app::director().changeScene(change);
        finish_changes();
    }
    static void finish_changes() {
        Runtime::get().advance(20);
        for (int i = 0; i < 100 && app::director().changing(); ++i)
            Runtime::get().advance(Runtime::frame_ms);
    }

    void settle(double ms = 600) { Runtime::get().advance(ms); }

    std::string scene() const { return app::director().getCurrScene(); }

    // A touch that begins and ends at a point of the content.
    static void tap_at(double x, double y) {
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x, y, 1, t);
        Runtime::get().advance(Runtime::frame_ms);
        Display::touch(TouchPhase::ended, x, y, 1, t + Runtime::frame_ms);
        Runtime::get().advance(Runtime::frame_ms);
    }
    // A finger moved from one point to another in steps, then lifted.
    static void drag(double x, double y1, double y2) {
        double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x, y1, 1, t);
        for (int i = 1; i <= 10; ++i) {
            t += Runtime::frame_ms;
            Display::touch(TouchPhase::moved, x, y1 + (y2 - y1) * i / 10, 1, t);
        }
        Display::touch(TouchPhase::ended, x, y2, 1, t + Runtime::frame_ms);
        Runtime::get().advance(Runtime::frame_ms);
    }
    // A tap in the middle of a display object.
    static void tap(const ObjectPtr& obj) {
        ASSERT_TRUE(obj);
        const Bounds b = obj->contentBounds();
        tap_at((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // The first object of that name in a shown group (touch areas are
    // invisible themselves), or null.
    static ObjectPtr find(const std::string& name) { return find_in(Display::stage_ptr(), name); }
    static ObjectPtr find_in(const ObjectPtr& root, const std::string& name) {
        if (!root)
            return nullptr;
        if (root->name == name)
            return root;
        if (!root->isVisible)
            return nullptr;
        if (root->kind() == DisplayObject::Kind::Group)
            for (const auto& child : std::static_pointer_cast<Group>(root)->children())
                if (auto hit = find_in(child, name))
                    return hit;
        return nullptr;
    }
    // The titles of the alerts in the queue, oldest first.
    static std::vector<std::string> alert_titles() {
        std::vector<std::string> titles;
        for (const auto& a : native::alerts())
            titles.push_back(a.title);
        return titles;
    }
    static void answer_alert(int index) {
        ASSERT_TRUE(native::answerAlert(index));
        Runtime::get().advance(Runtime::frame_ms);
    }
    static std::string pref(const std::string& key) { return core::db_getvaluepref(0, key, "<none>"); }

    bool m_started = false;
};

} // namespace userstest
