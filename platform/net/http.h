/*
 * The HTTP client: the engine's network.request and network.cancel.
 *
 * Requests run on libcurl's multi interface. The client registers one I/O
 * poller with the runtime; each loop turn it moves every transfer on as far
 * as it can without waiting and hands finished transfers to their listeners,
 * so a request returns at once and its answer arrives later as an event on
 * the loop, like on the phone.
 *
 * A listener gets events named "networkRequest" with the fields:
 *   isError          true for a network failure (no answer, time-out, TLS
 *                    failure, refused request, answer too large); an answer
 *                    with any HTTP status is no error
 *   status           the HTTP status, or -1 when no answer came
 *   response         the answer's body as text, or the full path of the file
 *                    it was saved to; on a network failure the failure text
 *   errorMessage     the failure text (network failures only)
 *   phase            "began", "progress" (only with progress reporting) or
 *                    "ended"
 *   bytesTransferred bytes of the body moved so far (downloaded, or uploaded
 *                    with upload progress)
 *   bytesEstimated   the expected total, or -1 when unknown
 *   requestId        the id that network::request returned
 *   url              the requested address
 *   responseHeaders  an object of the answer's headers (lower-case names)
 * The response text holds the answer's bytes as they came; it need not be
 * valid UTF-8.
 */
#pragma once

#include "platform/display/display.h"
#include "platform/runtime/event.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::network {

using RequestId = std::uint64_t;
using NetworkListener = std::function<void(const Event&)>;

enum class Progress { none, download, upload };

// Whether the client follows the server's redirects. A request that carries
// the user's data or account (a backup, its account headers) follows none:
// its answer is the redirect itself, so nothing of it reaches the address a
// redirect names. Whatever is chosen, a request to an https address is never
// redirected to plain http.
enum class Redirects { follow, none };

// A file named relative to one of the app's folders.
struct FileRef {
    std::string filename;
    Folder folder = Folder::Documents;
};

struct RequestParams {
    // Request headers in the order they are sent. A name or value holding a
    // carriage return or line feed refuses the whole request.
    std::vector<std::pair<std::string, std::string>> headers;
    // A text body, or a file whose bytes are the body (not both). Any method
    // may carry a body; the app's server expects a GET with "data=null".
    std::optional<std::string> body;
    std::optional<FileRef> body_file;
    // Saves the answer's body to this file instead of handing it over as
    // text. The file is replaced only when a complete answer arrived.
    std::optional<FileRef> response_file;
    // Seconds the whole request may take.
    double timeout = 30;
    Progress progress = Progress::none;
    Redirects redirects = Redirects::follow;
    // Largest answer body accepted; 0 takes the default for the target
    // (in memory or to a file). A larger answer ends as an error.
    std::size_t max_response_bytes = 0;
    // The query of the address carries secrets (an account's address, a
    // passcode): the request log and the failure lines show the address
    // without it.
    bool private_query = false;
};

inline constexpr std::size_t default_max_text_response = 64u << 20;  // 64 MiB
inline constexpr std::size_t default_max_file_response = 512u << 20; // 512 MiB

// Starts a request with method "GET", "POST" or "PUT". The listener runs on
// the loop, never inside this call, also when the request is refused at once.
// Returns the request's id.
RequestId request(const std::string& url, const std::string& method, NetworkListener listener,
                  RequestParams params = {});

// Stops a request; its listener gets no further event. False when the id is
// unknown or the request already ended.
bool cancel(RequestId id);

// Cancels every request silently (used when the app shell starts over).
void cancel_all();

// Requests not yet handed to their listener.
std::size_t in_flight();

// Every request made in this run, one "METHOD URL" line each, oldest first;
// the driver's "print requests" shows them. A request with a private query
// shows its address up to the "?" followed by "?...".
std::vector<std::string> request_log();
void clear_request_log();

// Starts opening libcurl in the background, once, so that the first
// request finds it loaded. Requests work without it; they open it then.
void preload();

// The base address of the app's server ("https://host"), from --server.
void set_server_base_url(const std::string& url);
const std::string& server_base_url();

// The certificate authorities that https peers are verified against, as a
// PEM file, in place of the system's; "" (the default) takes the system's.
// Tests hand the certificate of their own loopback server here.
void set_trusted_certificates(const std::string& pem_file);

} // namespace platform::network
