/*
 * Image buttons with a pressed look and press and release handlers.
 */
#include "ui/button.h"

#include "ui/kit.h"

#include <memory>

namespace ui {

using namespace platform;

namespace {

// Both pictures of a button go through here and end up at 0, 0 of the group, so that one exactly
// replaces the other when the look changes.
ImagePtr make_picture(Group* into, const std::string& file, double w, double h) {
    auto img = Display::newImageRect(into, file, Folder::Resource, w, h);
    img->x = 0;
    img->y = 0;
    return img;
}

// Finds the pictures by their place in the group, so the normal one must be created first and the
// pressed one second. A button without a pressed picture is left as it is, since hiding its only
// picture would make it vanish.
void show_pressed(Group& button, bool pressed) {
    auto normal = button.child(1);
    auto over = button.child(2);
    if (!over)
        return;
    over->isVisible = pressed;
    if (normal)
        normal->isVisible = !pressed;
}

} // namespace

// No separate flag is kept: the visibility of the second child is the state. A button without a
// pressed picture therefore reports false even while a finger is on it.
bool button_pressed(const Group& button) {
    auto over = button.child(2);
    return over && over->isVisible;
}

GroupPtr newImageButton(const ButtonOptions& options) {
    auto button = Display::newGroup(options.parent);
    make_picture(button.get(), options.defaultFile, options.width, options.height);
    if (!options.overFile.empty()) {
        auto over = make_picture(button.get(), options.overFile, options.width, options.height);
        over->isVisible = false;
    }
    // The listener belongs to the button, so a strong pointer in it would form a cycle and keep
    // the button alive.
    std::weak_ptr<Group> weak = button;
    // The handlers are copied because the listener outlives this call and the caller's options may
    // not.
    auto on_press = options.onPress;
    auto on_release = options.onRelease;
    button->addTouchListener([weak, on_press, on_release](const TouchEvent& e) {
        auto self = weak.lock();
        if (!self || self->removed())
            return true;
        bool inside = self->contentBounds().contains(e.x, e.y);
        switch (e.phase) {
        case TouchPhase::began:
            Display::setFocus(self, e.id);
            show_pressed(*self, true);
            if (on_press)
                on_press(e);
            break;
        case TouchPhase::moved:
            // Only a touch that began on this button has its focus, so a finger sliding in from
            // elsewhere does not switch the look.
            if (Display::focus(e.id) == self)
                show_pressed(*self, inside);
            break;
        case TouchPhase::ended:
        case TouchPhase::cancelled:
            if (Display::focus(e.id) != self)
                break;
            // The focus is given back and the normal look restored for a cancelled touch too; only
            // the release handler is kept for a real lift over the button.
            Display::setFocus(nullptr, e.id);
            show_pressed(*self, false);
            // The handler may remove the button (screens change scene from
            // it), so nothing of the button is used after it.
            if (e.phase == TouchPhase::ended && inside && on_release)
                on_release(e);
            break;
        }
        return true;
    });
    return button;
}

} // namespace ui
