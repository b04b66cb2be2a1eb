/*
 * Tests of the native layer: alerts and their queue, text fields and boxes
 * with their userInput events, the picker wheel, the activity indicator,
 * web views over files and a loopback HTTP server, the mail composer (each
 * message is read back by Python's email module), and driver scripts that
 * answer alerts, type, turn a picker and compose a mail in this process.
 */
#include "platform/backends/driver.h"
#include "platform/device/files.h"
#include "platform/display/display.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/native/picker.h"
#include "platform/native/tableview.h"
#include "platform/native/textfield.h"
#include "platform/native/url_target.h"
#include "platform/native/webview.h"
#include "platform/render/render.h"
#include "platform/reset.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;
using Json = nlohmann::json;

namespace {

// Binary mode keeps CRLF pairs as they are on disk, which the mail tests compare. A file that
// cannot be opened gives an empty string and no failure here; it is the caller's own check that
// fails then.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the missing parent folders first, since an output stream does not create them. An existing
// file is replaced whole, so a test may write the same page name again for its next case. The
// bytes are on disk on return, because the stream closes at the end of the function.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Every text object on screen, in drawing order.
void collect_texts(const DisplayObject& obj, std::vector<std::string>& out) {
    // The stage check is made on the text itself, not on the groups above it: a group is entered
    // whether it is shown or not. The field test further down counts on on_stage() being false for
    // a text whose field was made invisible.
    if (obj.kind() == DisplayObject::Kind::Text && obj.on_stage())
        out.push_back(static_cast<const TextObject&>(obj).text());
    if (obj.kind() == DisplayObject::Kind::Group)
        for (const auto& c : static_cast<const Group&>(obj).children())
            collect_texts(*c, out);
}

// Compares whole strings, not parts. The message that alert_into writes, "Message of First",
// contains the title "First", so a search for a part could take the one for the other. A text
// drawn shortened or with line breaks must be given exactly as drawn.
bool on_screen(const std::string& text) {
    std::vector<std::string> texts;
    collect_texts(Display::stage(), texts);
    for (const auto& t : texts)
        if (t == text)
            return true;
    return false;
}

// Depth first, the object itself before its children, so with equal names the earliest in drawing
// order wins. The starting object must not be null; the result is null when nothing on the stage
// has the name, which tap_object then reports.
ObjectPtr find_named(const ObjectPtr& obj, const std::string& name) {
    if (obj->name == name && obj->on_stage())
        return obj;
    if (obj->kind() == DisplayObject::Kind::Group)
        for (const auto& c : static_cast<const Group&>(*obj).children())
            if (auto hit = find_named(c, name))
                return hit;
    return nullptr;
}

// The id grows with each call and lives as long as the process, so a tap is a new touch even
// across tests. Starting above 1000 keeps it apart from the ids that the drag tests pass by hand,
// such as 51, 71 or 90. One frame runs between the two phases, and the second phase carries the
// time that the clock has reached by then.
void tap_at(double x, double y) {
    static std::uint64_t id = 1000;
    ++id;
    const double t = Runtime::get().getTimer();
    Display::touch(TouchPhase::began, x, y, id, t);
    Runtime::get().advance(Runtime::frame_ms);
    Display::touch(TouchPhase::ended, x, y, id, t + Runtime::frame_ms);
}

// Taps the middle of the bounds on the screen. For a null object the assertion leaves this helper
// alone: the failure is recorded, but the calling test goes on with its next line.
void tap_object(const ObjectPtr& obj) {
    ASSERT_TRUE(obj);
    Bounds b = obj->contentBounds();
    tap_at((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

// The result tells whether a listener took the key. The tests read true as "kept from the app" and
// false as "left to the app", so no other key listener may be installed when false is expected.
bool send_key(const std::string& name, const char* phase) {
    Event e;
    e.name = "key";
    e.data["keyName"] = name;
    e.data["phase"] = phase;
    return Runtime::get().dispatch(e);
}

// Runs a driver script in this process; returns its exit status.
int run_driver(const std::string& script, std::string* printed = nullptr) {
    std::istringstream in(script);
    std::vector<ScriptCommand> commands;
    std::string error;
    // A script that does not parse returns -1. The tests expect 0 or 1, so a mistake in a script's
    // wording cannot pass for the failure that a test wants to see.
    if (!parse_script(in, "test.pls", commands, error)) {
        ADD_FAILURE() << error;
        return -1;
    }
    // GoogleTest allows one capture of the standard output at a time. It therefore starts after
    // the early return above and ends straight after the run, before anything else can return.
    testing::internal::CaptureStdout();
    int status = run_script(commands, "test.pls");
    std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return status;
}

// Reads an .eml file with Python's email module and reports what it found.
Json parse_with_python(const testsupport::TempFolder& dir, const fs::path& eml) {
    const fs::path script = dir / "parse_mail.py";
    // The script hands each payload back as hex, because the raw bytes of a picture could not
    // travel in JSON. decode=True undoes base64 or quoted-printable first, so the tests see the
    // content and not its encoding. A header that the mail lacks becomes null, and the parser's
    // complaints about the message and its parts are gathered in "defects".
    write_file(script, R"PY(
import sys, json, email
from email import policy
raw = open(sys.argv[1], 'rb').read()
m = email.message_from_bytes(raw, policy=policy.default)
out = {"subject": m["subject"], "to": m["to"], "cc": m["cc"], "from": m["from"], "date": m["date"],
       "bcc": m["bcc"], "mime": m.get_content_type(), "defects": [str(d) for d in m.defects],
       "keys": list(m.keys()), "parts": []}
for part in m.walk():
    if part.is_multipart():
        continue
    payload = part.get_payload(decode=True) or b""
    out["defects"] += [str(d) for d in part.defects]
    out["parts"].append({"type": part.get_content_type(), "filename": part.get_filename(),
                         "disposition": part.get_content_disposition(), "hex": payload.hex()})
print(json.dumps(out))
)PY");
    const std::string command = "python3 '" + script.string() + "' '" + eml.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run python3";
        return Json();
    }
    std::string out;
    char buf[4096];
    std::size_t n = 0;
    // The pipe is read to its end before it is closed; closing it early could cut off a long
    // answer or make Python fail while it still writes.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << out;
    // With exceptions switched off, output that is not JSON gives a discarded value, which the
    // next line reports together with the text that Python printed.
    Json parsed = Json::parse(out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << out;
    return parsed;
}

// Two lower-case digits a byte, the high half first, the same form as Python's bytes.hex(): a line
// feed gives "0a" and the byte 0xe4 gives "e4". The loop variable is unsigned because a signed
// byte of 0x80 or more would give a negative index into the digits.
std::string hex_of(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Gives each test a folder of its own, a clock that the test moves by hand, and a screen of 768 by
// 1024 with the native layer installed. The display, the runtime and the native layer are shared
// by the whole process, so both SetUp and TearDown put them back.
class NativeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The documents folder lies inside the temporary one, so pages written by a test can be
        // loaded as documents, and the mails of the outbox end up there too. The resources are the
        // real ones of the source tree.
        set_folders(PELUN_RESOURCE_DIR, (m_dir / "docs").string(), (m_dir / "tmp").string());
        Runtime::get().reset(std::make_unique<VirtualClock>(1768467600)); // 2026-01-15 09:00 UTC
        platform::reset_for_tests();
        Display::configure(768, 1024, 0);
        install_render_services();
        native::install();
    }
    // Drops what the test left on the stage and gives the runtime a new virtual clock. This also
    // matters after the HTTP test, which switches to the real clock: the next test must find
    // virtual time again.
    void TearDown() override {
        platform::reset_for_tests();
        Runtime::get().reset(std::make_unique<VirtualClock>(1768467600));
    }

    fs::path docs() const { return m_dir / "docs"; }

    // As a member it exists before SetUp uses it and goes after TearDown has run, so the folder is
    // still there while the platform is being reset.
    testsupport::TempFolder m_dir{"pelun-native-test"};
};

// One call of an alert's listener. The tests keep these in a vector because its size matters as
// much as its content: a size of one shows that the alert was answered once and not twice.
struct Answer {
    std::string action;
    int index = 0;
};

// The listener keeps a reference to the vector, so the vector must live until the alert is
// answered or cancelled. Three buttons are given by default, so that an answer of 2 or 3 is valid
// unless a test passes fewer.
native::AlertId alert_into(std::vector<Answer>& answers, const std::string& title,
                           std::vector<std::string> buttons = {"One", "Two", "Three"}) {
    return native::showAlert(title, "Message of " + title, buttons, [&answers](const Event& e) {
        answers.push_back({e.text("action"), static_cast<int>(e.number("index"))});
        return true;
    });
}

} // namespace

// ---- Alerts ----------------------------------------------------------------

TEST_F(NativeTest, AlertsQueueAndShowTheOldestFirst) {
    std::vector<Answer> first, second, third;
    alert_into(first, "First");
    alert_into(second, "Second");
    alert_into(third, "Third");

    // The list runs from the oldest to the newest, and its first entry is the one on the screen.
    // The later steps rely on the next alert being drawn as soon as the shown one is answered; no
    // frame is run in between.
    auto queue = native::alerts();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].title, "First");
    EXPECT_TRUE(on_screen("First"));
    EXPECT_FALSE(on_screen("Second")); // only the oldest is drawn

