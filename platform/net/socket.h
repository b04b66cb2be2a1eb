/*
 * TCP server sockets and the local network address, for the page the app
 * serves to browsers on the local network.
 *
 * Nothing here waits. TcpServer::accept hands over a pending connection or
 * nothing at once. A connection's reads and writes are requests whose
 * callback runs later on the loop, moved on by one I/O poller that the
 * socket service registers with the runtime. Each call has its own time
 * limit without progress, and each connection has an overall deadline and
 * size limits, so that a slow or hostile peer cannot hold the app.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::network {

enum class SocketStatus {
    ok,
    timeout,   // the call's time limit passed without progress
    closed,    // the peer closed its side (or the connection was reset)
    deadline,  // the connection's overall deadline passed; it is closed
    too_large, // a line or the total received passed its limit
    refused,   // the start of a line failed the caller's check
    busy,      // a call of the same kind is still running
    error,     // any other failure; see error
};
const char* to_string(SocketStatus status);

struct SocketResult {
    SocketStatus status = SocketStatus::ok;
    // The line (without its line feed and without carriage returns) or the
    // bytes received. A line read that fails carries what had arrived.
    std::string data;
    std::size_t bytes_sent = 0;
    std::string error;
};
using SocketCallback = std::function<void(const SocketResult&)>;

// How long a line read may take and what its first bytes must look like.
struct LineRule {
    // The limit of each wait for a new byte; 0 leaves only the deadlines.
    double idle_ms = 0;
    // The limit of the whole line from the call on, however steadily the
    // bytes come; 0 for none.
    double total_ms = 0;
    // Asked with what has arrived of the line so far (carriage returns
    // dropped, no line feed) whenever more came: false when no line that
    // begins so can be one the caller takes. The read then ends at once.
    std::function<bool(std::string_view)> may_continue;
};

struct ConnectionLimits {
    double deadline_ms = 60000;           // from accept to the last byte
    std::size_t max_line = 8192;          // longest line receive_line takes
    std::size_t max_received = 64u << 20; // bytes taken from the peer in all
};

namespace detail {
struct Connection;
}

class TcpConnection {
  public:
    explicit TcpConnection(std::shared_ptr<detail::Connection> state);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Reads up to the next line feed. idle_ms limits the wait for each new
    // byte; 0 leaves only the connection's deadline.
    void receive_line(double idle_ms, SocketCallback callback);
    // The same under a rule: a limit for the whole line and a check of its
    // first bytes, so that a peer that trickles bytes, or whose first bytes
    // show it will not send a line the caller takes, cannot hold the
    // connection (timeout and refused, with what had arrived).
    void receive_line(LineRule rule, SocketCallback callback);
    // Reads and drops what the peer still sends, until it closes its side
    // (closed) or idle_ms pass without a byte (timeout). What is dropped
    // counts against no size limit; the connection's deadline still holds.
    // Before an answer to a request that is refused while its body is still
    // coming, so that the peer is not reset before it reads the answer.
    void drain(double idle_ms, SocketCallback callback);
    // Reads at least one and at most max_bytes bytes.
    void receive(std::size_t max_bytes, double idle_ms, SocketCallback callback);
    // Sends all of data; idle_ms limits each wait for the peer to take more.
    void send(std::string data, double idle_ms, SocketCallback callback);
    // Closes the connection: what was sent still reaches the peer, pending
    // calls end without a callback.
    void close();
    bool is_open() const;

    std::string peer_address() const;
    int peer_port() const;

  private:
    std::shared_ptr<detail::Connection> m_state;
};

class TcpServer {
    struct Private {};

  public:
    // Makes a TCP socket with address reuse, binds it to address and port
    // (port 0 picks a free one) and listens. On failure returns nothing and
    // the failing step's error text in error.
    static std::unique_ptr<TcpServer> listen(const std::string& address, int port, int backlog,
                                             std::string& error, ConnectionLimits limits = {});
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // The pending connection, or nothing when none waits. Never waits.
    std::unique_ptr<TcpConnection> accept();
    void close();
    bool is_open() const { return m_fd >= 0; }

    // The listening socket's own address and port.
    std::string address() const;
    int port() const;

    // Made only by listen.
    TcpServer(Private, int fd, ConnectionLimits limits) : m_fd(fd), m_limits(limits) {}

  private:
    int m_fd = -1;
    ConnectionLimits m_limits;
};

// The address of the interface that carries traffic towards probe_address:
// a UDP socket is connected to it, which sends nothing, and its own address
// read back. "0.0.0.0" when that fails.
std::string local_network_address(const std::string& probe_address, int probe_port);

// Connections with calls in flight (the socket poller is busy while any).
std::size_t sockets_in_flight();

} // namespace platform::network
