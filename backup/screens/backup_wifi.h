/*
 * The Wi-Fi backup screen `pelun-backup-wifi`: while it is shown the phone
 * serves a small web page on the local network (HTTP/1.0, one request per
 * connection, port 8080) from which a browser downloads the current backup
 * file and through which it uploads one. An uploaded file waits as
 * "imported.xml"; the backup module checks it and the user confirms on the
 * phone before it replaces the diary.
 *
 * The page is not open to everyone on the network: the shown address holds
 * a random token from the system's secure random source, and a request
 * whose path does not begin with it gets the not-found answer. One
 * connection is served at a time, each wait limited to 1 s without
 * progress. Since one connection holds the page for everyone, a request
 * line must arrive whole within a few seconds, and a connection whose
 * first bytes cannot be a request for the token's path is answered as soon
 * as they show it (the token itself is compared whole, never character by
 * character, so that the answer's timing tells nothing of it). A request
 * line over 8 KB is refused without an answer. An upload over 64 MB, and
 * an upload while the restore question is open (the question always
 * belongs to the file it names), is refused with a short page that says
 * why, and the phone tells its user too.
 *
 * Leaving the screen by any path closes the port and deletes the backup
 * file and the incoming file.
 */
#pragma once

#include "backup/screens/backup_scene.h"
#include "core/scenes.h"
#include "platform/native/native.h"
#include "platform/net/socket.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace backup::screens {

// The port of the page on a real device.
inline constexpr int k_wifi_port = 8080;
// The address the LAN address is learnt towards (nothing is sent to it).
inline constexpr const char* k_wifi_probe_address = "192.168.0.1";
inline constexpr int k_wifi_probe_port = 3102;
// Device settings that a test or a person sets to give the phone another
// network address or port (see platform/device/settings.h).
inline constexpr const char* k_wifi_address_setting = "networkAddress";
inline constexpr const char* k_wifi_port_setting = "wifiBackupPort";
// Each wait on a connection, without progress.
inline constexpr double k_wifi_idle_ms = 1000;
// The whole request line, however steadily its bytes come.
inline constexpr double k_wifi_line_ms = 3000;
// The longest method a request line may begin with ("OPTIONS" has seven
// letters).
inline constexpr std::size_t k_wifi_max_method = 16;
inline constexpr std::size_t k_wifi_max_line = 8192;
inline constexpr std::size_t k_wifi_max_upload = 64u << 20;
// Secure random bytes in the address token (120 bits).
inline constexpr std::size_t k_wifi_token_bytes = 15;

// The request name of a request line: the first piece of one or more ASCII
// letters or digits, at most one "/", at most one further character and one
// or more lowercase ASCII letters, each part as long as the rest allows.
// Nothing when the line has no such piece.
std::optional<std::string> wifi_request_name(std::string_view line);
// "pelunbackup_" and the local date and time, numbers without leading zeros.
std::string wifi_download_name(std::time_t when);
// The page with its language marks filled: the language of the app and its
// texts for the page's title, its restore heading and its upload button.
std::string wifi_page_in_language(std::string page);
// The request line without the token: "GET /TOKEN/x HTTP/1.0" reads
// "GET /x HTTP/1.0". Nothing unless the line is a method of ASCII letters,
// one blank and a path that begins with "/TOKEN/".
std::optional<std::string> wifi_without_token(std::string_view line, std::string_view token);
// Whether a request line that begins with these bytes can still be one
// that wifi_without_token takes. The token is compared only once all of it
// has arrived, and then as a whole.
bool wifi_may_hold_token(std::string_view start, std::string_view token);

class BackupWifiScene : public BackupScene {
  public:
    ~BackupWifiScene() override;

    // What the tests look at.
    // The address line as shown, "http://ADDRESS:PORT/TOKEN/" while serving.
    const std::string& shown_address() const { return m_shown_address; }
    const std::string& token() const { return m_token; }
    bool listening() const { return m_server && m_server->is_open(); }
    bool serving() const { return m_poll_listener != 0; }
    bool question_open() const { return m_question.has_value(); }
    int port() const { return m_server ? m_server->port() : 0; }

    // The answer of the restore question: the button index (from 1), or 0
    // when the alert was dismissed.
    void onComplete(int index);

    bool onKeyEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::backup_others; }
    void on_remove(app::RemoveReason reason) override;
    bool rebuilds_on_resize() const override { return true; }

  private:
    enum class RestoreKind { none, backup, legacy };
    // Why an upload is not taken.
    enum class UploadRefusal { too_large, question_open };

    void start_server();
    void stop_server();
    void poll();
    void on_request_line(const platform::network::SocketResult& result);
    void serve(const std::string& line, std::function<void()> then = {});
    void send_and_close(std::string bytes, bool file_sent, std::function<void()> then = {});
    void receive_upload();
    void upload_ended();
    void refuse_upload(UploadRefusal why);
    void ask_restore();
    void end_connection();

    std::unique_ptr<platform::network::TcpServer> m_server;
    std::unique_ptr<platform::network::TcpConnection> m_connection;
    platform::ListenerId m_poll_listener = 0;
    std::string m_token;
    std::string m_shown_address;
    std::shared_ptr<std::function<void(const platform::network::SocketResult&)>> m_upload_piece;
    std::size_t m_upload_bytes = 0;
    bool m_upload_failed = false;
    bool m_upload_too_large = false;
    RestoreKind m_restore_kind = RestoreKind::none;
    std::optional<platform::native::AlertId> m_question;
    // The phone's word on the last refused upload, while it is open.
    std::optional<platform::native::AlertId> m_refusal_notice;
};

} // namespace backup::screens
