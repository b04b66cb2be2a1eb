/*
 * The TCP server against real clients on 127.0.0.1: accept without waiting,
 * request lines, reads of up to N bytes, sending, closing, the per-call time
 * limits, the connection deadline against a peer that sends one byte a
 * second, size limits, address reuse and the local network address.
 */
#include "platform/net/socket.h"
#include "platform/runtime/runtime.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

using namespace platform;
using namespace platform::network;

namespace {

// A blocking client socket for the test side.
class Client {
  public:
    // The connect succeeds before the server calls accept, because the kernel completes the
    // handshake for a listening socket. Tests can therefore connect and even send first, and
    // accept afterwards on the same thread.
    explicit Client(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        // A receive gives up after five seconds, so a server that never closes leads to a failed
        // check instead of a test that hangs.
        timeval limit{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Client() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes the descriptor; a copy would close it a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_connected; }
    // True only when the kernel took all the bytes. MSG_NOSIGNAL turns a write to a closed
    // connection into an error return, where SIGPIPE would end the test program.
    bool send(const std::string& data) {
        return ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    // Closes only the sending side: the server sees the end of the stream, while the client can
    // still read an answer.
    void shutdown_write() { ::shutdown(m_fd, SHUT_WR); }
    // Everything until the server closes (or 5 s pass).
    std::string read_all() {
        std::string data;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // An orderly close, an error and the time limit all end the loop alike, so the caller
            // gets what had arrived but not the reason.
            if (n <= 0)
                return data;
            data.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
};

class SocketTest : public ::testing::Test {
  protected:
    // Sockets work in real time, so the time limits under test need the real clock.
    void SetUp() override { testsupport::use_real_clock(); }

    std::unique_ptr<TcpServer> listen(ConnectionLimits limits = {}) {
        std::string error;
        // Port 0 lets the kernel pick a free port, which keeps tests from colliding;
        // server->port() tells which one it was.
        auto server = TcpServer::listen("127.0.0.1", 0, 0, error, limits);
        EXPECT_TRUE(server) << error;
        return server;
    }

    // Accepts the next connection, running the loop while none is pending.
    std::unique_ptr<TcpConnection> accept(TcpServer& server) {
        std::unique_ptr<TcpConnection> c;
        // The condition itself tries to accept on each round and keeps the connection it gets. If
        // none comes in time the result is null, which callers check.
        testsupport::run_loop_until([&] { return (c = server.accept()) != nullptr; }, 3000);
        return c;
    }

    // Runs the loop until the callback of one call arrived.
    static std::optional<SocketResult> wait(std::optional<SocketResult>& slot, double ms = 5000) {
        // Returns a copy of the slot, empty when the time ran out, so ASSERT_TRUE(wait(...))
        // checks that the callback came at all.
        testsupport::run_loop_until([&] { return slot.has_value(); }, ms);
        return slot;
    }

    // Reads pieces of up to 1,024 bytes, one call after the other, until a
    // call does not end ok: the status it ended with (nothing when none
    // ended in time) and the pieces read.
    struct Received {
        std::optional<SocketStatus> end;
        std::vector<std::string> pieces;
        std::string all() const {
            std::string out;
            for (const std::string& p : pieces)
                out += p;
            return out;
        }
    };
    static Received receive_all(TcpConnection& c) {
        Received got;
        // The callback starts the next call itself, so only one receive is pending at a time; a
        // second one alongside it would be answered with busy.
        std::function<void()> next = [&] {
            c.receive(1024, 1000, [&](const SocketResult& r) {
                if (r.status != SocketStatus::ok) {
                    // The call that ends the chain contributes only its status; pieces holds the
                    // data of calls that ended ok.
                    got.end = r.status;
                    return;
                }
                got.pieces.push_back(r.data);
                next();
            });
        };
        next();
        testsupport::run_loop_until([&] { return got.end.has_value(); });
        return got;
    }
};

TEST_F(SocketTest, ListensOnAFreePortAndAcceptsWithoutWaiting) {
    auto server = listen();
    ASSERT_TRUE(server);
    EXPECT_EQ(server->address(), "127.0.0.1");
    EXPECT_GT(server->port(), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server->accept(), nullptr);
    // The bound of one second is generous: it only has to tell an immediate answer from an accept
    // that waits for a client.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    Client client(server->port());
    ASSERT_TRUE(client.connected());
    auto c = accept(*server);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->peer_address(), "127.0.0.1");
    EXPECT_GT(c->peer_port(), 0);
}

TEST_F(SocketTest, ServesARequestLineAndTheClientGetsTheWholeAnswer) {
    auto server = listen();
    Client client(server->port());
    // Headers after the request line stay unread by the server.
    ASSERT_TRUE(client.send("GET /index.css?v=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n"));
    auto c = accept(*server);
    ASSERT_TRUE(c);

    std::optional<SocketResult> line;
    // The line is handed over without its carriage return and line feed.
    c->receive_line(1000, [&](const SocketResult& r) { line = r; });
    ASSERT_TRUE(wait(line));
    EXPECT_EQ(line->status, SocketStatus::ok);
    EXPECT_EQ(line->data, "GET /index.css?v=2 HTTP/1.1");

    std::string answer = "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n";
    // An answer of this size may not fit into the socket buffers at once, so the send may have to
    // go on over several rounds of the loop while the client reads.
    answer += std::string(300000, 'p');
    std::optional<SocketResult> sent;
    c->send(answer, 1000, [&](const SocketResult& r) {
        sent = r;
        // The client's read_all returns only once the server closes, so the close belongs in the
        // callback, after the last byte was taken.
        c->close();
    });
    // The client reads on a thread while the loop sends.
    std::string received;
    std::thread reader([&] { received = client.read_all(); });
    ASSERT_TRUE(wait(sent));
    EXPECT_EQ(sent->status, SocketStatus::ok);
    EXPECT_EQ(sent->bytes_sent, answer.size());
    // The request headers were never read, and closing a socket with unread input can reset the
    // connection and lose the end of the answer. The loop runs on before the join, so that any
    // work the close leaves to it can still be done.
    testsupport::run_loop_for(200);
    reader.join();
    EXPECT_EQ(received.size(), answer.size());
    // Compared as a plain bool, so that a failure does not print both strings of 300,000 bytes.
    EXPECT_TRUE(received == answer);
}

TEST_F(SocketTest, ReceiveTakesAtMostNBytesUntilThePeerCloses) {
    auto server = listen();
    Client client(server->port());
    std::string upload = "POST / HTTP/1.1\r\nContent-Type: multipart/form-data\r\n\r\n";
    // The repeating alphabet makes lost or swapped bytes visible when the pieces are joined.
    for (int i = 0; i < 3000; ++i)
        upload.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(client.send(upload));
    // The end of the client's stream is what gives the chain of receives its final status, closed.
    client.shutdown_write();
    auto c = accept(*server);
    ASSERT_TRUE(c);

    std::optional<SocketResult> line;
    c->receive_line(1000, [&](const SocketResult& r) { line = r; });
    ASSERT_TRUE(wait(line));
    ASSERT_EQ(line->data, "POST / HTTP/1.1");

    const Received rest = receive_all(*c);
    ASSERT_TRUE(rest.end.has_value());
    EXPECT_EQ(*rest.end, SocketStatus::closed);
    for (const std::string& piece : rest.pieces) {
        EXPECT_LE(piece.size(), 1024u);
        EXPECT_FALSE(piece.empty());
    }
    // The first line takes 17 bytes with its line ending, so the rest must begin with
    // "Content-Type". Bytes that were read together with the line must not be lost to the receives
    // after it.
    EXPECT_EQ(rest.all(), upload.substr(upload.find('\n') + 1));
}

TEST_F(SocketTest, LineReadsEndOnCloseSilenceOrLength) {
    // One line read: what the peer sends, whether it then closes its sending side, the limits, and
    // the status and data expected.
    struct Case {
        const char* what;
        std::string sent;
        bool close_after;
        ConnectionLimits limits;
        SocketStatus status;
        std::string data;
    };
    ConnectionLimits short_lines;
    // The limit counts the text without its line ending: 100 letters followed by "\r\n" still
    // pass, while 300 letters are refused.
    short_lines.max_line = 100;
    const Case cases[] = {
        {"carriage returns dropped", "GET / HTTP/1.0\r\n", false, {}, SocketStatus::ok, "GET / HTTP/1.0"},
        {"empty line", "\r\n", false, {}, SocketStatus::ok, ""},
        {"peer closes first", "GET / HT", true, {}, SocketStatus::closed, "GET / HT"},
        {"silence", "GET", false, {}, SocketStatus::timeout, "GET"},
        {"line too long", std::string(300, 'a') + "\n", false, short_lines, SocketStatus::too_large, ""},
        {"at the limit", std::string(100, 'b') + "\r\n", false, short_lines, SocketStatus::ok,
         std::string(100, 'b')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = listen(c.limits);
        Client client(server->port());
        ASSERT_TRUE(client.send(c.sent));
        if (c.close_after)
            client.shutdown_write();
        auto conn = accept(*server);
        ASSERT_TRUE(conn);
        std::optional<SocketResult> line;
        // In the silence case these 300 ms pass without a line feed, and the "GET" that had
        // arrived is handed over with the timeout.
        conn->receive_line(300, [&](const SocketResult& r) { line = r; });
        ASSERT_TRUE(wait(line));
        EXPECT_EQ(line->status, c.status) << to_string(line->status);
        // For a line that is too long only the status is checked, not how much of it is handed
        // over.
        if (c.status != SocketStatus::too_large) {
            EXPECT_EQ(line->data, c.data);
        }
    }
}

TEST_F(SocketTest, PeerSendingOneByteASecondIsCutOffByTheDeadline) {
    ConnectionLimits limits;
    // The bytes come one second apart and each wait may take 1,500 ms, so no single wait runs out.
    // The deadline falls after about three bytes, long before the peer has sent its six.
    limits.deadline_ms = 2500;
    auto server = listen(limits);
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        // One byte a second, never a line feed; gives up once the server is
        // gone or after six bytes.
        for (int i = 0; i < 6 && !stop; ++i) {
            if (!client.send("G"))
                return;
            // The second is slept in ten parts, so the thread notices stop within about 100 ms and
            // the join below is short.
            for (int t = 0; t < 10 && !stop; ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    auto conn = accept(*server);
    ASSERT_TRUE(conn);
    std::optional<SocketResult> line;
    // Each byte comes within the per-call limit, so only the deadline ends it.
    conn->receive_line(1500, [&](const SocketResult& r) { line = r; });
    auto result = wait(line, 6000);
    // The thread is joined before the result is asserted, since a failed ASSERT leaves the test at
    // once and destroying a joinable std::thread ends the program.
    stop = true;
    peer.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, SocketStatus::deadline) << to_string(result->status);
    EXPECT_FALSE(result->data.empty());
    EXPECT_FALSE(conn->is_open());

    // Later calls fail at once with the same reason.
    std::optional<SocketResult> again;
    // The connection remembers why it ended: a new call reports deadline again, not a plain
    // closed.
    conn->receive(10, 1000, [&](const SocketResult& r) { again = r; });
    ASSERT_TRUE(wait(again));
    EXPECT_EQ(again->status, SocketStatus::deadline);
}

TEST_F(SocketTest, ALineRuleEndsATrickleAndAHopelessStartEarly) {
    // The line must begin with "GET /k". A trickling peer sends a byte every
    // 100 ms, well within the limit of each wait; the others send their
    // bytes at once and then keep the connection open without a word.
    struct Case {
        const char* what;
        std::string bytes;
        bool trickle;
        SocketStatus status;
        std::string data;
    };
    // The trickled "GET /k/slowly" has 13 bytes and would need about 1.2 seconds. It matches the
    // rule all the way, so only the 600 ms for the whole line can end it.
    const Case cases[] = {
        {"a hopeless start ends at its first wrong byte", "GEX", false, SocketStatus::refused, "GEX"},
        {"a hopeless start, trickled", "GEX", true, SocketStatus::refused, "GEX"},
        {"carriage returns do not count", "G\rET /x", false, SocketStatus::refused, "GET /x"},
        {"a line that can still become one runs into the limit of the whole line", "GET /k/slowly", true,
         SocketStatus::timeout, ""},
        {"a whole line", "GET /k/\r\n", false, SocketStatus::ok, "GET /k/"},
        {"a whole line that fails the check", "POST /k/\n", false, SocketStatus::refused, "P"},
    };
    const std::string wanted = "GET /k";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = listen();
        Client client(server->port());
        ASSERT_TRUE(client.connected());
        std::atomic<bool> stop{false};
        std::thread peer([&] {
            if (!c.trickle) {
                client.send(c.bytes);
                return;
            }
            for (char b : c.bytes) {
                if (stop || !client.send(std::string(1, b)))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // A peer that sends at once is joined here, so its bytes are on their way before the
        // server accepts. A trickling one has to keep running beside the loop.
        if (!c.trickle)
            peer.join();
        auto conn = accept(*server);
        ASSERT_TRUE(conn);
        LineRule rule;
        // The idle limit is far longer than the gaps of 100 ms and also longer than the total, so
        // the timeout seen here can only come from total_ms.
        rule.idle_ms = 3000;
        rule.total_ms = 600;
        std::vector<std::string> asked;
        rule.may_continue = [&](std::string_view so_far) {
            asked.emplace_back(so_far);
            // Only the shorter of the two lengths is compared: "GE" may go on because it is a
            // beginning of the wanted text, "GEX" may not, and of "GET /k/s" only the first six
            // characters count.
            const std::size_t n = std::min(so_far.size(), wanted.size());
            return so_far.substr(0, n) == std::string_view(wanted).substr(0, n);
        };
        std::optional<SocketResult> line;
        conn->receive_line(rule, [&](const SocketResult& r) { line = r; });
        ASSERT_TRUE(wait(line, 4000));
        stop = true;
        if (peer.joinable())
            peer.join();
        EXPECT_EQ(line->status, c.status) << to_string(line->status);
        if (c.status == SocketStatus::timeout) {
            // How many bytes arrive within 600 ms varies, so the check asks only for some of them
            // but not all.
            EXPECT_FALSE(line->data.empty()) << "what had arrived";
            EXPECT_LT(line->data.size(), c.bytes.size());
        } else if (c.status == SocketStatus::refused) {
            // How many bytes the rule sees at once depends on how they arrive, so only the
            // beginning is compared. "POST /k/" may be refused after its "P" alone or after more.
            EXPECT_EQ(line->data.substr(0, c.data.size()), c.data);
        } else {
            EXPECT_EQ(line->data, c.data);
        }
        // Asked once for each new piece, never twice for the same bytes.
        EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()).size(), asked.size());
    }
}

TEST_F(SocketTest, ADrainTakesWhatFollowsBeyondTheLimitSoThatThePeerReadsTheAnswer) {
    ConnectionLimits limits;
    limits.max_received = 4000;
    auto server = listen(limits);
    Client client(server->port());
    ASSERT_TRUE(client.connected());
    // Far more than the limit and than what a close drops before it resets.
    const std::string body(4u << 20, 'u');
    std::atomic<bool> sent_all{false};
    std::string answer;
    std::thread peer([&] {
        // The blocking send returns only when the kernel has taken the whole body, and the peer
        // starts to read after that. It has to run on its own thread while the loop empties the
        // connection.
        sent_all = client.send(body);
        answer = client.read_all();
    });
    auto conn = accept(*server);
    ASSERT_TRUE(conn);
    const Received received = receive_all(*conn);
    ASSERT_TRUE(received.end.has_value());
    // After this status the connection is still usable: the drain and the answer below go over it.
    EXPECT_EQ(*received.end, SocketStatus::too_large);

    std::optional<SocketResult> drained;
    // The drain takes in and drops what the peer still sends, past the limit on received bytes. It
    // ends once nothing has come for 300 ms, so timeout is the expected end here and not a
    // failure.
    conn->drain(300, [&](const SocketResult& r) { drained = r; });
    ASSERT_TRUE(wait(drained, 10000));
    EXPECT_EQ(drained->status, SocketStatus::timeout) << "the peer went quiet, waiting for the answer";
    std::optional<SocketResult> sent;
    // The answer goes out after the drain, when the peer has finished sending and is reading. The
    // close in the callback then ends its read_all.
    conn->send("refused\n", 1000, [&](const SocketResult& r) {
        sent = r;
        conn->close();
    });
    ASSERT_TRUE(wait(sent));
    testsupport::run_loop_until([&] { return !answer.empty(); }, 3000);
    peer.join();
    EXPECT_TRUE(sent_all) << "the peer could send all of it";
    EXPECT_EQ(answer, "refused\n");
}

TEST_F(SocketTest, TotalReceivedIsLimited) {
    ConnectionLimits limits;
    limits.max_received = 4000;
    auto server = listen(limits);
    Client client(server->port());
    ASSERT_TRUE(client.send(std::string(10000, 'u')));
    auto conn = accept(*server);
    ASSERT_TRUE(conn);
    const Received received = receive_all(*conn);
    ASSERT_TRUE(received.end.has_value());
    EXPECT_EQ(*received.end, SocketStatus::too_large);
    // The limit is exact: of the 10,000 bytes sent, the first 4,000 are still delivered by calls
    // that end ok, and the call after them reports too_large.
    EXPECT_EQ(received.all().size(), 4000u);
}

TEST_F(SocketTest, SendToAPeerThatTakesNothingTimesOut) {
    auto server = listen();
    Client client(server->port());
    auto conn = accept(*server);
    ASSERT_TRUE(conn);
    // The client never reads, so the 67,108,864 bytes have to exceed what the socket buffers on
    // both sides can hold; a smaller text might be taken whole and end ok.
    std::string big(64u << 20, 'b');
    std::optional<SocketResult> sent;
    conn->send(big, 300, [&](const SocketResult& r) { sent = r; });
    ASSERT_TRUE(wait(sent, 8000));
    EXPECT_EQ(sent->status, SocketStatus::timeout);
    // A send that timed out still tells how much was taken, which here must be less than the
    // whole.
    EXPECT_LT(sent->bytes_sent, big.size());
}

TEST_F(SocketTest, CallsOnAClosedOrBusyConnectionFailOnTheLoop) {
    auto server = listen();
    Client client(server->port());
    auto conn = accept(*server);
    ASSERT_TRUE(conn);

    std::optional<SocketResult> first, second;
    conn->receive_line(1000, [&](const SocketResult& r) { first = r; });
    // One read may be pending at a time. The second is refused with busy, but its callback comes
    // from the loop and never from inside the call, so the slot is still empty on the next line.
    conn->receive_line(1000, [&](const SocketResult& r) { second = r; });
    EXPECT_FALSE(second.has_value());
    ASSERT_TRUE(wait(second));
    EXPECT_EQ(second->status, SocketStatus::busy);
    // Refusing the second call leaves the first one pending.
    EXPECT_TRUE(Runtime::get().io_in_flight());

    // Closing drops the pending call without a callback.
    conn->close();
    EXPECT_FALSE(conn->is_open());
    std::optional<SocketResult> after;
    // A send on a closed connection follows the same pattern: nothing is reported inside the call,
    // and the status closed arrives once the loop runs.
    conn->send("x", 1000, [&](const SocketResult& r) { after = r; });
    EXPECT_FALSE(after.has_value());
    ASSERT_TRUE(wait(after));
    EXPECT_EQ(after->status, SocketStatus::closed);
    // Gives a stray callback of the dropped read time to show up before the slot is checked.
    testsupport::run_loop_for(100);
    EXPECT_FALSE(first.has_value());
    // The client sees the end of the stream and not the "x", which was refused after the close.
    EXPECT_EQ(client.read_all(), "");
}

TEST_F(SocketTest, ListenErrorsAndAddressReuse) {
    std::string error;
    EXPECT_FALSE(TcpServer::listen("not an address", 0, 0, error));
    EXPECT_FALSE(error.empty());
    // Ports end at 65,535. Cut down to 16 bits, 70,000 would silently become 4,464, so the number
    // has to be checked before it is converted.
    EXPECT_FALSE(TcpServer::listen("127.0.0.1", 70000, 0, error));

    auto server = listen();
    int port = server->port();
    // Address reuse does not let two sockets listen on one port at the same time; the second
    // attempt gives the system's text for the error.
    EXPECT_FALSE(TcpServer::listen("127.0.0.1", port, 0, error));
    EXPECT_EQ(error, std::strerror(EADDRINUSE));

    // A served connection closed by the server leaves the port in TIME_WAIT;
    // address reuse lets the screen listen on it again at once.
    {
        Client client(port);
        auto conn = accept(*server);
        ASSERT_TRUE(conn);
        // The side that closes first is the one left in TIME_WAIT, so the server has to close
        // before the client does. The empty read confirms that the client saw it, and the end of
        // the block then closes the client too.
        conn->close();
        EXPECT_EQ(client.read_all(), "");
    }
    // The listening socket has to be gone before the port is taken again, otherwise this would
    // repeat the address-in-use error above.
    server.reset();
    auto again = TcpServer::listen("127.0.0.1", port, 0, error);
    EXPECT_TRUE(again) << error;
}

TEST(LocalNetworkAddress, FoundThroughAConnectedUdpSocket) {
    // Connecting a UDP socket sends nothing; it only makes the kernel choose a route and with it
    // the local address. Nobody has to listen on the port given.
    EXPECT_EQ(local_network_address("127.0.0.1", 3102), "127.0.0.1");
    EXPECT_EQ(local_network_address("not an address", 3102), "0.0.0.0");
    EXPECT_EQ(local_network_address("::1", 3102), "0.0.0.0");
    // A private address gives this machine's address on the route there, or
    // "0.0.0.0" without one; either way an IPv4 address.
    std::string lan = local_network_address("10.99.99.99", 3102);
    // The address depends on the machine running the test, so only its form is checked: inet_pton
    // returns 1 for a valid dotted address.
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, lan.c_str(), &parsed), 1) << lan;
}

} // namespace
