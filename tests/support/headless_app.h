/*
 * The one headless-app fixture of the screen tests: a fresh documents
 * folder with a real database, the headless runtime on a virtual clock at
 * 2026-01-15 10:00 in Berlin, a device profile and its screen, the native
 * stand-ins, the app's scenes as the program installs them, the English
 * texts and the scene manager loaded. The display, the runtime and the
 * shell are set up and taken down in the one order that works, so a test
 * folder only adds what its screens need.
 *
 * The lock on resume comes as a user meets it: a stored passcode
 * (store_passcode), the app away for a while (away_for: a suspend, the
 * clock moved on, a resume).
 */
#pragma once

#include "app/director.h"
#include "platform/display/display.h"
#include "support/core_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The Unix time of 2026-01-15 10:00 in Berlin.
inline constexpr double k_app_start = 1768467600;

struct AppOptions {
    std::string device = "android";
    // The screen in pixels; 0 takes the device's own.
    int pixel_width = 0, pixel_height = 0;
    double start = k_app_start;
    std::string server = "http://127.0.0.1:9";
    // Scenes of other subsystems that the tested screens lead to, as plain
    // stand-ins.
    std::vector<std::string> placeholders{};
};

class HeadlessApp : public CoreFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the app up on the documents folder of the core fixture, and
    // takes it down again; SetUp and TearDown call them, a fixture that
    // starts on other options calls them itself.
    void start(const AppOptions& options);
    void stop();
    // Starts the app afresh with other options (a new documents folder).
    void restart(const AppOptions& options);
    // The options SetUp starts with; a fixture overrides it to change them.
    virtual AppOptions options() const { return {}; }

    static void advance(double ms);
    // Changes to a scene and lets the change finish.
    static void open(const std::string& scene, double ms = 600);
    // The same with a change that hands the screen its values.
    static void open(const app::SceneChange& change, double ms = 600);
    static std::string current_scene();
    template <typename T> static T* module(const std::string& name) {
        return dynamic_cast<T*>(app::director().module(name));
    }
    // The visible object with that name, or the visible text object with
    // that text, on the screen in view; null when there is none.
    static platform::ObjectPtr find_object(const std::string& name);
    static platform::TextPtr find_text(const std::string& text);
    // A touch that begins and ends at the centre of the object.
    static void tap_on(const platform::DisplayObject& object);

    // The system events of the app.
    static void system_event(const std::string& type);
    // Stores a passcode for the lock screen.
    static void store_passcode(const std::string& code = "1234");
    // The app goes to the background and comes back; the app's own system
    // listener keeps the time of the suspend, as at run time. away_for moves
    // the clock on by that many seconds in between.
    void suspend();
    void resume();
    void away_for(double seconds);

    // Runs a driver script; $OUT in it stands for the folder given.
    static int run_script(const std::string& script, const std::string& name,
                          const std::filesystem::path& out);

  private:
    AppOptions m_options;
    bool m_listening = false;
};

} // namespace testsupport
