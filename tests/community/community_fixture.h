/*
 * The fixture of the onboarding and calendar companion screen tests: a
 * fresh documents folder with a real database, the headless runtime on a
 * virtual clock at 2026-01-15 10:00 in Berlin, the English texts, the scene
 * manager with the screens installed as the app installs them, and small
 * stand-in screens for the neighbours that these screens lead to (the
 * calendar, the backup screen, the settings hub and the lock screen).
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "platform/display/display.h"
#include "support/core_fixture.h"

#include <string>

namespace communitytest {

inline constexpr double k_start = 1768467600; // 2026-01-15 10:00 in Berlin

class ScreenFixture : public testsupport::CoreFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the theme for the active user as the start-up does before the welcome.
    static void use_theme(const std::string& theme);
    static void advance(double ms);
    // Opens a screen and lets its change finish.
    static void open(const std::string& scene);
    static std::string current();
    template <typename T> static T* screen(const std::string& name) {
        return dynamic_cast<T*>(app::director().module(name));
    }
    // A touch that begins and ends at the centre of the object on screen.
    static void tap_on(const platform::DisplayObject& object);
    // The visible text objects of the current screen whose text is that.
    static platform::TextPtr find_text(const std::string& text);
};

} // namespace communitytest
