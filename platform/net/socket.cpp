/*
 * TCP server sockets on non-blocking file descriptors. A socket service
 * keeps every open connection and registers one runtime poller that, each
 * loop turn, reads and writes what the kernel allows without waiting,
 * checks the time limits and runs the callbacks of finished calls.
 *
 * Times are measured on the steady clock: the peer lives in real time, also
 * when the app runs on a virtual clock.
 */
#include "platform/net/socket.h"

#include "platform/runtime/runtime.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::network {

namespace {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

// How much one connection may read in one loop turn, so that a fast peer
// does not keep the loop from everything else.
constexpr std::size_t read_per_turn = 256 * 1024;
// After close, input is read and dropped for a short while so that the
// kernel does not answer unread bytes with a reset that would cut off the
// answer just sent.
constexpr double linger_ms = 1000;
// Tested before each read of up to 16 KiB in linger, so the dropped total can pass it by less than
// one buffer.
constexpr std::size_t linger_bytes = 256 * 1024;

std::string errno_text(int err) {
    return std::strerror(err);
}

// Fractions of a millisecond survive down to the clock's tick; 1.5 ms on a nanosecond clock adds
// 1500000 ticks. Callers replace infinite and NaN limits before they get here, since such a value
// has no valid conversion to an integer tick count.
TimePoint after(TimePoint from, double ms) {
    return from +
           std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// Sole owner of a descriptor, with -1 meaning none. Moving leaves the source at -1, so one
// descriptor is not closed twice; the declared move operations also rule out copying.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // Without this test a self-move would close the descriptor and then keep nothing.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

  private:
    int m_fd = -1;
};

// Takes numeric addresses and does no name lookup, so "localhost" fails. IPv4 is tried before
// IPv6, and an empty address or "*" stands for all IPv4 interfaces. len is set on success alone.
bool parse_address(const std::string& address, int port, sockaddr_storage& out, socklen_t& len) {
    std::memset(&out, 0, sizeof out);
    if (port < 0 || port > 65535)
        return false;
    std::string text = address.empty() || address == "*" ? "0.0.0.0" : address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        len = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Any family other than IPv4 and IPv6 gives an empty host and port 0; the zeroed buffer is what
// makes the host empty then.
void describe(const sockaddr_storage& addr, std::string& host, int& port) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer);
        port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof buffer);
        port = ntohs(v6->sin6_port);
    } else {
        port = 0;
    }
    host = buffer;
}

} // namespace

namespace detail {

// State shared by a TcpConnection, which starts calls and closes, and the socket service, which
// does the reading and moves the calls on. One read and one send may be pending side by side.
// After close the descriptor can stay open for the linger, so a valid fd alone does not mean the
// connection is usable.
struct Connection {
    enum class ReadKind { line, bytes, drain };
    struct ReadCall {
        ReadKind kind = ReadKind::bytes;
        std::size_t max_bytes = 0;
        // 0 or less means no idle limit; the connection's deadline still applies.
        double idle_ms = 0;
        TimePoint last_progress;
        SocketCallback callback;
        // Line reads only: the limit of the whole line, when it began, the
        // check of its first bytes and how much of the input it has seen.
        double total_ms = 0;
        TimePoint started;
        std::function<bool(std::string_view)> may_continue;
        // A size of the input buffer, not a position in the line. It starts at 0 for each call, so
        // bytes left over from an earlier read are checked too.
        std::size_t checked = 0;
    };
    struct SendCall {
        std::string data;
        std::size_t offset = 0;
        double idle_ms = 0;
        TimePoint last_progress;
        SocketCallback callback;
    };

    UniqueFd fd;
    ConnectionLimits limits;
    TimePoint deadline;
    std::string peer_host;
    int peer_port = 0;