    // Buttons count from 1, so 2 is "Two". The listener has already run when the call returns,
    // which is why its answer can be read on the next line.
    ASSERT_TRUE(native::answerAlert(2));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].action, "clicked");
    EXPECT_EQ(first[0].index, 2);
    EXPECT_FALSE(on_screen("First"));
    EXPECT_TRUE(on_screen("Second"));

    ASSERT_TRUE(native::cancelShownAlert());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].action, "cancelled");

    ASSERT_TRUE(native::answerAlert(3));
    EXPECT_EQ(third[0].index, 3);
    EXPECT_TRUE(native::alerts().empty());
    // With the queue empty both calls just return false, so a caller needs no check of its own
    // before it answers or cancels.
    EXPECT_FALSE(native::answerAlert(1));
    EXPECT_FALSE(native::cancelShownAlert());
}

TEST_F(NativeTest, CancelAlertByHandleWhetherShownOrWaiting) {
    std::vector<Answer> first, second;
    auto a = alert_into(first, "First");
    auto b = alert_into(second, "Second");

    // Cancelling the waiting one leaves the shown one in place.
    EXPECT_TRUE(native::cancelAlert(b));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].action, "cancelled");
    EXPECT_TRUE(on_screen("First"));
    EXPECT_FALSE(native::cancelAlert(b)); // already gone

    // The other half of the title: a handle also closes the alert that is on the screen. The
    // vector shows that its listener hears "cancelled", as the waiting one's did, and a handle
    // that belongs to no alert gives false.
    EXPECT_TRUE(native::cancelAlert(a));
    EXPECT_EQ(first[0].action, "cancelled");
    EXPECT_FALSE(on_screen("First"));
    EXPECT_FALSE(native::cancelAlert(12345));
}

TEST_F(NativeTest, AnAlertQueuedByAListenerWaitsBehindTheOthers) {
    std::vector<std::string> order;
    // C is queued while the answer to A is still being handled and B is already waiting. The order
    // A, B, C shows that a listener may open an alert from inside its own call, and that the new
    // one goes to the end of the queue, not to the place of the one just answered.
    native::showAlert("A", "", {"OK"}, [&](const Event&) {
        order.push_back("A");
        native::showAlert("C", "", {"OK"}, [&](const Event&) {
            order.push_back("C");
            return true;
        });
        return true;
    });
    native::showAlert("B", "", {"OK"}, [&](const Event&) {
        order.push_back("B");
        return true;
    });
    // The assertion inside the loop is what ends it if an answer is ever refused; without it, an
    // alert that stays in the queue would keep the loop running for good.
    while (!native::alerts().empty())
        ASSERT_TRUE(native::answerAlert(1));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(NativeTest, AlertButtonsAreOneToThree) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{}, {"OK"}},
        {{"Yes"}, {"Yes"}},
        {{"1", "2", "3", "4", "5"}, {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.size());
        // Empties the queue, so that an alert left over from a failed case cannot upset the count
        // of one that the next case asserts.
        native::reset();
        native::showAlert("T", "M", c.given);
        ASSERT_EQ(native::alerts().size(), 1u);
        EXPECT_EQ(native::alerts()[0].buttons, c.shown);
        // One past the last shown button is refused. For the five given buttons that is 4,
        // although a fourth was passed in: the answer is checked against the buttons shown, not
        // those given. Neither refusal may close the alert, or the valid answer after them would
        // find none. No listener was passed here, and the answer counts all the same.
        EXPECT_FALSE(native::answerAlert(static_cast<int>(c.shown.size()) + 1));
        EXPECT_FALSE(native::answerAlert(0));
        EXPECT_TRUE(native::answerAlert(static_cast<int>(c.shown.size())));
    }
}

TEST_F(NativeTest, BackKeyCancelsTheOpenAlertAndIsTakenWhileOneIsOpen) {
    std::vector<Answer> answers;
    alert_into(answers, "Delete?");
    EXPECT_TRUE(send_key("back", "down"));
    EXPECT_TRUE(answers.empty()); // cancelled when let go
    EXPECT_TRUE(send_key("back", "up"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].action, "cancelled");
    // With no alert open the native layer leaves keys alone.
    EXPECT_FALSE(send_key("back", "down"));
    // Asks the native layer directly. The line before shows that nobody took the key; this one
    // shows that the native layer itself lets it go.
    EXPECT_FALSE(native::intercept_key("back", "up"));
}

TEST_F(NativeTest, AlertOutlivesSceneChangesAndAClearedStage) {
    GroupPtr scene = Display::newGroup();
    Display::newRect(scene.get(), 0, 0, 768, 1024);
    std::vector<Answer> answers;
    alert_into(answers, "Keep me");

    // The scene manager swaps views: the old one goes, a new one comes on top.
    scene->removeSelf();
    GroupPtr next = Display::newGroup();
    ShapePtr cover = Display::newRect(next.get(), 0, 0, 768, 1024);
    bool scene_touched = false;
    // The cover fills the whole screen and takes what reaches it, so a touch let through by the
    // alert anywhere would set the flag.
    cover->addTouchListener([&](const TouchEvent&) {
        scene_touched = true;
        return true;
    });
    Runtime::get().advance(Runtime::frame_ms);
    const Group& stage = Display::stage();
    // Children count from 1, so the child numbered numChildren() is the last one, drawn over the
    // rest. The new scene was added after the alert, and it is the frame just run that brings the
    // overlay back to the front.
    EXPECT_EQ(stage.child(stage.numChildren())->name, "native overlay");
    EXPECT_TRUE(on_screen("Keep me"));

    // The dimmed background swallows touches meant for the scene below.
    tap_at(30, 30);
    EXPECT_FALSE(scene_touched);
    // A tap beside the panel is swallowed, but it does not cancel the alert either.
    EXPECT_TRUE(answers.empty());

    // Even a stage cleared by hand gets the waiting alert back.
    Display::reset();
    Runtime::get().advance(Runtime::frame_ms);
    EXPECT_TRUE(on_screen("Keep me"));
    // The button is looked up only now, since the reset has thrown away the objects drawn earlier.
    // The listener survived the reset: it gets the click although the alert was drawn anew.
    tap_object(find_named(Display::stage_ptr(), "alert button 1"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].action, "clicked");
    EXPECT_EQ(answers[0].index, 1);
}

TEST_F(NativeTest, AlertFollowsATurnOfTheScreen) {
    native::showAlert("Turned", "", {"OK"});
    Runtime::get().advance(Runtime::frame_ms);
    ObjectPtr panel = find_named(Display::stage_ptr(), "alert panel");
    ASSERT_TRUE(panel);
    const Bounds before = panel->contentBounds();
    EXPECT_NEAR((before.xMin + before.xMax) / 2, 384, 1);

    // A landscape screen: the canvas is wider, and the dialog is centred on it.
    Display::configure(1024, 768, 0);
    // The test sends the event itself after changing the screen, and no frame is run afterwards,
    // so the dialog must have moved by the time the dispatch returns.
    Event resized;
    resized.name = "resize";
    Runtime::get().dispatch(resized);
    // Looked up again, because the layer is free to build a new panel for the new screen; the old
    // pointer might then show an object that is no longer on the stage.
    panel = find_named(Display::stage_ptr(), "alert panel");
    ASSERT_TRUE(panel);
    const auto& m = Display::metrics();
    const Bounds after = panel->contentBounds();
    // The middle is counted from the visible area's origin, which need not be 0. In the portrait
    // case above it was simply 768 / 2 = 384.
    EXPECT_NEAR((after.xMin + after.xMax) / 2, m.screenOriginX + m.viewableContentWidth / 2, 1);
    EXPECT_NEAR((after.yMin + after.yMax) / 2, m.screenOriginY + m.viewableContentHeight / 2, 1);
}

TEST_F(NativeTest, DriverCommandsArriveWithTheFirstNativeView) {
    // The commands may be there already, from SetUp or from an earlier test in the same process.
    // Taking them out first makes the check after the new text field show that creating a native
    // view brings them back.
    for (const char* name : {"alert", "type", "navigate", "print mails"})
        unregister_driver_command(name);
    EXPECT_FALSE(has_driver_command("alert"));
    native::newTextField(0, 0, 100, 40);
    for (const char* name : {"alert", "type", "navigate", "print mails"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(has_driver_command(name));
    }
}

// The names of the button objects count from 1, like the index that the listener gets, so one
// number serves for both. Each round starts with an empty vector and leaves no alert open for the
// next.
TEST_F(NativeTest, TappingAButtonAnswersWithItsIndex) {
    for (int button = 1; button <= 3; ++button) {
        SCOPED_TRACE(button);
        std::vector<Answer> answers;
        alert_into(answers, "Pick");
        Runtime::get().advance(Runtime::frame_ms);
        tap_object(find_named(Display::stage_ptr(), "alert button " + std::to_string(button)));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].index, button);
    }
}

TEST_F(NativeTest, DriverAnswersExpectsAndPrintsAlerts) {
    std::vector<Answer> first, second;
    alert_into(first, "Backup");
    alert_into(second, "Oops, an error occurred", {"Report on email", "Dismiss"});
    std::string out;
    // "print alerts" runs while both wait, so it must list one as shown and one as queued. "alert
    // 3" then answers Backup, which brings up the second alert for the next expectation, and the
    // cancel at the end goes to that one. The title with a comma shows that the quotes hold it
    // together.
    EXPECT_EQ(run_driver(
                  "expect alert \"Backup\"\nprint alerts\nalert 3\nexpect alert \"Oops, an error occurred\"\n"
                  "alert cancel\n",
                  &out),
              0);
    EXPECT_NE(out.find("shown:  \"Backup\""), std::string::npos) << out;
    EXPECT_NE(out.find("queued: \"Oops, an error occurred\""), std::string::npos) << out;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].index, 3);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].action, "cancelled");

    // Failures: no alert, a button the alert lacks, the wrong title.
    EXPECT_EQ(run_driver("alert 1\n"), 1);
    alert_into(first, "Only two", {"A", "B"});
    EXPECT_EQ(run_driver("alert 3\n"), 1);
    EXPECT_EQ(run_driver("expect alert \"Another\"\n"), 1);
    // Neither failed command may touch the alert: a button number that is too high closes nothing,
    // and the alert still waits after both scripts.
    EXPECT_EQ(native::alerts().size(), 1u);
}

