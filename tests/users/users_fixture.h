/*
 * A headless app for the lock, passcode and privacy screens and the consent
 * pop-ups: a real database in a temporary documents folder, the scene
 * manager on a virtual clock, the English texts, the device profile a test
 * asks for, and plain stand-ins for the screens that other parts of the app
 * build (the calendar, the settings hub).
 */
#pragma once

#include "ads/ads.h"
#include "ads/globals.h"
#include "ads/popups.h"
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
#include "root/root.h"
#include "support/core_fixture.h"
#include "ui/kit.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"
#include "users/termspopup.h"
#include "users/termspopup_backupcommunity.h"
#include "users/users.h"

#include <string>
#include <vector>

namespace userstest {

using namespace platform;

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

class UsersFixture : public testsupport::CoreFixture {
  protected:
    void SetUp() override { start("android"); }

    // Starts the app's pieces on a device profile (android, iphone, iphone8, ipad).
    void start(const std::string& profile, bool simulator = false) {
        CoreFixture::SetUp();
        testsupport::use_virtual_clock(k_start);
        DeviceProfile dev = *find_profile(profile);
        if (simulator)
            dev.environment = "simulator";
        set_device(dev);
        Display::reset();
        Display::configure(dev.pixelWidth, dev.pixelHeight, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(k_start));
        ui::tableView::reset_module();
        install_render_services();
        native::reset();
        native::install();
        network::set_server_base_url("http://127.0.0.1:9");
        network::clear_request_log();
        app::reset_state();
        app::reset_plxconfig();
        app::plxconfig() = app::default_plxconfig();
        ads::reset_ad_state();
        users::reset();
        // The ad managers take their consent from the configured version.
        ads::hooks().consent_version = []() -> std::optional<double> {
            return app::plxconfig().t_and_c.version;
        };
        app::RunState& s = app::state();
        s.isSimulator = simulator;
        s.isDebug = simulator;
        s.androidbackbutton = profile == "android" || simulator ? 1 : 0;
        root::install();
        open_database();
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        set_interface_language("en-US");
        l10n::setlg_en();
        set_theme("50");
        app::register_placeholders({"pelun", "pelun-prefs"});
        app::load_director();
        m_started = true;
    }

    void TearDown() override { stop(); }

    void stop() {
        if (!m_started)
            return;
        m_started = false;
        app::unload_director();
        for (const char* name : {"pelun", "pelun-prefs"})
            app::unregister_module(name);
        users::reset();
        ui::touchBlocker::hide();
        ads::reset_ad_state();
        native::reset();
        Display::reset();
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        ui::tableView::reset_module();
        set_interface_language("");
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        app::reset_plxconfig();
        app::reset_state();
        CoreFixture::TearDown();
    }

    // Another device: the running pieces end and start again on it.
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
    void open(const std::string& scene) {
        finish_changes();
        app::director().changeScene(scene);
        finish_changes();
    }
    static void finish_changes() {
        Runtime::get().advance(20);
        for (int i = 0; i < 100 && app::director().changing(); ++i)
            Runtime::get().advance(Runtime::frame_ms);
    }

    void settle(double ms = 600) { Runtime::get().advance(ms); }

    std::string scene() const { return app::director().getCurrScene(); }

    template <typename T> T* module(const std::string& name) {
        return dynamic_cast<T*>(app::director().module(name));
    }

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
