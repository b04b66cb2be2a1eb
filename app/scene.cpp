/*
 * The common part of every screen: the order in which a screen is built,
 * its listeners, and how it leaves, rebuilds itself and reacts to suspend
 * and resume.
 */
#include "app/scene.h"

#include "app/services.h"
#include "app/state.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/theme.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"
#include "ui/navbar.h"

#include <algorithm>
#include <cmath>

namespace app {

using namespace platform;

void change_scene_soon(const std::string& name) {
    change_scene_soon(SceneChange{name});
}

void change_scene_soon(SceneChange change) {
    Runtime::get().perform_with_delay(
        1, [change = std::move(change)](const Event&) { director().changeScene(change); });
}

Scene::~Scene() {
    // A screen that is dropped while its listeners are still registered
    // must not be reached by them any more. (Its questions were closed when
    // the scene manager dropped it.)
    remove_listeners();
    for (TimerId id : m_timers)
        Runtime::get().cancel_timer(id);
}

TimerId Scene::after(double ms, std::function<void()> fn) {
    TimerId id =
        Runtime::get().perform_with_delay(ms, while_alive([fn = std::move(fn)](const Event&) { fn(); }));
    m_timers.push_back(id);
    return id;
}

void Scene::remove_listeners() {
    Runtime& rt = Runtime::get();
    for (ListenerId* id : {&m_resize_listener, &m_key_listener, &m_system_listener}) {
        if (*id)
            rt.remove_listener(*id);
        *id = 0;
    }
}

ObjectPtr Scene::create(const Json& params) {
    const DisplayMetrics& m = Display::metrics();
    ++m_builds;
    prepare(params);
    // 1. The texture memory in use (the renderer keeps no count of its own).
    console("Texture Memory (GamePlay): 0");

    // 2. The group and the text-size factor.
    m_view = Display::newGroup();
    m_view->name = scene_name();
    m_font_resize = static_cast<double>(m.pixelHeight) / m.pixelWidth / 1.5;

    // 3. Size changes rebuild the screen.
    if (m_resize_listener)
        Runtime::get().remove_listener(m_resize_listener);
    m_resize_listener = 0;
    if (listens_for_resize())
        m_resize_listener = Runtime::get().add_listener("resize", while_alive([this](const Event& e) {
                                                            onResize(e);
                                                            return false;
                                                        }));

    // 4. The page background.
    auto background = Display::newRect(m_view.get(), 0, 0, m.contentWidth, m.contentHeight - m.screenOriginY);
    ui::fill_with(*background, core::theme().listpageback);
    background->name = "background";

    // 5. Title bar and back arrow.
    add_title(*m_view);

    // 6. The screen's own content.
    build(*m_view, params);

    // 7. Keys only in back-key mode; system events always. The screen is
    // built while the change to it still runs: a key in that time is taken
    // and does nothing, as the touch shield takes touches, since a change
    // that it asked for would be dropped and leave the screen taken down.
    if (m_key_listener)
        Runtime::get().remove_listener(m_key_listener);
    m_key_listener = 0;
    if (state().androidbackbutton == 1)
        m_key_listener = Runtime::get().add_listener("key", while_alive([this](const Event& e) {
                                                         if (director_loaded() && director().changing())
                                                             return true;
                                                         return onKeyEvent(e);
                                                     }));
    if (m_system_listener)
        Runtime::get().remove_listener(m_system_listener);
    m_system_listener = Runtime::get().add_listener("system", while_alive([this](const Event& e) {
                                                        onSystemEvent(e);
                                                        return false;
                                                    }));
    return m_view;
}

void Scene::add_title(Group& view) {
    TitleBar bar;
    bar.text = title();
    if (bar.text.empty())
        return;
    bar.icon = title_icon();
    bar.icon_width = title_icon_width();
    bar.icon_tinted = title_icon_tinted();
    bar.back_image = back_image();
    bar.on_title = [this] { title_tapped(); };
    add_title_bar(view, bar);
}

void Scene::add_title_bar(Group& view, const TitleBar& bar) {
    const std::string& text = bar.text;
    auto release = [this](const TouchEvent&) { backBtnRelease(); };
    if (bar.look == TitleLook::classic) {
        add_classic_bar(view, bar);
        return;
    }
    const bool modern = core::prefs().acttheme == core::globals().derirThemeID;
    ui::NavTapHandler tap;
    if (bar.on_title)
        tap = while_alive([fn = bar.on_title](const ui::NavTap&) { fn(); });
    ui::navbar::create(view, modern ? std::string() : text, tap);
    if (!modern) {
        ui::ButtonOptions options;
        options.parent = &view;
        options.defaultFile = bar.back_image;
        options.onRelease = [release](const TouchEvent& e) {
            release(e);
            return true;
        };
        GroupPtr arrow = ui::newImageButton(options);
        place_in_classic_corner(*arrow);
        arrow->name = "back";
        return;
    }
    // The modern theme: a title block over the left third of the bar, from
    // the bar's top and as high as the bar (101 units); the title sits 10
    // below the block's centre, clear of the back arrow in its corner.
    const double block_w = ui::visible_width() / 3;
    const double block_h = 101;
    const double bar_y = block_h / 2 + 10;
    auto block = Display::newRect(&view, ui::min_vis_x(), 0, block_w, block_h);
    ui::fill_with(*block, ui::derir().titleRect);
    block->name = "title block";
    TextOptions options;
    options.text = text;
    options.font = state().systemFontBold;
    // The title bar's own size and colour role, as on every other bar.
    options.fontSize = ui::navbar::title_size();
    TextPtr label = Display::newText(&view, options);
    ui::fill_with(*label, ui::derir().navHeaderTitle);
    if (label->width() > block_w * 0.95 && label->width() > 0) {
        const double factor = block_w * 0.95 / label->width();
        label->xScale = label->yScale = factor;
    }
    label->x = ui::min_vis_x() + block_w / 2;
    label->y = bar_y;
    if (!bar.title_name.empty())
        label->name = bar.title_name;
    if (!bar.icon.empty()) {
        const double size = state().titleIconSize;
        const double icon_w = size * bar.icon_width;
        ImagePtr icon = Display::newImageRect(&view, bar.icon, Folder::Resource, icon_w, size);
        icon->x = bar.icon_place == IconPlace::clear_of_block
                      ? ui::min_vis_x() + block_w + icon_w / 2 + size / 2
                      : ui::min_vis_x() + block_w + size;
        icon->y = block_h / 2;
        // The flat pictures are single-coloured; they take the tab's colour.
        if (bar.icon_tinted)
            ui::fill_with(*icon, ui::derir().titleRect);
        icon->name = "title icon";
    }
    ui::backButton::create(view, *block, release);
}

void Scene::add_classic_bar(Group& view, const TitleBar& bar) {
    ui::navbar::ClassicLook look = bar.classic;
    if (!bar.back_image.empty())
        look.back_image = bar.back_image;
    std::function<bool(const TouchEvent&)> on_bar = [](const TouchEvent&) { return true; };
    if (bar.on_title)
        on_bar = while_alive([fn = bar.on_title](const TouchEvent&) {
            fn();
            return true;
        });
    const ui::navbar::ClassicBar drawn = ui::navbar::create_classic(
        view, bar.text, state().systemFontBold, on_bar,
        [this](const TouchEvent&) {
            backBtnRelease();
            return true;
        },
        look);
    if (bar.back_place == BackPlace::classic_corner)
        place_in_classic_corner(*drawn.back);
}

void Scene::place_in_classic_corner(DisplayObject& arrow) {
    // Half its width plus its width less 95 from the left, 5 below the
    // bar's middle, as every screen of the classic look places it.
    const double w = arrow.width();
    arrow.x = ui::min_vis_x() + std::floor(w / 2) + w - 95;
    arrow.y = ui::kit().movenavbarfromtop + 5;
}

std::string Scene::back_image() const {
    return core::theme().listbackbtn;
}

void Scene::cleanGroups(const GroupPtr& group) {
    if (!group)
        return;
    while (group->numChildren() > 0) {
        ObjectPtr last = group->child(group->numChildren());
        if (last->kind() == DisplayObject::Kind::Group)
            cleanGroups(std::static_pointer_cast<Group>(last));
        else
            last->removeSelf();
        if (group->numChildren() > 0 && group->child(group->numChildren()) == last)
            group->remove(last); // a child that would not leave
    }
    group->removeSelf();
}

native::AlertId Scene::ask(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons,
                           std::function<void(const Event&)> on_answer) {
    auto id = std::make_shared<native::AlertId>(0);
    *id = native::showAlert(title, message, buttons,
                            while_alive([this, id, on_answer = std::move(on_answer)](const Event& e) {
                                // A question that the screen closed itself
                                // on its way out passes nothing on.
                                auto open = std::find(m_questions.begin(), m_questions.end(), *id);
                                if (open == m_questions.end())
                                    return true;
                                m_questions.erase(open);
                                if (on_answer)
                                    on_answer(e);
                                return true;
                            }));
    m_questions.push_back(*id);
    return *id;
}

void Scene::close_questions() {
    // Forgotten first, so that the close reaches no answer.
    const std::vector<native::AlertId> open = std::move(m_questions);
    m_questions.clear();
    for (native::AlertId id : open)
        native::cancelAlert(id);
}

void Scene::removeall(RemoveReason reason) {
    Runtime& rt = Runtime::get();
    if (m_resize_listener)
        rt.remove_listener(m_resize_listener);
    m_resize_listener = 0;
    on_remove(reason);
    for (TimerId id : m_timers)
        rt.cancel_timer(id);
    m_timers.clear();
    if (!(reason == RemoveReason::noclean && honours_noclean())) {
        cleanGroups(m_view);
        m_view.reset();
    }
    if (m_key_listener)
        rt.remove_listener(m_key_listener);
    m_key_listener = 0;
    if (reason != RemoveReason::comefromsuspend) {
        if (m_system_listener)
            rt.remove_listener(m_system_listener);
        m_system_listener = 0;
    }
}

bool Scene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key == "menu") {
        removeall();
        change_scene_soon(menu_scene());
        return true;
    }
    if (key == "back" || (state().isSimulator && key == "end")) {
        removeall();
        change_scene_soon(parent_scene());
        return true;
    }
    return false;
}