// ---- Text fields -----------------------------------------------------------

namespace {

// Keeps the events whole, so that a test can first check the order of the phases and then look
// into a single event for its texts and positions.
struct Recorded {
    std::vector<Event> events;
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.text("phase"));
        return out;
    }
};

// The listener writes to the record by reference, so the record must outlive the field. Both kinds
// are made at fixed places, the field from (100, 200) to (500, 260), which the tests on position
// and taps rely on.
native::TextFieldPtr recorded_field(Recorded& rec,
                                    native::TextField::Lines lines = native::TextField::Lines::one) {
    auto f = lines == native::TextField::Lines::one ? native::newTextField(100, 200, 400, 60)
                                                    : native::newTextBox(100, 300, 500, 300);
    f->addUserInputListener([&rec](const Event& e) {
        rec.events.push_back(e);
        return true;
    });
    return f;
}

} // namespace

TEST_F(NativeTest, TextFieldReportsBeganEditingSubmittedEnded) {
    Recorded rec;
    auto field = recorded_field(rec);
    field->setText("Hi");
    EXPECT_TRUE(rec.events.empty()); // code sets text silently
    // The constructor takes the left and top edges, but x and y give the middle: 100 + 400 / 2 =
    // 300 and 200 + 60 / 2 = 230.
    EXPECT_DOUBLE_EQ(field->x, 300);
    EXPECT_DOUBLE_EQ(field->y, 230);

    native::setKeyboardFocus(field);
    EXPECT_TRUE(native::keyboard_wanted());
    EXPECT_TRUE(native::text_input("!é"));
    EXPECT_TRUE(native::key_input("deleteBack"));
    EXPECT_TRUE(native::key_input("enter"));
    native::setKeyboardFocus(nullptr);
    EXPECT_FALSE(native::keyboard_wanted());

    // The two characters typed in one call make one "editing" event, and the deletion makes the
    // second. The return key submits but neither ends the editing nor changes the text; "ended"
    // comes when the focus is taken away.
    EXPECT_EQ(rec.phases(), (std::vector<std::string>{"began", "editing", "editing", "submitted", "ended"}));
    const Event& typed = rec.events[1];
    EXPECT_EQ(typed.text("newCharacters"), "!é");
    EXPECT_EQ(typed.text("oldText"), "Hi");
    // Positions count characters from 1. "Hi" holds two, so the new text starts at 3; in "Hi!é"
    // the deleted letter was the fourth, although it takes up bytes four and five.
    EXPECT_EQ(typed.number("startPosition"), 3);
    EXPECT_EQ(typed.text("text"), "Hi!é");
    const Event& deleted = rec.events[2];
    EXPECT_EQ(deleted.text("newCharacters"), "");
    EXPECT_EQ(deleted.text("text"), "Hi!"); // the whole two-byte letter went
    EXPECT_EQ(deleted.number("startPosition"), 4);
    EXPECT_EQ(rec.events[3].text("text"), "Hi!");
    EXPECT_EQ(field->text(), "Hi!");
    // Without a focus, typing reaches nothing.
    EXPECT_FALSE(native::text_input("x"));
    EXPECT_FALSE(native::key_input("enter"));
}

