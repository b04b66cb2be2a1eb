/*
 * The scene manager: layers, changes with their effects, the module
 * registry, the pop-up layer and the manager's error alert.
 */
#include "app/director.h"

#include "app/state.h"
#include "core/scenes.h"
#include "core/services.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/webview.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace app {

using namespace platform;

namespace {

// The passcode lock screen, which no change under way may keep away.
constexpr const char* k_lock_scene = core::scenes::getpassword;

std::map<std::string, ModuleFactory>& registry() {
    static std::map<std::string, ModuleFactory> factories;
    return factories;
}

std::unique_ptr<Director>& the_director() {
    // The screens hold timers and web views: the runtime they cancel them on,
    // the display tree and the web views' own list they remove them from are
    // made first, so that they outlive the screens at the end of the process
    // (a web page screen on show when the app ends closes its page then).
    [[maybe_unused]] static platform::Runtime& runtime_first = platform::Runtime::get();
    [[maybe_unused]] static platform::Group& stage_first = platform::Display::stage();
    [[maybe_unused]] static bool web_views_first = (platform::native::webPopup(), true);
    static std::unique_ptr<Director> d;
    return d;
}

// The effects by name, as scripts and server links write them.
struct NamedEffect {
    SceneEffect effect;
    std::string_view name;
};
constexpr NamedEffect k_effect_names[] = {
    {SceneEffect::moveFromRight, "moveFromRight"},
    {SceneEffect::overFromRight, "overFromRight"},
    {SceneEffect::moveFromLeft, "moveFromLeft"},
    {SceneEffect::overFromLeft, "overFromLeft"},
    {SceneEffect::moveFromTop, "moveFromTop"},
    {SceneEffect::overFromTop, "overFromTop"},
    {SceneEffect::moveFromBottom, "moveFromBottom"},
    {SceneEffect::overFromBottom, "overFromBottom"},
    {SceneEffect::crossfade, "crossfade"},
    {SceneEffect::fade, "fade"},
    {SceneEffect::flip, "flip"},
    {SceneEffect::downFlip, "downFlip"},
    {SceneEffect::zoomout, "zoomout"},
    {SceneEffect::zoomin, "zoomin"},
};

// The slides: where the incoming screen starts, in screen widths and
// heights, and whether the old screen moves out the other way. The
// incoming screen ends at (0, 0).
struct Slide {
    SceneEffect effect;
    double from_x, from_y;
    bool pushes;
};
constexpr Slide k_slides[] = {
    {SceneEffect::moveFromRight, 1, 0, true},  {SceneEffect::overFromRight, 1, 0, false},
    {SceneEffect::moveFromLeft, -1, 0, true},  {SceneEffect::overFromLeft, -1, 0, false},
    {SceneEffect::moveFromTop, 0, -1, true},   {SceneEffect::overFromTop, 0, -1, false},
    {SceneEffect::moveFromBottom, 0, 1, true}, {SceneEffect::overFromBottom, 0, 1, false},
};

const Slide* slide_of(SceneEffect effect) {
    for (const Slide& slide : k_slides)
        if (slide.effect == effect)
            return &slide;
    return nullptr;
}

} // namespace

std::optional<SceneEffect> scene_effect_named(std::string_view name) {
    for (const NamedEffect& e : k_effect_names)
        if (e.name == name)
            return e.effect;
    return std::nullopt;
}

std::string_view scene_effect_name(SceneEffect effect) {
    for (const NamedEffect& e : k_effect_names)
        if (e.effect == effect)
            return e.name;
    return {};
}

std::string text_form(const Json& value) {
    if (value.is_null())
        return "nil";
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    if (value.is_number()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.14g", value.get<double>());
        return buf;
    }
    return value.dump();
}

void register_module(const std::string& name, ModuleFactory factory) {
    registry()[name] = std::move(factory);
}
void unregister_module(const std::string& name) {
    registry().erase(name);
}
bool has_module(const std::string& name) {
    auto it = registry().find(name);
    return it != registry().end() && it->second;
}

std::vector<std::string> module_names() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : registry())
        if (factory)
            names.push_back(name);
    return names;
}

Director& load_director() {
    the_director() = std::make_unique<Director>();
    return *the_director();
}

Director& director() {
    if (!the_director())
        load_director();
    return *the_director();
}

bool director_loaded() {
    return static_cast<bool>(the_director());
}

void unload_director() {
    the_director().reset();
}

