/*
 * The fixture of the UI kit's tests: a headless stage of 768 x 1024 on a
 * virtual clock, the renderer's text measurement, a temporary documents
 * folder, the core state at its defaults and a chosen theme, plus helpers
 * that script touches frame by frame.
 */
#pragma once

#include "core/reset.h"
#include "core/state.h"
#include "core/theme.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/core_fixture.h"
#include "support/shell_stub.h"
#include "ui/kit.h"
#include "ui/reset.h"
#include "ui/tableview.h"
#include "ui/touchblocker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace uitest {

using namespace platform;

// 2024-01-05 09:03:07 UTC, a Friday.
inline constexpr double start_epoch = 1704445387;

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_zone = std::make_unique<testsupport::ScopedTimeZone>("Europe/Berlin");
        m_docs = std::make_unique<testsupport::TempFolder>();
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
        core::globals().log = [](const std::string&) {};
        set_folders(std::string(PELUN_RESOURCE_DIR), m_docs->path(), m_docs->path() + "/tmp");
        Runtime::get().reset(std::make_unique<VirtualClock>(start_epoch));
        install_render_services();
        platform::reset_for_tests();
        Display::configure(768, 1024, 0);
        ui::reset_for_tests();
        set_theme(19);
    }
    void TearDown() override {
        ui::reset_for_tests();
        platform::reset_for_tests();
        Runtime::get().reset(std::make_unique<VirtualClock>(start_epoch));
        core::reset_for_tests();
        testsupport::shell_link_stub().install();
        m_docs.reset();
        m_zone.reset();
    }

    static void set_theme(int theme) {
        core::prefs().acttheme = std::to_string(theme);
        core::setglobalcolors(theme);
    }
    const std::string& documents() const { return m_docs->path(); }

    static double now() { return Runtime::get().getTimer(); }
    static void advance(double ms) { Runtime::get().advance(ms); }
    static void frames(int n) { Runtime::get().advance(n * Runtime::frame_ms); }
    static bool touch(TouchPhase phase, double x, double y, std::uint64_t id = 1) {
        return Display::touch(phase, x, y, id, now());
    }
    // A finger that goes down at (x, y0), moves by step units every frame for
    // n frames (the move comes before each frame), and lifts at once after the last frame.
    static void flick(double x, double y0, double step, int n, std::uint64_t id = 1) {
        touch(TouchPhase::began, x, y0, id);
        double y = y0;
        for (int i = 0; i < n; ++i) {
            y += step;
            touch(TouchPhase::moved, x, y, id);
            frames(1);
        }
        touch(TouchPhase::ended, x, y, id);
    }
    // The same finger held still for hold_ms before it lifts.
    static void drag_and_hold(double x, double y0, double step, int n, double hold_ms, std::uint64_t id = 1) {
        touch(TouchPhase::began, x, y0, id);
        double y = y0;
        for (int i = 0; i < n; ++i) {
            y += step;
            touch(TouchPhase::moved, x, y, id);
            frames(1);
        }
        advance(hold_ms);
        touch(TouchPhase::ended, x, y, id);
    }

  private:
    std::unique_ptr<testsupport::ScopedTimeZone> m_zone;
    std::unique_ptr<testsupport::TempFolder> m_docs;
};

} // namespace uitest