TEST_F(NativeTest, FocusMovesBetweenFieldsAndTapsGiveIt) {
    Recorded a_rec, b_rec;
    auto a = recorded_field(a_rec);
    auto b = native::newTextField(100, 500, 400, 60);
    b->addUserInputListener([&b_rec](const Event& e) {
        b_rec.events.push_back(e);
        return true;
    });
    native::setKeyboardFocus(a);
    native::setKeyboardFocus(a); // no second "began"
    // The middle of b: 100 + 400 / 2 and 500 + 60 / 2. The tap has to end the first field's
    // editing as well as begin the second's, as the phases below show.
    tap_at(300, 530);            // on b
    EXPECT_EQ(native::keyboardFocus(), b);
    EXPECT_EQ(a_rec.phases(), (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(b_rec.phases(), (std::vector<std::string>{"began"}));

    // A field that goes away takes its focus along, without events.
    b->removeSelf();
    EXPECT_EQ(native::keyboardFocus(), nullptr);
    EXPECT_EQ(b_rec.phases().size(), 1u);
    // The pointer still holds the field, so the call is valid, but a removed field takes no text.
    EXPECT_FALSE(b->type_text("x"));
}

TEST_F(NativeTest, InputTypesTakeWhatTheirKeyboardHas) {
    struct Case {
        const char* type;
        const char* typed;
        const char* kept;
    };
    // The filter works character by character and drops what does not fit instead of refusing the
    // whole text. "12a.5-" loses the letter, the point and the minus and keeps "125"; a decimal
    // field keeps both comma and point, a phone field its blanks and brackets, an email field
    // loses the blank. A type name that is not known behaves like "default".
    const Case cases[] = {
        {"default", "a b-1", "a b-1"},        {"number", "12a.5-", "125"},
        {"decimal", "1,5x.2", "1,5.2"},       {"phone", "+49 (30) x#*", "+49 (30) #*"},
        {"email", "an na@b.ch", "anna@b.ch"}, {"unknown", "äb", "äb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto field = native::newTextField(0, 0, 300, 50);
        field->inputType = native::input_type_from(c.type);
        // Called on the field itself, without giving it the focus: the filter belongs to the
        // field's typing, whichever way the text arrives.
        field->type_text(c.typed);
        EXPECT_EQ(field->text(), c.kept);
        field->removeSelf();
    }
    EXPECT_STREQ(native::to_string(native::input_type_from("phone")), "phone");
    EXPECT_STREQ(native::to_string(native::input_type_from("nonsense")), "default");
}

TEST_F(NativeTest, TextBoxTakesNewLinesAndAReadOnlyBoxTakesNothing) {
    Recorded rec;
    auto box = recorded_field(rec, native::TextField::Lines::many);
    native::setKeyboardFocus(box);
    // In a box a line break is text like any other, and the return key adds one more. The loop
    // below makes sure that neither of them submits, as they would in a one-line field.
    box->type_text("line 1\nline 2");
    native::key_input("enter");
    EXPECT_EQ(box->text(), "line 1\nline 2\n");
    for (const auto& phase : rec.phases())
        EXPECT_NE(phase, "submitted");

    box->isEditable = false;
    // Both ways of editing report false, and the text stays as it was, although the box still has
    // the focus. The flag works at once, with no refresh.
    EXPECT_FALSE(box->type_text("more"));
    EXPECT_FALSE(box->delete_back());
    EXPECT_EQ(box->text(), "line 1\nline 2\n");
}

TEST_F(NativeTest, FieldShowsPlaceholderBulletsAndItsText) {
    auto field = native::newTextField(100, 100, 400, 60);
    field->placeholder = "Your name";
    // The placeholder and isSecure are plain members, so a change shows only after a refresh.
    // setText draws anew by itself, and isVisible needs no refresh either, as the checks below
    // show.
    field->refresh();
    EXPECT_TRUE(on_screen("Your name"));
    field->setText("Anna");
    EXPECT_TRUE(on_screen("Anna"));
    EXPECT_FALSE(on_screen("Your name"));
    field->isSecure = true;
    field->refresh();
    // One bullet for each of the four characters of "Anna"; the name itself may not remain in a
    // text object.
    EXPECT_TRUE(on_screen("\u2022\u2022\u2022\u2022"));
    EXPECT_FALSE(on_screen("Anna"));
    field->isVisible = false;
    EXPECT_FALSE(on_screen("\u2022\u2022\u2022\u2022"));
    // Native views float above the scenes, like alerts.
    GroupPtr scene = Display::newGroup();
    Runtime::get().advance(Runtime::frame_ms);
    EXPECT_EQ(Display::stage().child(Display::stage().numChildren())->name, "native overlay");
}

TEST_F(NativeTest, DriverTypesIntoTheFocusedField) {
    Recorded rec;
    auto field = recorded_field(rec);
    EXPECT_EQ(run_driver("type \"abc\"\n"), 1); // nothing has the focus yet
    native::setKeyboardFocus(field);
    // The script receives a backslash and an n, which it reads as the return key. "Grüße" has five
    // characters in seven bytes, so five editing events show that the driver types characters and
    // not bytes. The return key submits and leaves no line break in the one-line field.
    EXPECT_EQ(run_driver("type \"Grüße\\n\"\n"), 0);
    EXPECT_EQ(field->text(), "Grüße");
    // One editing event a character, then the return key submits.
    auto phases = rec.phases();
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "editing"), 5);
    EXPECT_EQ(phases.back(), "submitted");
}

TEST_F(NativeTest, EditingKeysOfTheDeviceReachTheFocusedField) {
    auto field = native::newTextField(0, 0, 300, 50);
    field->setText("ab");
    EXPECT_FALSE(send_key("deleteBack", "down")); // no focus: the scene gets it
    native::setKeyboardFocus(field);
    EXPECT_TRUE(send_key("deleteBack", "down"));
    // The release is taken as well, so that the app does not see half a key press, but it deletes
    // nothing more: "ab" has lost one letter, not two.
    EXPECT_TRUE(send_key("deleteBack", "up"));
    EXPECT_EQ(field->text(), "a");
    EXPECT_FALSE(native::intercept_key("back", "up")); // the back key stays the app's
}

TEST_F(NativeTest, TypingStopsAtTheFieldsLength) {
    // A limit of 0 means none. "kept" is null in the case without a limit, where the expected text
    // is 300 letters long and is built at the check.
    struct Case {
        const char* label;
        native::TextField::Lines lines;
        std::size_t max;
        const char* set; // set from code first
        std::vector<std::string> typed;
        const char* kept;
        std::size_t length; // in characters
        int edits;          // editing events
    };
    using L = native::TextField::Lines;
    // In the first case "123456" is cut to "1234" and gives one event; the "7" finds no room and
    // gives none, so one edit is expected in total. In the case with the deletion "abc" becomes
    // "ab", then "xyz" has room for its first letter, giving "abx" and two edits. A text set from
    // code may be longer than the limit; typing then adds nothing and shortens nothing.
    const Case cases[] = {
        {"cut where the length is reached", L::one, 4, "", {"123456", "7"}, "1234", 4, 1},
        {"a line break counts in a text box", L::many, 5, "", {"ab\ncd\nef"}, "ab\ncd", 5, 1},
        {"characters, not bytes", L::one, 3, "", {"\u00e4\u00f6\u00fc\u00df"}, "\u00e4\u00f6\u00fc", 3, 1},
        {"a longer text from code stays whole", L::one, 3, "abcdef", {"x"}, "abcdef", 6, 0},
        {"room again after deleting", L::one, 3, "abc", {"\b", "xyz"}, "abx", 3, 2},
        {"no limit", L::one, 0, "", {std::string(300, 'a')}, nullptr, 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto field =
            c.lines == L::one ? native::newTextField(0, 0, 400, 60) : native::newTextBox(0, 0, 400, 300);
        field->maxLength = c.max;
        // The text is set before the listener is added, so the edits counted below come from
        // typing and deleting alone.
        field->setText(c.set);
        int edits = 0;
        field->addUserInputListener([&](const Event& e) {
            edits += e.text("phase") == "editing";
            return true;
        });
        // "\b" in the list is a mark of this test for one deletion; it is not typed into the
        // field.
        for (const auto& t : c.typed)
            if (t == "\b")
                field->delete_back();
            else
                field->type_text(t);
        EXPECT_EQ(field->text(), c.kept ? std::string(c.kept) : std::string(300, 'a'));
        EXPECT_EQ(edits, c.edits);
        EXPECT_EQ(field->length(), c.length);
        field->removeSelf();
    }
}

// The text object that a field draws its text with.
TextPtr field_label(const native::TextField& field) {
    // Takes the first text among the direct children, and null if there is none. It depends on the
    // field drawing its content, be it the text or the bullets, in one text object of its own.
    for (const auto& c : field.children())
        if (c->kind() == DisplayObject::Kind::Text)
            return std::static_pointer_cast<TextObject>(c);
    return nullptr;
}

// A field of 40,000 characters: the text typed into it, and the frame after
// that, lay out only the part that can be in view (the field's renderer
// hears every text it measures or breaks into lines), and that part is the
// end of the text, as much of it as fits.
TEST_F(NativeTest, ALongTextIsLaidOutOnlyWhereItIsInView) {
    // The renderer's services, hearing the longest text they are given,
    // for as long as the test runs.
    class Listening final : public DisplayServices {
      public:
        // Puts itself in the renderer's place when made and puts the renderer back when destroyed.
        // That way a fatal assertion, which leaves the test early, cannot leave later tests
        // calling an object that is gone.
        explicit Listening(DisplayServices& renderer) : m_renderer(renderer) { set_display_services(this); }
        ~Listening() override { set_display_services(&m_renderer); }
        std::size_t longest = 0;
        TextSize measure_text(const std::string& text, const std::string& font, double size, double width,
                              TextAlign align) override {
            // Notes the size in bytes before it hands the call on, and returns the renderer's own
            // answer, so that the field lays out its text just as it would without the listener.
            longest = std::max(longest, text.size());
            return m_renderer.measure_text(text, font, size, width, align);
        }
        std::vector<TextLine> lay_out_lines(const std::string& text, const std::string& font, double size,
                                            double width) override {
            longest = std::max(longest, text.size());
            return m_renderer.lay_out_lines(text, font, size, width);
        }
        bool image_size(const std::string& path, double& width, double& height) override {
            return m_renderer.image_size(path, width, height);
        }

      private:
        DisplayServices& m_renderer;
    };
    DisplayServices& renderer = display_services();
    Listening listening(renderer);
    std::size_t& longest = listening.longest;
    std::string words, letters, lines;
    for (std::size_t i = 0; words.size() < 40000; ++i)
        words += "cramps " + std::to_string(i) + " ";
    // A text without a blank offers no place to break between words. It shows that finding the
    // visible end does not depend on blanks.
    for (std::size_t i = 0; letters.size() < 40000; ++i)
        letters += static_cast<char>('a' + i % 26);
    for (std::size_t i = 0; lines.size() < 40000; ++i)
        lines += std::to_string(i % 10) + "\n";
    struct Case {
        const char* label;
        bool box, secure;
        const std::string& text;
    };
    const Case cases[] = {
        {"a passcode", false, true, letters},          {"a one-line text", false, false, words},
        {"a note of words", true, false, words},       {"a note without a blank", true, false, letters},
        {"a note of short lines", true, false, lines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto field = c.box ? native::newTextBox(30, 130, 708, 500) : native::newTextField(100, 250, 568, 90);
        field->fontSize = c.box ? 48 : 40;
        field->isSecure = c.secure;
        native::setKeyboardFocus(field);
        field->setText(c.text);
        field->type_text("Z");
        // Setting the long text and the first letter are left out of the count. What is measured
        // is one more letter and the frame after it, which is the work that repeats while somebody
        // types.
        longest = 0;
        field->type_text("Q");
        Runtime::get().advance(Runtime::frame_ms);
        // The limit is in bytes, against a text of at least 40,000. For the passcode, whose
        // bullets take three bytes each, it leaves room for about 5,400 of them.
        EXPECT_LE(longest, 16384u) << "laid out a text of " << longest << " bytes";

        const TextPtr label = field_label(*field);
        ASSERT_TRUE(label);
        const std::string shown = label->text();
        // What the field would draw if it drew everything. For the passcode that is one bullet a
        // character: 40,002 with the two typed letters, or 120,006 bytes.
        const std::string whole = c.secure ? [&] {
            std::string dots;
            for (std::size_t i = 0; i < field->length(); ++i)
                dots += "\u2022";
            return dots;
        }()
                                           : field->text();
        ASSERT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), whole.size());
        // Compares the drawn text with the last bytes of the whole, as many as were drawn. A mark
        // for the part left out, or a piece from the middle, would fail here.
        EXPECT_EQ(whole.compare(whole.size() - shown.size(), shown.size(), shown), 0)
            << "the end of the text";
        // The room for text is 20 units less than the field each way: 688 by 480 in the box, 548
        // wide in the one-line field.
        const double room_w = field->fieldWidth() - 20, room_h = field->fieldHeight() - 20;
        if (c.box) {
            EXPECT_LE(label->height(), room_h + 0.5);
            // As many lines as fit: one more would not.
            const auto all = renderer.lay_out_lines(
                whole.substr(whole.size() - std::min(whole.size(), shown.size() + 400)), field->font,
                field->fontSize, room_w);
            // Less than two lines' height may be left free in the box. Together with the upper
            // limit above, this holds the label close to the full height without asking for an
            // exact number of lines.
            EXPECT_GT(label->height(), room_h - 2 * (all.front().bottom - all.front().top));
        } else {
            EXPECT_LE(label->width(), room_w);
            // The drawn text and the one character before it: three bytes for a bullet, one for
            // the plain letters, digits and blanks used here. This longer piece must be too wide,
            // so the field shows as much as it can.
            const std::string more = whole.substr(whole.size() - shown.size() - (c.secure ? 3 : 1));
            EXPECT_GT(renderer.measure_text(more, field->font, field->fontSize, 0, TextAlign::left).width,
                      room_w);
        }
        field->removeSelf();
    }
}

TEST_F(NativeTest, APageLongerThanTheViewIsCutAndSaysSo) {
    std::string lines_page = "<title>Lines</title>", words_page = "<title>Words</title><p>",
                word_page = "<title>Word</title><p>" + std::string(256 * 1024, 'w');
    for (int i = 1; i <= 200; ++i)
        lines_page += "<p>Line " + std::to_string(i) + "</p>";
    while (words_page.size() < 256 * 1024)
        words_page += "many words of a long page ";
    struct Case {
        const char* label;
        std::string page;
        bool cut;
        bool taken_in_whole; // the view holds the page's text as it came
    };
    // Two limits are at work. The page of 200 short lines is small enough for the view to hold its
    // whole text, but too tall to draw, so the mark stands in the drawing alone. The pages of 256
    // KB are already cut when the text is taken in, and there the mark ends both.
    const Case cases[] = {
        {"a short page", "<title>Short</title><p>Hello there.</p>", false, true},
        {"more lines than the view has room for", lines_page, true, true},
        {"a page of 256 KB of words", words_page, true, false},
        {"a page of one word of 256 KB", word_page, true, false},
    };
    const std::string mark = "\u2026 (page cut)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(docs() / "pages" / "page.html", c.page);
        auto view = native::newWebView(0, 90, 768, 884);
        view->request("pages/page.html", Folder::Documents);
        Runtime::get().advance(20);
        const std::string& text = view->pageText();
        // Holds for the huge pages too: of more than 262,144 bytes the view keeps less than a
        // tenth.
        EXPECT_LT(text.size(), 20000u);
        // Compares two yes-or-no answers: the text ends in the mark exactly when the page was not
        // taken in whole. The size is checked first because subtracting from a shorter text's size
        // would wrap around.
        EXPECT_EQ(text.size() >= mark.size() &&
                      text.compare(text.size() - mark.size(), mark.size(), mark) == 0,
                  !c.taken_in_whole);
        // The text drawn: the lines that fit, the mark under them when some were left out.
        std::vector<std::string> texts;
        collect_texts(*view, texts);
        std::string drawn;
        for (const auto& t : texts)
            if (t.find("Hello") != std::string::npos || t.find("Line 1") != std::string::npos ||
                t.find("words") != std::string::npos || t.find("www") != std::string::npos)
                drawn = t;
        ASSERT_FALSE(drawn.empty());
        const bool ends_with_mark =
            drawn.size() >= mark.size() && drawn.compare(drawn.size() - mark.size(), mark.size(), mark) == 0;
        EXPECT_EQ(ends_with_mark, c.cut)
            << drawn.substr(drawn.size() - std::min<std::size_t>(drawn.size(), 80));
        view->removeSelf();
    }
}

