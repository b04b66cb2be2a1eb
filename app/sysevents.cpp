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
#include "core/value.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"

#include <optional>

namespace app {

using namespace platform;

namespace {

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
    if (s.suspendTime && core::now_seconds() - *s.suspendTime > 120)
        call(services().vungleManager_newSession);
    s.hasShownPelunScene = false;
    cancelResumeTimer();
    listening().resume_timer = Runtime::get().perform_with_delay(3000, [](const Event&) {
        listening().resume_timer.reset();
        call(services().checkadnetwork, true);
    });
    call(services().showBannerAd);
}

bool on_system_event(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationStart") {
        breadcrumb("applicationStart event");
    } else if (type == "applicationSuspend") {
        state().suspendTime = core::now_seconds();
        call(services().hideAds);
    } else if (type == "applicationExit") {
        call(services().hideAds);
    } else if (type == "applicationResume") {
        on_resume();
    }
    return false;
}

// A GET of a path of the app's server without parameters.
void get(const std::string& path, network::NetworkListener listener) {
    network::RequestParams params;
    params.body = "data=null";
    network::request(server_url(path), "GET", std::move(listener), std::move(params));
}

} // namespace

void install_system_listener() {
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
    if (it != answer.data.end() && it->is_boolean() && it->get<bool>())
        return true;
    if (answer.number("status", -1) != 200)
        return true;
    return answer.text("response") == "No input file specified.\n";
}

void request_log_status() {
    get("/!uploaduserdata/logErrorStatus.php", [](const Event& answer) {
        if (server_answer_failed(answer))
            return;
        auto fields = core::decodeCommunication(answer.text("response"), "*");
        std::string value = fields.size() >= 2 ? fields[1] : "1";
        state().shouldLogToServer = value;
        core::db_insertpref(0, "!logerr!", value);
        if (value == "1")
            call(services().startFileLogging);
        else
            call(services().stopFileLogging);
    });
}

void request_blog_version() {
    get("/!extras/getBlogVersion.php", [](const Event& answer) {
        if (server_answer_failed(answer))
            return;
        const std::string body = answer.text("response");
        if (!core::to_number(body))
            return;
        state().currentSubscVersion = body;
        core::db_insertpref(0, "!subver!", body);
    });
}

std::optional<std::string> community_url_from_answer(int status, const std::string& body) {
    if (status != 200)
        return std::nullopt;
    // One address, blanks and line ends around it allowed.
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = body.find_last_not_of(" \t\r\n");
    const std::string url = body.substr(first, last - first + 1);
    static constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>')
            return std::nullopt;
    // No second address hidden in the first.
    if (url.find("://", scheme.size()) != std::string::npos)
        return std::nullopt;
    const std::size_t host_end = url.find_first_of("/?#", scheme.size());
    if (host_end == scheme.size())
        return std::nullopt;
    return url;
}

void request_community_url() {
    get("/!extras/getCommunityURL.php", [](const Event& answer) {
        auto it = answer.data.find("isError");
        if (it != answer.data.end() && it->is_boolean() && it->get<bool>())
            return;
        state().customCommunityURL =
            community_url_from_answer(static_cast<int>(answer.number("status", -1)), answer.text("response"));
    });
}

void run_companion_requests() {
    request_log_status();
    request_blog_version();
    request_community_url();
}

} // namespace app