// ---- Layers ---------------------------------------------------------------

Director::Director() {
    const auto& m = Display::metrics();
    m_w = m.contentWidth;
    m_h = m.contentHeight;
    directorView = Group::create();
    directorView->name = "directorView";
    for (auto& layer : m_layers)
        layer = Group::create();
    m_layers[1]->x = m_w;
    m_shield = Display::newRect(m_layers[2].get(), -m_w, -m_h, 3 * m_w, 3 * m_h);
    m_shield->setFillColor(255, 255, 255);
    m_shield->alpha = 0.01;
    m_shield->isVisible = false;
    m_shield->name = "touch shield";
    m_shield->addTouchListener([](const TouchEvent&) { return true; });
    m_shield->addTapListener([](const TapEvent&) { return true; });
    reinsert_layers();
}

Director::~Director() {
    // The screens go first: their views and listeners belong to them.
    m_popup_module.reset();
    m_modules.clear();
    if (directorView)
        directorView->removeSelf();
}

Group& Director::layer(Layer which) const {
    return *m_layers[static_cast<int>(which) - 1];
}

void Director::reinsert_layers() {
    for (int i = 0; i < 5; ++i)
        directorView->insert(i + 1, m_layers[i]);
}

GroupPtr Director::replace_layer(Layer which) {
    auto& slot = m_layers[static_cast<int>(which) - 1];
    GroupPtr fresh = Group::create();
    if (which == Layer::shield && m_shield)
        fresh->insert(m_shield);
    slot->removeSelf();
    slot = fresh;
    reinsert_layers();
    return slot;
}

// ---- Settings and queries ---------------------------------------------------

void Director::changeFxTime(const Json& ms) {
    if (ms.is_number())
        m_fx_time = ms.get<double>();
}

void Director::changeSafeDelay(const Json& ms) {
    if (ms.is_number())
        m_safe_delay = ms.get<double>();
}

std::string Director::getCurrScene() const {
    if (m_changing && m_entering_name)
        return *m_entering_name;
    return m_current_name;
}

SceneModule* Director::module(const std::string& name) const {
    auto it = m_modules.find(name);
    return it == m_modules.end() ? nullptr : it->second.get();
}

// ---- Error alert ------------------------------------------------------------

void Director::error_alert(const std::string& text, AfterOk after_ok) {
    const std::string message = "Director ERROR: " + text;
    native::showAlert("Director Class - ERROR", message, {"OK"}, [message, after_ok](const Event&) {
        const std::string dashes(60, '-');
        console(dashes);
        console(message);
        console(dashes);
        if (after_ok == AfterOk::report)
            Runtime::get().report_error(message, "director");
        return true;
    });
}

// ---- Loading ------------------------------------------------------------------

std::unique_ptr<SceneModule> Director::make_module(const std::string& name, const char* kind) {
    std::unique_ptr<SceneModule> made;
    auto it = registry().find(name);
    if (it != registry().end() && it->second) {
        try {
            made = it->second();
        } catch (const std::exception& e) {
            dprnt(std::string("loading the ") + kind + " " + name + " failed: " + e.what());
        }
    }
    if (!made) {
        // Told once: for a screen, the one that asked stays (see
        // changeScene), so nothing more is raised.
        error_alert("Failed to load module '" + name +
                        "' - Please check if the file exists and it is correct.",
                    AfterOk::console_only);
        return nullptr;
    }
    made->m_module_name = name;
    return made;
}

SceneModule* Director::load_module(const std::string& name) {
    if (SceneModule* loaded = module(name))
        return loaded;
    std::unique_ptr<SceneModule> made = make_module(name, "module");
    if (!made)
        return nullptr;
    SceneModule* raw = made.get();
    m_modules[name] = std::move(made);
    return raw;
}

void Director::drop_module(const std::string& name) {
    if (name == "main")
        return;
    auto it = m_modules.find(name);
    if (it == m_modules.end())
        return;
    // Moved out first, so that a destructor that asks the manager finds
    // the module already gone.
    std::unique_ptr<SceneModule> gone = std::move(it->second);
    m_modules.erase(it);
    if (gone)
        gone->leaving();
}

