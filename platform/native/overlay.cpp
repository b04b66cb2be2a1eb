/*
 * The native overlay: one group kept as the topmost child of the stage,
 * with a layer for the native views, one for the activity indicator and one
 * for the alerts, and the runtime listeners that keep it on top and pass
 * keys to the alert and the focused text field.
 */
#include "platform/native/overlay.h"

#include "platform/native/native.h"

#include <array>

namespace platform::native::detail {

namespace {

struct OverlayState {
    std::weak_ptr<Group> root;
    std::array<std::weak_ptr<Group>, 3> layers;
    ListenerId frame_listener = 0;
    ListenerId key_listener = 0;
    ListenerId resize_listener = 0;
};

OverlayState& state() {
    static OverlayState s;
    return s;
}

const char* const k_layer_names[] = {"native views", "native indicator", "native alerts"};

} // namespace

Group& layer(Layer which) {
    auto& s = state();
    GroupPtr root = s.root.lock();
    if (!root || root->removed() || root->parent() != &Display::stage()) {
        if (root && !root->removed())
            root->removeSelf();
        root = Display::newGroup(nullptr);
        root->name = "native overlay";
        for (std::size_t i = 0; i < s.layers.size(); ++i) {
            GroupPtr g = Display::newGroup(root.get());
            g->name = k_layer_names[i];
            s.layers[i] = g;
        }
        s.root = root;
        ensure_listeners();
    }
    raise_overlay();
    auto index = static_cast<std::size_t>(which);
    GroupPtr g = s.layers[index].lock();
    if (!g || g->removed() || g->parent() != root.get()) {
        // Someone removed a layer by hand: make it again, in its place.
        g = Display::newGroup(nullptr);
        g->name = k_layer_names[index];
        root->insert(static_cast<int>(index) + 1, g);
        s.layers[index] = g;
    }
    return *g;
}

void raise_overlay() {
    GroupPtr root = state().root.lock();
    if (!root || root->removed() || root->parent() != &Display::stage())
        return;
    const Group& stage = Display::stage();
    if (stage.numChildren() > 0 && stage.child(stage.numChildren()).get() != root.get())
        root->toFront();
}

void ensure_listeners() {
    auto& s = state();
    Runtime& rt = Runtime::get();
    // Removing first keeps one listener of each; after a reset of the
    // runtime the old ids are unknown and removing them does nothing.
    if (s.frame_listener)
        rt.remove_listener(s.frame_listener);
    if (s.key_listener)
        rt.remove_listener(s.key_listener);
    if (s.resize_listener)
        rt.remove_listener(s.resize_listener);
    s.frame_listener = rt.add_listener("enterFrame", [](const Event&) {
        on_frame();
        return false;
    });
    s.key_listener = rt.add_listener(
        "key", [](const Event& e) { return intercept_key(e.text("keyName"), e.text("phase")); });
    s.resize_listener = rt.add_listener("resize", [](const Event&) {
        alerts_relayout();
        indicator_relayout();
        return false;
    });
    auto_install();
}

void on_frame() {
    raise_overlay();
    alerts_frame();
    fields_frame();
    indicator_frame();
}

ShapePtr touch_shield(Group* parent, Rgba colour) {
    const auto& m = Display::metrics();
    // Wide enough to cover the screen whatever the origin and the letterbox.
    ShapePtr shield =
        Display::newRect(parent, m.screenOriginX - m.contentWidth, m.screenOriginY - m.contentHeight,
                         m.contentWidth * 3, m.contentHeight * 3);
    shield->setFillColor(colour.r, colour.g, colour.b, colour.a);
    shield->isHitTestable = true;
    shield->addTouchListener([](const TouchEvent&) { return true; });
    shield->addTapListener([](const TapEvent&) { return true; });
    return shield;
}

} // namespace platform::native::detail
