/*
 * A plain start screen for trying the backends without the app shell: a
 * background, the app's name, a line of text, and a button that answers a
 * tap by changing the line below it (and by writing a line to standard output, which lets a test
 * of the desktop window see that a click arrived). It is built anew when the
 * screen changes size, as when the device turns.
 */
#include "app/plain_start.h"

#include "platform/backends/launch.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

namespace app {

namespace {

using namespace platform;

constexpr Rgba k_rose{176, 46, 98, 255};
constexpr Rgba k_rose_pressed{132, 30, 72, 255};
constexpr Rgba k_ink{92, 70, 82, 255};
constexpr Rgba k_muted{150, 128, 140, 255};

// The parts of the start screen that change after it is built.
struct StartScreen {
    std::weak_ptr<Group> view;
    std::weak_ptr<ShapeObject> button;
    std::weak_ptr<TextObject> status;
    int taps = 0;
};

StartScreen& start_screen() {
    static StartScreen screen;
    return screen;
}

TextPtr centred_text(Group* parent, const std::string& text, double y, const std::string& font, double size,
                     Rgba colour) {
    TextOptions options;
    options.text = text;
    options.font = font;
    options.fontSize = size;
    options.align = TextAlign::center;
    TextPtr t = Display::newText(parent, options);
    t->x = Display::metrics().contentWidth / 2;
    t->y = y;
    t->setTextColor(colour.r, colour.g, colour.b, colour.a);
    return t;
}

std::string status_text(int taps) {
    if (taps == 0)
        return "Nothing tapped yet";
    return taps == 1 ? "Tapped once" : "Tapped " + std::to_string(taps) + " times";
}

void button_tapped() {
    auto& screen = start_screen();
    ++screen.taps;
    if (auto status = screen.status.lock()) {
        status->setText(status_text(screen.taps));
        status->setTextColor(k_rose.r, k_rose.g, k_rose.b);
    }
    std::cerr << "start screen: button tapped (" << screen.taps << ")" << std::endl;
}

// Builds the screen for the current canvas size, which turns with the device.
void build_start_screen() {
    auto& screen = start_screen();
    if (auto old = screen.view.lock())
        old->removeSelf();
    const double w = Display::metrics().contentWidth;
    const double h = Display::metrics().contentHeight;
    const double cx = w / 2;

    GroupPtr group = Display::newGroup();
    screen.view = group;
    Group* view = group.get();

    auto background = Display::newRect(view, 0, 0, w, h);
    background->setFillGradient({255, 246, 249, 255}, {247, 214, 227, 255});

    const double title_y = h * 0.30;
    centred_text(view, "Pelun", title_y, "Helvetica-Bold", 128, k_rose);
    centred_text(view, "A diary for your cycle", title_y + 112, "Helvetica", 36, k_ink);

    auto rule = Display::newRect(view, cx - 60, title_y + 162, 120, 4);
    rule->setFillColor(k_rose.r, k_rose.g, k_rose.b, 120);

    const double button_w = 360, button_h = 96;
    const double button_y = std::max(h * 0.58, title_y + 240);
    auto button =
        Display::newRoundedRect(view, cx - button_w / 2, button_y - button_h / 2, button_w, button_h, 48);
    button->setFillColor(k_rose.r, k_rose.g, k_rose.b);
    screen.button = button;
    centred_text(view, "Tap here", button_y, "Helvetica-Bold", 40, {255, 255, 255, 255});

    auto status = centred_text(view, status_text(screen.taps), button_y + 100, "Helvetica", 30,
                               screen.taps ? k_rose : k_muted);
    screen.status = status;

    const DeviceProfile& dev = device();
    std::string footer = dev.platformName + " \u00b7 " + dev.model + " \u00b7 " +
                         std::to_string(dev.pixelWidth) + " \u00d7 " + std::to_string(dev.pixelHeight);
    if (dev.environment == "simulator")
        footer += " \u00b7 simulator";
    centred_text(view, footer, h - 60, "Helvetica", 24, k_muted);

    // The button darkens while a finger is on it and counts a tap when the
    // finger is lifted over it.
    std::weak_ptr<ShapeObject> weak_button = button;
    button->addTouchListener([weak_button](const TouchEvent& e) {
        auto b = weak_button.lock();
        if (!b)
            return false;
        switch (e.phase) {
        case TouchPhase::began:
            Display::setFocus(b, e.id);
            b->setFillColor(k_rose_pressed.r, k_rose_pressed.g, k_rose_pressed.b);
            break;
        case TouchPhase::moved:
            break;
        case TouchPhase::ended:
        case TouchPhase::cancelled:
            Display::setFocus(nullptr, e.id);
            b->setFillColor(k_rose.r, k_rose.g, k_rose.b);
            if (e.phase == TouchPhase::ended && b->contentBounds().contains(e.x, e.y))
                button_tapped();
            break;
        }
        return true;
    });
}

} // namespace

void show_plain_start_screen(const LaunchOptions&) {
    start_screen() = StartScreen{};
    build_start_screen();
    Runtime::get().add_listener("resize", [](const Event&) {
        build_start_screen();
        return false;
    });
}

} // namespace app
