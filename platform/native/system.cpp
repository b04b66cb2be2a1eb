/*
 * The small native services: the activity indicator, opening URLs, sounds,
 * the key hooks for the backends, and the driver commands of the whole
 * native layer (alerts, typing, web navigation, the outbox).
 */
#include "platform/ascii.h"
#include "platform/backends/driver.h"
#include "platform/device/files.h"
#include "platform/native/mail.h"
#include "platform/native/native.h"
#include "platform/native/overlay.h"
#include "platform/native/textfield.h"
#include "platform/native/url_target.h"
#include "platform/native/webview.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// Outside calls and driver commands meet here in one static state: URLs and sounds are logged as
// they are asked for, and the log is kept even when nothing is opened or played. The activity
// indicator is a flag plus weak handles to its groups; frame and resize callbacks compare the two
// and rebuild the drawing from the flag. Driver commands work on the front alert, the focused
// field or the front web view, and report failure through their out text. Whether a URL leaves the
// app depends on the desktop-links setting, which falls back on the kind of clock in use.
extern char** environ;

namespace platform::native {

namespace {

// The groups are held weakly, so this state never keeps a removed indicator alive. indicator_on
// records what was asked for and outlives the drawing, which is how a cleared stage gets its
// indicator back.
struct SystemState {
    std::vector<std::string> urls;
    std::vector<std::string> sounds;
    std::weak_ptr<Group> indicator;
    std::weak_ptr<Group> spinner;
    bool indicator_on = false;
};

SystemState& state() {
    static SystemState s;
    return s;
}

bool desktop_scheme(const std::string& url) {
    const std::string l = ascii_lower(url);
    return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0 || l.rfind("mailto:", 0) == 0;
}

// Hands a URL to the desktop. xdg-open gets the URL as its one argument,
// with no shell between, so nothing in the URL can become a command; the
// scheme test before means it never starts with "-" either. The child is
// reaped by a poller so that it leaves no zombie behind.
void hand_to_desktop(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so rc is printed rather than errno.
    if (rc != 0) {
        std::cerr << "pelun: cannot start xdg-open for " << url << " (error " << rc << ")\n";
        return;
    }
    // The poller must remove itself, but its id is known only once add_poller has returned; the
    // shared holder lets the lambda read it later.
    auto poller = std::make_shared<ListenerId>(0);
    *poller = Runtime::get().add_poller([pid, poller]() {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child still runs, so polling goes on. ECHILD means there is no
        // such child left to wait for; without that test the poller would never end.
        if (done == pid || (done < 0 && errno == ECHILD))
            Runtime::get().remove_poller(*poller);
        return false;
    });
}

std::string alert_line(const AlertInfo& a) {
    std::ostringstream out;
    out << "\"" << a.title << "\" \"" << a.message << "\"";
    for (std::size_t i = 0; i < a.buttons.size(); ++i)
        out << " [" << (i + 1) << " " << a.buttons[i] << "]";
    return out.str();
}

// Takes a whole decimal number from 1 to 3: "2" gives 2, while "2x", "" and "4" fail and leave
// index untouched.
bool parse_index(const std::string& text, int& index) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v > 3)
        return false;
    index = static_cast<int>(v);
    return true;
}

bool driver_alert(const std::vector<std::string>& args, std::string& out) {
    auto queue = alerts();
    if (queue.empty()) {
        out = "no alert open";
        return false;
    }
    if (args.size() == 1 && args[0] == "cancel") {
        cancelShownAlert();
        return true;
    }
    int index = 0;
    // parse_index has to run before the comparison, since it fills index. With a two-button alert,
    // "3" parses but is still refused here.
    if (args.size() != 1 || !parse_index(args[0], index) ||
        index > static_cast<int>(queue.front().buttons.size())) {
        out = "the open alert has no button " + (args.empty() ? std::string() : args[0]) + ": " +
              alert_line(queue.front());
        return false;
    }
    answerAlert(index);
    return true;
}