// ---- Picker wheel ----------------------------------------------------------

TEST_F(NativeTest, PickerValuesAndOutOfRangeStartIndexes) {
    native::PickerOptions o;
    o.left = 50;
    o.top = 300;
    o.width = 600;
    // Each column has its rows, the row to start on, the alignment and the width. Rows count from
    // 1, and a start outside them moves to the nearest: 9 of five rows becomes 5, and 0 becomes 1.
    // A column without rows reports index 0 and an empty value.
    o.columns = {
        {{"Jan", "Feb", "Mar"}, 2, TextAlign::left, 200},
        {{"1", "2", "3", "4", "5"}, 9, TextAlign::right, 0},
        {{"x", "y"}, 0, TextAlign::center, 0},
        {{}, 3, TextAlign::center, 100},
    };
    auto picker = native::newPickerWheel(nullptr, o);
    auto values = picker->getValues();
    ASSERT_EQ(values.size(), 4u);
    struct Want {
        int index;
        const char* value;
    };
    const Want want[] = {{2, "Feb"}, {5, "5"}, {1, "x"}, {0, ""}};
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(values[i].index, want[i].index);
        EXPECT_EQ(values[i].value, want[i].value);
    }
    EXPECT_TRUE(on_screen("Feb"));

    // Takes the column, then the row, both counted from 1. The row is held to the range in the
    // same way as a start index: 99 ends on "Mar", the third, and -4 on the first.
    picker->selectValue(1, 99);
    picker->selectValue(2, -4);
    picker->selectValue(7, 1); // no such column: nothing happens
    values = picker->getValues();
    EXPECT_EQ(values[0].value, "Mar");
    EXPECT_EQ(values[1].value, "1");
}

TEST_F(NativeTest, PickerColumnsTurnByDragging) {
    native::PickerOptions o;
    o.left = 0;
    o.top = 400;
    o.width = 400;
    o.rowHeight = 40;
    std::vector<std::string> hours;
    for (int h = 0; h < 24; ++h)
        hours.push_back(std::to_string(h));
    o.columns = {{hours, 8, TextAlign::center, 200}, {{"a", "b", "c"}, 1, TextAlign::center, 200}};
    GroupPtr scene = Display::newGroup();
    auto picker = native::newPickerWheel(scene.get(), o);

    struct Drag {
        double x, dy;
        int column;
        int index;
    };
    // Up by two rows, down by one (and a bit), then far past the end.
    const Drag drags[] = {{100, -80, 0, 10}, {100, 50, 0, 9}, {300, -400, 1, 3}, {300, 900, 1, 1}};
    std::uint64_t id = 50;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.dy);
        // The drags start 111 units below the wheel's top, the same distance that the driver
        // script at the end of these tests uses: 300 + 111 = 411.
        const double y0 = 400 + 111;
        Display::touch(TouchPhase::began, d.x, y0, ++id, 0);
        // The way is split into two moves that add up to it. The index must follow the whole
        // distance from where the finger began and not count the first half twice.
        Display::touch(TouchPhase::moved, d.x, y0 + d.dy / 2, id, 10);
        Display::touch(TouchPhase::moved, d.x, y0 + d.dy, id, 20);
        Display::touch(TouchPhase::ended, d.x, y0 + d.dy, id, 30);
        EXPECT_EQ(picker->getValues()[static_cast<std::size_t>(d.column)].index, d.index);
    }
    // The picker is the scene's own: it leaves with the scene.
    scene->removeSelf();
    EXPECT_TRUE(picker->removed());
}

// ---- Activity indicator, open URL, sounds -----------------------------------

TEST_F(NativeTest, ActivityIndicatorBlocksTouchesWhileOn) {
    int touches = 0;
    // Fills the screen, so a touch that the indicator lets through would be counted wherever it
    // falls.
    ShapePtr button = Display::newRect(nullptr, 0, 0, 768, 1024);
    button->addTouchListener([&](const TouchEvent&) {
        ++touches;
        return true;
    });
    native::setActivityIndicator(native::Indicator::on);
    EXPECT_TRUE(native::activityIndicatorOn());
    tap_at(100, 100);
    EXPECT_EQ(touches, 0);
    native::setActivityIndicator(native::Indicator::off);
    EXPECT_FALSE(native::activityIndicatorOn());
    tap_at(100, 100);
    EXPECT_EQ(touches, 2); // began and ended
}

TEST_F(NativeTest, WhereALinkEndsUpOnThePhoneAndOnTheDesktop) {
    // The headless app is the phone: every link has its program there.
    struct Case {
        const char* url;
        native::UrlTarget desktop;
    };
    // On the desktop, web and mail links have a program, and the scheme may be written in
    // capitals. The links of the phone's stores lead nowhere there.
    const Case cases[] = {
        {"https://example.org/", native::UrlTarget::desktop_program},
        {"HTTP://example.org/", native::UrlTarget::desktop_program},
        {"mailto:ann@example.org", native::UrlTarget::desktop_program},
        {"market://details?id=x", native::UrlTarget::nothing},
        {"itms-apps://itunes.apple.com/app/id1", native::UrlTarget::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(native::url_target(c.url), native::UrlTarget::phone);
        native::set_desktop_links(true);
        EXPECT_EQ(native::url_target(c.url), c.desktop);
        // Takes the forced answer back, so that the next round's first check sees the headless
        // default again.
        native::set_desktop_links(std::nullopt);
    }
}

TEST_F(NativeTest, OpenURLAndSoundsAreRecordedHeadless) {
    EXPECT_TRUE(native::openURL("https://example.org/a?b=c"));
    EXPECT_TRUE(native::openURL("market://details?id=x"));
    EXPECT_FALSE(native::openURL(""));
    // The empty address was refused and left no entry. The others stand in the order they were
    // opened, the store link included, because the headless app counts as the phone.
    EXPECT_EQ(native::openedURLs(),
              (std::vector<std::string>{"https://example.org/a?b=c", "market://details?id=x"}));
    native::playSound("sounds/tap.wav");
    EXPECT_EQ(native::playedSounds(), (std::vector<std::string>{"sounds/tap.wav"}));
    native::reset();
    EXPECT_TRUE(native::openedURLs().empty());
}

TEST_F(NativeTest, MailLinksOfTheHeadlessAppBecomeMailsInTheOutbox) {
    struct Case {
        const char* link;
        std::vector<std::string> to;
        const char* subject;
        const char* body;
    };
    // Names and values are decoded once: %0D%0A becomes a line break and %2B a plus sign. The word
    // "mailto" and the field names may be in any case. Recipients may stand before the question
    // mark, separated by commas, or in a "to" field. A per cent sign without two hex digits after
    // it stays as it is, so "100%" and "%zz" come through unchanged.
    const Case cases[] = {
        {"mailto:dpo@example.org?subject=Data%20Request&body=Line%201%0D%0ALine%202%2B%C3%A4",
         {"dpo@example.org"},
         "Data Request",
         "Line 1\r\nLine 2+\xc3\xa4"},
        {"MAILTO:a@example.org,%20b@example.org?cc=c@example.org&Subject=Hi",
         {"a@example.org", "b@example.org"},
         "Hi",
         ""},
        {"mailto:x@example.org?subject=100%&body=%zz", {"x@example.org"}, "100%", "%zz"},
        {"mailto:?to=y@example.org&body=only", {"y@example.org"}, "", "only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        auto mail = native::mail_from_link(c.link);
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->to, c.to);
        EXPECT_EQ(mail->subject, c.subject);
        EXPECT_EQ(mail->body, c.body);
    }
    // The scheme has to stand at the very start; a "mailto:" further on in a web address does not
    // make it a mail.
    EXPECT_FALSE(native::mail_from_link("https://example.org/?mailto:a@b.c"));
    EXPECT_FALSE(native::mail_from_link("mail"));

    EXPECT_TRUE(native::openURL(cases[0].link));
    EXPECT_TRUE(native::openURL("https://example.org/"));
    auto box = native::outbox();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].to, "dpo@example.org");
    EXPECT_EQ(box[0].subject, "Data Request");
    // The file holds the body in quoted-printable form: the two bytes of the last letter appear as
    // =C3=A4, while the plus sign needs no escape.
    EXPECT_NE(read_file(box[0].file).find("Line 1\r\nLine 2+=C3=A4"), std::string::npos);
    // A mail link does both: it leaves a mail in the outbox and is listed among the opened links.
    // The web link is listed but makes no mail.
    EXPECT_EQ(native::openedURLs().size(), 2u);
}

