/*
 * The day screen and entry editor tests' fixture: the shared headless app
 * (tests/support/headless_app.h) with plain stand-ins for the screens that
 * other parts of the app build (the month calendar, the settings hub, the
 * lock screen, the charts), the local language chosen and theme 19.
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
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/headless_app.h"
#include "support/temp_folder.h"
#include "ui/kit.h"

#include <filesystem>
#include <string>

namespace daytest {

using namespace platform;

constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

class DayFixture : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o;
        o.placeholders = {"pelun", "pelun-prefs", "pelun-getpassword", "pelun-stat-temp",
                          "pelun-stat-weight"};
        return o;
    }
    void SetUp() override {
        HeadlessApp::SetUp();
        l10n::setlocallanguage();
        // A backup was made just now, so no backup reminder comes between.
        EXPECT_TRUE(core::db_insertpref(0, "!lb!", static_cast<long long>(k_start)));
        set_theme("19");
        app::director().changeScene("pelun");
        Runtime::get().advance(500);
    }

    static void set_theme(const std::string& theme) {
        core::prefs().acttheme = theme;
        core::setglobalcolors(theme);
    }

    // Shows a scene for the day and lets its change finish.
    void open(const std::string& scene, int year, int month, int dayno) {
        open(app::SceneChange{scene}, year, month, dayno);
    }
    // The same with a change that hands the screen its values.
    void open(const app::SceneChange& change, int year, int month, int dayno) {
        auto& s = app::state();
        s.showyear = year;
        s.showmonth = month;
        s.choosedday = dayno;
        close_current();
        app::director().changeScene(change);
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
        return run_script(script, name, out_dir());
    }

    static std::filesystem::path out_dir() {
        std::filesystem::path dir = testsupport::build_folder() / "day-screens";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

} // namespace daytest