    // Bytes received but not yet handed out. It outlives a single read: what follows a line feed
    // waits here for the next line or bytes read, while a drain discards it.
    std::string input;
    // Never goes down when input is consumed, so it measures the whole connection and not the
    // buffer.
    std::size_t total_received = 0;
    // The peer has finished sending. Buffered input can still be read, and a send can still go
    // out.
    bool peer_closed = false;
    bool failed = false; // reset, error or deadline: no further calls succeed
    // Meaningful only once failed is set.
    SocketStatus failure = SocketStatus::closed;
    std::string failure_text;

    std::optional<ReadCall> read;
    std::optional<SendCall> send;

    bool closing = false; // closed by the app, lingering to drop input
    TimePoint linger_until;
    std::size_t lingered = 0;

    bool open() const { return fd.get() >= 0 && !closing; }
    bool busy() const { return read.has_value() || send.has_value(); }
};

} // namespace detail

namespace {

using detail::Connection;

// Holds a reference to each connection until its descriptor is gone, which lets a closed one
// linger after its TcpConnection was destroyed. All callbacks of started calls run from poll.
class SocketService {
  public:
    void add(std::shared_ptr<Connection> c) {
        m_connections.push_back(std::move(c));
        ensure_poller();
    }

    // The poller's lambda holds a second reference to the mark. A use count above 1 therefore
    // means that the lambda still exists; once it is destroyed the count falls back to 1 and the
    // next call registers a new poller with a new mark.
    void ensure_poller() {
        if (m_poller_mark && m_poller_mark.use_count() > 1)
            return;
        m_poller_mark = std::make_shared<int>(0);
        Runtime::get().add_poller([this, mark = m_poller_mark] { return poll(); });
    }

    std::size_t busy_count() const {
        return static_cast<std::size_t>(std::count_if(m_connections.begin(), m_connections.end(),
                                                      [](const auto& c) { return c->busy(); }));
    }

  private:
    // A call may be made without a callback, and invoking an empty std::function would throw.
    static void finish(const SocketCallback& callback, SocketResult result) {
        if (callback)
            Runtime::get().run_catching([&] { callback(result); }, "socket callback");
    }