// ---- Mail composer ---------------------------------------------------------

TEST_F(NativeTest, MailWithAttachmentsParsesInPythonsEmailModule) {
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    binary += binary; // 512 bytes: several base64 lines
    write_file(docs() / "log_1.txt", "line one\nline two\n");
    write_file(docs() / "Images" / "photo 1.jpg", binary);

    native::MailOptions mail;
    mail.to = {"support@example.org"};
    mail.cc = {"copy@example.org"};
    mail.subject =
        "Error report - Pelun \u00e4\u00f6\u00fc \u2764 with a subject long enough to need two encoded words";
    // The body brings together what the encoding must treat specially: an equals sign, a tab
    // inside a line, blanks at a line's end, and a run of 200 letters that is too long for one
    // line.
    mail.body = "Hi\n\nPlatform: Android 13, Device: Pixel 5 - Arhitecure: arm64\n\n Thank you.=end "
                "\nTabs\tand trailing "
                "blanks   \n" +
                std::string(200, 'x');
    mail.attachments = {{"log_1.txt", Folder::Documents, "text/plain"},
                        {"Images/photo 1.jpg", Folder::Documents, "image/jpeg"}};
    ASSERT_TRUE(native::canShowPopup("mail"));
    EXPECT_FALSE(native::canShowPopup("sms"));
    ASSERT_TRUE(native::showMailPopup(mail));

    auto box = native::outbox();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].subject, mail.subject);
    // The names lose their folder, and the blank in "photo 1.jpg" is kept.
    EXPECT_EQ(box[0].attachments, (std::vector<std::string>{"log_1.txt", "photo 1.jpg"}));
    EXPECT_EQ(fs::path(box[0].file).parent_path(), docs() / "Outbox");

    // Every line ends in CRLF and stays within the limits of RFC 5322.
    const std::string raw = read_file(box[0].file);
    std::size_t start = 0;
    while (start < raw.size()) {
        // The first assertion also demands that the last line is closed. The second makes sure
        // that the character looked at before the line feed belongs to this line and not to the
        // one before.
        std::size_t lf = raw.find('\n', start);
        ASSERT_NE(lf, std::string::npos);
        ASSERT_GT(lf, start);
        EXPECT_EQ(raw[lf - 1], '\r') << raw.substr(start, lf - start);
        // The distance includes the carriage return, so 79 allows 78 characters of text, the
        // length that the standard recommends.
        EXPECT_LE(lf - start, 79u) << raw.substr(start, lf - start);
        start = lf + 1;
    }

    Json parsed = parse_with_python(m_dir, box[0].file);
    ASSERT_TRUE(parsed.is_object());
    // Python joins the encoded words and decodes them, so equality here shows that splitting the
    // long subject lost no letter and added no blank.
    EXPECT_EQ(parsed["subject"], mail.subject);
    EXPECT_EQ(parsed["to"], "support@example.org");
    EXPECT_EQ(parsed["cc"], "copy@example.org");
    EXPECT_EQ(parsed["mime"], "multipart/mixed");
    EXPECT_TRUE(parsed["date"].is_string());
    EXPECT_TRUE(parsed["defects"].empty()) << parsed["defects"].dump();
    ASSERT_EQ(parsed["parts"].size(), 3u);
    const Json& body = parsed["parts"][0];
    EXPECT_EQ(body["type"], "text/plain");
    std::string expected_body = mail.body;
    std::string crlf_body;
    // Mail text has CRLF at its line ends, so the body comes back with each line feed turned into
    // a pair. The text attachment below keeps its single line feeds, since attached files must
    // arrive byte for byte.
    for (char c : expected_body)
        crlf_body += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The line break before a boundary belongs to the boundary.
    EXPECT_EQ(body["hex"], hex_of(crlf_body));
    EXPECT_EQ(parsed["parts"][1]["filename"], "log_1.txt");
    EXPECT_EQ(parsed["parts"][1]["type"], "text/plain");
    EXPECT_EQ(parsed["parts"][1]["hex"], hex_of("line one\nline two\n"));
    EXPECT_EQ(parsed["parts"][2]["filename"], "photo 1.jpg");
    EXPECT_EQ(parsed["parts"][2]["type"], "image/jpeg");
    EXPECT_EQ(parsed["parts"][2]["disposition"], "attachment");
    EXPECT_EQ(parsed["parts"][2]["hex"], hex_of(binary));
}

TEST_F(NativeTest, MailHeadersCannotBeInjectedAndMissingAttachmentsAreLeftOut) {
    native::MailOptions mail;
    // A line break inside an address or a subject would start a new header line if it were written
    // as given. The checks below want no Bcc header in the parsed mail, and the empty second
    // address must do no harm.
    mail.to = {"a@example.org\r\nBcc: spy@example.org", ""};
    mail.subject = "Hello\r\nBcc: spy@example.org";
    mail.body = "<p>Hello</p>";
    mail.isBodyHtml = true;
    // One file does not exist and the other name leads out of the documents folder. Both are left
    // out, and the mail is still written. With no attachment left it is a single part, which is
    // why its own type is text/html and not multipart.
    mail.attachments = {{"nothing.txt", Folder::Documents, "text/plain; evil"},
                        {"../../etc/passwd", Folder::Documents, "text/plain"}};
    ASSERT_TRUE(native::showMailPopup(mail));
    native::MailOptions second;
    second.subject = "Second";
    ASSERT_TRUE(native::showPopup("mail", second)); // same second: a file of its own
    EXPECT_FALSE(native::showPopup("sms", second));

    auto box = native::outbox();
    ASSERT_EQ(box.size(), 2u);
    // The clock has not moved between the two mails, so a file name made from the time alone would
    // be the same for both.
    EXPECT_NE(box[0].file, box[1].file);
    EXPECT_TRUE(box[0].attachments.empty());
    Json parsed = parse_with_python(m_dir, box[0].file);
    EXPECT_TRUE(parsed["bcc"].is_null());
    for (const auto& key : parsed["keys"])
        EXPECT_NE(key, "Bcc");
    EXPECT_EQ(parsed["mime"], "text/html");
    // In a mail of one part no boundary follows the body, so the line break that closes it counts
    // as content. The driver test at the end expects the same two bytes.
    EXPECT_EQ(parsed["parts"][0]["hex"], hex_of("<p>Hello</p>\r\n"));
    Json plain = parse_with_python(m_dir, box[1].file);
    EXPECT_EQ(plain["subject"], "Second");
    // No recipients were given, and the header is left out rather than written empty.
    EXPECT_TRUE(plain["to"].is_null());

    std::string out;
    EXPECT_EQ(run_driver("print mails\n", &out), 0);
    EXPECT_NE(out.find("subject \"Second\""), std::string::npos) << out;
}

