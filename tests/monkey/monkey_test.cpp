/*
 * A seeded random walk through the whole app, as an impatient user would
 * take it: taps anywhere and on the texts on screen, drags, long presses,
 * the back and menu keys, leaving and coming back after a short or a long
 * while, turns of the device, answers to whatever alert is open and texts
 * typed into whatever field has the keyboard. One walk starts from a first
 * start, one from a diary with a few months of entries.
 *
 * The walk finds a fault when an exception reaches the app's unhandled-error
 * handling, when the diary file is no longer sound, or (in the sanitizer
 * build) when memory is used wrongly. An app that leaves (the back key on
 * the calendar) is started again on the same documents folder, as a user
 * would. The same seed gives the same walk; each walk is bounded in actions
 * and in time, so that the test takes about a minute under the sanitizers.
 */
#include "app/director.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/db.h"
#include "core/reset.h"
#include "core/state.h"
#include "platform/backends/input.h"
#include "platform/backends/launch.h"
#include "platform/device/device_services.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "root/root.h"
#include "support/core_fixture.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace platform;

// 2026-01-15 10:00 in Berlin.
constexpr double k_start = 1768467600;

// The texts a walk types, from empty to long, with quotes, markup,
// line breaks and letters of other scripts.
const char* const k_typed[] = {
    "",
    "1",
    "37.2",
    "98,6",
    "-5",
    "abc",
    "a'b\"c<d>&e",
    "line one\nline two",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
    "ann@example.org",
    "9999999999999999999999",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore",
};

const char* const k_orientations[] = {"portrait", "landscapeLeft", "portraitUpsideDown", "landscapeRight"};

// One walk: the app on a virtual clock, driven by a seeded generator.
class Walk {
  public:
    Walk(std::uint32_t seed, std::string docs, std::string server)
        : m_random(seed), m_docs(std::move(docs)), m_server(std::move(server)) {}

    // Starts the app as the pelun program does (or again, after it left).
    void start() {
        network::cancel_all();
        core::reset_for_tests();
        LaunchOptions options;
        options.headless = true;
        options.docs = m_docs;
        options.device = "android";
        options.server = m_server;
        set_folders(default_resource_dir(), m_docs, m_docs + "-tmp");
        set_device(*find_profile(options.device));
        const DeviceProfile& dev = device();
        Display::configure(dev.pixelWidth, dev.pixelHeight, dev.safeAreaTopPx);
        Runtime& rt = Runtime::get();
        rt.reset(std::make_unique<VirtualClock>(k_start + m_clock_offset));
        install_render_services();
        install_device_services();
        native::install();
        // Every exception that reaches the runtime is a finding; the app's
        // own handling of it (the logger's alert) goes on as usual.
        rt.add_listener("unhandledError", [this](const Event& e) {
            m_errors.push_back(e.text("errorMessage") + " at " + e.text("stackTrace"));
            return false;
        });
        root::install();
        rt.guarded([&] { app_hooks().start(options); }, "start");
        Event started;
        started.name = "system";
        started.data["type"] = "applicationStart";
        rt.dispatch(started);
        ++m_starts;
    }

    // Ends the app as the program's end does.
    void stop() {
        send_system("applicationExit");
        m_clock_offset += Runtime::get().getTimer() / 1000 + 1;
        app::reset_app();
        network::cancel_all();
    }

    void run(int actions, std::chrono::seconds budget) {
        const auto until = std::chrono::steady_clock::now() + budget;
        for (int i = 0; i < actions && std::chrono::steady_clock::now() < until; ++i) {
            act();
            if (Runtime::get().exit_requested() || m_left) {
                note("the app left; a new start");
                m_left = false;
                stop();
                start();
            }
            if (!m_errors.empty())
                return;
        }
        // Whatever the walk did, the timers and transitions it left run out.
        Runtime::get().advance(5000);
    }

    const std::vector<std::string>& errors() const { return m_errors; }
    int starts() const { return m_starts; }
    // The last actions, oldest first, for the report of a finding.
    std::string trail() const {
        std::string out;
        for (const auto& line : m_trail)
            out += "  " + line + "\n";
        return out;
    }