    // Reads what the kernel has, up to what the pending call may still need.
    // A drain keeps nothing of it, and what it drops counts against no limit.
    static void fill_input(Connection& c) {
        const bool drop = c.read && c.read->kind == Connection::ReadKind::drain;
        if (drop)
            c.input.clear();
        std::size_t taken = 0;
        char buffer[16384];
        // Runs only while a read is pending, so unread bytes otherwise stay in the kernel and slow
        // the peer down. The turn limit is tested before each recv, so a turn may pass it by less
        // than one buffer.
        while (!c.peer_closed && !c.failed && taken < read_per_turn) {
            std::size_t want = sizeof buffer;
            if (!drop) {
                // The inner min keeps the unsigned subtraction from wrapping. With a limit of 100
                // and 90 received, room is 10; at 100 it is 0 and nothing more is taken from the
                // kernel.
                std::size_t room = c.limits.max_received - std::min(c.limits.max_received, c.total_received);
                if (room == 0)
                    return;
                want = std::min(want, room);
            }
            // The two extra bytes are for a carriage return and a line feed. With max_line 8192
            // the buffer fills to at most 8194 bytes here, just enough for try_read to see that a
            // line is too long.
            if (c.read && c.read->kind == Connection::ReadKind::line) {
                // A line never needs more than its limit in the buffer.
                std::size_t line_room =
                    c.limits.max_line + 2 - std::min(c.limits.max_line + 2, c.input.size());
                if (line_room == 0)
                    return;
                want = std::min(want, line_room);
            }
            ssize_t n = ::recv(c.fd.get(), buffer, want, MSG_DONTWAIT);
            if (n > 0) {
                if (!drop) {
                    c.input.append(buffer, static_cast<std::size_t>(n));
                    c.total_received += static_cast<std::size_t>(n);
                }
                // Dropped bytes count here as well, so a drain from a fast peer also gives the
                // loop its turn back.
                taken += static_cast<std::size_t>(n);
                if (c.read)
                    c.read->last_progress = SteadyClock::now();
                continue;
            }
            // want is at least 1 at this point, so 0 can only mean the end of the peer's stream.
            if (n == 0) {
                c.peer_closed = true;
                return;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Recorded on the connection and not on the call, so a pending send ends with the same
            // failure. Input that arrived earlier stays in the buffer, and line and bytes reads
            // may still take it.
            c.failed = true;
            c.failure = (errno == ECONNRESET) ? SocketStatus::closed : SocketStatus::error;
            c.failure_text = errno_text(errno);
            return;
        }
    }

    // Whether the line read's check refuses what has arrived of the line;
    // asked again only when more arrived.
    static bool line_refused(Connection::ReadCall& call, const std::string& input, std::string& so_far) {
        if (!call.may_continue || input.size() <= call.checked)
            return false;
        // Set before the check is asked, so a turn that brings no new bytes does not ask again.
        call.checked = input.size();
        // Without a line feed, find gives npos and substr takes the whole buffer. For
        // "GET\r\nHost" the check sees "GET", so a line that arrives complete is checked too
        // before it is delivered.
        so_far = input.substr(0, input.find('\n'));
        std::erase(so_far, '\r');
        return !call.may_continue(so_far);
    }

    // Ends the pending read when it can end; returns its result.
    static std::optional<SocketResult> try_read(Connection& c, TimePoint now) {
        auto& call = *c.read;
        SocketResult result;
        if (c.failed && c.failure == SocketStatus::deadline) {
            result.status = SocketStatus::deadline;
            result.error = c.failure_text;
            result.data = call.kind == Connection::ReadKind::line ? c.input : std::string();
            c.input.clear();
            return result;
        }
        // A drain has no data to deliver, so the end of the peer's stream, its expected finish, is
        // reported directly as closed.
        if (call.kind == Connection::ReadKind::drain) {
            if (c.failed) {
                result.status = c.failure;
                result.error = c.failure_text;
            } else if (c.peer_closed) {
                result.status = SocketStatus::closed;
            } else if (call.idle_ms > 0 && now >= after(call.last_progress, call.idle_ms)) {
                result.status = SocketStatus::timeout;
            } else {
                return std::nullopt;
            }
            return result;
        }
        if (call.kind == Connection::ReadKind::line) {
            // The first bytes are looked at before the line is whole.
            if (std::string so_far; line_refused(call, c.input, so_far)) {
                result.status = SocketStatus::refused;
                result.data = std::move(so_far);
                // Drops the whole buffer, including anything after the refused line.
                c.input.clear();
                return result;
            }
            auto pos = c.input.find('\n');
            // The line feed may sit one place further for a carriage return. With max_line 4,
            // "abcd\r\n" has it at index 5, which is allowed, and leaves "abcd". "abcde\n" also
            // has it at 5 but leaves five characters, so the size is tested again below and the
            // line, already taken out, is too large.
            if (pos != std::string::npos && pos <= c.limits.max_line + 1) {
                std::string line = c.input.substr(0, pos);
                c.input.erase(0, pos + 1);
                std::erase(line, '\r');
                if (line.size() <= c.limits.max_line) {
                    result.data = std::move(line);
                    return result;
                }
                result.status = SocketStatus::too_large;
                return result;
            }
            // Reached when the first max_line + 2 bytes hold no line feed. This must match the cap
            // in fill_input: if that stopped reading any earlier, an overlong line would wait here
            // until a time limit. The buffer is left as it is.
            if (c.input.size() > c.limits.max_line + 1) {
                result.status = SocketStatus::too_large;
                result.data = c.input.substr(0, c.limits.max_line);
                return result;
            }
        } else if (!c.input.empty()) {
            // Does not wait for max_bytes to arrive: with 1000 asked for and 300 buffered, the
            // read ends with 300. Anything beyond max_bytes stays for the next read.
            std::size_t n = std::min(call.max_bytes, c.input.size());
            result.data = c.input.substr(0, n);
            c.input.erase(0, n);
            return result;
        }
        // Nothing complete in the buffer.
        if (c.failed) {
            result.status = c.failure;
            result.error = c.failure_text;
        } else if (c.peer_closed) {
            result.status = SocketStatus::closed;
        } else if (c.total_received >= c.limits.max_received) {
            result.status = SocketStatus::too_large;
        } else if (call.idle_ms > 0 && now >= after(call.last_progress, call.idle_ms)) {
            // Each byte received moves last_progress but not started. With an idle limit of 1000
            // ms and a total of 5000 ms, a peer sending a byte every 900 ms never meets the first
            // and is ended by the second.
            result.status = SocketStatus::timeout;
        } else if (call.total_ms > 0 && now >= after(call.started, call.total_ms)) {
            result.status = SocketStatus::timeout;
        } else {
            return std::nullopt;
        }
        // A bytes read gets this far only with an empty buffer, so it has nothing to hand over.
        if (call.kind == Connection::ReadKind::line) {
            result.data = c.input;
            std::erase(result.data, '\r');
            c.input.clear();
        }
        return result;
    }

    // Needs a pending send. Writes until all is taken, the kernel has no more room or the
    // connection fails; offset carries partial progress to the next turn. Empty data ends at once
    // as ok with 0 bytes.
    static std::optional<SocketResult> try_send(Connection& c, TimePoint now) {
        auto& call = *c.send;
        SocketResult result;
        while (!c.failed && call.offset < call.data.size()) {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE, which by default ends the process.
            ssize_t n = ::send(c.fd.get(), call.data.data() + call.offset, call.data.size() - call.offset,
                               MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                call.offset += static_cast<std::size_t>(n);
                call.last_progress = now;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // Leaves the loop and also marks the connection, so a read learns of the failure. A
            // broken pipe or a reset counts as the peer closing, anything else as an error.
            c.failed = true;
            c.failure = (n < 0 && (errno == EPIPE || errno == ECONNRESET)) ? SocketStatus::closed
                                                                           : SocketStatus::error;
            c.failure_text = n < 0 ? errno_text(errno) : std::string("send failed");
        }
        // Set for every outcome. It counts bytes the kernel accepted, which the peer need not have
        // received yet.
        result.bytes_sent = call.offset;
        if (call.offset >= call.data.size())
            return result;
        if (c.failed) {
            result.status = c.failure;
            result.error = c.failure_text;
            return result;
        }
        // A timeout ends the call but not the connection. The peer may already have part of the
        // data, so the caller has to decide whether the stream is still usable.
        if (call.idle_ms > 0 && now >= after(call.last_progress, call.idle_ms)) {
            result.status = SocketStatus::timeout;
            return result;
        }
        return std::nullopt;
    }

    // Drops input of a closed connection until the peer closes, the linger
    // time passes or enough was dropped; true when the socket can go.
    static bool linger(Connection& c, TimePoint now) {
        char buffer[16384];
        for (;;) {
            // now is fixed for the turn, so within this loop it is the byte limit that stops a
            // peer that keeps sending.
            if (now >= c.linger_until || c.lingered >= linger_bytes)
                return true;
            ssize_t n = ::recv(c.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                c.lingered += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // An empty kernel buffer means try again next turn. The end of the stream and any
            // other error both mean that the descriptor can be closed.
            return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
        }
    }

    void poll_one(const std::shared_ptr<Connection>& c, TimePoint now) {
        // A callback run earlier in the same turn may have closed this connection while it was
        // still in the snapshot.
        if (c->closing || c->fd.get() < 0)
            return;
        // Only marks the connection and closes the descriptor; the pending read and send are then
        // ended below, in this same turn, with the deadline status.
        if (now >= c->deadline && !c->failed) {
            c->failed = true;
            c->failure = SocketStatus::deadline;
            c->failure_text = "connection deadline passed";
            // The peer is cut off at once; what it still sends is not read.
            c->fd.reset();
        }
        if (c->read) {
            if (c->fd.get() >= 0)
                fill_input(*c);
            if (auto result = try_read(*c, now)) {
                // The callback is moved out and the read cleared before it runs. The callback can
                // then start the next read without getting busy, and a close inside it does not
                // destroy the function being executed.
                auto callback = std::move(c->read->callback);
                c->read.reset();
                finish(callback, std::move(*result));
            }
        }
        // Looked at after the read's callback, which may have closed the connection or started a
        // send; a send started there gets its first try in this turn.
        if (c->send && !c->closing) {
            std::optional<SocketResult> result;
            // Closing is ruled out above, so the descriptor can be missing here only because the
            // deadline passed, and failure is set.
            if (c->fd.get() < 0) {
                result = SocketResult{c->failure, {}, c->send->offset, c->failure_text};
            } else {
                result = try_send(*c, now);
            }
            if (result) {
                auto callback = std::move(c->send->callback);
                c->send.reset();
                finish(callback, std::move(*result));
            }
        }
    }

    bool poll() {
        auto now = SteadyClock::now();
        // Callbacks may accept connections and so grow m_connections, which would invalidate
        // iterators into it. The copy also keeps each connection alive while its callbacks run.
        auto snapshot = m_connections;
        for (const auto& c : snapshot)
            poll_one(c, now);
        // Runs after all callbacks, so a connection closed during this turn starts its linger at
        // once. Open connections without a pending call stay in the list.
        std::erase_if(m_connections, [now](const std::shared_ptr<Connection>& c) {
            if (c->fd.get() < 0)
                return true;
            if (c->closing && linger(*c, now)) {
                c->fd.reset();
                return true;
            }
            return false;
        });
        // Idle and lingering connections do not count as busy, though they are still in the list.
        return busy_count() > 0;
    }

    std::vector<std::shared_ptr<Connection>> m_connections;
    // The integer is never read; only the number of references matters.
    std::shared_ptr<int> m_poller_mark;
};

SocketService& service() {
    static SocketService s;
    return s;
}

void start_call(Connection&) {
    service().ensure_poller();
}

// Why a new call on this connection cannot run, if it cannot.
std::optional<SocketResult> refuse_call(const Connection& c) {
    if (c.closing)
        return SocketResult{SocketStatus::closed, {}, 0, "connection closed"};
    // A descriptor missing without closing set means that the deadline passed, so the stored
    // failure is passed on.
    if (c.fd.get() < 0)
        return SocketResult{c.failed ? c.failure : SocketStatus::closed,
                            {},
                            0,
                            c.failed ? c.failure_text : std::string("connection closed")};
    // A failed connection whose descriptor is still open gets through: a read may still find
    // buffered input, and otherwise the next poll ends the call with the stored failure.
    return std::nullopt;
}

// Hands a result to a callback on the next loop turn, for calls that cannot
// start; callbacks never run inside the call that asked.
void fail_later(SocketCallback callback, SocketResult result) {
    if (!callback)
        return;
    Runtime::get().perform_with_delay(
        0, [callback = std::move(callback), result = std::move(result)](const Event&) { callback(result); });
}

} // namespace

const char* to_string(SocketStatus status) {
    switch (status) {
    case SocketStatus::ok:
        return "ok";
    case SocketStatus::timeout:
        return "timeout";
    case SocketStatus::closed:
        return "closed";
    case SocketStatus::deadline:
        return "deadline";
    case SocketStatus::too_large:
        return "too large";
    case SocketStatus::refused:
        return "refused";
    case SocketStatus::busy:
        return "busy";
    case SocketStatus::error:
        return "error";
    }
    // Reached only by a value that is none of the enumerators.
    return "error";
}

// ---------------------------------------------------------------------------
// TcpConnection

TcpConnection::TcpConnection(std::shared_ptr<detail::Connection> state) : m_state(std::move(state)) {}

// Pending calls are dropped without their callbacks, so the owner must keep this object until the
// results it needs have come.
TcpConnection::~TcpConnection() {
    close();
}

namespace {

Connection::ReadCall read_call(Connection::ReadKind kind, std::size_t max_bytes, double idle_ms,
                               SocketCallback callback) {
    Connection::ReadCall call;
    call.kind = kind;
    call.max_bytes = max_bytes;
    // An infinite or NaN limit becomes 0, meaning none, because after() cannot convert it.
    call.idle_ms = std::isfinite(idle_ms) ? idle_ms : 0;
    call.last_progress = call.started = SteadyClock::now();
    call.callback = std::move(callback);
    return call;
}

// Starts a read unless the connection cannot take one now.
void start_read(Connection& c, Connection::ReadCall call) {
    if (auto refusal = refuse_call(c)) {
        fail_later(std::move(call.callback), std::move(*refusal));
        return;
    }
    // Line, bytes and drain reads share this one slot. The running read is left untouched and only
    // the new call fails.
    if (c.read) {
        fail_later(std::move(call.callback), {SocketStatus::busy, {}, 0, "a read is running"});
        return;
    }
    // Nothing is read here. Even when the buffer already holds a whole line, the callback waits
    // for the poller.
    c.read = std::move(call);
    start_call(c);
}

} // namespace

void TcpConnection::receive_line(double idle_ms, SocketCallback callback) {
    LineRule rule;
    rule.idle_ms = idle_ms;
    receive_line(std::move(rule), std::move(callback));
}

void TcpConnection::receive_line(LineRule rule, SocketCallback callback) {
    Connection::ReadCall call = read_call(Connection::ReadKind::line, 0, rule.idle_ms, std::move(callback));
    call.total_ms = std::isfinite(rule.total_ms) ? rule.total_ms : 0;
    call.may_continue = std::move(rule.may_continue);
    start_read(*m_state, std::move(call));
}

void TcpConnection::drain(double idle_ms, SocketCallback callback) {
    start_read(*m_state, read_call(Connection::ReadKind::drain, 0, idle_ms, std::move(callback)));
}

void TcpConnection::receive(std::size_t max_bytes, double idle_ms, SocketCallback callback) {
    // At least 1, since a read of 0 bytes would end as ok with no data and without consuming
    // anything.
    start_read(*m_state, read_call(Connection::ReadKind::bytes, std::max<std::size_t>(1, max_bytes), idle_ms,
                                   std::move(callback)));
}

void TcpConnection::send(std::string data, double idle_ms, SocketCallback callback) {
    auto& c = *m_state;
    if (auto refusal = refuse_call(c)) {
        fail_later(std::move(callback), std::move(*refusal));
        return;
    }
    if (c.send) {
        fail_later(std::move(callback), {SocketStatus::busy, {}, 0, "a send is running"});
        return;
    }
    // The call owns the data until it ends, so the caller need not keep a buffer alive. A pending
    // read does not matter here.
    c.send = Connection::SendCall{std::move(data), 0, std::isfinite(idle_ms) ? idle_ms : 0,
                                  SteadyClock::now(), std::move(callback)};
    start_call(c);
}

// Can be called again without effect, and also from within one of the connection's own callbacks.
void TcpConnection::close() {
    auto& c = *m_state;
    if (c.closing)
        return;
    c.read.reset();
    c.send.reset();
    c.closing = true;
    if (c.fd.get() < 0)
        return;
    // After a failure there is no answer left to protect, so the descriptor is closed without a
    // linger.
    if (c.failed) {
        c.fd.reset();
        return;
    }
    // The answer already handed to the kernel still goes out; then the
    // service drops whatever the peer still sends for a little while.
    ::shutdown(c.fd.get(), SHUT_WR);
    c.linger_until = after(SteadyClock::now(), linger_ms);
    // The linger is run by poll, so a poller is needed even though no call is pending.
    service().ensure_poller();
}

// Stays true after the peer has finished sending, as an answer can still be sent then.
bool TcpConnection::is_open() const {
    return m_state->open() && !m_state->failed;
}

std::string TcpConnection::peer_address() const {
    return m_state->peer_host;
}

int TcpConnection::peer_port() const {
    return m_state->peer_port;
}

// ---------------------------------------------------------------------------
// TcpServer

std::unique_ptr<TcpServer> TcpServer::listen(const std::string& address, int port, int backlog,
                                             std::string& error, ConnectionLimits limits) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (!parse_address(address, port, addr, len)) {
        error = "invalid address";
        return nullptr;
    }
    // Every early return below closes the socket through this owner. The error text is taken
    // first, before that close could change errno.
    UniqueFd fd(::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        error = errno_text(errno);
        return nullptr;
    }
    int on = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT, for
    // instance after a quick restart.
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        error = errno_text(errno);
        return nullptr;
    }
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        error = errno_text(errno);
        return nullptr;
    }
    if (::listen(fd.get(), std::max(0, backlog)) != 0) {
        error = errno_text(errno);
        return nullptr;
    }
    error.clear();
    // Ownership passes to the server, which closes the descriptor in close().
    return std::make_unique<TcpServer>(Private{}, fd.release(), limits);
}

