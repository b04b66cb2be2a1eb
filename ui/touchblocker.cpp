/*
 * Touch blocker and screen capture.
 */
#include "ui/touchblocker.h"

#include "platform/device/files.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <cstdio>
#include <memory>

namespace ui {

using namespace platform;

namespace touchBlocker {

namespace {

struct State {
    ShapePtr rect;
    std::function<void()> callback;
};

State& state() {
    static State s;
    return s;
}

} // namespace

ShapePtr rectangle() {
    auto& s = state();
    // A rectangle that went with its parent group counts as gone, so that the
    // next pop-up gets a dimming again.
    if (s.rect && s.rect->removed()) {
        s.rect.reset();
        s.callback = {};
    }
    return s.rect;
}

void show(Group* parent) {
    auto& s = state();
    if (rectangle())
        return;
    s.rect =
        Display::newRect(parent, min_vis_x(), min_vis_y() - 100, visible_width(), visible_height() + 100);
    s.rect->setFillColor(0, 0, 0, 180);
    s.rect->isHitTestable = true;
    s.rect->name = "touchBlocker";
    s.rect->addTouchListener([](const TouchEvent& e) {
        if (e.phase == TouchPhase::ended) {
            // Copied first: the callback may hide the blocker.
            auto callback = state().callback;
            if (callback)
                callback();
        }
        return true;
    });
    s.rect->addTapListener([](const TapEvent&) { return true; });
}

void hide() {
    auto& s = state();
    if (!s.rect)
        return;
    s.callback = {};
    auto rect = std::move(s.rect);
    rect->removeSelf();
}

void toFront() {
    if (auto rect = rectangle())
        rect->toFront();
}

void addTouchCallback(std::function<void()> callback) {
    state().callback = std::move(callback);
}

} // namespace touchBlocker

namespace screenShot {

std::string default_name(double epoch_seconds) {
    LocalTime t = local_time(epoch_seconds);
    const auto& m = Display::metrics();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d_%dx%d.png", t.year, t.month, t.day, t.hour,
                  t.min, t.sec, m.pixelWidth, m.pixelHeight);
    return buf;
}

bool save(const SaveOptions& options) {
    auto& rt = Runtime::get();
    std::string name = options.filename ? *options.filename : default_name(rt.clock().epoch_seconds());
    // The picture is taken now and written after the 100 ms the engine
    // needs; the pixmap is shared so the timer owns it until then.
    auto picture = std::make_shared<Pixmap>(render_screen());
    rt.perform_with_delay(100, [picture, name](const Event&) {
        // A name that tries to leave the documents folder gives no path and
        // nothing is written.
        std::string path = path_for_file(name, Folder::Documents);
        if (!path.empty())
            write_image(*picture, path, ImageFormat::png);
    });
    return true;
}

} // namespace screenShot

} // namespace ui
