/*
 * Running driver scripts on the virtual clock: touches, keys, system events
 * and rotation go in through the same doors the desktop window uses, and the
 * checks read the display tree the way a person reads the screen (only what
 * is visible and on the screen counts). Commands of later services come from
 * the registry at the end of this file.
 */
#include "platform/backends/driver.h"

#include "platform/backends/input.h"
#include "platform/backends/launch.h"
#include "platform/backends/layout_check.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/display/display.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

namespace platform {

namespace {

std::map<std::string, DriverCommand>& registry() {
    static std::map<std::string, DriverCommand> commands;
    return commands;
}

// Shows a text the way a script writes it, so that messages can be pasted back.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

std::string number(double v) {
    char buf[32];
    double r = std::round(v * 10) / 10;
    if (r == 0)
        r = 0; // no "-0"
    std::snprintf(buf, sizeof buf, "%g", r);
    return buf;
}

std::string bounds_text(const Bounds& b) {
    return "(" + number(b.xMin) + "," + number(b.yMin) + ")-(" + number(b.xMax) + "," + number(b.yMax) + ")";
}

const char* kind_name(DisplayObject::Kind kind) {
    switch (kind) {
    case DisplayObject::Kind::Group:
        return "group";
    case DisplayObject::Kind::Rect:
        return "rect";
    case DisplayObject::Kind::RoundedRect:
        return "roundedRect";
    case DisplayObject::Kind::Circle:
        return "circle";
    case DisplayObject::Kind::Line:
        return "line";
    case DisplayObject::Kind::Polygon:
        return "polygon";
    case DisplayObject::Kind::Image:
        return "image";
    case DisplayObject::Kind::Text:
        return "text";
    case DisplayObject::Kind::EmbossedText:
        return "embossedText";
    }
    return "object";
}

bool is_text(const DisplayObject& object) {
    return object.kind() == DisplayObject::Kind::Text || object.kind() == DisplayObject::Kind::EmbossedText;
}

bool shown(const DisplayObject& object) {
    return object.isVisible && object.alpha > 0;
}

// The device screen in content units.
Bounds screen_bounds() {
    const auto& m = Display::metrics();
    return {m.screenOriginX, m.screenOriginY, m.screenOriginX + m.viewableContentWidth,
            m.screenOriginY + m.viewableContentHeight};
}

bool overlaps(const Bounds& a, const Bounds& b) {
    return a.xMin < b.xMax && a.xMax > b.xMin && a.yMin < b.yMax && a.yMax > b.yMin;
}

// Every visible text whose box reaches onto the screen, bottom first (the
// order they are drawn in), so the last match is the topmost one.
void collect_texts(const DisplayObject& object, const Bounds& screen, std::vector<TextPtr>& out) {
    if (!shown(object))
        return;
    if (object.kind() == DisplayObject::Kind::Group) {
        const auto& group = static_cast<const Group&>(object);
        for (const auto& child : group.children())
            if (child)
                collect_texts(*child, screen, out);
        return;
    }
    if (is_text(object) && overlaps(object.contentBounds(), screen))
        out.push_back(std::static_pointer_cast<TextObject>(
            std::const_pointer_cast<DisplayObject>(object.shared_from_this())));
}

std::vector<TextPtr> texts_on_screen() {
    std::vector<TextPtr> texts;
    collect_texts(Display::stage(), screen_bounds(), texts);
    return texts;
}

// A text matches when the whole of it, or one of its lines, is the wanted text.
bool text_matches(const std::string& shown_text, const std::string& wanted) {
    if (shown_text == wanted)
        return true;
    std::size_t start = 0;
    while (true) {
        std::size_t end = shown_text.find('\n', start);
        std::size_t stop = end == std::string::npos ? shown_text.size() : end;
        if (std::string_view(shown_text).substr(start, stop - start) == wanted)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

TextPtr find_text(const std::string& wanted) {
    auto texts = texts_on_screen();
    for (auto it = texts.rbegin(); it != texts.rend(); ++it)
        if (text_matches((*it)->text(), wanted))
            return *it;
    return nullptr;
}

// Every visible object on the screen that the test accepts, bottom first.
// Groups count only as containers: their children are looked at, not the
// group itself, unless the test takes the group (by its name).
template <typename Test>
void collect_objects(const DisplayObject& object, const Bounds& screen, const Test& test,
                     std::vector<const DisplayObject*>& out) {
    if (!shown(object))
        return;
    if (overlaps(object.contentBounds(), screen) && test(object))
        out.push_back(&object);
    if (object.kind() == DisplayObject::Kind::Group)
        for (const auto& child : static_cast<const Group&>(object).children())
            if (child)
                collect_objects(*child, screen, test, out);
}

// The part of a box that lies on the screen, so that a tap on an object
// that reaches past an edge lands where it can be seen.
Bounds intersection_with_screen(const Bounds& b) {
    const Bounds s = screen_bounds();
    const Bounds i{std::max(b.xMin, s.xMin), std::max(b.yMin, s.yMin), std::min(b.xMax, s.xMax),
                   std::min(b.yMax, s.yMax)};
    return i.xMax > i.xMin && i.yMax > i.yMin ? i : b;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool contains_point(const Bounds& b, double x, double y) {
    return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
}

// "texts on screen: ..." for failure messages; long lists are cut.
std::string what_is_on_screen() {
    auto texts = texts_on_screen();
    if (texts.empty())
        return "no text is on screen";
    std::string out = "texts on screen (bottom to top):";
    const std::size_t k_max = 40;
    std::size_t shown_count = 0;
    for (const auto& t : texts) {
        if (shown_count == k_max) {
            out += "\n    ... and " + std::to_string(texts.size() - k_max) + " more";
            break;
        }
        out += "\n    " + quote(t->text()) + " at " + bounds_text(t->contentBounds());
        ++shown_count;
    }
    return out;
}

void dump_object(const DisplayObject& object, int depth, std::ostream& out) {
    if (!shown(object))
        return;
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << kind_name(object.kind()) << ' '
        << bounds_text(object.contentBounds());
    if (is_text(object))
        out << ' ' << quote(static_cast<const TextObject&>(object).text());
    else if (object.kind() == DisplayObject::Kind::Image) {
        const auto& image = static_cast<const ImageObject&>(object);
        out << ' ' << quote(image.path());
        if (image.missing())
            out << " missing";
    }
    if (!object.name.empty())
        out << " name=" << quote(object.name);
    out << '\n';
    if (object.kind() == DisplayObject::Kind::Group)
        for (const auto& child : static_cast<const Group&>(object).children())
            if (child)
                dump_object(*child, depth + 1, out);
}

// Which service a registry command waits for, for the message shown until it exists.
std::string service_of(const std::string& command) {
    if (command == "alert" || command == "expect alert" || command == "print alerts")
        return "the alerts service";
    if (command == "type")
        return "the text fields";
    if (command == "navigate")
        return "the web views";
    if (command == "location")
        return "the location service";
    if (command == "photo")
        return "the photo library";
    if (command == "print notifications" || command == "tap notification")
        return "the notifications service";
    if (command == "print requests")
        return "the HTTP client";
    if (command == "print mails")
        return "the mail composer";
    return "a service";
}

enum class Outcome { next, failed, left };

class Driver {
  public:
    explicit Driver(std::string script_name) : m_script(std::move(script_name)) {}

    Outcome run(const ScriptCommand& command) {
        m_command = &command;
        std::vector<std::string> args;
        for (std::size_t i = 1; i < command.words.size(); ++i)
            args.push_back(command.words[i].text);
        const std::string& name = command.words[0].text;
        try {
            return dispatch(name, command.words, args);
        } catch (const std::exception& e) {
            return fail(std::string("the command threw: ") + e.what());
        }
    }

  private:
    Outcome dispatch(const std::string& name, const std::vector<ScriptWord>& w,
                     const std::vector<std::string>& args) {
        if (name == "wait") {
            advance_serving_io(num(w[1]));
            return Outcome::next;
        }
        if (name == "settle") {
            if (!settle_serving_io(10000))
                std::cerr << where()
                          << "\n  note: still busy after 10 s (a transition runs or a request is in "
                          << "flight); going on\n";
            return Outcome::next;
        }
        if (name == "tap" && w.size() >= 3 && !w[1].quoted && w[1].text == "notification")
            return service("tap notification", {args.begin() + 1, args.end()});
        if (name == "tap") {
            double x = 0, y = 0;
            if (w.size() == 3 && !w[1].quoted && w[1].text == "object") {
                // The centre of the topmost visible object of that name, so
                // that one script taps the same control on every profile.
                std::vector<const DisplayObject*> found;
                collect_objects(
                    Display::stage(), screen_bounds(),
                    [&](const DisplayObject& object) { return object.name == w[2].text; }, found);
                if (found.empty())
                    return fail("no visible object " + quote(w[2].text) + " is on screen");
                const Bounds b = intersection_with_screen(found.back()->contentBounds());
                x = (b.xMin + b.xMax) / 2;
                y = (b.yMin + b.yMax) / 2;
            } else if (w.size() == 2) {
                std::string wanted;
                if (!wanted_text(w[1], wanted))
                    return fail(wanted);
                TextPtr text = find_text(wanted);
                if (!text)
                    return fail("no visible text on screen is " + quote(wanted) + "; " + what_is_on_screen());
                Bounds b = text->contentBounds();
                x = (b.xMin + b.xMax) / 2;
                y = (b.yMin + b.yMax) / 2;
            } else {
                x = num(w[1]);
                y = num(w[2]);
            }
            press(x, y, Runtime::frame_ms);
            return Outcome::next;
        }
        if (name == "press") {
            press(num(w[1]), num(w[2]), num(w[3]));
            return Outcome::next;
        }
        if (name == "drag") {
            drag(num(w[1]), num(w[2]), num(w[3]), num(w[4]), num(w[5]));
            return Outcome::next;
        }
        if (name == "key")
            return key(w[1].text);
        if (name == "suspend") {
            send_system("applicationSuspend");
            return Outcome::next;
        }
        if (name == "resume") {
            send_system("applicationResume");
            return Outcome::next;
        }
        if (name == "rotate") {
            rotate_screen(w[1].text);
            return Outcome::next;
        }
        if (name == "alert" || name == "type" || name == "navigate" || name == "location" || name == "photo")
            return service(name, args);
        if (name == "expect")
            return expect(w);
        if (name == "allow") {
            // allow contrast "TEXT": a text whose colours are fixed on purpose;
            // allow contrast INK on GROUND: a pair of colours fixed so, in
            // hex as the check's messages name them.
            if (w.size() > 3)
                m_allowances.colour_pairs.insert({"#" + w[2].text, "#" + w[4].text});
            else
                m_allowances.contrast.insert(w[2].text);
            return Outcome::next;
        }
        if (name == "shot")
            return shot(w[1].text);
        if (name == "frame")
            return frame();
        if (name == "dump")
            return dump(w.size() > 1 ? w[1].text : std::string());
        if (name == "print")
            return print(w[1].text);
        return fail("unknown command");
    }

    static double num(const ScriptWord& w) { return std::strtod(w.text.c_str(), nullptr); }

    // The text a word asks for: a quoted text as written, an unquoted
    // language key ("lg_today") as the app's language has it. False with
    // the reason in out when the key names no text.
    static bool wanted_text(const ScriptWord& w, std::string& out) {
        if (w.quoted || w.text.rfind("lg_", 0) != 0) {
            out = w.text;
            return true;
        }
        const std::optional<std::string> text = app_host().language_text(w.text);
        out = text.value_or(std::string());
        if (!out.empty())
            return true;
        out = "the language key " + w.text + " names no text" +
              (text ? std::string() : std::string(" (no language texts in this run)"));
        return false;
    }

    // One frame (or what is left of ms) on the virtual clock. While network
    // or socket I/O is in flight the frame also takes its time in real time,
    // so that answers of real servers arrive while the script waits; without
    // I/O the virtual clock moves at once.
    static void frame_serving_io(double ms) {
        Runtime& rt = Runtime::get();
        const bool busy = rt.io_in_flight();
        const auto began = std::chrono::steady_clock::now();
        rt.advance(ms);
        if (busy || rt.io_in_flight()) {
            const auto due = began + std::chrono::duration<double, std::milli>(ms);
            std::this_thread::sleep_until(due);
            rt.step(); // hand over what arrived meanwhile
        }
    }

    static void advance_serving_io(double ms) {
        Runtime& rt = Runtime::get();
        const double target = rt.getTimer() + std::max(0.0, ms);
        // Frame by frame, so that a request that starts during the wait is
        // served for the rest of it.
        while (rt.getTimer() + 1e-9 < target)
            frame_serving_io(std::min(Runtime::frame_ms, target - rt.getTimer()));
    }

    // Advances frame by frame until no transition runs and no I/O is in
    // flight, at most max_ms of virtual time.
    static bool settle_serving_io(double max_ms) {
        Runtime& rt = Runtime::get();
        const double limit = rt.getTimer() + max_ms;
        rt.step();
        while (rt.running_transitions() > 0 || rt.io_in_flight()) {
            if (rt.getTimer() + 1e-9 >= limit)
                return false;
            frame_serving_io(std::min(Runtime::frame_ms, limit - rt.getTimer()));
        }
        return true;
    }

    static void touch(TouchPhase phase, double x, double y, std::uint64_t id) {
        Display::touch(phase, x, y, id, Runtime::get().getTimer());
    }

    // A finger down at a point, held for ms (at least one frame), then lifted there.
    void press(double x, double y, double ms) {
        std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x, y, id);
        Runtime::get().advance(std::max(ms, Runtime::frame_ms));
        touch(TouchPhase::ended, x, y, id);
    }

    // A finger moving in a straight line, one moved event a frame, lifted a
    // frame after it arrived.
    void drag(double x1, double y1, double x2, double y2, double ms) {
        std::uint64_t id = m_next_touch++;
        Runtime& rt = Runtime::get();
        touch(TouchPhase::began, x1, y1, id);
        int frames = std::max(1, static_cast<int>(std::lround(ms / Runtime::frame_ms)));
        for (int i = 1; i <= frames; ++i) {
            rt.advance(Runtime::frame_ms);
            double t = static_cast<double>(i) / frames;
            touch(TouchPhase::moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, id);
        }
        rt.advance(Runtime::frame_ms);
        touch(TouchPhase::ended, x2, y2, id);
    }

    // A key pressed and let go one frame later.
    Outcome key(const std::string& key_name) {
        bool handled = send_key(key_name, "down");
        Runtime::get().advance(Runtime::frame_ms);
        handled = send_key(key_name, "up") || handled;
        if (!handled && key_leaves_app(key_name)) {
            std::cerr << "pelun: the " << key_name << " key was not handled, so the app leaves" << std::endl;
            send_system("applicationExit");
            return Outcome::left;
        }
        return Outcome::next;
    }

    // Runs a command of a service. Only the results of "print" go to
    // standard output; what other commands report goes to standard error.
    Outcome service(const std::string& name, const std::vector<std::string>& args) {
        auto it = registry().find(name);
        if (it == registry().end() || !it->second)
            return fail("nothing in this build handles \"" + name + "\" yet (it needs " + service_of(name) +
                        ")");
        std::string out;
        DriverCommand handler = it->second; // a handler may replace itself while it runs
        if (!handler(args, out))
            return fail(out.empty() ? "the command could not act" : out);
        if (!out.empty()) {
            std::ostream& to = name.rfind("print ", 0) == 0 ? std::cout : std::cerr;
            to << out;
            if (out.back() != '\n')
                to << '\n';
            to.flush();
        }
        return Outcome::next;
    }

    Outcome expect(const std::vector<ScriptWord>& w) {
        const std::string& what = w[1].text;
        if (what == "scene") {
            const std::optional<std::string> scene = app_host().current_scene();
            if (!scene)
                return fail("no scene manager: the app shows its plain start screen");
            if (*scene != w[2].text)
                return fail("the scene on screen is " + quote(*scene));
            return Outcome::next;
        }
        if (what == "layout") {
            const auto problems = layout_problems(m_allowances);
            // "expect layout fault REASON": a fault known and not mended
            // yet. The script goes on while the problems remain (they are
            // written out as a note), and fails once none is left, so that
            // the list of known faults never outlives the fault.
            const bool known = w.size() > 2;
            if (problems.empty() && !known)
                return Outcome::next;
            if (problems.empty())
                return fail("the known layout fault (" + w[3].text + ") is gone: take it off the list");
            std::string message = "the layout has " + std::to_string(problems.size()) +
                                  (problems.size() == 1 ? " problem:" : " problems:");
            for (const auto& p : problems)
                message += "\n    " + p;
            if (known) {
                std::cerr << where() << ": known layout fault (" << w[3].text << "); " << message
                          << std::endl;
                return Outcome::next;
            }
            return fail(message);
        }
        if (what == "text") {
            std::string wanted;
            if (!wanted_text(w[2], wanted))
                return fail(wanted);
            if (!find_text(wanted))
                return fail("no visible text on screen is " + quote(wanted) + "; " + what_is_on_screen());
            return Outcome::next;
        }
        if (what == "file" || (what == "no" && w[2].text == "file")) {
            // A file of the documents folder, named as the app names it.
            const bool wanted = what == "file";
            const std::string& name = wanted ? w[2].text : w[3].text;
            const std::string path = path_for_file(name, Folder::Documents);
            if (path.empty())
                return fail(quote(name) + " does not name a file in the documents folder");
            if (file_exists(path) != wanted)
                return fail(wanted ? "the documents folder holds no file " + quote(name)
                                   : "the documents folder holds the file " + quote(name));
            return Outcome::next;
        }
        if (what == "object" || what == "image")
            return expect_object(w, 1, true);
        if (what == "no") {
            if (w[2].text == "object" || w[2].text == "image")
                return expect_object(w, 2, false);
            std::string wanted;
            if (!wanted_text(w[3], wanted))
                return fail(wanted);
            if (TextPtr t = find_text(wanted))
                return fail(quote(wanted) + " is on screen at " + bounds_text(t->contentBounds()));
            return Outcome::next;
        }
        // expect alert "TITLE"
        return service("expect alert", {w[2].text});
    }

    // expect [no] object "NAME" [at X Y], expect [no] image "FILE" [at X Y]:
    // a visible object on screen with that name, or an image whose file path
    // ends with FILE, whose box holds the point when one is given.
    Outcome expect_object(const std::vector<ScriptWord>& w, std::size_t kind_at, bool wanted) {
        const bool by_image = w[kind_at].text == "image";
        const std::string& name = w[kind_at + 1].text;
        std::optional<std::pair<double, double>> point;
        if (w.size() > kind_at + 2)
            point = std::pair{num(w[kind_at + 3]), num(w[kind_at + 4])};
        auto test = [&](const DisplayObject& object) {
            if (by_image) {
                if (object.kind() != DisplayObject::Kind::Image ||
                    !ends_with(static_cast<const ImageObject&>(object).path(), name))
                    return false;
            } else if (object.name != name) {
                return false;
            }
            return !point || contains_point(object.contentBounds(), point->first, point->second);
        };
        std::vector<const DisplayObject*> found;
        collect_objects(Display::stage(), screen_bounds(), test, found);
        const std::string what = std::string(by_image ? "image " : "object ") + quote(name) +
                                 (point ? " at " + number(point->first) + "," + number(point->second) : "");
        if (wanted && found.empty())
            return fail("no visible " + what + " is on screen");
        if (!wanted && !found.empty())
            return fail(what + " is on screen at " + bounds_text(found.back()->contentBounds()));
        return Outcome::next;
    }

    // Drawn into the frame kept for `frame`, whose memory is then reused.
    Outcome shot(const std::string& file) {
        render_screen(m_frame);
        if (!write_image(m_frame, file, ImageFormat::png))
            return fail("could not write the PNG file " + quote(file));
        return Outcome::next;
    }

    // Draws the screen as the window draws a frame, into a pixmap kept from
    // frame to frame, and says on standard error that it was drawn, so that
    // a program that starts the app can tell the moment apart from what the
    // app prints.
    Outcome frame() {
        render_screen(m_frame);
        std::cerr << "pelun: frame drawn\n" << std::flush;
        return Outcome::next;
    }

    Outcome dump(const std::string& file) {
        std::ostringstream text;
        dump_object(Display::stage(), 0, text);
        if (file.empty()) {
            std::cout << text.str() << std::flush;
            return Outcome::next;
        }
        std::ofstream out(file, std::ios::binary);
        out << text.str();
        out.close();
        if (!out)
            return fail("could not write " + quote(file));
        return Outcome::next;
    }

    Outcome print(const std::string& what) {
        if (what == "scene") {
            const std::optional<std::string> scene = app_host().current_scene();
            if (!scene)
                return fail("no scene manager: the app shows its plain start screen");
            std::cout << *scene << std::endl;
            return Outcome::next;
        }
        const std::string command = "print " + what;
        if (has_driver_command(command))
            return service(command, {});
        std::string out;
        if (app_host().print(what, out)) {
            std::cout << out;
            if (!out.empty() && out.back() != '\n')
                std::cout << '\n';
            std::cout.flush();
            return Outcome::next;
        }
        return service(command, {});
    }

    std::string where() const {
        return m_script + ":" + std::to_string(m_command->line) + ": " + m_command->source;
    }

    Outcome fail(const std::string& message) {
        std::cout.flush();
        std::cerr << where() << "\n  " << message << std::endl;
        return Outcome::failed;
    }

    std::string m_script;
    // The frame of the `frame` command, kept so that its memory is reused.
    Pixmap m_frame;
    const ScriptCommand* m_command = nullptr;
    std::uint64_t m_next_touch = 1;
    LayoutAllowances m_allowances;
};

} // namespace

void register_driver_command(const std::string& name, DriverCommand handler) {
    registry()[name] = std::move(handler);
}

void unregister_driver_command(const std::string& name) {
    registry().erase(name);
}

bool has_driver_command(const std::string& name) {
    auto it = registry().find(name);
    return it != registry().end() && it->second;
}

int run_script(const std::vector<ScriptCommand>& commands, const std::string& script_name) {
    Driver driver(script_name);
    Runtime& rt = Runtime::get();
    for (const auto& command : commands) {
        Outcome outcome = driver.run(command);
        if (outcome == Outcome::failed)
            return 1;
        if (outcome == Outcome::left)
            return 0;
        if (rt.exit_requested()) {
            std::cerr << "pelun: the app asked to exit at " << script_name << ":" << command.line
                      << std::endl;
            send_system("applicationExit");
            return 0;
        }
    }
    send_system("applicationExit");
    return 0;
}

} // namespace platform