TEST_F(NativeTest, QuotedPrintableAndEncodedWords) {
    struct Case {
        const char* text;
        const char* qp;
    };
    // A blank or tab is escaped at the end of the text and left alone inside it: the first tab
    // stays, the last becomes =09. Line feed, carriage return and the pair of both come out as one
    // CRLF, so a text with mixed line ends becomes uniform.
    const Case cases[] = {
        {"plain", "plain"},
        {"a=b", "a=3Db"},
        {"end blank ", "end blank=20"},
        {"tab\tend\t", "tab\tend=09"},
        {"one\ntwo\r\nthree\rfour", "one\r\ntwo\r\nthree\r\nfour"},
        {"\xc3\xa4", "=C3=A4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(native::quoted_printable(c.text), c.qp);
    }
    // A long line is broken softly before 76 characters.
    std::string long_line = native::quoted_printable(std::string(100, '='));
    // Each "=" turns into the three characters "=3D", so 25 of them fill 75 places. The soft
    // break, an equals sign before the CRLF, takes the 76th and may not split an escape.
    EXPECT_EQ(long_line.substr(75, 3), "=\r\n");
    EXPECT_EQ(native::encode_header_text("Plain subject"), "Plain subject");
    EXPECT_EQ(native::encode_header_text("\xc3\xa4"), "=?UTF-8?B?w6Q=?=");
    EXPECT_EQ(native::base64_encode("Ma"), "TWE=");
}

// ---- Web views -------------------------------------------------------------

namespace {

// Records what a web view asks or reports, and answers for the test. The listener holds a pointer
// to this object, so the object must stay where it is for as long as the view may call it.
struct UrlEvents {
    std::vector<Event> events;
    std::string refuse; // a URL part that the listener refuses
    Listener listener() {
        return [this](const Event& e) {
            events.push_back(e);
            // False turns the address down. The event is recorded before that, so a refused
            // address still shows up in the list; with nothing to refuse, the answer is true.
            return refuse.empty() || e.text("url").find(refuse) == std::string::npos;
        };
    }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        // One line an event: the address with "error" if it carries an error code, otherwise with
        // the kind of request, such as "link", "history" or "other".
        for (const auto& e : events)
            out.push_back(e.text("url") + (e.data.contains("errorCode") ? " error" : " " + e.text("type")));
        return out;
    }
};

TEST_F(NativeTest, PickerLabelsFitTheirColumn) {
    native::PickerOptions o;
    o.width = 400;
    o.fontSize = 36;
    o.columns = {{{"7"}, 1, TextAlign::center, 100},
                 {{"Time of the reminder, a long label"}, 1, TextAlign::center, 100}};
    auto picker = native::newPickerWheel(nullptr, o);
    for (const char* label : {"7", "Time of the reminder, a long label"}) {
        SCOPED_TRACE(label);
        TextPtr t;
        // A std::function, because the lambda has to call itself for the groups inside the wheel.
        // It looks for the label's whole text, so a label shortened to fit its column would not be
        // found.
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const auto& child : g.children()) {
                if (child->kind() == DisplayObject::Kind::Text &&
                    std::static_pointer_cast<TextObject>(child)->text() == label)
                    t = std::static_pointer_cast<TextObject>(child);
                else if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        walk(*picker);
        ASSERT_TRUE(t);
        const Bounds b = t->contentBounds();
        // The long label at size 36 has to fit into a column of 100 units; the half unit allows
        // for rounding. The short "7" stands beside it as the case that fits anyway.
        EXPECT_LE(b.xMax - b.xMin, 100.5) << "within the column";
    }
}

TEST_F(NativeTest, TableViewRowsScrollAndSpringBack) {
    native::TableViewOptions o;
    o.top = 100;
    o.width = 768;
    o.height = 500;
    std::vector<std::string> rendered;
    // The rows are drawn while they are inserted: the list of names is checked right after the
    // loop, without a frame in between.
    o.onRowRender = [&](Group& row, const native::TableRowInfo& info) {
        rendered.push_back(info.id);
        auto label = Display::newRect(&row, 0, 0, 100, info.height);
        label->name = "content " + info.id;
    };
    auto table = native::newTableView(nullptr, o);
    for (const auto& [id, h] :
         std::vector<std::pair<std::string, double>>{{"a", 200}, {"hidden", 0}, {"b", 300}, {"c", 250}})
        table->insertRow({id, h});
    EXPECT_EQ(rendered, (std::vector<std::string>{"a", "b", "c"})) << "a row of no height draws nothing";
    EXPECT_DOUBLE_EQ(table->contentHeight(), 750);
    ASSERT_TRUE(table->row_group("b"));
    EXPECT_DOUBLE_EQ(table->row_group("b")->y, 200) << "the hidden row takes no room";
    EXPECT_FALSE(table->row_group("hidden")->isVisible);

    struct Drag {
        const char* label;
        double from, to;
        double settled;
    };
    // 250 units do not fit: the rows go up that far and no further.
    const Drag drags[] = {{"up a little", 500, 400, -100},
                          {"far up springs back to the last row", 500, 0, -250},
                          {"far down springs back to the top", 200, 900, 0}};
    std::uint64_t id = 70;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.label);
        Display::touch(TouchPhase::began, 600, d.from, ++id, Runtime::get().getTimer());
        Runtime::get().advance(16);
        Display::touch(TouchPhase::moved, 600, (d.from + d.to) / 2, id, Runtime::get().getTimer());
        Runtime::get().advance(16);
        Display::touch(TouchPhase::moved, 600, d.to, id, Runtime::get().getTimer());
        Display::touch(TouchPhase::ended, 600, d.to, id, Runtime::get().getTimer());
        // Lets the spring-back finish. A check made right after the finger lifts could meet the
        // rows still outside their range.
        Runtime::get().advance(400);
        EXPECT_NEAR(table->getContentPosition(), d.settled, 0.5);
    }
    // Set from code, the position is held to the range at once, with no spring and no frame.
    table->scrollToY(-1000);
    EXPECT_DOUBLE_EQ(table->getContentPosition(), -250);
    table->deleteAllRows();
    EXPECT_TRUE(table->rows().empty());
    EXPECT_DOUBLE_EQ(table->contentHeight(), 0);
}

// A drag that begins on a control of a row (a time to tap) scrolls the rows
// from where the finger first moves, in the finger's direction, and the
// control counts no tap when the finger lifts over it again.
TEST_F(NativeTest, ADragThatBeginsOnARowControlScrollsTheRows) {
    native::TableViewOptions o;
    o.top = 100;
    o.width = 768;
    o.height = 500;
    int taps = 0;
    o.onRowRender = [&](Group& row, const native::TableRowInfo& info) {
        auto control = Display::newRect(&row, 200, 50, 300, 100);
        control->name = "control " + info.id;
        control->isHitTestable = true;
        control->addTouchListener([&taps](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                ++taps;
            // The control takes the beginning and the end of a touch but not its moves. Those go
            // on to the table, which can then make a drag of them.
            return e.phase == TouchPhase::began || e.phase == TouchPhase::ended;
        });
    };
    auto table = native::newTableView(nullptr, o);
    for (const char* id : {"a", "b", "c", "d"})
        table->insertRow({id, 250});
    // The first row's control lies at y 150 to 250 on the screen.
    const std::uint64_t id = 90;
    Display::touch(TouchPhase::began, 300, 200, id, Runtime::get().getTimer());
    Runtime::get().advance(16);
    Display::touch(TouchPhase::moved, 300, 180, id, Runtime::get().getTimer());
    Runtime::get().advance(16);
    // The first move, to 180, starts the drag, and the rows are counted from there: 130 - 180 =
    // -50. Counted from the first touch at 200 they would stand at -70.
    Display::touch(TouchPhase::moved, 300, 80 + 50, id, Runtime::get().getTimer());
    EXPECT_NEAR(table->getContentPosition(), -50, 0.5) << "the rows follow the finger up from its first move";
    // This is 20 units below the start of the drag, past the top of the rows, so they have to
    // spring back to 0. The finger is over the control again when it lifts, which without the drag
    // would count as a tap.
    Display::touch(TouchPhase::moved, 300, 200, id, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, 300, 200, id, Runtime::get().getTimer());
    Runtime::get().advance(400);
    EXPECT_NEAR(table->getContentPosition(), 0, 0.5)
        << "back over the control, the rows are where they began";
    EXPECT_EQ(taps, 0) << "the lift belongs to the drag";

    // A plain tap on the control still reaches it.
    Display::touch(TouchPhase::began, 300, 200, id + 1, Runtime::get().getTimer());
    Display::touch(TouchPhase::ended, 300, 200, id + 1, Runtime::get().getTimer());
    EXPECT_EQ(taps, 1);
}

} // namespace

