/*
 * The shape every screen follows. A screen derives from Scene, names its
 * title and parent and fills in its content; the base builds the rest in the
 * fixed order of every screen (background, title bar, content, listeners)
 * and provides the screen's own operations:
 *
 *   removeall(reason)   removes the listeners and, unless told otherwise, the view
 *   cleanGroups(group)  destroys a group with everything in it
 *   onKeyEvent(event)   Android back and menu keys, registered only in back-key mode
 *   onSystemEvent(e)    suspend: the exit work; resume: the lock screen when
 *                       the passcode rule holds
 *   onResize(event)     rebuilds the same screen 50 ms later
 *   backBtnRelease()    leaves for the parent screen
 *
 * Leaving is always two steps: the screen removes itself, then it asks the
 * scene manager for the next screen from a 1 ms timer, so that the change
 * starts after the current handler has returned. The change to the lock
 * screen on resume is made at once, after the listeners are removed.
 *
 * Alert answers, network answers and timers can come after the screen is
 * gone: a screen hands them out wrapped with while_alive(fn), or makes them
 * with after(ms, fn), and they then reach nothing once its module is
 * dropped. A question of the screen (an alert whose answer acts on it) is
 * asked with ask(): it goes when the screen is left for another one, the
 * lock screen taking over on a return included, so that no question stays
 * over another screen with an answer that would do nothing.
 */
#pragma once

#include "app/director.h"
#include "core/scenes.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/runtime/event.h"
#include "platform/runtime/guard.h"
#include "ui/navbar.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class RemoveReason {
    full,            // listeners and view
    comefromsuspend, // the system listener stays, so the screen hears the resume
    noclean,         // listeners only; the view stays for the scene manager (where honoured)
    nocleanskip,     // passed by the size-change rebuild; a full removal
};

class Scene : public SceneModule {
  public:
    ~Scene() override;

    // The guard of this screen: alive as long as its module is loaded. The
    // parts a screen is built from keep a copy for their late callbacks.
    platform::Guard guard() const { return m_alive.guard(); }
    // fn wrapped so that it runs only while this screen's module is alive;
    // every alert answer, network answer and timer of a screen goes through it.
    template <typename Fn> auto while_alive(Fn fn) const { return guard()(std::move(fn)); }

    // The entry operation: builds the screen and returns its group.
    platform::ObjectPtr create(const Json& params) final;
    // The screen stands while its view and its system listener are there.
    bool standing() const override { return m_view && m_system_listener != 0; }
    // A screen that is left for another one closes its open questions.
    void leaving() override { close_questions(); }

    virtual void removeall(RemoveReason reason = RemoveReason::full);
    virtual void cleanGroups(const platform::GroupPtr& group);
    virtual bool onKeyEvent(const platform::Event& event);
    virtual void onSystemEvent(const platform::Event& event);
    virtual void onResize(const platform::Event& event);
    virtual void backBtnRelease();

    // Asks a question of this screen in a native alert. on_answer gets the
    // alert's "completion" event (a button, or the user's cancel) while the
    // screen is loaded. The question is closed, without an answer, as soon as
    // a change to another screen starts (whatever asked for it: a way out,
    // the lock screen taking over on a return) or the screen is dropped; it
    // stays over a screen that rebuilds itself. The user asks again on the
    // next visit.
    platform::native::AlertId ask(const std::string& title, const std::string& message,
                                  const std::vector<std::string>& buttons,
                                  std::function<void(const platform::Event&)> on_answer);
    // The questions of this screen that are still open.
    const std::vector<platform::native::AlertId>& open_questions() const { return m_questions; }

    // Removes the screen and changes to the named screen after 1 ms.
    void gotoscene(const std::string& name);
    void gotocalendar(const std::string& name) { gotoscene(name); }

    const std::string& scene_name() const { return module_name(); }
    // The screen's group while it is built; null after its removal.
    platform::GroupPtr view() const { return m_view; }
    // The text-size factor of the screen: pixel height / pixel width / 1.5.
    double font_resize() const { return m_font_resize; }

    // What the tests look at.
    bool has_key_listener() const { return m_key_listener != 0; }
    bool has_system_listener() const { return m_system_listener != 0; }
    bool has_resize_listener() const { return m_resize_listener != 0; }
    int builds() const { return m_builds; }