void Scene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        shell_host().dowhenappexit();
    } else if (lock_takes_over(event)) {
        remove_listeners();
        director().changeScene(core::scenes::getpassword);
    }
}

bool Scene::lock_takes_over(const Event& event) const {
    if (event.text("type") != "applicationResume")
        return false;
    return shell_host().shouldShowPasswordScreen(scene_name());
}

void Scene::onResize(const Event&) {
    if (!rebuilds_on_resize())
        return;
    if (m_resize_listener)
        Runtime::get().remove_listener(m_resize_listener);
    m_resize_listener = 0;
    // The rebuild timer is the screen's own, but removeall must not cancel
    // it from inside; it is therefore a plain runtime timer with the
    // screen's guard.
    Runtime::get().perform_with_delay(50, while_alive([this](const Event&) {
                                          when_no_change_runs([this] {
                                              const std::string name = scene_name();
                                              removeall(RemoveReason::nocleanskip);
                                              director().changeScene(name);
                                          });
                                      }));
}

void Scene::when_no_change_runs(std::function<void()> fn) {
    // A screen that turns in the frame in which it opens would take itself
    // down and ask for a change that the change under way drops: it would
    // stay blank and deaf. It waits for that change's end instead.
    director().after_change(while_alive(std::move(fn)));
}

void Scene::backBtnRelease() {
    gotoscene(parent_scene());
}

void Scene::gotoscene(const std::string& name) {
    removeall();
    change_scene_soon(name);
}

// ---- Placeholder screens ---------------------------------------------------

void PlaceholderScene::build(Group& view, const Json&) {
    TextOptions options;
    options.text = m_text.empty() ? scene_name() : m_text;
    options.fontSize = 36;
    options.align = TextAlign::center;
    TextPtr t = Display::newText(&view, options);
    t->x = Display::metrics().contentWidth / 2;
    t->y = Display::metrics().contentHeight / 2;
    t->setTextColor(255, 255, 255);
    t->name = "placeholder";
}

void register_placeholders(const std::vector<std::string>& names) {
    for (const auto& name : names)
        register_module(name, [] { return std::make_unique<PlaceholderScene>(); });
}

} // namespace app
