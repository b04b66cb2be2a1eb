/*
 * The headless-app fixture (see headless_app.h).
 */
#include "support/headless_app.h"

#include "app/director.h"
#include "app/reset.h"
#include "app/scene.h"
#include "app/state.h"
#include "app/sysevents.h"
#include "core/db.h"
#include "core/state.h"
#include "day/reset.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "l10n/reset.h"
#include "legacy/reset.h"
#include "platform/backends/driver.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"
#include "ui/reset.h"
#include "ui/touchblocker.h"

#include <ctime>
#include <functional>
#include <sstream>

namespace testsupport {

using namespace platform;

// Brings the app up for a test, takes it down again and lets the test drive it in between. start
// builds everything on a virtual clock and stop undoes it; SetUp, TearDown and restart wrap the
// two in the core fixture, so that its set-up comes before start and its tear-down after stop. A
// scene change or a system event is issued first, and the runtime is then advanced to let it take
// effect. Searches walk the view that the scene manager shows, while taps enter as touches on the
// display.
void HeadlessApp::SetUp() {
    CoreFixture::SetUp();
    start(options());
}

void HeadlessApp::TearDown() {
    stop();
    CoreFixture::TearDown();
}

// Calls the core fixture's own SetUp and TearDown by qualified name, because this class's SetUp
// would start the app on options() instead of the options passed in.
void HeadlessApp::restart(const AppOptions& options) {
    stop();
    CoreFixture::TearDown();
    CoreFixture::SetUp();
    start(options);
}

void HeadlessApp::start(const AppOptions& options) {
    // Kept because stop needs the placeholder names again to unregister them.
    m_options = options;
    // The order matters: the display and the runtime first, then the native
    // stand-ins, then the shell and the scenes, then the database and the
    // texts, and the scene manager last, on the stage made for it.
    use_virtual_clock(options.start);
    const DeviceProfile& device = *find_profile(options.device);
    set_device(device);
    platform::reset_for_tests();
    // Width and height fall back separately: with only pixel_width set, the height still comes
    // from the device.
    Display::configure(options.pixel_width ? options.pixel_width : device.pixelWidth,
                       options.pixel_height ? options.pixel_height : device.pixelHeight, 0);
    Runtime::get().reset(std::make_unique<VirtualClock>(options.start));
    // The kit's run-time values (the latest back arrow among them) start
    // afresh, as at the app's start.
    ui::reset_for_tests();
    install_render_services();
    native::install();
    network::set_server_base_url(options.server);
    // Tests replace the shell's operations with their own: each starts from
    // fresh stand-ins again, the passcode rule among them, with the language
    // module's operations as the program has them.
    app::reset_for_tests();
    ShellStub& shell = shell_stub();
    shell.install();
    config_stub().install();
    shell.on.create_option_lists = [] { l10n::option_lists() = l10n::OptionLists{}; };
    shell.on.setlg_en = [] { l10n::setlg_en(); };
    shell.on.setlocallanguage = [] { l10n::setlocallanguage(); };
    shell_link_stub().use_device_language();
    day::reset_for_tests();
    legacy::reset_for_tests();
    root::install();
    install_host_stubs();
    app::register_placeholders(options.placeholders);
    open_database();
    l10n::reset_for_tests();
    set_interface_language("en-US");
    l10n::setlg_en();
    // The prefs hold today's date as the virtual clock has it, not the machine's. tm_year counts
    // from 1900 and tm_mon from 0, so the default start, read in Berlin time, gives 2026, 1 and
    // 15.
    std::time_t t = static_cast<std::time_t>(options.start);
    std::tm local{};
    localtime_r(&t, &local);
    core::Prefs& p = core::prefs();
    p.tdyear = local.tm_year + 1900;
    p.tdmonth = local.tm_mon + 1;
    p.tdday = local.tm_mday;
    // The month on show starts as the month of today, so both must be derived from the same
    // options.start.
    app::state().showyear = p.tdyear;
    app::state().showmonth = p.tdmonth;
    app::load_director();
}

void HeadlessApp::stop() {
    // The next start resets the runtime, so the first suspend after it has to install the system
    // listener again.
    m_listening = false;
    ui::touchBlocker::hide();
    app::reset_for_tests();
    shell_stub().install();
    config_stub().install();
    for (const auto& name : m_options.placeholders)
        app::unregister_module(name);
    platform::reset_for_tests();
    Runtime::get().reset(std::make_unique<VirtualClock>(0));
    ui::reset_for_tests();
    day::reset_for_tests();
    set_interface_language("");
    l10n::reset_for_tests();
}

void HeadlessApp::advance(double ms) {
    Runtime::get().advance(ms);
}

void HeadlessApp::open(const std::string& scene, double ms) {
    open(app::SceneChange{scene}, ms);
}

// Changing the scene and running the clock are separate steps: a caller that passes 0 for ms must
// advance later before it looks at the new screen.
void HeadlessApp::open(const app::SceneChange& change, double ms) {
    app::director().changeScene(change);
    advance(ms);
}

std::string HeadlessApp::current_scene() {
    return app::director().getCurrScene();
}

namespace {

// The first visible object of the screen in view that the test accepts.
ObjectPtr find_visible(const std::function<bool(const ObjectPtr&)>& wanted) {
    ObjectPtr found;
    // Goes depth first in child order, testing an object before its children; a group that matches
    // is returned itself and not searched further.
    std::function<void(const Group&)> walk = [&](const Group& g) {
        for (const ObjectPtr& child : g.children()) {
            // Skipping an invisible group leaves out everything inside it, even children whose own
            // flag says visible. Once found is set, the remaining siblings on each level are
            // passed over, so the first match stands.
            if (found || !child->isVisible)
                continue;
            if (wanted(child))
                found = child;
            else if (child->kind() == DisplayObject::Kind::Group)
                walk(static_cast<const Group&>(*child));
        }
    };
    // The view itself is not offered to the test, only what it contains; with no view, or one that
    // is not a group, the result stays null.
    if (auto view = app::director().current_view(); view && view->kind() == DisplayObject::Kind::Group)
        walk(static_cast<const Group&>(*view));
    return found;
}

} // namespace

ObjectPtr HeadlessApp::find_object(const std::string& name) {
    return find_visible([&](const ObjectPtr& o) { return o->name == name; });
}

// The text must match exactly. The test accepts nothing but text objects, so the outer cast only
// restores the type, and a null result stays null.
TextPtr HeadlessApp::find_text(const std::string& text) {
    return std::dynamic_pointer_cast<TextObject>(find_visible([&](const ObjectPtr& o) {
        auto t = std::dynamic_pointer_cast<TextObject>(o);
        return t && t->text() == text;
    }));
}

// Sends the touch to a point, not to the object: bounds from 20 to 120 across give x 70. The end
// is stamped 16 ms after the beginning, but the clock itself does not move, so effects that take
// time need an advance afterwards.
void HeadlessApp::tap_on(const DisplayObject& object) {
    const Bounds b = object.contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, x, y, 1, t);
    Display::touch(TouchPhase::ended, x, y, 1, t + 16);
}

