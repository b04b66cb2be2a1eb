/*
 * The loopback test server. One thread accepts connections; each connection
 * is served on a thread of its own, so a delayed answer does not hold up
 * other requests. Every answer closes its connection ("Connection: close"),
 * which keeps the server small.
 *
 * TLS mode makes a throw-away EC key and a self-signed certificate with
 * libcrypto and speaks TLS through libssl, which is opened at run time (the
 * test programs are not linked with it; libcurl already loaded it).
 */
#include "support/fake_server.h"

#include "platform/net/http.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

std::string lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A code not listed, say 418, still gets a phrase, so the status line keeps its three parts.
const char* reason_phrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The few libssl functions the server needs, looked up at run time.
struct SslApi {
    // decltype only reads the type from the header and does not use the function, so these fields
    // put no reference to libssl into the program.
    decltype(&::TLS_server_method) server_method = nullptr;
    decltype(&::SSL_CTX_new) ctx_new = nullptr;
    decltype(&::SSL_CTX_free) ctx_free = nullptr;
    decltype(&::SSL_CTX_use_certificate) use_certificate = nullptr;
    decltype(&::SSL_CTX_use_PrivateKey) use_private_key = nullptr;
    decltype(&::SSL_new) ssl_new = nullptr;
    decltype(&::SSL_free) ssl_free = nullptr;
    decltype(&::SSL_set_fd) set_fd = nullptr;
    decltype(&::SSL_accept) accept = nullptr;
    decltype(&::SSL_read) read = nullptr;
    decltype(&::SSL_write) write = nullptr;
    decltype(&::SSL_shutdown) shutdown = nullptr;

    static const SslApi& get() {
        // The static is set up once, even when several threads get here together. SslContext calls
        // this first, so a missing library or function shows as an exception from the FakeServer
        // constructor and not on a connection thread.
        static const SslApi api = load();
        return api;
    }

  private:
    static SslApi load() {
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so the copy
        // in use is preferred and a fresh load is the fallback. The handle is never closed, which
        // keeps the looked-up pointers valid until the program ends.
        void* lib = dlopen("libssl.so.3", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libssl.so.3", RTLD_NOW);
        if (!lib)
            throw std::runtime_error("fake server: libssl not found");
        SslApi api;
        auto bind = [&](auto& fn, const char* name) {
            // dlsym returns an untyped pointer, which is cast to whatever type the field has. The
            // compiler cannot check that the name fits the field, so each pair below must be kept
            // matching by hand.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn)
                throw std::runtime_error(std::string("fake server: missing ") + name);
        };
        bind(api.server_method, "TLS_server_method");
        bind(api.ctx_new, "SSL_CTX_new");
        bind(api.ctx_free, "SSL_CTX_free");
        bind(api.use_certificate, "SSL_CTX_use_certificate");
        bind(api.use_private_key, "SSL_CTX_use_PrivateKey");
        bind(api.ssl_new, "SSL_new");
        bind(api.ssl_free, "SSL_free");
        bind(api.set_fd, "SSL_set_fd");
        bind(api.accept, "SSL_accept");
        bind(api.read, "SSL_read");
        bind(api.write, "SSL_write");
        bind(api.shutdown, "SSL_shutdown");
        return api;
    }
};

struct SslContext {
    SSL_CTX* ctx = nullptr;
    std::string certificate_pem;