// Compares only the title of the front alert, exactly; without an argument it expects an empty
// title.
bool driver_expect_alert(const std::vector<std::string>& args, std::string& out) {
    auto queue = alerts();
    const std::string want = args.empty() ? std::string() : args[0];
    if (queue.empty()) {
        out = "no alert open (expected \"" + want + "\")";
        return false;
    }
    if (queue.front().title != want) {
        out = "the open alert is " + alert_line(queue.front());
        return false;
    }
    return true;
}

bool driver_print_alerts(const std::vector<std::string>&, std::string& out) {
    auto queue = alerts();
    std::ostringstream text;
    if (queue.empty())
        text << "no alerts\n";
    for (std::size_t i = 0; i < queue.size(); ++i)
        text << (i == 0 ? "shown:  " : "queued: ") << alert_line(queue[i]) << "\n";
    out = text.str();
    return true;
}

bool driver_type(const std::vector<std::string>& args, std::string& out) {
    TextFieldPtr field = keyboardFocus();
    if (!field) {
        out = "no text field has the keyboard focus";
        return false;
    }
    // Typed one character at a time, as a keyboard sends them.
    const std::string& text = args.empty() ? std::string() : args[0];
    // The lead byte of a UTF-8 character tells its length: 0xC3 0xA9 starts at or above 0xC0, so n
    // is 2 and both bytes go out together. A character cut short at the end is sent as it is,
    // because substr stops at the end of the text.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        TextFieldPtr now = keyboardFocus(); // a listener may move the focus
        if (!now)
            break;
        now->type_text(text.substr(i, n));
        i += n;
    }
    return true;
}

bool driver_navigate(const std::vector<std::string>& args, std::string& out) {
    WebViewPtr view = frontWebView();
    if (!view) {
        out = "no web view or web pop-up is open";
        return false;
    }
    view->navigate(args.empty() ? std::string() : args[0]);
    return true;
}

bool driver_print_mails(const std::vector<std::string>&, std::string& out) {
    auto mails = outbox();
    std::ostringstream text;
    if (mails.empty())
        text << "no mails\n";
    for (const auto& m : mails) {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // printed.
        text << m.file.substr(m.file.find_last_of('/') + 1) << " to \"" << m.to << "\" subject \""
             << m.subject << "\"";
        for (const auto& a : m.attachments)
            text << " [" << a << "]";
        text << "\n";
    }
    out = text.str();
    return true;
}

const std::pair<const char*, DriverCommand> k_commands[] = {
    {"alert", driver_alert}, {"expect alert", driver_expect_alert}, {"print alerts", driver_print_alerts},
    {"type", driver_type},   {"navigate", driver_navigate},         {"print mails", driver_print_mails},
};

} // namespace

// Registers every command unconditionally, unlike auto_install, which passes over names already
// taken.
void install() {
    for (const auto& [name, handler] : k_commands)
        register_driver_command(name, handler);
}

// Any existing drawing is taken down first, whichever way the switch goes. Asking for "on" again
// is therefore a full rebuild with the current metrics, which the resize and frame handlers rely
// on.
void setActivityIndicator(Indicator on) {
    auto& s = state();
    s.indicator_on = on == Indicator::on;
    if (auto g = s.indicator.lock())
        g->removeSelf();
    s.indicator.reset();
    s.spinner.reset();
    if (!s.indicator_on)
        return;
    Group& layer = detail::layer(detail::Layer::indicator);
    GroupPtr g = Display::newGroup(&layer);
    g->name = "activity indicator";
    // Made before the plate and the dots so that it lies beneath them; it swallows touches meant
    // for the app while the indicator shows.
    detail::touch_shield(g.get(), {0, 0, 0, 40});
    const auto& m = Display::metrics();
    const double cx = m.screenOriginX + m.viewableContentWidth / 2;
    const double cy = m.screenOriginY + m.viewableContentHeight / 2;
    ShapePtr plate = Display::newRoundedRect(g.get(), cx - 70, cy - 70, 140, 140, 20);
    plate->setFillColor(40, 40, 40, 200);
    GroupPtr spinner = Display::newGroup(g.get());
    spinner->x = cx;
    spinner->y = cy;
    for (int i = 0; i < 12; ++i) {
        // Dots stand 30 degrees apart from the top: i = 0 is at (0, -40), i = 3 at (40, 0). Their
        // alpha climbs from 60 at i = 0 to 255 at i = 11, which gives the ring its tail.
        const double angle = i * 30.0 * 3.14159265358979 / 180.0;
        ShapePtr dot = Display::newCircle(spinner.get(), 40 * std::sin(angle), -40 * std::cos(angle), 7);
        dot->setFillColor(255, 255, 255, 60 + 195.0 * i / 11);
    }
    s.indicator = g;
    s.spinner = spinner;
    // The spinner turns only through the frame listener, and layer() registers that only when it
    // has to make the overlay anew.
    detail::ensure_listeners();
}

