/*
 * The reminder screens' fixture: the shared headless app
 * (tests/support/headless_app.h) in back-key mode with theme 19, the
 * composition root's services and hooks, the platform's local notifications
 * kept in the documents folder, the partner SDK stand-in and a fresh
 * partner layer, an analytics client that keeps its events, and plain
 * stand-ins for the screens that other parts of the app build (the month
 * calendar, the settings hub, the lock screen).
 */
#pragma once

#include "ads/globals.h"
#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/partner_reminders.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "day/day.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/backends/driver.h"
#include "platform/device/notifications.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/derir_sdk.h"
#include "reminders/derir_hookpopup.h"
#include "reminders/derir_manager.h"
#include "reminders/derir_notificationpopup.h"
#include "reminders/derir_pickerpopups.h"
#include "reminders/derir_valueintroductionpopup.h"
#include "reminders/reminders.h"
#include "reminders/reset.h"
#include "root/root.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"
#include "ui/kit.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace remtest {

using namespace platform;

constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

// An analytics client that keeps the events it is given.
class RecordingAnalytics : public core::AnalyticsClient {
  public:
    void logEvent(const nlohmann::json& record) override { events.push_back(record); }
    std::vector<nlohmann::json> events;
    // The labels of the reminder events (the screen views of scene changes left out).
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.value("category", std::string()) == "Notifications")
                out.push_back(e.value("label", std::string()));
        return out;
    }
};

class RemindersFixture : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o{"android", 1080, 2160};
        o.placeholders = {"pelun", "pelun-prefs", "pelun-getpassword"};
        return o;
    }
    void SetUp() override {
        // The partner layer starts afresh, on the build settings of the
        // resource folder, and the app's start puts the partner SDK back,
        // before the app's services reach them.
        reminders::reset_for_tests();
        HeadlessApp::SetUp();
        use_device("android");
        root::install_services();
        l10n::setlocallanguage();
        core::loadbasicprefs();
        ads::globals().popupIsOpen = false;
        core::services().googleAnalytics = &m_analytics;
        set_theme("19");
        app::state().androidbackbutton = 1;
        app::director().changeScene("pelun");
        settle();
    }
    void TearDown() override {
        reminders::reset_popups();
        core::services().googleAnalytics = nullptr;
        HeadlessApp::TearDown();
        reminders::reset_for_tests();
        core::set_derirManager(nullptr);
        platform::reset_for_tests();
        ads::globals().popupIsOpen = false;
    }

    static void use_device(const std::string& name, bool simulator = false) {
        DeviceProfile profile = *find_profile(name);
        if (simulator)
            profile.environment = "simulator";
        set_device(profile);
        app::state().isSimulator = simulator;
    }

    static void set_theme(const std::string& theme) {
        core::prefs().acttheme = theme;
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!th!", theme));
        core::setglobalcolors(theme);
    }

    // The partner layer switched live (or not) through its build setting,
    // made anew so that it reads it.
    static void set_live(bool live) {
        reminders::partner_settings().live = live;
        reminders::reset_derirManager();
        reminders::install_derirManager();
    }

    // Shows a scene and lets its change finish.
    void open(const std::string& scene) {
        close_current();
        app::director().changeScene(scene);
        settle();
    }

    void close_current() {
        if (auto* current = dynamic_cast<app::Scene*>(app::director().current_module());
            current && current->view())
            current->removeall();
    }

    static void settle(double ms = 600) { Runtime::get().advance(ms); }

    static std::string scene() { return app::director().getCurrScene(); }

    static std::string pref(const std::string& key, const std::string& user = "1") {
        return core::db_getvaluepref(user, key, "(none)");
    }
    static void set_pref(const std::string& key, const std::string& value, const std::string& user = "1") {
        EXPECT_TRUE(core::db_insertpref(user, key, value));
    }
    static void drop_pref(const std::string& key, const std::string& user = "1") {
        EXPECT_TRUE(core::db_deletepref(user, key));
    }

    // A key pressed and let go, as the driver sends it.
    static bool press_key(const std::string& name) {
        Event down;
        down.name = "key";
        down.data = {{"keyName", name}, {"phase", "down"}};
        bool handled = Runtime::get().dispatch(down);
        Event up = down;
        up.data["phase"] = "up";
        handled = Runtime::get().dispatch(up) || handled;
        return handled;
    }

    // A tap on the centre of a display object, as a finger gives it.
    static void tap_object(const ObjectPtr& obj) {
        ASSERT_TRUE(obj);
        const Bounds b = obj->contentBounds();
        tap_at((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    static void tap_at(double x, double y) {
        static std::uint64_t id = 1000;
        ++id;
        Display::touch(TouchPhase::began, x, y, id, Runtime::get().getTimer());
        Runtime::get().advance(Runtime::frame_ms);
        Display::touch(TouchPhase::ended, x, y, id, Runtime::get().getTimer());
        Runtime::get().advance(Runtime::frame_ms);
    }

    // The first object of a name on the stage outside hidden groups, or
    // nothing (invisible touch areas count).
    static ObjectPtr find(const std::string& name) { return find_in(Display::stage(), name); }
    static ObjectPtr find_in(const Group& group, const std::string& name) {
        for (const ObjectPtr& child : group.children()) {
            if (!child || child->removed())
                continue;
            if (child->name == name && (child->isVisible || child->isHitTestable))
                return child;
            if (!child->isVisible)
                continue;
            if (child->kind() == DisplayObject::Kind::Group)
                if (ObjectPtr found = find_in(static_cast<const Group&>(*child), name))
                    return found;
        }
        return nullptr;
    }
    // The text of a named text object, "" when there is none.
    static std::string text_of(const std::string& name) {
        ObjectPtr obj = find(name);
        if (!obj ||
            (obj->kind() != DisplayObject::Kind::Text && obj->kind() != DisplayObject::Kind::EmbossedText))
            return {};
        return std::static_pointer_cast<TextObject>(obj)->text();
    }
    static std::string image_of(const std::string& name) {
        ObjectPtr obj = find(name);
        if (!obj || obj->kind() != DisplayObject::Kind::Image)
            return {};
        return std::static_pointer_cast<ImageObject>(obj)->path();
    }

    // Runs a driver script on the app in its state now.
    int run(const std::string& script, const std::string& name) {
        std::istringstream in(script);
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!parse_script(in, name, commands, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        return platform::run_script(commands, name);
    }

    static std::filesystem::path out_dir() {
        std::filesystem::path dir = testsupport::build_folder() / "reminders-screens";
        std::filesystem::create_directories(dir);
        return dir;
    }

    RecordingAnalytics m_analytics;
};

} // namespace remtest
