/*
 * What the month calendar's tests share: the shared headless app
 * (tests/support/headless_app.h) with the calendar's scene at hand, the
 * theme chosen in the diary, the calendar opened with its change finished,
 * and the folder below the build folder that their screenshots go to.
 */
#pragma once

#include "app/director.h"
#include "calendar/pelun.h"
#include "core/db.h"
#include "platform/runtime/runtime.h"
#include "support/headless_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace calendartest {

class CalendarFixture : public testsupport::HeadlessApp {
  protected:
    static void set_theme(const std::string& id) { EXPECT_TRUE(core::db_insertpref(1, "!th!", id)); }

    // Shows the calendar and lets the scene change finish.
    static void open_calendar() {
        app::director().changeScene("pelun");
        platform::Runtime::get().advance(600);
        ASSERT_NE(calendar(), nullptr);
    }
    static calendar::CalendarScene* calendar() {
        return dynamic_cast<calendar::CalendarScene*>(app::director().module("pelun"));
    }

    static std::filesystem::path out_dir() {
        std::filesystem::path dir = testsupport::build_folder() / "calendar-screens";
        std::filesystem::create_directories(dir);
        return dir;
    }
};

} // namespace calendartest
