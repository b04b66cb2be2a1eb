/*
 * A headless app for the settings screens: a real database in a temporary
 * documents folder, the app shell's scene manager on a virtual clock, the
 * English texts and plain stand-ins for the screens of other parts of the
 * app that the settings open by name (the calendar, the lock screen, the
 * screens behind the hub's rows).
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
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
#include "root/root.h"
#include "support/core_fixture.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <string>
#include <vector>

namespace settingstest {

using namespace platform;

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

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
        "pelun-themes",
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

class SettingsFixture : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        testsupport::use_virtual_clock(k_start);
        set_device(*find_profile(device_name()));
        Display::reset();
        Display::configure(1080, 2160, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(k_start));
        ui::tableView::reset_module();
        install_render_services();
        native::reset();
        native::install();
        network::set_server_base_url("http://127.0.0.1:9");
        app::reset_state();
        app::state().androidbackbutton = 1;
        app::state().whatplatform = device_name() == std::string("android") ? "Android" : "iPhone OS";
        root::install();
        open_database();
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        set_interface_language("en-US");
        l10n::setlg_en();
        l10n::setlocallanguage();
        auto& p = core::prefs();
        p.tdyear = 2026;
        p.tdmonth = 1;
        p.tdday = 15;
        core::db_insertpref(0, "!lb!", static_cast<long long>(k_start));
        set_theme("19");
        app::register_placeholders(stand_ins());
        app::load_director();
        app::director().changeScene("pelun");
        Runtime::get().advance(500);
    }
    void TearDown() override {
        app::unload_director();
        for (const auto& name : stand_ins())
            app::unregister_module(name);
        native::reset();
        Display::reset();
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        ui::tableView::reset_module();
        set_interface_language("");
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        CoreFixture::TearDown();
    }

    // The device the fixture runs on.
    virtual const char* device_name() const { return "android"; }

    // The theme of the active user, stored and in force.
    static void set_theme(const std::string& theme) {
        core::db_insertpref(core::prefs().actuserid, "!th!", theme);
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

    std::string scene() const { return app::director().getCurrScene(); }

    template <typename T> T* module(const std::string& name) {
        return dynamic_cast<T*>(app::director().module(name));
    }

    static void key(const std::string& name) {
        Event up;
        up.name = "key";
        up.data = {{"keyName", name}, {"phase", "up"}};
        Runtime::get().dispatch(up);
    }
    static void system_event(const std::string& type) {
        Event e;
        e.name = "system";
        e.data = {{"type", type}};
        Runtime::get().dispatch(e);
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
        core::db_insertpref(user.empty() ? core::prefs().actuserid : user, key, value);
    }
    static void delete_pref(const std::string& key, const std::string& user = "") {
        core::db_deletepref(user.empty() ? core::prefs().actuserid : user, key);
    }
};

} // namespace settingstest