TcpServer::~TcpServer() {
    close();
}

// Connections accepted earlier are not affected; the service and their TcpConnection objects hold
// them.
void TcpServer::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::unique_ptr<TcpConnection> TcpServer::accept() {
    if (m_fd < 0)
        return nullptr;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = -1;
    do {
        fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // No waiting connection and a real accept error look the same to the caller.
    if (fd < 0)
        return nullptr;
    auto state = std::make_shared<detail::Connection>();
    state->fd = UniqueFd(fd);
    state->limits = m_limits;
    // Here 0 does not mean no limit, unlike for idle_ms: zero, negative and non-finite values all
    // become the default of 60000 ms, so no connection is without a deadline.
    double deadline = std::isfinite(m_limits.deadline_ms) && m_limits.deadline_ms > 0
                          ? m_limits.deadline_ms
                          : ConnectionLimits{}.deadline_ms;
    state->deadline = after(SteadyClock::now(), deadline);
    describe(peer, state->peer_host, state->peer_port);
    // The service and the returned TcpConnection each hold a reference to the state from here on.
    service().add(state);
    return std::make_unique<TcpConnection>(std::move(state));
}

std::string TcpServer::address() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return {};
    std::string host;
    int port = 0;
    describe(addr, host, port);
    return host;
}

// Asks the socket itself, so after listening on port 0 this gives the port the kernel picked. It
// is 0 once the server is closed.
int TcpServer::port() const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    std::string host;
    int port = 0;
    describe(addr, host, port);
    return port;
}

// ---------------------------------------------------------------------------

std::string local_network_address(const std::string& probe_address, int probe_port) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    // IPv4 only: an IPv6 probe address gives the fallback.
    if (!parse_address(probe_address, probe_port, addr, len) || addr.ss_family != AF_INET)
        return "0.0.0.0";
    UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return "0.0.0.0";
    // Connecting a UDP socket only picks the route; no packet leaves.
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0)
        return "0.0.0.0";
    sockaddr_storage local{};
    socklen_t local_len = sizeof local;
    // The connect made the kernel choose a source address for the route, and that is what is read
    // here.
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &local_len) != 0)
        return "0.0.0.0";
    std::string host;
    int port = 0;
    describe(local, host, port);
    return host.empty() ? "0.0.0.0" : host;
}

std::size_t sockets_in_flight() {
    return service().busy_count();
}

} // namespace platform::network
