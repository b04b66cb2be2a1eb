/*
 * A headless app for the day screen and the entry editors: a real database
 * in a temporary documents folder, the app shell's scene manager on a
 * virtual clock, the English texts and plain stand-ins for the screens that
 * other parts of the app build (the month calendar, the settings hub).
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "app/state.h"
#include "core/db.h"
#include "core/state.h"
#include "core/theme.h"
#include "day/chday.h"
#include "day/day.h"
#include "day/editors.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/backends/driver.h"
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

#include <filesystem>
#include <sstream>
#include <string>

namespace daytest {

using namespace platform;

constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

class DayFixture : public testsupport::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        testsupport::use_virtual_clock(k_start);
        set_device(*find_profile("android"));
        Display::reset();
        Display::configure(1080, 2160, 0);
        Runtime::get().reset(std::make_unique<VirtualClock>(k_start));
        ui::tableView::reset_module();
        install_render_services();
        native::reset();
        native::install();
        network::set_server_base_url("http://127.0.0.1:9");
        app::reset_state();
        day::reset_handover();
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
        // A backup was made just now, so no backup reminder comes between.
        core::db_insertpref(0, "!lb!", static_cast<long long>(k_start));
        set_theme("19");
        app::register_placeholders(
            {"pelun", "pelun-prefs", "pelun-getpassword", "pelun-stat-temp", "pelun-stat-weight"});
        app::load_director();
        app::director().changeScene("pelun");
        Runtime::get().advance(500);
    }
    void TearDown() override {
        app::unload_director();
        for (const char* name :
             {"pelun", "pelun-prefs", "pelun-getpassword", "pelun-stat-temp", "pelun-stat-weight"})
            app::unregister_module(name);
        native::reset();
        Display::reset();
        Runtime::get().reset(std::make_unique<VirtualClock>(0));
        ui::tableView::reset_module();
        set_interface_language("");
        l10n::clear_language_texts();
        l10n::option_lists() = l10n::OptionLists{};
        day::reset_handover();
        CoreFixture::TearDown();
    }

    static void set_theme(const std::string& theme) {
        core::prefs().acttheme = theme;
        core::setglobalcolors(theme);
    }

    // Shows a scene for the day and lets its change finish.
    void open(const std::string& scene, int year, int month, int dayno) {
        auto& s = app::state();
        s.showyear = year;
        s.showmonth = month;
        s.choosedday = dayno;
        close_current();
        app::director().changeScene(scene);
        Runtime::get().advance(600);
    }

    // Removes the screen on show as its own controls remove it (an editor
    // stores its value on the way).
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
    day::ChDayScene* chday() { return module<day::ChDayScene>("pelun-chday"); }

    // The position of the first row with the task, or 0.
    int row_of(int task) {
        for (const auto& r : chday()->myData())
            if (r.idtask == task)
                return r.id;
        return 0;
    }

    // Runs a driver script with $OUT standing for the folder of screenshots.
    int run(const std::string& script, const std::string& name) {
        std::string text = script;
        for (auto pos = text.find("$OUT"); pos != std::string::npos; pos = text.find("$OUT"))
            text.replace(pos, 4, out_dir().string());
        std::istringstream in(text);
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!parse_script(in, name, commands, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        return run_script(commands, name);
    }

    static std::filesystem::path out_dir() {
        std::filesystem::path dir = std::filesystem::current_path() / "day-screens";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

} // namespace daytest
