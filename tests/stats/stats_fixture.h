/*
 * The statistics screens' fixture: the shared headless app
 * (tests/support/headless_app.h) in back-key mode, with plain stand-ins for
 * the screens of other subsystems that these screens open (the month
 * calendar, the settings hub, the passcode lock, the day screen and the two
 * editors), the local language chosen and theme 19. Small helpers write
 * diary entries and read the mails of the outbox back.
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "app/state.h"
#include "core/db.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/backends/driver.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/headless_app.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace statstest {

using namespace platform;

constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

// The screens of other subsystems that the statistics open.
inline const std::vector<std::string>& stand_ins() {
    static const std::vector<std::string> names{"pelun",       "pelun-prefs", "pelun-getpassword",
                                                "pelun-chday", "pelun-temp",  "pelun-weight"};
    return names;
}

class StatsFixture : public testsupport::HeadlessApp {
  protected:
    testsupport::AppOptions options() const override {
        testsupport::AppOptions o{"android", 1080, 2160};
        o.placeholders = stand_ins();
        return o;
    }
    void SetUp() override {
        HeadlessApp::SetUp();
        // An Android phone: the screens listen for the back and menu keys.
        app::state().androidbackbutton = 1;
        l10n::setlocallanguage();
        set_theme("19");
        app::director().changeScene("pelun");
        Runtime::get().advance(500);
    }

    static void set_theme(const std::string& theme) {
        core::prefs().acttheme = theme;
        core::setglobalcolors(theme);
    }
    static void set_language(int number) {
        core::prefs().actlanguage = std::to_string(number);
        l10n::apply_language_table(number);
        l10n::setlangarrays();
    }

    // Writes a day entry of the active user.
    static void entry(const std::string& day, const std::string& kind, const std::string& value = "") {
        EXPECT_TRUE(core::db_insert(day, kind, value));
    }
    static void intercourse(const std::string& day, const std::string& prot) {
        EXPECT_TRUE(core::db_insert_multisex(day, "", prot, "0", "0", "0"));
    }

    // Shows a scene and lets its change finish.
    void open(const std::string& scene) {
        close_current();
        app::director().changeScene(scene);
        settle();
    }
    void close_current() {
        if (auto* current = dynamic_cast<app::Scene*>(app::director().current_module());
            current && current->view())
            current->removeall();
    }
    void settle(double ms = 600) { Runtime::get().advance(ms); }
    std::string scene() const { return app::director().getCurrScene(); }
    template <typename T> T* module(const std::string& name) {
        return dynamic_cast<T*>(app::director().module(name));
    }

    // A tap at a point of the design canvas, as a finger gives it.
    void tap(double x, double y) {
        const double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x, y, 1, t);
        Runtime::get().advance(17);
        Display::touch(TouchPhase::ended, x, y, 1, t + 17);
        Runtime::get().advance(17);
    }
    // A key of the device, pressed and released.
    void key(const std::string& name) {
        Event e{"key"};
        e.data["phase"] = "up";
        e.data["keyName"] = name;
        Runtime::get().dispatch(e);
        settle();
    }
    // A finger moved from one point to another, one step a frame.
    void drag(double x1, double y1, double x2, double y2, int steps = 10) {
        double t = Runtime::get().getTimer();
        Display::touch(TouchPhase::began, x1, y1, 1, t);
        for (int i = 1; i <= steps; ++i) {
            Runtime::get().advance(17);
            t += 17;
            Display::touch(TouchPhase::moved, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, 1, t);
        }
        Runtime::get().advance(17);
        Display::touch(TouchPhase::ended, x2, y2, 1, t + 17);
        Runtime::get().advance(17);
    }

    // The centre of the first visible object with that name, or nothing.
    static std::optional<Point> centre_of(const std::string& name) {
        std::optional<Point> found;
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (found)
                    return;
                if (child->name == name && child->on_stage()) {
                    const Bounds b = child->contentBounds();
                    found = Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
                    return;
                }
                if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        walk(Display::stage());
        return found;
    }
    // Every visible object with that name.
    static std::vector<ObjectPtr> objects_named(const std::string& name, const Group& in = Display::stage()) {
        std::vector<ObjectPtr> out;
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (child->name == name && child->on_stage())
                    out.push_back(child);
                if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        walk(in);
        return out;
    }
    // Every visible text on the stage.
    static std::vector<std::string> texts(const Group& in = Display::stage()) {
        std::vector<std::string> out;
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (!child->on_stage())
                    continue;
                if (child->kind() == DisplayObject::Kind::Text)
                    out.push_back(static_cast<const TextObject&>(*child).text());
                if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        walk(in);
        return out;
    }
    static bool shows_text(const std::string& text) {
        for (const auto& t : texts())
            if (t == text)
                return true;
        return false;
    }
    void tap_named(const std::string& name) {
        const auto at = centre_of(name);
        ASSERT_TRUE(at) << "nothing named \"" << name << "\" on screen";
        tap(at->x, at->y);
    }
};

} // namespace statstest