TEST_F(NativeTest, PageContentTitleTextAndLinks) {
    // The page mixes what must be skipped with what must be kept: a script with a tag in its
    // string, a link inside a comment and an anchor without an address give no link. Runs of
    // blanks shrink to one, a br starts a new line, the heading is set off by an empty line, and
    // named, decimal and hex character codes are decoded.
    const auto page = native::parse_page(
        "<html><head><title>Help &amp; hints</title><style>p{}</style><script>var a='<p>';</script></head>"
        "<body><h1>Welcome</h1><p>First   line<br>second &#228;&#x20AC; line</p><!-- <a href=x>hidden</a> -->"
        "<a href=\"pelun:themeupload\">Upload</a> <A HREF='two.html'><b>Two</b></A> <a name=anchor>no "
        "link</a>"
        "</body></html>");
    EXPECT_EQ(page.title, "Help & hints");
    EXPECT_EQ(page.text, "Welcome\n\nFirst line\nsecond \u00e4\u20ac line\nUpload Two no link");
    ASSERT_EQ(page.links.size(), 2u);
    EXPECT_EQ(page.links[0].url, "pelun:themeupload");
    EXPECT_EQ(page.links[0].text, "Upload");
    EXPECT_EQ(page.links[1].url, "two.html");
    EXPECT_EQ(page.links[1].text, "Two");

    struct Case {
        const char* base;
        const char* href;
        const char* url;
    };
    const Case cases[] = {
        {"https://h.org/a/b.php?x=1", "c.html", "https://h.org/a/c.html"},
        {"https://h.org/a/b.php", "../c.html?q#f", "https://h.org/c.html?q#f"},
        {"https://h.org/a/b.php", "/root", "https://h.org/root"},
        {"https://h.org/a/b.php", "//cdn.org/x", "https://cdn.org/x"},
        {"https://h.org/a/b.php?x", "?y=2", "https://h.org/a/b.php?y=2"},
        {"https://h.org", "p", "https://h.org/p"},
        {"file:///docs/pages/a.html", "b.html", "file:///docs/pages/b.html"},
        {"file:///docs/pages/a.html", "../../../x", "file:///x"},
        {"https://h.org/a", "mailto:x@y.org", "mailto:x@y.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.href);
        EXPECT_EQ(native::resolve_url(c.base, c.href), c.url);
    }
}

TEST_F(NativeTest, WebViewNavigatesFilesAndListenersMayRefuse) {
    write_file(docs() / "pages" / "a.html",
               "<title>Page A</title><p>Hello from A</p><a href='b.html'>to B</a><a href='refuse.html'>no</a>"
               "<a href='../../secret.txt'>out</a><a href='missing.html'>gone</a><a "
               "href='pelun:themeupload'>tag</a>");
    write_file(docs() / "pages" / "b.html", "<title>Page B</title><p>Now B</p>");
    write_file(docs() / "pages" / "refuse.html", "<title>Refused</title>");
    // It lies beside the documents folder and does exist, so the error expected for it can come
    // only from leaving the folder, not from a missing file.
    write_file(m_dir / "secret.txt", "<title>Secret</title>");

    UrlEvents rec;
    rec.refuse = "refuse";
    auto view = native::newWebView(0, 90, 768, 884);
    view->request("pages/a.html", Folder::Documents);
    view->addUrlRequestListener(rec.listener()); // after request, as screens do
    // The load runs with the clock, not inside request(). That is why a listener added after the
    // request still hears about the first page.
    Runtime::get().advance(20);
    EXPECT_EQ(view->title(), "Page A");
    EXPECT_TRUE(on_screen("Page A"));
    ASSERT_EQ(view->links().size(), 5u);
    const std::string base = "file://" + docs().string() + "/pages/";
    EXPECT_EQ(view->links()[0].url, base + "b.html");

    // A tapped link navigates.
    Runtime::get().advance(Runtime::frame_ms);
    std::vector<std::string> texts;
    tap_object([&] {
        ObjectPtr hit;
        // The link rows take up the bottom of the view, 44 units each. The view ends at 90 + 884 =
        // 974, five rows start at 754, and 22 more is the middle of the first, the link to page B.
        // The first rectangle in the list of objects hit is the one tapped.
        for (const auto& obj : Display::hit_test(100, 90 + 884 - 5 * 44 + 22))
            if (!hit && obj->kind() == DisplayObject::Kind::Rect)
                hit = obj;
        return hit;
    }());
    Runtime::get().advance(20);
    EXPECT_EQ(view->title(), "Page B");
    EXPECT_TRUE(view->canGoBack());

    ASSERT_TRUE(view->back());
    Runtime::get().advance(20);
    EXPECT_EQ(view->title(), "Page A");

    // Refused, climbing out, missing, a tag with no page: the page stays.
    for (const char* href : {"refuse.html", "../../secret.txt", "missing.html", "pelun:themeupload"}) {
        view->navigate(href);
        Runtime::get().advance(20);
        EXPECT_EQ(view->title(), "Page A") << href;
    }
    // The listener is asked first and errors follow: a file outside the folder and a missing one
    // each give a "link" and then an "error". The refused page stops after its question, with no
    // error, and the tag gives its "link" event and nothing more. Going back asks too, as
    // "history".
    EXPECT_EQ(rec.urls(), (std::vector<std::string>{
                              base + "a.html other",
                              base + "b.html link",
                              base + "a.html history",
                              base + "refuse.html link",
                              "file://" + m_dir.path() + "/secret.txt link",
                              "file://" + m_dir.path() + "/secret.txt error",
                              base + "missing.html link",
                              base + "missing.html error",
                              "pelun:themeupload link",
                          }));
    for (const auto& e : rec.events)
        if (e.data.contains("errorCode")) {
            EXPECT_LT(e.number("errorCode"), 0);
            EXPECT_FALSE(e.text("errorMessage").empty());
        }

    // A name that leaves the folder is an error too; stop drops a load.
    rec.events.clear();
    view->request("../outside.html", Folder::Documents);
    Runtime::get().advance(20);
    // A bad name given to request() by the app itself leads straight to the error, with no
    // question to the listener before it.
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_TRUE(rec.events[0].data.contains("errorCode"));
    view->request("pages/b.html", Folder::Documents);
    view->stop();
    Runtime::get().advance(20);
    // The load was dropped before the clock moved, so page B never replaced the title.
    EXPECT_EQ(view->title(), "Page A");

    view->removeSelf();
    // The test still holds the view, yet a view that was removed no longer counts as the one in
    // front.
    EXPECT_EQ(native::frontWebView(), nullptr);
}

TEST_F(NativeTest, WebPopupOverHttpAndTheDriversNavigate) {
    testsupport::FakeServer server;
    testsupport::FakeResponse page;
    page.body = "<title>Translate</title><p>Help us</p><a href='/next'>next</a>";
    page.headers = {{"Content-Type", "text/html"}};
    server.route("GET", "/!extras/redirectforpelun.php", page);
    testsupport::FakeResponse next;
    next.body = "<title>Next page</title>";
    server.route("GET", "/next", next);
    // The server answers in real time, which a virtual clock would not wait for. From here on the
    // test turns the loop until a condition holds, instead of advancing by a fixed time.
    testsupport::use_real_clock();
    native::install();

    UrlEvents rec;
    native::WebPopupOptions options;
    options.urlRequest = rec.listener();
    const std::string url = server.base_url() + "/!extras/redirectforpelun.php?rd=6&a=1768467600";
    auto popup = native::showWebPopup(0, 90, 768, 934, url, options);
    ASSERT_TRUE(testsupport::run_loop_until([&] { return popup->title() == "Translate"; }));
    EXPECT_EQ(native::webPopup(), popup);
    EXPECT_EQ(native::frontWebView(), popup);
    EXPECT_EQ(popup->links().at(0).url, server.base_url() + "/next");

    // The driver's address is a path alone; it is resolved against the page in front. The script
    // returns before the new page is there, hence the wait after it.
    EXPECT_EQ(run_driver("navigate \"/next\"\n"), 0);
    ASSERT_TRUE(testsupport::run_loop_until([&] { return popup->title() == "Next page"; }));

    // A page the server does not have ends in an error event.
    popup->navigate("/nowhere");
    // The record is checked for being empty first, since there may be no last event to look at.
    ASSERT_TRUE(testsupport::run_loop_until(
        [&] { return !rec.events.empty() && rec.events.back().data.contains("errorCode"); }));
    EXPECT_EQ(rec.events.back().text("url"), server.base_url() + "/nowhere");
    EXPECT_EQ(popup->title(), "Next page");

    EXPECT_TRUE(native::cancelWebPopup());
    EXPECT_FALSE(native::cancelWebPopup());
    EXPECT_TRUE(popup->removed());
    // With the pop-up gone there is no view to steer, and the command fails instead of doing
    // nothing.
    EXPECT_EQ(run_driver("navigate \"/next\"\n"), 1);
}

// ---- A driver script through the widgets ------------------------------------

TEST_F(NativeTest, DriverScriptDrivesAlertFieldPickerAndMail) {
    // A small screen: a note field with the focus, a picker for the month,
    // and a button that asks in an alert whether to mail the note.
    auto note = native::newTextField(84, 100, 600, 70);
    native::setKeyboardFocus(note);
    native::PickerOptions o;
    o.left = 184;
    o.top = 300;
    o.width = 400;
    o.columns = {{{"January", "February", "March", "April"}, 1, TextAlign::center, 0}};
    auto picker = native::newPickerWheel(nullptr, o);
    ShapePtr button = Display::newRect(nullptr, 284, 700, 200, 80);
    TextOptions label;
    label.text = "Send";
    label.left = 340;
    label.top = 720;
    Display::newText(nullptr, label);
    // The label lies over this rectangle and has no listener of its own, so the script's tap on
    // the word "Send" goes through to the button. The note and the picker are read when the alert
    // is answered, not when the button is made.
    button->addTapListener([&](const TapEvent&) {
        native::showAlert("Send the note?", "", {"Cancel", "Send"}, [&](const Event& e) {
            // Button 1 and a cancelled alert both end here without a mail. The script answers with
            // 1 first and with 2 the second time, so one mail in the outbox proves that this test
            // works.
            if (e.text("action") != "clicked" || e.number("index") != 2)
                return true;
            native::MailOptions mail;
            mail.to = {"me@example.org"};
            mail.subject = "Note for " + picker->getValues()[0].value;
            mail.body = note->text();
            native::showMailPopup(mail);
            return true;
        });
        return true;
    });

    std::string out;
    // The drag goes from 411 to 331, 80 units up, which turns the wheel by two rows from January
    // to March. Each tap on "Send" comes while no alert is open; otherwise the alert, whose second
    // button has the same word, would be in the way.
    const int status = run_driver("type \"Cramps, tired\"\n"
                                  "drag 384 411 384 331 300\n"
                                  "tap \"Send\"\n"
                                  "expect alert \"Send the note?\"\n"
                                  "alert 1\n"
                                  "tap \"Send\"\n"
                                  "alert 2\n"
                                  "print mails\n",
                                  &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(note->text(), "Cramps, tired");
    EXPECT_EQ(picker->getValues()[0].value, "March");
    EXPECT_NE(out.find("to \"me@example.org\" subject \"Note for March\""), std::string::npos) << out;
    auto box = native::outbox();
    ASSERT_EQ(box.size(), 1u);
    Json parsed = parse_with_python(m_dir, box[0].file);
    EXPECT_EQ(parsed["subject"], "Note for March");
    EXPECT_EQ(parsed["parts"][0]["hex"], hex_of("Cramps, tired\r\n"));
}

// A web view still open when the process ends goes before the loop its
// timers run on. The check runs in a fresh process (the death-test child),
// where the stage is made before anything else, as in a run of the app that
// configures the screen first.
TEST(WebViewAtExit, AnOpenWebViewEndsBeforeTheRuntime) {
    // In this style GoogleTest starts the program anew for the child and runs this one test in it,
    // so the objects of earlier tests do not change the order in which things are made and
    // destroyed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner block lets go of the view's pointer, so the stage is what still holds the view
    // when std::exit destroys the static objects. A crash during that would end the child by a
    // signal or another status, and the check for exit code 0 would fail. The two long timers are
    // still waiting then, so the runtime has something left to clear away.
    EXPECT_EXIT(
        {
            platform::Display::configure(1080, 2160, 0);
            platform::native::install();
            {
                platform::native::WebViewPtr view = platform::native::newWebView(0, 90, 768, 900);
                view->request("pages/help.html", platform::Folder::Resource);
            }
            // Timers of the runtime and of the web view are pending.
            platform::Runtime::get().perform_with_delay(100000, [](const platform::Event&) {});
            platform::Runtime::get().perform_with_delay(200000, [](const platform::Event&) {});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