    // A key and a certificate for the address given, made afresh.
    explicit SslContext(const std::string& address) {
        const auto& api = SslApi::get();
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        if (!key || !cert)
            throw std::runtime_error("fake server: no key");
        // The field counts from zero, so 2 means X.509 version 3, the one that allows the
        // extensions added below.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // Valid from an hour ago until a day ahead; the hour back keeps the certificate from
        // counting as not yet valid when clocks differ a little.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(address.c_str()), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate needs.
        X509_set_issuer_name(cert.get(), name);
        // The address it is made out to, so that a client that trusts the
        // certificate accepts it for that address and no other.
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert.get(), cert.get(), nullptr, nullptr, 0);
        // The "IP:" form takes a numeric address. A host name makes the extension call below
        // return null, and the constructor throws.
        const std::string alt_name = "IP:" + address;
        // The alternative name is what clients compare with the address they connect to. CA:TRUE
        // lets the certificate stand as its own issuer when a client is given it as a trusted
        // root.
        for (const auto& [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, alt_name.c_str()},
                                         {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            if (!ext)
                throw std::runtime_error("fake server: no certificate extension");
            // The certificate takes a copy of the extension, so ours is freed right after.
            X509_add_ext(cert.get(), ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes after every field and extension is set, since a later change would no
        // longer match the signature. The call returns the signature's size, or 0 on failure.
        if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
            throw std::runtime_error("fake server: cannot sign");
        std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), BIO_free);
        if (pem && PEM_write_bio_X509(pem.get(), cert.get()) == 1) {
            char* data = nullptr;
            // The pointer leads into the BIO's own memory, so the text is copied out before the
            // BIO is freed. If the PEM could not be written, certificate_pem stays empty and
            // TrustedServers refuses the server.
            const long size = BIO_get_mem_data(pem.get(), &data);
            certificate_pem.assign(data, static_cast<std::size_t>(size));
        }
        ctx = api.ctx_new(api.server_method());
        // The context takes its own references to certificate and key, so the local owners may
        // release theirs at the end of the constructor.
        if (!ctx || api.use_certificate(ctx, cert.get()) != 1 || api.use_private_key(ctx, key.get()) != 1)
            throw std::runtime_error("fake server: TLS set-up failed");
    }
    ~SslContext() {
        if (ctx)
            SslApi::get().ctx_free(ctx);
    }
    SslContext(const SslContext&) = delete;
    SslContext& operator=(const SslContext&) = delete;
};

// One accepted connection, plain or TLS.
class Stream {
  public:
    // The descriptor is borrowed: serve() opens the stream on it and closes it afterwards. A null
    // ctx means a plain connection.
    Stream(int fd, SSL_CTX* ctx) : m_fd(fd) {
        if (ctx) {
            const auto& api = SslApi::get();
            m_ssl = api.ssl_new(ctx);
            if (m_ssl)
                api.set_fd(m_ssl, fd);
        }
    }
    // SSL_shutdown sends a closing notice through the descriptor, so the stream must be destroyed
    // while that is still open. Freeing the SSL object does not close a descriptor set with
    // SSL_set_fd.
    ~Stream() {
        if (m_ssl) {
            SslApi::get().shutdown(m_ssl);
            SslApi::get().ssl_free(m_ssl);
        }
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // True at once for a plain connection, so serve() needs no separate path for it.
    bool handshake() { return !m_ssl || SslApi::get().accept(m_ssl) == 1; }

    // A positive result is the number of bytes read. Zero or less means closed, failed or timed
    // out, and read_request() gives up on all of these alike.
    long read(char* buffer, int size) {
        if (m_ssl)
            return SslApi::get().read(m_ssl, buffer, size);
        return ::recv(m_fd, buffer, static_cast<std::size_t>(size), 0);
    }

    bool write_all(const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            // One call may take only part of the data, hence the loop. The cap of 1 MiB a call
            // keeps the length within the int that SSL_write takes: 2.5 MiB needs at least three
            // calls.
            int chunk = static_cast<int>(std::min<std::size_t>(data.size() - done, 1 << 20));
            long n = m_ssl ? SslApi::get().write(m_ssl, data.data() + done, chunk)
                           : ::send(m_fd, data.data() + done, static_cast<std::size_t>(chunk), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int m_fd;
    SSL* m_ssl = nullptr;
};

} // namespace

// Names are compared without regard to case and the first match wins. A header that is absent and
// one that is empty both give ""; has_header() tells them apart.
std::string FakeRequest::header(const std::string& name) const {
    std::string wanted = lower(name);
    for (const auto& [key, value] : headers)
        if (lower(key) == wanted)
            return value;
    return {};
}

bool FakeRequest::has_header(const std::string& name) const {
    std::string wanted = lower(name);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return lower(h.first) == wanted; });
}

// The state shared by the test's thread, the acceptor and the connection threads. The mutex guards
// routes, log, open_fds and workers. listen_fd and tls are set before the acceptor starts and do
// not change while threads run, so they are read without it.
struct FakeServer::Impl {
    int listen_fd = -1;
    std::unique_ptr<SslContext> tls;
    std::thread acceptor;
    // Atomic because accept_loop() reads it without the lock. It is set under the mutex all the
    // same, so that a delayed answer cannot miss the change between its check and its wait.
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::map<std::pair<std::string, std::string>, FakeHandler> routes;
    std::vector<FakeRequest> log;
    // Connections whose thread has not closed them yet; the destructor shuts these down to wake
    // blocked reads.
    std::set<int> open_fds;
    // A finished thread stays here until the destructor joins it, so the list grows by one with
    // each connection.
    std::vector<std::thread> workers;