void HeadlessApp::system_event(const std::string& type) {
    Event e{"system"};
    e.data["type"] = type;
    Runtime::get().dispatch(e);
}

// Needs the open database, so it comes after start. A failed write marks the test as failed but
// lets it run on.
void HeadlessApp::store_passcode(const std::string& code) {
    EXPECT_TRUE(core::db_insertpref(0, "!pw!", code));
}

void HeadlessApp::suspend() {
    // Installed once per start, however often the app is suspended, so that one event does not
    // reach several listeners.
    if (!m_listening) {
        app::install_system_listener();
        m_listening = true;
    }
    system_event("applicationSuspend");
}

void HeadlessApp::resume() {
    system_event("applicationResume");
}

// The clock must move between the two events, as the listener measures the absence by it: 90
// seconds advance it by 90000 ms.
void HeadlessApp::away_for(double seconds) {
    suspend();
    advance(seconds * 1000);
    resume();
}

int HeadlessApp::run_script(const std::string& script, const std::string& name,
                            const std::filesystem::path& out) {
    std::string text = script;
    // Replaces every $OUT, four characters long, before parsing, so the parser sees finished
    // paths.
    for (auto pos = text.find("$OUT"); pos != std::string::npos; pos = text.find("$OUT"))
        text.replace(pos, 4, out.string());
    std::istringstream in(text);
    std::vector<ScriptCommand> commands;
    std::string error;
    // A script that does not parse fails the test with the parser's message and returns -1 before
    // any command has run.
    if (!parse_script(in, name, commands, error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    // The qualifier is needed, since the member of the same name hides the platform function here.
    return platform::run_script(commands, name);
}

} // namespace testsupport
