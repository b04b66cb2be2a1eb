/*
 * The scene manager `director`: owns the one view in which every screen is
 * shown and performs every change from one screen to the next.
 *
 * Screens are modules named by their scene names. A module is made from the
 * factory registered under its name when it is first needed and kept while
 * it is current; its entry operation `create` (the module's `new`) builds and
 * returns the screen's view. When another screen is entered, the old view is
 * destroyed and the old module dropped, so the next entry of that screen
 * starts from a fresh module; a screen that changes to itself keeps its
 * module and the values it holds. A name without a factory fails to load and
 * shows the manager's error alert.
 *
 * The view `directorView` holds five layers, bottom to top: the current
 * screen, the incoming screen (parked at x = W between changes), the touch
 * shield (shown while a change runs or a pop-up is open), the pop-up layer
 * and the effect layer. A change request that arrives while a change runs is
 * dropped, except one for the passcode lock screen, which follows once the
 * change has ended. Effects run as transitions on the runtime's clock.
 *
 * A change is asked for by name alone, or with a SceneChange record: the
 * effect, the reload mark of a screen that rebuilds itself, the fade colour
 * and the params of the entry operation. Effect names as text (scripts,
 * links from the server) become a SceneEffect through scene_effect_named.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

using platform::Json;

// A module that the scene manager loads by name: a screen or a pop-up.
class SceneModule {
  public:
    virtual ~SceneModule() = default;
    // False for a module without an entry operation.
    virtual bool has_create() const { return true; }
    // The entry operation `new(params)`: builds the view and returns it; it
    // must be a display group.
    virtual platform::ObjectPtr create(const Json& params) = 0;
    // False once the screen has taken itself down (its view or its
    // listeners) for a change; when that change fails, the manager builds
    // the screen again so that it keeps working.
    virtual bool standing() const { return true; }
    // Called when a change from this screen to another one starts (the lock
    // screen taking over included) and when the manager drops the module
    // during the run; not for a screen that rebuilds itself, nor when the
    // manager itself goes at the end.
    virtual void leaving() {}
    // The name the module was loaded under.
    const std::string& module_name() const { return m_module_name; }

  private:
    friend class Director;
    std::string m_module_name;
};

using ModuleFactory = std::function<std::unique_ptr<SceneModule>()>;

// The effects of a change. The slides move the incoming screen in from one
// side, pushing the old one out ("move") or covering it ("over").
enum class SceneEffect {
    none, // the swap after the safe delay
    moveFromRight,
    overFromRight,
    moveFromLeft,
    overFromLeft,
    moveFromTop,
    overFromTop,
    moveFromBottom,
    overFromBottom,
    crossfade,
    fade,
    flip,
    downFlip,
    zoomout,
    zoomin,
};

// The effect of that name ("moveFromLeft", ...); nothing for any other text.
std::optional<SceneEffect> scene_effect_named(std::string_view name);
// The name of an effect; the empty text for none.
std::string_view scene_effect_name(SceneEffect effect);

// How a change treats the previous-scene name.
enum class SceneMark {
    plain,  // the previous scene becomes the one that was current
    reload, // a screen rebuilding itself: the previous scene stays
    keep,   // the reload marker stays as the last change left it
};

// One change of screen.
struct SceneChange {
    std::string scene;
    SceneEffect effect = SceneEffect::none;
    // Any effect but moveFromLeft counts as a reload mark as well.
    SceneMark mark = SceneMark::plain;
    // The colour that "fade" goes through.
    platform::Rgba fade_colour{0, 0, 0, 255};
    // Handed to the entry operation: the values that the screen which asks
    // gives the one that opens.
    std::optional<Json> params = std::nullopt;
};

// The modules the app can load, by name. Registering a name again replaces
// its factory. A factory that throws or returns nothing fails to load.
void register_module(const std::string& name, ModuleFactory factory);
void unregister_module(const std::string& name);
bool has_module(const std::string& name);
// The names of every registered module, sorted.
std::vector<std::string> module_names();
// Registers a module type under a name.
template <typename T> void register_scene(const std::string& name) {
    register_module(name, [] { return std::make_unique<T>(); });
}

class Director {
  public:
    enum class Layer { current = 1, incoming, shield, popup, effect };

    // Makes the view with its layers; W and H are the content size now.
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The manager's operations.
    void changeFxTime(const Json& ms);
    void changeSafeDelay(const Json& ms);
    std::string getCurrScene() const;
    std::string getNextScene() const { return m_incoming_name; }
    std::optional<std::string> getPrevScene() const { return m_previous_name; }
    // Changes to the named screen without effect, or as the record says.
    // False when the change failed (told in the manager's error alert).
    bool changeScene(const std::string& scene);
    bool changeScene(const SceneChange& change);
    // (module name, close callback), or with params first. Nothing (no
    // result) when the name is the current or incoming scene or "main".
    std::optional<bool> openPopUp(const Json& name, std::function<void()> onClose = {});
    std::optional<bool> openPopUp(const Json& params, const Json& name, std::function<void()> onClose);
    bool closePopUp();
    // Runs fn once no change runs: at once between changes, else 1 ms after
    // the change under way has ended (by its swap, or abandoned). What a
    // change request would do in the middle of a change (dropped) can wait
    // for its end this way.
    void after_change(std::function<void()> fn);

    platform::GroupPtr directorView;

    // What tests and the driver look at.
    bool changing() const { return m_changing; }
    const std::string& popup_name() const { return m_popup_name; }
    platform::Group& layer(Layer which) const;
    platform::ShapePtr shield() const { return m_shield; }
    SceneModule* module(const std::string& name) const;
    SceneModule* current_module() const { return module(m_current_name); }
    platform::ObjectPtr current_view() const { return m_current_view; }
    double fx_time() const { return m_fx_time; }
    double safe_delay() const { return m_safe_delay; }
    double width() const { return m_w; }
    double height() const { return m_h; }

  private:
    // What the OK of an error alert does besides writing the console: raise
    // the message as an unhandled error, or nothing more (a failed change,
    // which leaves the previous screen working).
    enum class AfterOk { report, console_only };

    void reinsert_layers();
    platform::GroupPtr replace_layer(Layer which);
    void error_alert(const std::string& text, AfterOk after_ok = AfterOk::report);
    bool load_into_incoming(const std::string& name, const Json& params);
    SceneModule* load_module(const std::string& name);
    std::unique_ptr<SceneModule> make_module(const std::string& name, const char* kind);
    void run_effect(const SceneChange& change);
    void after(double ms, std::function<void()> fn);
    void move(platform::GroupPtr layer, double ms, std::vector<std::pair<platform::Prop, double>> to,
              std::function<void()> done = {});
    void swap();
    void abandon();
    void rebuild_current();
    void drop_module(const std::string& name);
    void run_after_change();

    double m_w = 768, m_h = 1024;
    platform::GroupPtr m_layers[5];
    platform::ShapePtr m_shield;

    std::string m_current_name = "main";
    std::string m_incoming_name = "main";
    std::optional<std::string> m_entering_name;
    std::optional<std::string> m_previous_name;
    std::string m_popup_name = "main";
    platform::ObjectPtr m_current_view, m_incoming_view, m_popup_view;
    bool m_changing = false;
    double m_fx_time = 200;
    double m_safe_delay = 100;
    std::function<void()> m_popup_close;
    std::vector<std::function<void()>> m_after_change;

    std::map<std::string, std::unique_ptr<SceneModule>> m_modules;
    std::unique_ptr<SceneModule> m_popup_module;
    // Timers and transition callbacks go through its guard, so none of them
    // reaches a manager that is gone.
    platform::Liveness m_alive;
};

// The app's scene manager; the start-up loads it (load_director) and it
// lives for the whole run.
Director& director();
Director& load_director();
bool director_loaded();
void unload_director();

// The text form of a loose argument, for messages ("nil" for none).
std::string text_form(const Json& value);

} // namespace app
