/*
 * Fixtures of the app shell's tests.
 */
#include "shell_fixture.h"

#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/runtime/runtime.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/crash_reporters.h"

#include <map>

namespace shelltest {

using namespace platform;

namespace {

std::map<std::string, SceneCounts>& all_counts() {
    static std::map<std::string, SceneCounts> c;
    return c;
}

} // namespace

SceneCounts& counts(const std::string& name) {
    // An unknown name gets a new entry with both counts at 0, so a test may ask about a screen
    // that was never built. The reference is good until clear_counts().
    return all_counts()[name];
}
void clear_counts() {
    all_counts().clear();
}

CountingScene::~CountingScene() {
    // A scene that was registered and constructed but never built adds nothing here, so destroyed
    // pairs with made.
    if (m_counted)
        ++counts(scene_name()).destroyed;
}

void CountingScene::build(Group& view, const Json&) {
    // A second build of the same object is not counted again: made stands for objects that were
    // built, not for builds.
    if (!m_counted) {
        m_counted = true;
        ++counts(scene_name()).made;
    }
    TextOptions options;
    options.text = "Screen " + scene_name();
    TextPtr t = Display::newText(&view, options);
    t->x = 384;
    t->y = 500;
}

void register_counting(const std::vector<std::string>& names, const std::string& parent) {
    // The factory holds its own copy of parent, because it runs after this function has returned.
    for (const auto& name : names)
        app::register_module(name, [parent] { return std::make_unique<CountingScene>(parent); });
}

void ShellFixture::SetUp() {
    HeadlessApp::SetUp();
    // The counts are static and outlive a test, so each one starts by emptying them.
    clear_counts();
    app::RunState& s = app::state();
    s.androidbackbutton = 1;
    s.director = &app::director();
    Display::stage().insert(s.director->directorView);
    Runtime::get().add_listener("unhandledError", [this](const Event& e) {
        m_errors.push_back(e.text("errorMessage"));
        return true;
    });
}

void ShellFixture::TearDown() {
    HeadlessApp::TearDown();
}

std::vector<std::string> ShellFixture::alert_messages() {
    std::vector<std::string> out;
    for (const auto& a : native::alerts())
        out.push_back(a.message);
    return out;
}

} // namespace shelltest
