/*
 * A loopback stand-in for the backup side of the app's server, built on
 * FakeServer: it keeps what it receives. An upload stores the decoded
 * backup under its e-mail address and backup id and answers with the
 * server's backup time between "<!" and "!>"; a download hands back the
 * newest backup of the account (or "!already_i!" when the device names
 * that time already, or an empty answer when there is none); the backup-id
 * recovery answers "OK" for an address with backups; the newsletter
 * subscription and the backup-id registration are recorded and answered
 * as set.
 *
 * The handlers run on the server's threads; everything they share with the
 * test is behind one mutex.
 */
#pragma once

#include "support/fake_server.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* k_upload_path = "/!uploaduserdata/upload_backup.php";
inline constexpr const char* k_download_path = "/!uploaduserdata/download_backup.php";
inline constexpr const char* k_recovery_path = "/!uploaduserdata/recover-backupid.php";
inline constexpr const char* k_subscription_path = "/!uploaduserdata/upload_subscription.php";
inline constexpr const char* k_backup_id_path = "/!uploaduserdata/sendAutoBackupID.php";

class BackupServer {
  public:
    struct Stored {
        std::string bytes;       // the backup file, decoded
        std::string backup_time; // the server's time of the upload
        std::string device_time; // the BackupTime header of the upload
    };

    // Plain HTTP on 127.0.0.1 unless told otherwise (FakeServer).
    explicit BackupServer(FakeServer::Tls tls = FakeServer::Tls::off, const ServerAddress& where = {});

    std::string base_url() const { return m_server.base_url(); }
    FakeServer& server() { return m_server; }

    // The backups kept for an account, oldest first.
    std::vector<Stored> backups(const std::string& email, const std::string& id) const;
    // Puts a backup on the server as if a device had uploaded it.
    void keep(const std::string& email, const std::string& id, const std::string& bytes);
    // Every request to one path, oldest first.
    std::vector<FakeRequest> requests_to(const std::string& path) const;
    // The paths of every request in the order they came.
    std::vector<std::string> paths() const;

    // The answer body of the subscription ("success" unless set).
    void set_subscription_answer(std::string body);
    // The answer of the recovery for an address without backups.
    void set_recovery_refusal(std::string body);
    // How long the download waits before it answers.
    void set_download_delay(double ms);

  private:
    FakeResponse upload(const FakeRequest& r);
    FakeResponse download(const FakeRequest& r);

    FakeServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<Stored>> m_store;
    int m_uploads = 0;
    std::string m_subscription_answer = "success";
    std::string m_recovery_refusal = "No Backup-ID found for this eMail address.";
    double m_download_delay = 0;
};

// Decodes Base64 text (line breaks allowed); nothing when it is not Base64.
std::optional<std::string> base64_decode(const std::string& text);

} // namespace testsupport