bool Director::load_into_incoming(const std::string& name, const Json& params) {
    SceneModule* mod = load_module(name);
    if (!mod)
        return false;
    if (!mod->has_create()) {
        error_alert("Module '" + name + "' must have a new() function.", AfterOk::console_only);
        return false;
    }
    replace_layer(Layer::incoming)->x = m_w;
    ObjectPtr view;
    if (state().isSimulator) {
        // In the simulator an error inside a screen's entry operation stops
        // with its own report; the manager is made ready first.
        try {
            view = mod->create(params);
        } catch (...) {
            abandon();
            throw;
        }
    } else {
        try {
            view = mod->create(params);
        } catch (const std::exception& e) {
            Runtime::get().report_error(e.what(), "the entry operation of " + name);
            return false;
        } catch (...) {
            Runtime::get().report_error("unknown error", "the entry operation of " + name);
            return false;
        }
    }
    if (!view || view->kind() != DisplayObject::Kind::Group) {
        error_alert("Module '" + name + "' must return a display group.", AfterOk::console_only);
        return false;
    }
    layer(Layer::incoming).insert(view);
    m_incoming_view = view;
    m_incoming_name = name;
    return true;
}

// ---- Changes ------------------------------------------------------------------

bool Director::changeScene(const std::string& scene) {
    return changeScene(SceneChange{scene});
}

bool Director::changeScene(const SceneChange& change) {
    if (m_changing) {
        // A second request is dropped (a double tap gives one change), but
        // never the lock: a return to the app that the passcode rule takes
        // over can come while a change runs (the phone stopped it when the
        // app went away), and the screen that asked has taken itself down.
        if (change.scene == k_lock_scene && m_entering_name != change.scene)
            after_change([this, change] {
                if (m_current_name != change.scene)
                    changeScene(change);
            });
        return true;
    }
    m_changing = true;
    // What a failed change gives back.
    const std::optional<std::string> previous_before = m_previous_name;
    const Json marker_before = state().isReloadingCurrentScene;

    if (change.mark != SceneMark::keep) {
        // The marker holds for the change that passes it: a screen that
        // rebuilds itself keeps the previous scene of the screen it was
        // opened from, and the next ordinary change updates it again. Every
        // effect marks a change as well, moveFromLeft excepted (below).
        Json& marker = state().isReloadingCurrentScene;
        if (change.effect != SceneEffect::none)
            marker = std::string(scene_effect_name(change.effect));
        else if (change.mark == SceneMark::reload)
            marker = "";
        else
            marker = Json();
    }

    if (m_popup_name != "main") {
        m_changing = false;
        return true;
    }

    m_shield->isVisible = true;
    const Json& marker = state().isReloadingCurrentScene;
    if (m_previous_name != m_current_name && (marker.is_null() || marker == "moveFromLeft"))
        m_previous_name = m_current_name;

    const std::string& scene = change.scene;
    m_entering_name = scene;
    if (scene != m_current_name)
        if (SceneModule* leaving = module(m_current_name))
            leaving->leaving();

    if (core::AnalyticsClient* ga = core::services().googleAnalytics) {
        if (state().isDebug)
            dprnt("going to scene " + scene);
        if (scene != core::scenes::pelun)
            ga->logEvent(
                Json{{"hitType", "screenview"}, {"category", "Scene"}, {"screen", scene}, {"action", scene}});
    }

    const Json params = change.params && change.params->is_object() ? *change.params : Json::object();
    if (!load_into_incoming(scene, params)) {
        // The screen that asked stays as it was before the request: the
        // previous-scene rule as it stood, and, when it took itself down
        // for the change, built again with its module state.
        abandon();
        m_previous_name = previous_before;
        state().isReloadingCurrentScene = marker_before;
        if (scene != m_current_name)
            rebuild_current();
        return false;
    }
    run_effect(change);
    return true;
}

void Director::abandon() {
    // A module whose entry failed is not kept, so the next try starts afresh;
    // the current screen and its module stay untouched.
    if (m_entering_name && *m_entering_name != m_current_name)
        drop_module(*m_entering_name);
    replace_layer(Layer::incoming)->x = m_w;
    m_entering_name.reset();
    m_changing = false;
    m_shield->isVisible = false;
    run_after_change();
}

void Director::after_change(std::function<void()> fn) {
    if (!fn)
        return;
    if (!m_changing) {
        fn();
        return;
    }
    m_after_change.push_back(std::move(fn));
}

void Director::run_after_change() {
    if (m_after_change.empty())
        return;
    // Out of the swap or the failed request, on the loop's next turn; a
    // change that starts before then makes them wait for its end.
    after(1, [this, waiting = std::move(m_after_change)] {
        for (const auto& fn : waiting)
            after_change(fn);
    });
    m_after_change.clear();
}

