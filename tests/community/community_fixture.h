/*
 * The fixture of the onboarding and calendar companion screen tests: the
 * shared headless app (tests/support/headless_app.h) in theme 50, with
 * small stand-in screens for the neighbours that these screens lead to
 * (the calendar, the backup screen, the settings hub and the lock screen).
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "platform/display/display.h"
#include "support/headless_app.h"

#include <string>

namespace communitytest {

inline constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

class ScreenFixture : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override;
    void SetUp() override;

    // Sets the theme for the active user as the start-up does before the welcome.
    static void use_theme(const std::string& theme);
    // The current scene's name.
    static std::string current() { return current_scene(); }
    template <typename T> static T* screen(const std::string& name) { return module<T>(name); }
};

} // namespace communitytest