  private:
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    void note(const std::string& what) {
        m_trail.push_back(what + " (scene " + (app::director_loaded() ? app::director().getCurrScene() : "") +
                          ")");
        if (m_trail.size() > 40)
            m_trail.pop_front();
    }

    static void touch(TouchPhase phase, double x, double y, std::uint64_t id) {
        Display::touch(phase, x, y, id, Runtime::get().getTimer());
    }

    void tap(double x, double y) {
        note("tap " + std::to_string(x) + " " + std::to_string(y));
        const std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x, y, id);
        Runtime::get().advance(Runtime::frame_ms);
        touch(TouchPhase::ended, x, y, id);
    }

    void press(double x, double y, double ms) {
        note("press " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(ms));
        const std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x, y, id);
        Runtime::get().advance(ms);
        touch(TouchPhase::ended, x, y, id);
    }

    void drag(double x1, double y1, double x2, double y2, int frames) {
        note("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
             std::to_string(y2) + " in " + std::to_string(frames) + " frames");
        const std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x1, y1, id);
        for (int i = 1; i <= frames; ++i) {
            Runtime::get().advance(Runtime::frame_ms);
            const double t = static_cast<double>(i) / frames;
            touch(TouchPhase::moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, id);
        }
        Runtime::get().advance(Runtime::frame_ms);
        touch(TouchPhase::ended, x2, y2, id);
    }

    void key(const char* name) {
        note(std::string("key ") + name);
        bool handled = send_key(name, "down");
        Runtime::get().advance(Runtime::frame_ms);
        handled = send_key(name, "up") || handled;
        if (!handled && key_leaves_app(name))
            m_left = true;
    }

    // The visible texts on screen, as a person sees them.
    static void collect_texts(const DisplayObject& object, std::vector<Bounds>& out) {
        if (!object.isVisible || object.alpha <= 0)
            return;
        if (object.kind() == DisplayObject::Kind::Text) {
            const Bounds b = object.contentBounds();
            const auto& m = Display::metrics();
            if (b.xMax > 0 && b.yMax > 0 && b.xMin < m.contentWidth && b.yMin < m.contentHeight)
                out.push_back(b);
            return;
        }
        if (object.kind() == DisplayObject::Kind::Group)
            for (const auto& child : static_cast<const Group&>(object).children())
                collect_texts(*child, out);
    }

    void tap_a_text() {
        std::vector<Bounds> texts;
        collect_texts(Display::stage(), texts);
        if (texts.empty()) {
            tap(uniform(0, 768), uniform(0, 1024));
            return;
        }
        const Bounds& b = texts[static_cast<std::size_t>(pick(static_cast<int>(texts.size())))];
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }

    void answer_alert(const native::AlertInfo& alert) {
        const int buttons = static_cast<int>(alert.buttons.size());
        const int choice = pick(buttons + 1);
        if (choice == buttons) {
            note("alert cancel: " + alert.title);
            native::cancelShownAlert();
        } else {
            note("alert " + std::to_string(choice + 1) + ": " + alert.title);
            native::answerAlert(choice + 1);
        }
    }

    void type_text() {
        const std::string text = k_typed[pick(static_cast<int>(std::size(k_typed)))];
        note("type \"" + text + "\"");
        if (auto field = native::keyboardFocus()) {
            field->setText(pick(2) == 0 ? text : field->text() + text);
            if (pick(3) == 0)
                send_key("enter", "down");
        }
    }

    void away() {
        const double seconds = pick(3) == 0 ? uniform(61, 400) : uniform(0, 5);
        note("suspend for " + std::to_string(seconds) + " s");
        send_system("applicationSuspend");
        Runtime::get().advance(seconds * 1000);
        send_system("applicationResume");
    }

    void act() {
        const std::vector<native::AlertInfo> alerts = native::alerts();
        // An open alert blocks the screen: it is answered more often than not.
        if (!alerts.empty() && pick(10) < 7) {
            answer_alert(alerts.front());
        } else if (native::keyboardFocus() && pick(10) < 4) {
            type_text();
        } else {
            const int roll = pick(100);
            if (roll < 28)
                tap(uniform(0, 768), uniform(0, 1024));
            else if (roll < 50)
                tap_a_text();
            else if (roll < 62)
                drag(uniform(0, 768), uniform(0, 1024), uniform(0, 768), uniform(0, 1024), 1 + pick(30));
            else if (roll < 68)
                press(uniform(0, 768), uniform(0, 1024), uniform(50, 1200));
            else if (roll < 76)
                key(pick(4) == 0 ? "menu" : "back");
            else if (roll < 80)
                away();
            else if (roll < 83) {
                const char* turn = k_orientations[pick(4)];
                note(std::string("rotate ") + turn);
                rotate_screen(turn);
            } else if (roll < 88)
                type_text();
            else {
                const double ms = uniform(0, 1500);
                note("wait " + std::to_string(ms));
            }
        }
        Runtime::get().advance(uniform(20, 700));
    }

    std::mt19937 m_random;
    std::string m_docs;
    std::string m_server;
    std::vector<std::string> m_errors;
    std::deque<std::string> m_trail;
    std::uint64_t m_next_touch = 1;
    double m_clock_offset = 0;
    int m_starts = 0;
    bool m_left = false;
};

class MonkeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_zone = std::make_unique<testsupport::ScopedTimeZone>("Europe/Berlin");
        m_root = std::make_unique<testsupport::TempFolder>();
        m_docs = m_root->path() + "/docs";
        // Nothing of the walk leaves the machine: the app's server answers
        // on the loopback address, the analytics hits go to a closed port.
        setenv("PELUN_ANALYTICS_URL", "http://127.0.0.1:9/collect", 1);
        m_server.route("*", "*", testsupport::FakeResponse{404, "not found", {}, 0, "", false});
        root::install_services();
    }
    void TearDown() override {
        app::reset_app();
        network::cancel_all();
        Display::reset();
        native::reset();
        core::reset_for_tests();
        testsupport::use_real_clock();
        unsetenv("PELUN_ANALYTICS_URL");
        m_root.reset();
        m_zone.reset();
    }

    void walk(std::uint32_t seed, int actions) {
        Walk w(seed, m_docs, m_server.base_url());
        w.start();
        w.run(actions, std::chrono::seconds(25));
        EXPECT_TRUE(w.errors().empty())
            << "seed " << seed << ": " << w.errors().front() << "\nlast actions:\n"
            << w.trail();
        w.stop();
        // The diary is sound after every way the walk took.
        core::newdb();
        EXPECT_EQ(core::db().scalar("PRAGMA integrity_check").value_or(""), "ok");
        EXPECT_TRUE(core::db().scalar("SELECT 1 FROM users LIMIT 1").has_value()) << "seed " << seed;
        EXPECT_GE(w.starts(), 1);
    }

    std::unique_ptr<testsupport::ScopedTimeZone> m_zone;
    std::unique_ptr<testsupport::TempFolder> m_root;
    std::string m_docs;
    testsupport::FakeServer m_server;
};

} // namespace

TEST_F(MonkeyTest, AWalkFromTheFirstStart) {
    walk(20260115, 2500);
}

TEST_F(MonkeyTest, AWalkThroughAPreparedDiary) {
    // A few months of entries, a second user and the classic look.
    set_folders(default_resource_dir(), m_docs, m_docs + "-tmp");
    core::newdb();
    core::prefs().actuserid = "1";
    core::db_insertpref(0, "!fs!", "0");
    core::db_insertpref(1, "!th!", "19");
    const char* starts[] = {"2025-10-02", "2025-10-31", "2025-11-28", "2025-12-27"};
    for (const char* day : starts)
        core::db_insert(day, "!sp!", "");
    for (int d = 1; d <= 14; ++d) {
        const std::string day = "2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
        core::db_insert(day, "!ba!", d % 2 ? "97.70" : "98.10");
        core::db_insert(day, "!mo!", std::to_string(d * 7 % 100));
    }
    core::db_insert("2026-01-05", "!no!", "a note with \"quotes\" and\na line break");
    core::db_insert("2026-01-06", "!sy!", "1-2*5-3*");
    core::db_insert_multisex("2026-01-07", "comment", "1", "0", "0", "0");
    core::db_insertUser("Second");
    core::reset_for_tests();
    walk(4711, 2500);
}