void Director::rebuild_current() {
    SceneModule* mod = module(m_current_name);
    if (!mod || mod->standing())
        return;
    ObjectPtr view;
    try {
        view = mod->create(Json::object());
    } catch (const std::exception& e) {
        Runtime::get().report_error(e.what(), "the entry operation of " + m_current_name);
        return;
    } catch (...) {
        Runtime::get().report_error("unknown error", "the entry operation of " + m_current_name);
        return;
    }
    if (!view || view->kind() != DisplayObject::Kind::Group)
        return;
    // The old view (kept for the manager or already emptied) goes with its layer.
    replace_layer(Layer::current);
    layer(Layer::current).insert(view);
    m_current_view = view;
    for (const auto& strip : {state().iPhoneXBG, state().iPhoneXBGMonthRect, state().iPhoneXBGBottom})
        if (strip)
            strip->toFront();
}

void Director::after(double ms, std::function<void()> fn) {
    Runtime::get().perform_with_delay(ms, m_alive.guard()([fn = std::move(fn)](const Event&) { fn(); }));
}

void Director::move(GroupPtr target, double ms, std::vector<std::pair<Prop, double>> to,
                    std::function<void()> done) {
    TransitionParams p;
    p.time = ms;
    p.easing = Easing::linear;
    p.to = std::move(to);
    if (done)
        p.onComplete = m_alive.guard()(std::move(done));
    Runtime::get().transition_to(target, std::move(p));
}

void Director::run_effect(const SceneChange& change) {
    const double T = m_fx_time;
    const double W = m_w, H = m_h;
    GroupPtr in = m_layers[1];
    GroupPtr out = m_layers[0];
    auto done = [this] { swap(); };
    const SceneEffect fx = change.effect;

    if (const Slide* slide = slide_of(fx)) {
        in->x = slide->from_x * W;
        in->y = slide->from_y * H;
        if (slide->pushes)
            move(out, T, {{Prop::x, -slide->from_x * W}, {Prop::y, -slide->from_y * H}});
        move(in, T, {{Prop::x, 0}, {Prop::y, 0}}, done);
    } else if (fx == SceneEffect::crossfade) {
        in->x = 0;
        in->alpha = 0;
        move(in, 2 * T, {{Prop::alpha, 1}}, done);
    } else if (fx == SceneEffect::fade) {
        const Rgba c = change.fade_colour;
        ShapePtr cover = Display::newRect(m_layers[4].get(), -W, -H, 3 * W, 3 * H);
        cover->setFillColor(c.r, c.g, c.b);
        cover->alpha = 0;
        cover->name = "fade";
        GroupPtr effect_layer = m_layers[4];
        std::weak_ptr<ShapeObject> weak_cover = cover;
        TransitionParams rise;
        rise.time = T;
        const Guard guard = m_alive.guard();
        rise.to = {{Prop::alpha, 1}};
        rise.onComplete = guard([this, guard, in, weak_cover, T] {
            in->x = 0;
            TransitionParams fall;
            fall.time = T;
            fall.to = {{Prop::alpha, 0}};
            fall.onComplete = guard([this, weak_cover] {
                if (auto c = weak_cover.lock())
                    c->removeSelf();
                swap();
            });
            if (auto c = weak_cover.lock())
                Runtime::get().transition_to(c, std::move(fall));
            else
                swap();
        });
        Runtime::get().transition_to(cover, std::move(rise));
    } else if (fx == SceneEffect::flip) {
        in->x = W / 2;
        in->xScale = 0.001;
        move(out, T, {{Prop::xScale, 0.001}, {Prop::x, W / 2}}, [this, in, T] {
            move(in, T, {{Prop::xScale, 1}, {Prop::x, 0}}, [this] { swap(); });
        });
    } else if (fx == SceneEffect::downFlip) {
        in->x = W / 2;
        in->y = 0.15 * H;
        in->xScale = 0.001;
        in->yScale = 0.7;
        move(out, T, {{Prop::xScale, 0.7}, {Prop::yScale, 0.7}, {Prop::x, 0.15 * W}, {Prop::y, 0.15 * H}},
             [this, in, out, T, W, H] {
                 move(out, T, {{Prop::xScale, 0.001}, {Prop::x, W / 2}}, [this, in, T, W, H] {
                     move(in, T, {{Prop::x, 0.15 * W}, {Prop::xScale, 0.7}}, [this, in, T] {
                         move(in, T, {{Prop::xScale, 1}, {Prop::yScale, 1}, {Prop::x, 0}, {Prop::y, 0}},
                              [this] { swap(); });
                     });
                 });
             });
    } else if (fx == SceneEffect::zoomout) {
        in->x = state().lasttouch_x;
        in->y = state().lasttouch_y;
        in->xScale = in->yScale = 0.1;
        move(in, 400, {{Prop::x, 0}, {Prop::y, 0}, {Prop::xScale, 1}, {Prop::yScale, 1}}, done);
    } else if (fx == SceneEffect::zoomin) {
        in->x = 0;
        in->y = 0;
        in->xScale = in->yScale = 0.1;
        move(out, 1000,
             {{Prop::x, state().lasttouch_x},
              {Prop::y, state().lasttouch_y},
              {Prop::xScale, 1},
              {Prop::yScale, 1}},
             done);
    } else {
        after(m_safe_delay, done);
    }
}

