/*
 * The Wi-Fi backup tests' fixture: the backup screens' fixture with the
 * Wi-Fi screen itself in place of its stand-in, an address of the loopback
 * range of its own (not 127.0.0.1) and a free port given to the app through
 * the device settings, and a blocking client that talks to the app from a
 * thread of its own while the app's loop runs.
 */
#pragma once

#include "screens_fixture.h"

#include "backup/backup.h"
#include "backup/screens/backup_wifi.h"
#include "core/db.h"
#include "platform/device/files.h"
#include "platform/device/settings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>

namespace backupscreenstest {

using backup::screens::BackupWifiScene;

inline const std::string k_not_found = "Pelun Server: Nothing Found\r\n\r\n";
inline const std::string k_file_header = "HTTP/1.0 200 OK\r\nContent-type: file/pelun\r\n\r\n";
inline const std::string k_css_header = "HTTP/1.0 200 OK\r\nContent-type: text/css\r\n\r\n";
inline const std::string k_page_header = "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n";
// The start of the short page that a refused upload gets.
inline std::string k_refusal_header(const std::string& status) {
    return "HTTP/1.0 " + status + "\r\nContent-type: text/html; charset=utf-8\r\n\r\n";
}

// A blocking client of the test side; every wait is limited to 5 s.
class Client {
  public:
    Client(const std::string& address, int port, int seconds = 5) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        timeval limit{seconds, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    void shutdown_write() { ::shutdown(m_fd, SHUT_WR); }
    std::string read_all() {
        std::string data;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return data;
            data.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
};

inline std::string resource(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(platform::read_file(name, Folder::Resource, bytes)) << name;
    return bytes;
}

// A browser's upload of a file through the page's form.
inline std::string upload_request(const std::string& token, const std::string& filename,
                                  const std::string& content) {
    const std::string body =
        "------pelunform\r\nContent-Disposition: form-data; name=\"backupfile\"; filename=\"" + filename +
        "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n------pelunform--\r\n";
    return "POST /" + token +
           "/ HTTP/1.1\r\nHost: phone\r\nContent-Type: multipart/form-data; boundary=----pelunform\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

class WifiTest : public ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        app::register_scene<BackupWifiScene>("pelun-backup-wifi");
        // An address of the loopback range of its own for each test
        // program, and a port that was free a moment ago.
        address = "127.0." + std::to_string(1 + getpid() % 250) + "." + std::to_string(2 + getpid() % 200);
        ASSERT_TRUE(store_device_setting("networkAddress", address));
        ASSERT_TRUE(store_device_setting("wifiBackupPort", free_port()));
    }

    int free_port() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

    BackupWifiScene* open_screen() {
        open("pelun-backup-wifi");
        return screen<BackupWifiScene>("pelun-backup-wifi");
    }

    // Sends bytes on a new connection (closing the sending side when told)
    // and returns everything the app answered, while the app's loop runs;
    // the loop runs at least as long as the client waits.
    std::string exchange(const std::string& bytes, bool close_sending = true, int seconds = 5) {
        std::future<std::string> answer =
            std::async(std::launch::async, [this, bytes, close_sending, seconds] {
                Client c(address, port, seconds);
                if (!c.connected())
                    return std::string("<not connected>");
                c.send(bytes);
                if (close_sending)
                    c.shutdown_write();
                return c.read_all();
            });
        EXPECT_TRUE(
            pump_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       std::max(20000.0, seconds * 1000.0 + 5000)));
        return answer.get();
    }

    bool port_open() const {
        Client c(address, port);
        return c.connected();
    }
    bool doc_exists(const char* name) const {
        return platform::file_exists(platform::path_for_file(name, Folder::Documents));
    }
    std::string doc(const char* name) const {
        std::string text;
        // A missing file reads as the empty text, which the checks compare.
        (void)platform::read_file(name, Folder::Documents, text);
        return text;
    }

    // The backup text of a diary other than the one in the database.
    std::string other_backup() {
        const std::vector<std::string> keep = diary_rows();
        EXPECT_TRUE(core::db_insert("2025-11-11", "!sp!", ""));
        const std::string text = backup::backup_text("2026-01-10 08:00:00", backup::PrivateData::keep);
        core::db().exec("DELETE FROM data WHERE day = '2025-11-11'");
        EXPECT_EQ(diary_rows(), keep);
        return text;
    }

    std::string address;
    int port = 0;
};

} // namespace backupscreenstest
