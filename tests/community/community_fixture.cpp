/*
 * The fixture of the onboarding screen tests (see community_fixture.h).
 */
#include "community/community_fixture.h"

#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "ui/kit.h"

#include <functional>

namespace communitytest {

using namespace platform;

void ScreenFixture::SetUp() {
    CoreFixture::SetUp();
    testsupport::use_virtual_clock(k_start);
    set_device(*find_profile("android"));
    Display::reset();
    Display::configure(1080, 2160, 0);
    // The kit's run-time values (the latest back arrow among them) start
    // afresh, as at the app's start.
    ui::kit() = ui::KitGlobals{};
    Runtime::get().reset(std::make_unique<VirtualClock>(k_start));
    install_render_services();
    native::reset();
    native::install();
    network::set_server_base_url("http://127.0.0.1:9");
    network::clear_request_log();
    app::reset_state();
    app::services() = app::default_services();
    root::install();
    open_database();
    core::globals().derirUIAvailable = true;
    l10n::clear_language_texts();
    l10n::setlg_en();
    use_theme("50");
    app::register_placeholders({"pelun", "pelun-backup-pelun", "pelun-prefs", "pelun-getpassword"});
    app::load_director();
}

void ScreenFixture::TearDown() {
    app::unload_director();
    for (const char* name : {"pelun", "pelun-backup-pelun", "pelun-prefs", "pelun-getpassword"})
        app::unregister_module(name);
    native::reset();
    Display::reset();
    ui::kit() = ui::KitGlobals{};
    Runtime::get().reset(std::make_unique<VirtualClock>(0));
    app::services() = app::default_services();
    app::reset_state();
    l10n::clear_language_texts();
    CoreFixture::TearDown();
}

void ScreenFixture::use_theme(const std::string& theme) {
    core::prefs().acttheme = theme;
    core::db_insertpref(core::prefs().actuserid, "!th!", theme);
    core::loadbasicprefs();
}

void ScreenFixture::advance(double ms) {
    Runtime::get().advance(ms);
}

void ScreenFixture::open(const std::string& scene) {
    app::director().changeScene(scene);
    advance(600);
}

std::string ScreenFixture::current() {
    return app::director().getCurrScene();
}

void ScreenFixture::tap_on(const DisplayObject& object) {
    const Bounds b = object.contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, x, y, 1, t);
    Display::touch(TouchPhase::ended, x, y, 1, t + 16);
}

TextPtr ScreenFixture::find_text(const std::string& text) {
    TextPtr found;
    std::function<void(const Group&)> walk = [&](const Group& g) {
        for (const ObjectPtr& child : g.children()) {
            if (found || !child->isVisible)
                continue;
            if (child->kind() == DisplayObject::Kind::Group)
                walk(static_cast<const Group&>(*child));
            else if (auto t = std::dynamic_pointer_cast<TextObject>(child); t && t->text() == text)
                found = t;
        }
    };
    if (auto view = app::director().current_view())
        if (view->kind() == DisplayObject::Kind::Group)
            walk(static_cast<const Group&>(*view));
    return found;
}

} // namespace communitytest
