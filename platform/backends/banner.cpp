/*
 * Listens for "notification" events and builds a display group for each one that has text,
 * replacing the one on show. A tap, the timer or stopping the banner all take it down through the
 * same function. The state is one shared static, so at most one banner exists at a time.
 */
#include "platform/backends/banner.h"

#include "platform/device/notifications.h"
#include "platform/display/display.h"
#include "platform/runtime/runtime.h"

#include <string>

namespace platform {

namespace {

constexpr double k_shown_ms = 4000;
constexpr double k_slide_ms = 250;
constexpr double k_height = 130;

struct BannerState {
    ListenerId listener = 0;
    ListenerId frame_listener = 0;
    GroupPtr group;
    TimerId hide_timer = 0;
};

BannerState& banner() {
    static BannerState s;
    return s;
}

// Also called with nothing on show: the id is then 0 and the group empty.
void hide() {
    auto& b = banner();
    Runtime::get().cancel_timer(b.hide_timer);
    b.hide_timer = 0;
    if (b.group) {
        b.group->removeSelf();
        b.group.reset();
    }
}

void show(const Event& e) {
    // Comes before the check for empty text, so a notification without text still takes down the
    // current banner.
    hide();
    auto& b = banner();
    const std::string alert = e.text("alert");
    const std::string id = e.text("id");
    if (alert.empty())
        return;

    b.group = Display::newGroup();
    auto back = Display::newRoundedRect(b.group.get(), 16, 10, 768 - 32, k_height - 20, 18);
    back->setFillColor(40, 40, 48, 235);
    back->isHitTestable = true;
    TextOptions title;
    title.text = "Pelun X";
    title.left = 40;
    title.top = 20;
    title.font = "Helvetica-Bold";
    title.fontSize = 24;
    auto t = Display::newText(b.group.get(), title);
    t->setFillColor(255, 255, 255, 200);
    TextOptions body;
    body.text = alert;
    body.left = 40;
    body.top = 52;
    body.width = 768 - 80;
    body.height = 56;
    body.fontSize = 26;
    auto m = Display::newText(b.group.get(), body);
    m->setFillColor(255, 255, 255);

    // The id is captured by copy because the event is only borrowed for this call, while the tap
    // comes later.
    back->addTapListener([id](const TapEvent&) {
        notifications().tap(id);
        hide();
        return true;
    });

    // With an inset of 0 the group moves from -130 to 0, so the box starts at -120 to -10, just
    // above the screen.
    b.group->y = -k_height + Display::metrics().safeAreaInsetTop;
    TransitionParams in;
    in.time = k_slide_ms;
    in.easing = Easing::outQuad;
    in.to = {{Prop::y, Display::metrics().safeAreaInsetTop}};
    Runtime::get().transition_to(b.group, in);
    // Counts from the start of the slide, leaving about 3750 ms at rest.
    b.hide_timer = Runtime::get().perform_with_delay(k_shown_ms, [](const Event&) { hide(); });
}

} // namespace

void start_notification_banner() {
    auto& b = banner();
    // A second start would overwrite the ids needed to remove the first pair.
    if (b.listener != 0)
        return;
    b.listener = Runtime::get().add_listener("notification", [](const Event& e) {
        show(e);
        return false; // the app's own listeners still get it
    });
    // Kept above the app's screens while it shows.
    b.frame_listener = Runtime::get().add_listener("enterFrame", [](const Event&) {
        if (banner().group)
            banner().group->toFront();
        return false;
    });
}

void stop_notification_banner() {
    auto& b = banner();
    hide();
    Runtime::get().remove_listener(b.listener);
    Runtime::get().remove_listener(b.frame_listener);
    // Zero ids let a later start register again.
    b.listener = b.frame_listener = 0;
}

} // namespace platform