  protected:
    // ---- What each screen fills in ------------------------------------------
    // What a screen settles before anything is drawn, such as the theme that
    // its colours come from.
    virtual void prepare(const Json& /*params*/) {}
    // The screen's own content, on top of the background and title bar.
    virtual void build(platform::Group& view, const Json& params) = 0;
    // The title in the bar; no bar when it is empty.
    virtual std::string title() const { return {}; }
    // The icon beside the title in the modern theme.
    virtual std::string title_icon() const { return {}; }
    // False for an icon in its own colours (a brand's picture).
    virtual bool title_icon_tinted() const { return true; }
    // The title icon's width as a share of its height (`titleIconSize`).
    virtual double title_icon_width() const { return 1; }
    // Where the back arrow and the back key lead.
    virtual std::string parent_scene() const { return core::scenes::pelun; }
    // Where the menu key leads.
    virtual std::string menu_scene() const { return core::scenes::prefs; }
    // What a tap on the title bar does; the bar swallows the tap either way.
    virtual void title_tapped() {}
    // The back control's picture in the classic looks.
    virtual std::string back_image() const;
    // The screen's own part of removeall: close its web views, cancel its list
    // views. The base cancels the timers made with after().
    virtual void on_remove(RemoveReason) {}
    // Screens that honour "noclean" keep their view for the scene manager.
    virtual bool honours_noclean() const { return false; }
    // The lock screen cannot be rebuilt and keeps an empty size handler.
    virtual bool rebuilds_on_resize() const { return true; }
    // A few screens register no size handler at all.
    virtual bool listens_for_resize() const { return true; }

    // A title bar and its back control in both looks: in the classic looks
    // the theme's bar with the title and a back picture at its left end; in
    // the modern theme a title block over the left third of the bar, with
    // the title, an icon beside it and the back arrow in its corner. The
    // base draws the one that title() and the members after it describe
    // before the screen's content; a screen that wants its bar over its
    // content draws it from build. A few screens keep the older look: the
    // classic bar in every theme, the modern one included.
    enum class TitleLook {
        theme,
        classic,
    };
    // Where the back control of the classic bar in every theme stands.
    enum class BackPlace {
        // 60 in from the visible left edge on the bar's middle.
        sixty_in,
        // Where the theme's classic look places it.
        classic_corner,
    };
    enum class IconPlace {
        // Half an icon size clear of the block, also for a wide icon.
        clear_of_block,
        // Its centre one icon size right of the block, whatever its width.
        one_size_right,
    };
    struct TitleBar {
        std::string text;
        // The modern theme's icon beside the title block (a resource file;
        // none when empty), its width as a share of its height, whether it
        // takes the block's colour and where it stands.
        std::string icon;
        double icon_width = 1;
        bool icon_tinted = true;
        IconPlace icon_place = IconPlace::clear_of_block;
        // The back control's picture in the classic looks.
        std::string back_image;
        // A tap on the bar; the bar swallows the tap either way.
        std::function<void()> on_title;
        // The name of the title in the modern theme's block.
        std::string title_name;
        // The older look in every theme: what the screen changes on the
        // bar (its back picture is back_image) and where its back stands.
        TitleLook look = TitleLook::theme;
        ui::navbar::ClassicLook classic;
        BackPlace back_place = BackPlace::sixty_in;
    };
    void add_title_bar(platform::Group& view, const TitleBar& bar);

    // A one-shot timer of the screen, cancelled by removeall and kept to its guard:
    // it never reaches a screen that is gone.
    platform::TimerId after(double ms, std::function<void()> fn);
    // Removes the key, size-change and system listeners.
    void remove_listeners();
    // Runs fn (while the screen is loaded) at once, or, while a change of
    // scene runs, once it has ended: a change asked for in the middle of
    // another is dropped, so a rebuild for a new size waits.
    void when_no_change_runs(std::function<void()> fn);
    // True for a resume that the passcode lock takes over: the lock screen
    // replaces this screen without passing through its ways out.
    bool lock_takes_over(const platform::Event& event) const;

  private:
    void add_title(platform::Group& view);
    void add_classic_bar(platform::Group& view, const TitleBar& bar);
    static void place_in_classic_corner(platform::DisplayObject& arrow);
    void close_questions();

    platform::GroupPtr m_view;
    double m_font_resize = 1;
    platform::ListenerId m_resize_listener = 0;
    platform::ListenerId m_key_listener = 0;
    platform::ListenerId m_system_listener = 0;
    std::vector<platform::TimerId> m_timers;
    std::vector<platform::native::AlertId> m_questions;
    int m_builds = 0;
    platform::Liveness m_alive;
};

// Asks the scene manager for a scene after 1 ms, out of the current handler.
void change_scene_soon(const std::string& name);
void change_scene_soon(SceneChange change);

// A plain screen that shows its name as title and a line of text; tests and
// the app register it for screens that are not built yet.
class PlaceholderScene : public Scene {
  public:
    explicit PlaceholderScene(std::string text = {}, std::string parent = core::scenes::pelun)
        : m_text(std::move(text)), m_parent(std::move(parent)) {}

  protected:
    void build(platform::Group& view, const Json& params) override;
    std::string title() const override { return scene_name(); }
    std::string parent_scene() const override { return m_parent; }

  private:
    std::string m_text;
    std::string m_parent;
};

// Registers placeholder screens under the names given.
void register_placeholders(const std::vector<std::string>& names);

} // namespace app
