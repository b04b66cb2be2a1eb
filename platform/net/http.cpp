/*
 * The HTTP client on libcurl's multi interface. One client serves the whole
 * process; its poller runs each loop turn, calls curl_multi_perform (which
 * never waits) and hands progress and finished transfers to the listeners.
 * Listeners never run inside a curl callback, so they may start or cancel
 * requests freely.
 *
 * libcurl, with the TLS, HTTP/2, SSH, LDAP and Kerberos libraries it pulls
 * in (some 25), is opened with dlopen instead of being linked: loading them
 * took about a tenth of the cold start before the first line of the
 * program. The loading starts on a thread of its own at launch (`preload`),
 * while the app opens its diary; the first request waits for it. That
 * thread only opens the library and looks up its functions; every curl call
 * stays on the main thread.
 */
#include "platform/net/http.h"

#include "platform/ascii.h"
#include "platform/device/files.h"
#include "platform/runtime/runtime.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::network {

namespace {

// The libcurl functions the client calls, looked up in the library.
struct CurlApi {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    bool loaded = false;
};

// Opens libcurl (the soname its headers were made for) and looks up its
// functions; without the library or one of them, nothing is loaded. The
// library stays open for the life of the process.
CurlApi open_curl() {
    CurlApi api;
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return api;
    bool complete = true;
    auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        complete = complete && fn;
    };
    get(api.global_init, "curl_global_init");
    get(api.easy_init, "curl_easy_init");
    get(api.easy_setopt, "curl_easy_setopt");
    get(api.easy_getinfo, "curl_easy_getinfo");
    get(api.easy_strerror, "curl_easy_strerror");
    get(api.easy_cleanup, "curl_easy_cleanup");
    get(api.multi_init, "curl_multi_init");
    get(api.multi_add_handle, "curl_multi_add_handle");
    get(api.multi_remove_handle, "curl_multi_remove_handle");
    get(api.multi_perform, "curl_multi_perform");
    get(api.multi_info_read, "curl_multi_info_read");
    get(api.multi_cleanup, "curl_multi_cleanup");
    get(api.slist_append, "curl_slist_append");
    get(api.slist_free_all, "curl_slist_free_all");
    api.loaded = complete;
    return api;
}

std::future<CurlApi>& pending_curl() {
    static std::future<CurlApi> pending;
    return pending;
}
bool curl_taken = false;

// The library's functions, waiting for the loading thread if it runs.
const CurlApi& curl() {
    static const CurlApi api = [] {
        curl_taken = true;
        auto& pending = pending_curl();
        return pending.valid() ? pending.get() : open_curl();
    }();
    return api;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl().easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl().multi_cleanup(multi); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The request log keeps the newest lines only, so a long run does not grow it
// without bound.
constexpr std::size_t max_log_lines = 2000;

bool has_line_break(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool valid_header_name(const std::string& name) {
    if (name.empty())
        return false;
    // A header name is an HTTP token: visible characters without separators.
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && c != ':' && c != '(' && c != ')' && c != ',' && c != ';' && c != '"';
    });
}

bool valid_url(const std::string& url) {
    auto starts = [&](const char* prefix) {
        std::size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    if (!starts("http://") && !starts("https://"))
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 32 || u == 127;
    });
}

std::string trim(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

struct Transfer {
    RequestId id = 0;
    std::string url;
    std::string method;
    NetworkListener listener;
    RequestParams params;

    EasyPtr easy;
    SlistPtr header_list;
    bool in_multi = false;
    // Set when the request is refused before it is sent; the refusal is
    // delivered by the next poll.
    std::optional<std::string> refused;

    FilePtr body_fp;
    curl_off_t body_size = 0;

    FilePtr out_fp;
    std::string out_path;
    std::string tmp_path;
    std::string response;
    std::size_t received = 0;
    std::size_t limit = 0;
    bool too_large = false;
    bool write_failed = false;
    Json response_headers = Json::object();

    curl_off_t dl_now = 0, dl_total = 0, ul_now = 0, ul_total = 0;
    bool began_sent = false;
    curl_off_t last_reported = -1;
    char errbuf[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // A temporary download that did not complete must not stay behind.
        if (!tmp_path.empty()) {
            out_fp.reset();
            std::error_code ec;
            fs::remove(tmp_path, ec);
        }
    }

    curl_off_t bytes_now() const { return params.progress == Progress::upload ? ul_now : dl_now; }
    curl_off_t bytes_total() const {
        curl_off_t total = params.progress == Progress::upload ? ul_total : dl_total;
        return total > 0 ? total : -1;
    }
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (n > t->limit - std::min(t->limit, t->received)) {
        t->too_large = true;
        return 0; // makes curl stop with a write error
    }
    if (t->out_fp) {
        if (std::fwrite(data, 1, n, t->out_fp.get()) != n) {
            t->write_failed = true;
            return 0;
        }
    } else {
        t->response.append(data, n);
    }
    t->received += n;
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after a redirect or a 100 Continue) starts a
        // new set of headers.
        t->response_headers = Json::object();
        return n;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos && colon > 0) {
        std::string name = platform::ascii_lower(trim(line.substr(0, colon)));
        std::string value = trim(line.substr(colon + 1));
        // Only text that JSON can hold goes into the event.
        bool ascii = std::all_of(value.begin(), value.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 128; });
        if (ascii && !name.empty())
            t->response_headers[name] = value;
    }
    return n;
}