    void accept_loop() {
        while (!stopping) {
            pollfd p{listen_fd, POLLIN, 0};
            // The 50 ms limit is how the loop notices stopping: nothing else wakes it when no
            // client connects, so destroying a server may take about that long.
            int ready = ::poll(&p, 1, 50);
            if (ready <= 0)
                continue;
            int fd = ::accept(listen_fd, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::lock_guard lock(mutex);
            // Checked again under the lock: the destructor may have gone through open_fds since
            // the loop condition was tested. A connection added after that would not be shut down,
            // and joining its thread could wait for the read timeout.
            if (stopping) {
                ::close(fd);
                break;
            }
            // Entered before the thread starts, since serve() closes the descriptor only if it
            // finds it here.
            open_fds.insert(fd);
            workers.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Tries the most specific key first: method and path, any method on the path, the method on
    // any path, then the catch-all. With routes for ("*", "/a") and ("GET", "*"), a GET of "/a"
    // gets the first. The handler is returned as a copy and runs without the lock, so it may
    // itself call route() or requests().
    FakeHandler find_route(const std::string& method, const std::string& path) {
        std::lock_guard lock(mutex);
        for (const auto& key :
             {std::pair{method, path}, std::pair{std::string("*"), path}, std::pair{method, std::string("*")},
              std::pair{std::string("*"), std::string("*")}}) {
            auto it = routes.find(key);
            if (it != routes.end())
                return it->second;
        }
        return nullptr;
    }

    // Reads one request; false when the connection ended first or the
    // request is malformed.
    static bool read_request(Stream& stream, FakeRequest& request) {
        std::string data;
        char buffer[16384];
        std::size_t header_end = std::string::npos;
        while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
            // Gives up on a head that passes 1 MiB without its blank line, so a client cannot make
            // the buffer grow without end.
            if (data.size() > (1u << 20))
                return false;
            long n = stream.read(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        std::istringstream head(data.substr(0, header_end));
        std::string line;
        std::getline(head, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream first(line);
        std::string version;
        // The version is read but not checked, and a request line without a method or a target is
        // refused below.
        first >> request.method >> request.target >> version;
        if (request.method.empty() || request.target.empty())
            return false;
        // "/a?b=1" gives the path "/a" and the query "b=1". Neither is percent-decoded; that is
        // left to the handlers.
        auto q = request.target.find('?');
        request.path = request.target.substr(0, q);
        request.query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
        while (std::getline(head, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Split at the first colon, so a value that holds colons itself, such as a host with a
            // port, stays whole. A line without a colon is skipped.
            auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            // Only leading blanks go. When there is nothing but blanks the search finds no
            // position, and the minimum turns that into the whole length, leaving "".
            value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        // The reads above may have gone past the blank line, so the body starts with whatever
        // followed its four bytes.
        request.body = data.substr(header_end + 4);
        std::size_t length = 0;
        // Without Content-Length the length stays 0 and the body ends up empty; a chunked request
        // body is not decoded.
        if (auto text = request.header("Content-Length"); !text.empty())
            length = std::stoul(text);
        // Bodies over 256 MiB are refused on the stated length, before any more is read.
        if (length > (256u << 20))
            return false;
        while (request.body.size() < length) {
            long n = stream.read(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            request.body.append(buffer, static_cast<std::size_t>(n));
        }
        // Bytes beyond the stated length are dropped; a connection carries one request only.
        request.body.resize(std::min(request.body.size(), length));
        return true;
    }

    // Runs one connection from handshake to close on its own thread. If the handshake or the
    // reading fails, nothing is logged or answered and the connection is just closed.
    void serve(int fd) {
        // libssl writes with plain write(): a client that hangs up (as one
        // that refuses the certificate does) would end the whole test with
        // SIGPIPE. Blocked here, the signal stays with this thread and goes
        // when it ends, and the write fails with EPIPE instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // The mask belongs to the calling thread, so the rest of the test program keeps its own
        // handling of SIGPIPE.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // A connection that says nothing does not hold its thread for ever.
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        {
            // The inner block ends the stream before the descriptor is closed. The other way
            // round, the TLS closing notice could go to a new connection that was given the same
            // number.
            Stream stream(fd, tls ? tls->ctx : nullptr);
            FakeRequest request;
            if (stream.handshake() && read_request(stream, request)) {
                {
                    // Logged before the handler runs and before the answer is sent, so a client
                    // that has its answer can count on finding the request in requests().
                    std::lock_guard lock(mutex);
                    log.push_back(request);
                }
                FakeHandler handler = find_route(request.method, request.path);
                FakeResponse response;
                if (handler) {
                    // Called without the lock, so a slow handler does not hold up other
                    // connections; handlers that share data must guard it themselves.
                    response = handler(request);
                } else {
                    response.status = 404;
                    response.body = "not found";
                }
                answer(stream, response);
            }
        }
        std::lock_guard lock(mutex);
        // Erasing and closing happen under one lock, so the destructor cannot shut down a number
        // that has been closed and handed to another socket.
        if (open_fds.erase(fd))
            ::close(fd);
    }

    void answer(Stream& stream, const FakeResponse& response) {
        if (response.delay_ms > 0) {
            std::unique_lock lock(mutex);
            // The wait releases the lock, so other connections go on meanwhile. It ends early when
            // the server stops, and then no answer is sent.
            wake.wait_for(lock, std::chrono::duration<double, std::milli>(response.delay_ms),
                          [this] { return stopping.load(); });
            if (stopping)
                return;
        }
        std::string body = response.body;
        // A file takes the place of the body and is read at each answer, so a test may change it
        // between requests. A file that cannot be opened gives an empty body.
        if (!response.file.empty()) {
            std::ifstream in(response.file, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::ostringstream head;
        head << "HTTP/1.1 " << response.status << " " << reason_phrase(response.status) << "\r\n";
        for (const auto& [name, value] : response.headers)
            head << name << ": " << value << "\r\n";
        // Exactly one of the two framings is sent, since a chunked answer has no Content-Length.
        // Handlers should leave both headers out of their own list.
        if (response.chunked)
            head << "Transfer-Encoding: chunked\r\n";
        else
            head << "Content-Length: " << body.size() << "\r\n";
        head << "Connection: close\r\n\r\n";
        if (!stream.write_all(head.str()))
            return;
        if (!response.chunked) {
            stream.write_all(body);
            return;
        }
        const std::size_t piece = 64 * 1024;
        // Each piece goes out as its size in hex, a line end, the data and a line end. A body of
        // 100000 bytes becomes pieces of 65536 ("10000") and 34464 ("86a0").
        for (std::size_t at = 0; at < body.size(); at += piece) {
            std::string part = body.substr(at, piece);
            std::ostringstream size;
            size << std::hex << part.size() << "\r\n";
            if (!stream.write_all(size.str() + part + "\r\n"))
                return;
        }
        // The piece of size 0 marks the end of the body. An empty body consists of this alone.
        stream.write_all("0\r\n\r\n");
    }
};

// Once this returns the server is listening. Every failure throws, and since the destructor does
// not run then, the thread is started last, when nothing more can fail.
FakeServer::FakeServer(Tls tls, const ServerAddress& where)
    : m_impl(std::make_unique<Impl>()), m_ip(where.ip) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port 0 lets the system pick a free one, so servers and test programs can run side by side;
    // getsockname() below reads back which it was.
    addr.sin_port = 0;
    // Only the loopback network: nothing of a test is ever reachable from
    // outside the machine.
    if (::inet_pton(AF_INET, m_ip.c_str(), &addr.sin_addr) != 1 || (ntohl(addr.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("fake server: " + m_ip + " is no loopback address");
    // The certificate is made out to certificate_for when that is given, which lets a test present
    // one that does not match the address it connects to.
    if (tls == Tls::self_signed)
        m_impl->tls =
            std::make_unique<SslContext>(where.certificate_for.empty() ? m_ip : where.certificate_for);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("fake server: no socket");
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t len = sizeof addr;
    // From listen() on, the system queues connections by itself, so a client need not wait for the
    // acceptor thread to be running.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("fake server: cannot listen");
    }
    m_impl->listen_fd = fd;
    m_port = ntohs(addr.sin_port);
    // The thread gets the Impl pointer and not this. Impl outlives it because the destructor joins
    // the thread before m_impl is released.
    m_impl->acceptor = std::thread([impl = m_impl.get()] { impl->accept_loop(); });
}

FakeServer::~FakeServer() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Set in the same locked section that shuts down the open connections: one accepted before
        // is in open_fds, and one accepted later sees the flag and is closed by accept_loop().
        m_impl->stopping = true;
        // Wakes workers blocked in a read.
        for (int fd : m_impl->open_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    // Cuts delayed answers short, so the joins below do not wait out their delay.
    m_impl->wake.notify_all();
    // The acceptor goes first: once it has ended no more workers are added, so the swap below gets
    // them all.
    m_impl->acceptor.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_impl->mutex);
        // Taken out under the lock but joined without it, because serve() needs the mutex to
        // finish and joining while holding it would deadlock.
        workers.swap(m_impl->workers);
    }
    for (auto& w : workers)
        w.join();
    ::close(m_impl->listen_fd);
}

std::string FakeServer::certificate_pem() const {
    return m_impl->tls ? m_impl->tls->certificate_pem : std::string();
}

std::string FakeServer::base_url() const {
    return std::string(m_impl->tls ? "https" : "http") + "://" + m_ip + ":" + std::to_string(m_port);
}

void FakeServer::route(const std::string& method, const std::string& path, FakeResponse response) {
    // Each request gets a copy of the same stored response.
    route(method, path, [response](const FakeRequest&) { return response; });
}

void FakeServer::route(const std::string& method, const std::string& path, FakeHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    // A later route for the same method and path replaces the earlier one, also while the server
    // runs. A request that already has its handler keeps the old one.
    m_impl->routes[{method, path}] = std::move(handler);
}

std::vector<FakeRequest> FakeServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    // Returns a copy, which stays unchanged while the connection threads go on adding to the log.
    return m_impl->log;
}

std::size_t FakeServer::request_count() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->log.size();
}

void FakeServer::clear_requests() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
}

TrustedServers::TrustedServers(const std::filesystem::path& folder,
                               std::initializer_list<const FakeServer*> servers) {
    const std::filesystem::path file = folder / "trusted-servers.pem";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const FakeServer* server : servers) {
        // A server without TLS has no certificate to trust, so listing one throws before the
        // process-wide setting is touched.
        if (server->certificate_pem().empty())
            throw std::runtime_error("trusted servers: " + server->base_url() + " has no certificate");
        out << server->certificate_pem();
    }
    // Closed before the check, so that an error while the buffered text is flushed is seen as
    // well.
    out.close();
    if (!out)
        throw std::runtime_error("trusted servers: cannot write " + file.string());
    // Set only once the file is complete. The setting holds the file's path, so the folder should
    // last as long as this object.
    platform::network::set_trusted_certificates(file.string());
}

TrustedServers::~TrustedServers() {
    // Sets an empty path and does not bring back an earlier one, so these objects should not be
    // nested. The file itself stays in the folder.
    platform::network::set_trusted_certificates("");
}

void use_real_clock() {
    platform::Runtime::get().reset(std::make_unique<platform::RealClock>());
}

// The condition is tested before any step, so one that already holds returns true even with a
// timeout of 0. Time is taken from steady_clock and not from the runtime, so the limit does not
// depend on which clock the runtime uses.
bool run_loop_until(const std::function<bool()>& done, double timeout_ms) {
    auto& rt = platform::Runtime::get();
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Asks once more at the limit, so a condition that came true in the meantime still counts.
        if (elapsed >= timeout_ms)
            return done();
        rt.step();
        // The short sleep lets the server's threads work and keeps this loop from using a whole
        // processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void run_loop_for(double ms) {
    auto start = std::chrono::steady_clock::now();
    // The condition is the elapsed time itself, so the loop ends after ms. The timeout is a second
    // longer, 1050 for 50, so that it does not end the wait first.
    run_loop_until(
        [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                       .count() >= ms;
        },
        ms + 1000);
}

} // namespace testsupport
