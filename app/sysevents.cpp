/*
 * The app-wide system listener and the small server calls that come with
 * every ad configuration request.
 */
#include "app/sysevents.h"

#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/value.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"

#include <optional>

namespace app {

using namespace platform;

namespace {

// A listener of 0 means none is registered. resume_timer holds an id only from the start of the
// wait until the timer fires or is cancelled.
struct Listening {
    ListenerId listener = 0;
    std::optional<TimerId> resume_timer;
};

Listening& listening() {
    static Listening l;
    return l;
}

void on_resume() {
    RunState& s = state();
    // Without a recorded suspend nothing is compared. The test is strict: a pause of 121 seconds
    // starts a new session, one of exactly 120 does not.
    if (s.suspendTime && core::now_seconds() - *s.suspendTime > 120)
        shell_host().vungleManager_newSession();
    s.hasShownPelunScene = false;
    // Two resumes within the 3000 delay must leave one timer. If the earlier one stayed, it would
    // fire as well, and its callback would clear the id of the later one, which could then no
    // longer be cancelled.
    cancelResumeTimer();
    listening().resume_timer = Runtime::get().perform_with_delay(3000, [](const Event&) {
        // The id is dropped before the check runs, so a later cancel or pending test does not act
        // on a timer that has already fired.
        listening().resume_timer.reset();
        shell_host().checkadnetwork(true);
    });
    shell_host().showBannerAd();
}

bool on_system_event(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationStart") {
        breadcrumb("applicationStart event");
    } else if (type == "applicationSuspend") {
        state().suspendTime = core::now_seconds();
        shell_host().hideAds();
    } else if (type == "applicationExit") {
        shell_host().hideAds();
    } else if (type == "applicationResume") {
        on_resume();
    }
    return false;
}

// Narrows the half-open range from..to at both ends. For a text of blanks alone the first loop
// brings from up to to, the second does nothing, and the result is empty.
std::string trimmed(const std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t from = 0, to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// A GET of a path of the app's server without parameters.
void get(const std::string& path, network::NetworkListener listener) {
    network::RequestParams params;
    params.body = "data=null";
    network::request(server_url(path), "GET", std::move(listener), std::move(params));
}

} // namespace

void install_system_listener() {
    // Removing first means a repeated install leaves one listener, not two that would each handle
    // a resume.
    remove_system_listener();
    state().suspendTime.reset();
    listening().listener = Runtime::get().add_listener("system", on_system_event);
}

void remove_system_listener() {
    cancelResumeTimer();
    if (listening().listener)
        Runtime::get().remove_listener(listening().listener);
    listening().listener = 0;
}

void cancelResumeTimer() {
    if (listening().resume_timer)
        Runtime::get().cancel_timer(*listening().resume_timer);
    listening().resume_timer.reset();
}

bool resume_timer_pending() {
    return listening().resume_timer && Runtime::get().timer_pending(*listening().resume_timer);
}

std::string server_url(const std::string& path) {
    return network::server_base_url() + path;
}

bool server_answer_failed(const Event& answer) {
    auto it = answer.data.find("isError");
    // The type is tested before the read because get<bool> throws on a JSON value of another type.
    // An isError that is not a boolean does not count as a failure by itself.
    if (it != answer.data.end() && it->is_boolean() && it->get<bool>())
        return true;
    // The fallback of -1 makes an answer without a status count as failed.
    if (answer.number("status", -1) != 200)
        return true;
    // This body arrives with status 200, so only its text gives it away. The comparison is exact,
    // including the final line feed.
    return answer.text("response") == "No input file specified.\n";
}

// A second field of "0\n" gives "0", while "00", "off" or an empty field gives "1", as does a body
// with fewer than two fields.
std::string log_status_value(const std::string& body) {
    const auto fields = core::decodeCommunication(body, "*");
    if (fields.size() < 2)
        return "1";
    // Only a clear "0" or "1" counts (a line break after it is no part of
    // it); anything else keeps the default, file logging on.
    const std::string value = trimmed(fields[1]);
    return value == "0" || value == "1" ? value : "1";
}

std::optional<std::string> community_address(const std::string& body) {
    // The community screen opens the address: it must be one https address,
    // never a page of text that happens to mention "http".
    const std::string text = trimmed(body);
    // The scheme alone is 8 characters, so a text needs at least one more to pass.
    if (text.size() <= 8 || text.compare(0, 8, "https://") != 0)
        return std::nullopt;
    // The loop variable is unsigned so that bytes of 0x80 and above do not turn negative and fall
    // under the blank test. Line breaks and blanks inside the text refuse it.
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f)
            return std::nullopt;
    if (text.find("://", 8) != std::string::npos)
        return std::nullopt;
    return text;
}

// A failed answer changes neither the flag, the stored setting nor the file logging. A usable one
// sets all three from the same value, so they agree.
void request_log_status() {
    get("/!uploaduserdata/logErrorStatus.php", [](const Event& answer) {
        if (server_answer_failed(answer))
            return;
        const std::string value = log_status_value(answer.text("response"));
        state().shouldLogToServer = value == "1";
        core::bookkeeping(core::db_insertpref(0, core::keys::logerr, value));
        if (value == "1")
            shell_host().startFileLogging();
        else
            shell_host().stopFileLogging();
    });
}

void request_blog_version() {
    get("/!extras/getBlogVersion.php", [](const Event& answer) {
        if (server_answer_failed(answer))
            return;
        const std::string body = answer.text("response");
        // The number only serves as a test: the body is kept and stored as the text that came.
        if (!core::to_number(body))
            return;
        state().currentSubscVersion = body;
        core::bookkeeping(core::db_insertpref(0, core::keys::subver, body));
    });
}

void request_community_url() {
    get("/!extras/getCommunityURL.php", [](const Event& answer) {
        // Only a real answer of the server counts: a failure, an error page
        // or an empty answer leaves the address as it is.
        if (server_answer_failed(answer))
            return;
        const std::string body = answer.text("response");
        if (body.empty())
            return;
        // A non-empty answer that is no valid address clears the earlier one, unlike a failed or
        // empty answer.
        if (auto address = community_address(body))
            state().customCommunityURL = *address;
        else
            state().customCommunityURL.reset();
    });
}

// The answers arrive in the listeners, each of which sets its own part of the state, so none
// relies on another having been answered first.
void run_companion_requests() {
    request_log_status();
    request_blog_version();
    request_community_url();
}

} // namespace app
