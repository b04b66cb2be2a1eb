/*
 * The app above the platform. Until the app shell exists it installs a
 * plain start screen so that both backends can be tried: a background, the
 * app's name, a line of text, and a button that answers a tap by changing the
 * line below it (and by writing a line to standard output, which lets a test
 * of the desktop window see that a click arrived).
 */
#include "app/app.h"

#include "platform/backends/launch.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"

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

StartScreen& start_screen()
{
    static StartScreen screen;
    return screen;
}

TextPtr centred_text(Group* parent, const std::string& text, double y, const std::string& font, double size,
                     Rgba colour)
{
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

void button_tapped()
{
    auto& screen = start_screen();
    ++screen.taps;
    if (auto status = screen.status.lock()) {
        status->setText(screen.taps == 1 ? "Tapped once" : "Tapped " + std::to_string(screen.taps) + " times");
        status->setTextColor(k_rose.r, k_rose.g, k_rose.b);
    }
    std::cout << "start screen: button tapped (" << screen.taps << ")" << std::endl;
}

void show_start_screen(const LaunchOptions&)
{
    auto& screen = start_screen();
    screen = StartScreen{};
    const double w = Display::metrics().contentWidth;
    const double h = Display::metrics().contentHeight;
    const double cx = w / 2;

    GroupPtr group = Display::newGroup();
    screen.view = group;
    Group* view = group.get();

    auto background = Display::newRect(view, 0, 0, w, h);
    background->setFillGradient({255, 246, 249, 255}, {247, 214, 227, 255});

    centred_text(view, "Pelun", h * 0.30, "Helvetica-Bold", 128, k_rose);
    centred_text(view, "A diary for your cycle", h * 0.30 + 112, "Helvetica", 36, k_ink);

    auto rule = Display::newRect(view, cx - 60, h * 0.30 + 162, 120, 4);
    rule->setFillColor(k_rose.r, k_rose.g, k_rose.b, 120);

    const double button_w = 360, button_h = 96;
    auto button = Display::newRoundedRect(view, cx - button_w / 2, h * 0.58 - button_h / 2, button_w, button_h, 48);
    button->setFillColor(k_rose.r, k_rose.g, k_rose.b);
    screen.button = button;
    centred_text(view, "Tap here", h * 0.58, "Helvetica-Bold", 40, {255, 255, 255, 255});

    auto status = centred_text(view, "Nothing tapped yet", h * 0.58 + 100, "Helvetica", 30, k_muted);
    screen.status = status;

    const DeviceProfile& dev = device();
    std::string footer = dev.platformName + " \u00b7 " + dev.model + " \u00b7 " + std::to_string(dev.pixelWidth) +
                         " \u00d7 " + std::to_string(dev.pixelHeight);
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

void install()
{
    auto& hooks = platform::app_hooks();
    if (!hooks.start)
        hooks.start = show_start_screen;
}

} // namespace app