bool activityIndicatorOn() {
    return state().indicator_on;
}

namespace {
std::optional<bool>& desktop_links_setting() {
    static std::optional<bool> on;
    return on;
}
} // namespace

// An explicit setting wins; when unset, links go to the desktop under a real clock and stay inside
// under a virtual one.
bool desktop_links() {
    return desktop_links_setting().value_or(!Runtime::get().clock().is_virtual());
}

void set_desktop_links(std::optional<bool> on) {
    desktop_links_setting() = on;
}

UrlTarget url_target(const std::string& url) {
    if (!desktop_links())
        return UrlTarget::phone;
    return desktop_scheme(url) ? UrlTarget::desktop_program : UrlTarget::nothing;
}

// Only an empty URL returns false. With desktop links on, true is returned even for a scheme that
// is not handed over or when xdg-open fails to start.
bool openURL(const std::string& url) {
    if (url.empty())
        return false;
    state().urls.push_back(url);
    if (desktop_links()) {
        if (desktop_scheme(url))
            hand_to_desktop(url);
        return true;
    }
    // The headless app's mail program is the outbox: a mail link becomes
    // the message it asks for, ready to send.
    if (auto mail = mail_from_link(url))
        showMailPopup(*mail);
    return true;
}

const std::vector<std::string>& openedURLs() {
    return state().urls;
}

namespace {
SoundPlayer& sound_player() {
    static SoundPlayer player;
    return player;
}
} // namespace

// The name is logged before the player and the file are checked, so playedSounds also lists sounds
// that were never heard.
void playSound(const std::string& file, Folder folder) {
    state().sounds.push_back(file);
    if (sound_player()) {
        const std::string path = path_for_file(file, folder);
        if (file_exists(path))
            sound_player()(path);
    }
}

void set_sound_player(SoundPlayer player) {
    sound_player() = std::move(player);
}

const std::vector<std::string>& playedSounds() {
    return state().sounds;
}

// The desktop-links setting and the sound player are kept across a reset.
void reset() {
    auto& s = state();
    s.urls.clear();
    s.sounds.clear();
    setActivityIndicator(Indicator::off);
    detail::reset_alerts();
    detail::reset_fields();
    detail::reset_web();
}

// An open alert gets the key first; the focused field sees it only if alert_key declines.
bool intercept_key(const std::string& key_name, const std::string& phase) {
    if (detail::alert_key(key_name, phase))
        return true;
    return detail::field_key(key_name, phase);
}

namespace detail {

// Runs each time the listeners are registered, so it must leave alone a handler that already holds
// the name.
void auto_install() {
    for (const auto& [name, handler] : k_commands)
        if (!has_driver_command(name))
            register_driver_command(name, handler);
}

// The shield and plate positions are computed from the metrics at build time, so a resize needs a
// rebuild.
void indicator_relayout() {
    if (state().indicator_on)
        setActivityIndicator(Indicator::on);
}

void indicator_frame() {
    auto& s = state();
    if (!s.indicator_on)
        return;
    GroupPtr g = s.indicator.lock();
    if (!g || g->removed() || !g->on_stage()) {
        setActivityIndicator(Indicator::on); // the stage was cleared: show it again
        return;
    }
    if (auto spinner = s.spinner.lock()) {
        // One turn a second, in twelve steps, as the dots suggest.
        const double t = Runtime::get().getTimer();
        // The remainder keeps the step within 0 to 11: t = 1300 is step 15, 15 % 12 = 3, giving 90
        // degrees.
        spinner->rotation = static_cast<double>(static_cast<long long>(t / (1000.0 / 12)) % 12) * 30.0;
    }
}

} // namespace detail

} // namespace platform::native
