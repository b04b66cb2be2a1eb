/*
 * The settings screens' fixture: the shared headless app
 * (tests/support/headless_app.h) in back-key mode, with plain stand-ins for
 * the screens of other parts of the app that the settings open by name (the
 * calendar, the lock screen, the screens behind the hub's rows), the local
 * language chosen and theme 19.
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/services.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/headless_app.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace settingstest {

using namespace platform;

constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

// The screens of other parts that the settings reach by name.
inline const std::vector<std::string>& stand_ins() {
    static const std::vector<std::string> names = {
        "pelun",
        "pelun-getpassword",
        "pelun-usermanagement",
        "pelun-userdata",
        "derir-notification",
        "pelun-nuvaring",
        "pelun-backup-pelun",
        "pelun-backup-others",
        "pelun-password",
        "pelun-about",
        "pelun-faq",
        "pelun-feedback",
        "pelun-sharestats",
        "pelun-sharestats-cambridgenew",
        "pelun-facebook",
        "pelun-subscribe",
        "pelun-privacy-settings",
    };
    return names;
}

// Keeps every analytics event the screens send.
class RecordingAnalytics : public core::AnalyticsClient {
  public:
    void logEvent(const nlohmann::json& record) override { hits.push_back(record); }
    std::vector<nlohmann::json> hits;
};

// The first object with that name in a group or below it.
inline ObjectPtr find_named(const Group& group, const std::string& name) {
    for (const ObjectPtr& child : group.children()) {
        if (child->name == name)
            return child;
        if (child->kind() == DisplayObject::Kind::Group)
            if (ObjectPtr inner = find_named(static_cast<const Group&>(*child), name))
                return inner;
    }
    return nullptr;
}

// An answer of the loopback server.
inline testsupport::FakeResponse reply(int status, std::string body, double delay_ms = 0) {
    testsupport::FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.delay_ms = delay_ms;
    return r;
}

class SettingsFixture : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o{device_name(), 1080, 2160};
        o.placeholders = stand_ins();
        return o;
    }
    void SetUp() override {
        HeadlessApp::SetUp();
        app::state().androidbackbutton = 1;
        app::state().whatplatform = device_name() == std::string("android") ? "Android" : "iPhone OS";
        l10n::setlocallanguage();
        EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(k_start)));
        set_theme("19");
        app::director().changeScene("pelun");
        Runtime::get().advance(500);
    }

    // The device the fixture runs on.
    virtual const char* device_name() const { return "android"; }

    // The theme of the active user, stored and in force.
    static void set_theme(const std::string& theme) {
        EXPECT_TRUE(core::db_insertpref(core::prefs().actuserid, "!th!", theme));
        core::prefs().acttheme = theme;
        core::setglobalcolors(theme);
    }

    // Shows a scene and lets its change finish.
    void open(const std::string& scene) {
        close_current();
        app::director().changeScene(scene);
        settle();
    }

    // Removes the screen on show as its own controls remove it (a value
    // screen stores its value on the way).
    void close_current() {
        if (auto* current = dynamic_cast<app::Scene*>(app::director().current_module());
            current && current->view())
            current->removeall();
    }

    void settle(double ms = 600) { Runtime::get().advance(ms); }

    // Frames of the virtual clock, each also a frame of real time while a
    // request is on its way, until no request is left and none starts in
    // the 600 ms after (at most max_ms of the virtual clock). Answers of a
    // loopback server arrive this way.
    static bool settle_io(double max_ms = 30000) {
        Runtime& rt = Runtime::get();
        const double limit = rt.getTimer() + max_ms;
        auto busy = [&rt] { return rt.io_in_flight() || network::in_flight() > 0; };
        double quiet = 0;
        while (quiet < 600) {
            if (rt.getTimer() >= limit)
                return false;
            rt.advance(Runtime::frame_ms);
            if (busy()) {
                quiet = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                rt.step();
            } else {
                quiet += Runtime::frame_ms;
            }
        }
        return true;
    }

    std::string scene() const { return app::director().getCurrScene(); }

    static void key(const std::string& name) {
        Event up;
        up.name = "key";
        up.data = {{"keyName", name}, {"phase", "up"}};
        Runtime::get().dispatch(up);
    }
    static void resize() {
        Event e;
        e.name = "resize";
        Runtime::get().dispatch(e);
    }
    // A tap of one finger on the screen, down and up one frame apart.
    static void tap(double x, double y) {
        Runtime& rt = Runtime::get();
        Display::touch(TouchPhase::began, x, y, 1, rt.getTimer());
        rt.advance(16);
        Display::touch(TouchPhase::ended, x, y, 1, rt.getTimer());
        rt.advance(16);
    }

    // The stored preference of the active user, "(none)" without a row.
    static std::string pref(const std::string& key, const std::string& user = "") {
        const std::string& u = user.empty() ? core::prefs().actuserid : user;
        return core::db_getvaluepref(u, key).value_or("(none)");
    }
    static void set_pref(const std::string& key, const std::string& value, const std::string& user = "") {
        EXPECT_TRUE(core::db_insertpref(user.empty() ? core::prefs().actuserid : user, key, value));
    }
    static void delete_pref(const std::string& key, const std::string& user = "") {
        EXPECT_TRUE(core::db_deletepref(user.empty() ? core::prefs().actuserid : user, key));
    }
};

} // namespace settingstest
