/*
 * The loopback stand-in for the backup side of the app's server (see
 * backup_server.h).
 */
#include "support/backup_server.h"

#include <cstdio>

namespace testsupport {

namespace {

// Answers the app's backup requests from an in-memory store that maps an account, the e-mail
// address and backup id joined by a line break, to its backups in order of arrival. Uploads and
// keep() append to a list, downloads read its last entry, and recovery searches the keys by
// address. One upload counter supplies the server times, so they rise in the order the backups
// came. The setters change later answers, and handlers and test calls take the same mutex before
// touching this state.
std::string account(const std::string& email, const std::string& id) {
    return email + "\n" + id;
}

FakeResponse text(std::string body) {
    FakeResponse r;
    r.body = std::move(body);
    return r;
}

} // namespace

// Collects six bits per character and emits a byte whenever eight or more are waiting. Line breaks
// are skipped anywhere, but a data character after the first equals sign makes the whole input
// invalid.
std::optional<std::string> base64_decode(const std::string& input) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (char c : input) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return std::nullopt;
        const std::size_t pos = alphabet.find(c);
        if (pos == std::string::npos)
            return std::nullopt;
        // For "TWFu", T is 19 and W is 22, so value becomes 19 * 64 + 22 = 1238 with 12 bits;
        // shifting right by 4 gives 77, the letter M, and 4 bits wait for the next character.
        // Older bits stay in value, and the mask removes them.
        value = (value << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    // Bits short of a full byte are dropped: "TQ==" carries 12 bits and yields just "M".
    return out;
}

// The handlers capture this, so the object has to stay at its address while the server can call
// them.
BackupServer::BackupServer(FakeServer::Tls tls, const ServerAddress& where) : m_server(tls, where) {
    m_server.route("POST", k_upload_path, [this](const FakeRequest& r) { return upload(r); });
    m_server.route("GET", k_download_path, [this](const FakeRequest& r) { return download(r); });
    m_server.route("GET", k_recovery_path, [this](const FakeRequest& r) {
        std::lock_guard lock(m_mutex);
        const std::string prefix = r.header("eMail") + "\n";
        for (const auto& [key, list] : m_store)
            if (key.rfind(prefix, 0) == 0 && !list.empty())
                return text("OK");
        return text(m_recovery_refusal);
    });
    m_server.route("POST", k_subscription_path, [this](const FakeRequest&) {
        std::lock_guard lock(m_mutex);
        return text(m_subscription_answer);
    });
    m_server.route("POST", k_backup_id_path, [](const FakeRequest&) { return text("OK"); });
}

// Decoding and the header checks come before the lock and the counter, so a refused upload neither
// stores anything nor uses up a server time.
FakeResponse BackupServer::upload(const FakeRequest& r) {
    const auto bytes = base64_decode(r.body);
    if (!bytes || r.header("eMail").empty() || r.header("BackupId").empty())
        return text("Error: no backup received");
    std::lock_guard lock(m_mutex);
    ++m_uploads;
    char stamp[32];
    // The counter is read as seconds after 10:00:00: the first upload gets 10:00:01 and the 75th
    // 10:01:15. Times repeat after 3600 uploads.
    std::snprintf(stamp, sizeof stamp, "2026-01-15 10:%02d:%02d", (m_uploads / 60) % 60, m_uploads % 60);
    m_store[account(r.header("eMail"), r.header("BackupId"))].push_back(
        {*bytes, stamp, r.header("BackupTime")});
    return text(std::string("OK! Your backup is saved. <!") + stamp + "!>");
}

FakeResponse BackupServer::download(const FakeRequest& r) {
    std::lock_guard lock(m_mutex);
    FakeResponse answer;
    // The delay applies to the empty answer for an unknown account too.
    answer.delay_ms = m_download_delay;
    auto it = m_store.find(account(r.header("eMail"), r.header("BackupId")));
    if (it != m_store.end() && !it->second.empty()) {
        const Stored& newest = it->second.back();
        const std::string known = r.header("BackupTime");
        // Times are compared as text, which works because the year-first, zero-padded format sorts
        // by time. A device that sends no time gets the bytes.
        answer.body = !known.empty() && known >= newest.backup_time ? "!already_i!" : newest.bytes;
    }
    return answer;
}

void BackupServer::set_download_delay(double ms) {
    std::lock_guard lock(m_mutex);
    m_download_delay = ms;
}

// Returns a copy made under the lock, so the test can examine it while requests still arrive.
std::vector<BackupServer::Stored> BackupServer::backups(const std::string& email,
                                                        const std::string& id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_store.find(account(email, id));
    return it == m_store.end() ? std::vector<Stored>{} : it->second;
}

// Shares the counter with upload(), so a backup placed here is older than the next upload; its
// device time is empty.
void BackupServer::keep(const std::string& email, const std::string& id, const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    ++m_uploads;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-01-15 10:%02d:%02d", (m_uploads / 60) % 60, m_uploads % 60);
    m_store[account(email, id)].push_back({bytes, stamp, ""});
}

std::vector<FakeRequest> BackupServer::requests_to(const std::string& path) const {
    std::vector<FakeRequest> out;
    for (FakeRequest& r : m_server.requests())
        if (r.path == path)
            out.push_back(std::move(r));
    return out;
}

std::vector<std::string> BackupServer::paths() const {
    std::vector<std::string> out;
    for (const FakeRequest& r : m_server.requests())
        out.push_back(r.path);
    return out;
}

void BackupServer::set_subscription_answer(std::string body) {
    std::lock_guard lock(m_mutex);
    m_subscription_answer = std::move(body);
}

void BackupServer::set_recovery_refusal(std::string body) {
    std::lock_guard lock(m_mutex);
    m_recovery_refusal = std::move(body);
}

} // namespace testsupport