void Director::swap() {
    // The old screen's view goes with its layer.
    GroupPtr old = m_layers[0];
    old->x = old->y = 0;
    old->xScale = old->yScale = 1;
    replace_layer(Layer::current);
    const std::string leaving = m_current_name;
    m_current_view.reset();
    if (leaving != m_incoming_name)
        drop_module(leaving);

    m_current_view = m_incoming_view;
    m_incoming_view.reset();
    if (m_current_view)
        layer(Layer::current).insert(m_current_view);
    m_current_name = m_entering_name.value_or(m_incoming_name);
    m_entering_name.reset();
    // The screen left is only covered when the new one goes back to it (it
    // is the previous scene); the renderer then keeps the copies of its
    // pictures for its return. A screen rebuilt in its own place stays the
    // same screen.
    if (leaving != m_current_name)
        platform::screen_changed(m_previous_name == leaving ? platform::ScreenLeft::covered
                                                            : platform::ScreenLeft::gone);

    GroupPtr in = m_layers[1];
    in->x = m_w;
    in->y = 0;
    in->xScale = in->yScale = 1;
    in->alpha = 1;

    m_changing = false;
    m_shield->isVisible = false;

    for (const auto& strip : {state().iPhoneXBG, state().iPhoneXBGMonthRect, state().iPhoneXBGBottom})
        if (strip)
            strip->toFront();
    run_after_change();
}

// ---- Pop-ups ------------------------------------------------------------------

std::optional<bool> Director::openPopUp(const Json& name, std::function<void()> onClose) {
    return openPopUp(Json::object(), name, std::move(onClose));
}

std::optional<bool> Director::openPopUp(const Json& params, const Json& name, std::function<void()> onClose) {
    if (!name.is_string()) {
        error_alert("Module name must be a string. moduleName = " + text_form(name));
        return false;
    }
    if (onClose)
        m_popup_close = std::move(onClose);
    const std::string popup = name.get<std::string>();
    if (popup == m_current_name || popup == m_incoming_name || popup == "main" ||
        (m_entering_name && popup == *m_entering_name))
        return std::nullopt;
    if (m_popup_name != "main") {
        error_alert("Could not load a popup inside a popup.");
        return false;
    }
    replace_layer(Layer::popup);
    m_popup_module.reset();
    m_popup_view.reset();

    std::unique_ptr<SceneModule> made = make_module(popup, "pop-up");
    if (!made)
        return false;
    if (!made->has_create()) {
        error_alert("Module '" + popup + "' must have a new() function.");
        return false;
    }
    ObjectPtr view;
    try {
        view = made->create(params.is_object() ? params : Json::object());
    } catch (const std::exception& e) {
        error_alert("Failed to open the pop-up '" + popup + "': " + e.what());
        return false;
    }
    if (!view || view->kind() != DisplayObject::Kind::Group) {
        error_alert("Pop-up '" + popup + "' must return a display group.");
        return false;
    }
    layer(Layer::popup).insert(view);
    m_popup_view = view;
    m_popup_module = std::move(made);
    m_popup_name = popup;
    m_shield->isVisible = true;
    return true;
}

bool Director::closePopUp() {
    if (m_popup_name == "main")
        return true;
    replace_layer(Layer::popup);
    m_popup_view.reset();
    m_popup_module.reset();
    m_popup_name = "main";
    m_shield->isVisible = false;
    if (m_popup_close) {
        auto callback = m_popup_close;
        callback();
    }
    return true;
}

} // namespace app