size_t on_read(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = std::fread(buffer, 1, size * count, t->body_fp.get());
    if (n == 0 && std::ferror(t->body_fp.get()))
        return CURL_READFUNC_ABORT;
    return n;
}

int on_seek(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<Transfer*>(user);
    return fseeko(t->body_fp.get(), static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK
                                                                             : CURL_SEEKFUNC_FAIL;
}

int on_progress(void* user, curl_off_t dl_total, curl_off_t dl_now, curl_off_t ul_total, curl_off_t ul_now) {
    auto* t = static_cast<Transfer*>(user);
    t->dl_total = dl_total;
    t->dl_now = dl_now;
    t->ul_total = ul_total;
    t->ul_now = ul_now;
    return 0;
}

// The address as the log lines show it.
std::string shown_url(const Transfer& t) {
    if (!t.params.private_query)
        return t.url;
    const std::size_t q = t.url.find('?');
    return q == std::string::npos ? t.url : t.url.substr(0, q) + "?...";
}

class Client {
  public:
    Client() = default;
    ~Client() {
        // Easy handles leave the multi handle before either is cleaned up.
        cancel_all();
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    RequestId request(const std::string& url, const std::string& method, NetworkListener listener,
                      RequestParams params) {
        auto t = std::make_unique<Transfer>();
        t->id = m_next_id++;
        t->url = url;
        t->method = method;
        t->listener = std::move(listener);
        t->params = std::move(params);
        RequestId id = t->id;
        const std::string shown = shown_url(*t);
        if (auto problem = prepare(*t)) {
            std::fprintf(stderr, "network: %s %s refused: %s\n", method.c_str(), shown.c_str(),
                         problem->c_str());
            t->refused = std::move(*problem);
        } else if (curl().multi_add_handle(multi(), t->easy.get()) != CURLM_OK) {
            t->refused = "the request could not be started";
        } else {
            t->in_multi = true;
            m_log.push_back(method + " " + shown);
            if (m_log.size() > max_log_lines)
                m_log.pop_front();
        }
        m_transfers.emplace(id, std::move(t));
        ensure_poller();
        return id;
    }

    bool cancel(RequestId id) {
        auto it = m_transfers.find(id);
        if (it == m_transfers.end())
            return false;
        detach(*it->second);
        m_transfers.erase(it);
        return true;
    }

    void cancel_all() {
        for (auto& [id, t] : m_transfers)
            detach(*t);
        m_transfers.clear();
    }

    std::size_t in_flight() const { return m_transfers.size(); }

    std::vector<std::string> log() const { return {m_log.begin(), m_log.end()}; }
    void clear_log() { m_log.clear(); }

    std::string base_url = "https://pelun.example";
    std::string trusted_certificates;

  private:
    // Checks the request and sets up its curl handle. Returns the reason
    // when the request must not be sent.
    std::optional<std::string> prepare(Transfer& t) {
        if (t.method != "GET" && t.method != "POST" && t.method != "PUT")
            return "unsupported method";
        if (!valid_url(t.url))
            return "invalid address";
        for (const auto& [name, value] : t.params.headers) {
            if (has_line_break(name) || has_line_break(value))
                return "header " + (has_line_break(name) ? std::string("name") : name) +
                       " holds a line break";
            if (!valid_header_name(name))
                return "invalid header name";
        }
        if (t.params.body && t.params.body_file)
            return "both a text body and a file body";
        if (!multi())
            return "the network library is not available";

        t.easy.reset(curl().easy_init());
        if (!t.easy)
            return "out of resources";
        CURL* e = t.easy.get();
        curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl().easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // What went out encrypted never continues in the clear.
        const bool secure = ascii_lower(t.url.substr(0, 8)) == "https://";
        curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        const bool follow = t.params.redirects == Redirects::follow;
        curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        curl().easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        // Peers are verified against the system's certificate authorities.
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!trusted_certificates.empty())
            curl().easy_setopt(e, CURLOPT_CAINFO, trusted_certificates.c_str());

        double seconds = t.params.timeout;
        if (!std::isfinite(seconds) || seconds <= 0)
            seconds = 30;
        seconds = std::min(seconds, 24.0 * 3600);
        long ms = std::max(1L, static_cast<long>(seconds * 1000));
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
        curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);

        // Body.
        if (t.params.body_file) {
            std::string path = path_for_file(t.params.body_file->filename, t.params.body_file->folder);
            if (path.empty())
                return "invalid body file name";
            std::error_code ec;
            auto size = fs::file_size(path, ec);
            if (ec || !fs::is_regular_file(path, ec))
                return "body file not found";
            t.body_fp.reset(std::fopen(path.c_str(), "rb"));
            if (!t.body_fp)
                return "body file cannot be read";
            t.body_size = static_cast<curl_off_t>(size);
            curl().easy_setopt(e, CURLOPT_POST, 1L);
            curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, t.body_size);
            curl().easy_setopt(e, CURLOPT_READFUNCTION, on_read);
            curl().easy_setopt(e, CURLOPT_READDATA, &t);
            curl().easy_setopt(e, CURLOPT_SEEKFUNCTION, on_seek);
            curl().easy_setopt(e, CURLOPT_SEEKDATA, &t);
        } else if (t.params.body || t.method != "GET") {
            const std::string& text = t.params.body ? *t.params.body : std::string();
            curl().easy_setopt(e, CURLOPT_POST, 1L);
            curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
            curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, text.c_str());
        } else {
            curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        if (t.method != "POST")
            curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());

        // Headers. "Expect:" keeps curl from waiting for a 100 Continue that
        // simple servers never send.
        curl_slist* list = nullptr;
        auto add = [&](const std::string& line) {
            if (auto* next = curl().slist_append(list, line.c_str()))
                list = next;
        };
        for (const auto& [name, value] : t.params.headers)
            add(value.empty() ? name + ";" : name + ": " + value);
        add("Expect:");
        t.header_list.reset(list);
        curl().easy_setopt(e, CURLOPT_HTTPHEADER, list);

        // Answer.
        bool to_file = t.params.response_file.has_value();
        t.limit = t.params.max_response_bytes
                      ? t.params.max_response_bytes
                      : (to_file ? default_max_file_response : default_max_text_response);
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
        if (to_file) {
            t.out_path = path_for_file(t.params.response_file->filename, t.params.response_file->folder);
            if (t.out_path.empty() || t.params.response_file->filename.empty())
                return "invalid response file name";
            fs::path target(t.out_path);
            std::error_code ec;
            if (fs::is_directory(target, ec))
                return "response file name is a folder";
            // The answer goes to a hidden file beside the target and replaces
            // it only once complete, so a failed download leaves the old file.
            t.tmp_path =
                (target.parent_path() / ("." + target.filename().string() + ".part" + std::to_string(t.id)))
                    .string();
            // A download (a backup) is the user's alone, whatever the umask.
            const int fd = ::open(t.tmp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            t.out_fp.reset(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
            if (!t.out_fp && fd >= 0)
                ::close(fd);
            if (!t.out_fp) {
                t.tmp_path.clear();
                return "response file cannot be written";
            }
        }
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, on_write);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl().easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        return std::nullopt;
    }

    void detach(Transfer& t) {
        if (t.in_multi) {
            curl().multi_remove_handle(m_multi.get(), t.easy.get());
            t.in_multi = false;
        }
    }

    // The runtime drops its pollers when it is reset; the mark shared with
    // the poller tells whether ours still exists.
    void ensure_poller() {
        if (m_poller_mark && m_poller_mark.use_count() > 1)
            return;
        m_poller_mark = std::make_shared<int>(0);
        m_poller = Runtime::get().add_poller([this, mark = m_poller_mark] { return poll(); });
    }

    Event make_event(const Transfer& t, const char* phase) const {
        Event ev;
        ev.name = "networkRequest";
        ev.data["isError"] = false;
        ev.data["phase"] = phase;
        ev.data["requestId"] = t.id;
        ev.data["url"] = t.url;
        ev.data["status"] = -1;
        ev.data["response"] = "";
        ev.data["bytesTransferred"] = static_cast<std::int64_t>(t.bytes_now());
        ev.data["bytesEstimated"] = static_cast<std::int64_t>(t.bytes_total());
        ev.data["responseHeaders"] = Json::object();
        return ev;
    }

    void deliver(const NetworkListener& listener, const Event& ev) {
        if (listener)
            Runtime::get().run_catching([&] { listener(ev); }, "network listener");
    }

    Event failure_event(const Transfer& t, const std::string& message) const {
        Event ev = make_event(t, "ended");
        ev.data["isError"] = true;
        ev.data["response"] = message;
        ev.data["errorMessage"] = message;
        return ev;
    }

    Event finish(Transfer& t, CURLcode code) {
        long status = 0;
        curl().easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        std::string problem;
        if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
            problem = "response too large (limit " + std::to_string(t.limit) + " bytes)";
        else if (t.write_failed)
            problem = "response file cannot be written";
        else if (code != CURLE_OK)
            problem = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl().easy_strerror(code));
        if (problem.empty() && t.out_fp) {
            bool closed = std::fclose(t.out_fp.release()) == 0;
            std::error_code ec;
            if (!closed)
                problem = "response file cannot be written";
            else {
                fs::rename(t.tmp_path, t.out_path, ec);
                if (ec)
                    problem = "response file cannot be written";
                else
                    t.tmp_path.clear();
            }
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "network: %s %s failed: %s\n", t.method.c_str(), shown_url(t).c_str(),
                         problem.c_str());
            return failure_event(t, problem);
        }
        Event ev = make_event(t, "ended");
        ev.data["status"] = status;
        ev.data["response"] = t.out_path.empty() ? t.response : t.out_path;
        ev.data["bytesTransferred"] =
            static_cast<std::int64_t>(t.params.progress == Progress::upload ? t.ul_now : t.received);
        ev.data["responseHeaders"] = t.response_headers;
        return ev;
    }

    bool poll() {
        // Refusals first: they were decided when the request was made.
        std::vector<RequestId> refused;
        for (const auto& [id, t] : m_transfers)
            if (t->refused)
                refused.push_back(id);
        for (RequestId id : refused) {
            auto it = m_transfers.find(id);
            if (it == m_transfers.end())
                continue;
            auto t = std::move(it->second);
            m_transfers.erase(it);
            deliver(t->listener, failure_event(*t, "request refused: " + *t->refused));
        }

        if (m_transfers.empty())
            return false;
        int running = 0;
        curl().multi_perform(m_multi.get(), &running);

        // Progress events, for requests that asked for them.
        std::vector<RequestId> reporting;
        for (const auto& [id, t] : m_transfers)
            if (t->params.progress != Progress::none && t->in_multi)
                reporting.push_back(id);
        for (RequestId id : reporting) {
            auto it = m_transfers.find(id);
            if (it == m_transfers.end())
                continue;
            Transfer& t = *it->second;
            if (!t.began_sent) {
                t.began_sent = true;
                t.last_reported = t.bytes_now();
                Event ev = make_event(t, "began");
                deliver(t.listener, ev);
            } else if (t.bytes_now() != t.last_reported) {
                t.last_reported = t.bytes_now();
                Event ev = make_event(t, "progress");
                deliver(t.listener, ev);
            }
        }

        // Finished transfers. They leave the table before their listener
        // runs, so the listener sees the request as ended.
        std::vector<std::pair<RequestId, CURLcode>> done;
        int left = 0;
        while (CURLMsg* msg = curl().multi_info_read(m_multi.get(), &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (t)
                done.emplace_back(t->id, msg->data.result);
        }
        for (auto [id, code] : done) {
            auto it = m_transfers.find(id);
            if (it == m_transfers.end())
                continue;
            auto t = std::move(it->second);
            m_transfers.erase(it);
            detach(*t);
            Event ev = finish(*t, code);
            deliver(t->listener, ev);
        }
        return !m_transfers.empty();
    }

    // The multi handle, made with the first request (null without libcurl).
    CURLM* multi() {
        if (!m_multi_tried) {
            m_multi_tried = true;
            if (curl().loaded && curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
                m_multi.reset(curl().multi_init());
        }
        return m_multi.get();
    }

    bool m_multi_tried = false;
    MultiPtr m_multi;
    std::map<RequestId, std::unique_ptr<Transfer>> m_transfers;
    RequestId m_next_id = 1;
    std::deque<std::string> m_log;
    std::shared_ptr<int> m_poller_mark;
    ListenerId m_poller = 0;
};

Client& client() {
    static Client c;
    return c;
}

} // namespace

void preload() {
    static std::once_flag started;
    std::call_once(started, [] {
        if (curl_taken)
            return;
        try {
            pending_curl() = std::async(std::launch::async, open_curl);
        } catch (const std::system_error&) {
            // No thread to spare: the first request opens the library itself.
        }
    });
}

RequestId request(const std::string& url, const std::string& method, NetworkListener listener,
                  RequestParams params) {
    return client().request(url, method, std::move(listener), std::move(params));
}

bool cancel(RequestId id) {
    return client().cancel(id);
}
void cancel_all() {
    client().cancel_all();
}
std::size_t in_flight() {
    return client().in_flight();
}
std::vector<std::string> request_log() {
    return client().log();
}
void clear_request_log() {
    client().clear_log();
}

void set_server_base_url(const std::string& url) {
    std::string base = url;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    client().base_url = base;
}

const std::string& server_base_url() {
    return client().base_url;
}

void set_trusted_certificates(const std::string& pem_file) {
    client().trusted_certificates = pem_file;
}

} // namespace platform::network
