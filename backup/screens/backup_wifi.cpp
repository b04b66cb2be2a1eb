/*
 * The Wi-Fi backup screen and its small web server (see backup_wifi.h).
 */
#include "backup/screens/backup_wifi.h"

#include "app/director.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/screens/look.h"
#include "core/backup_transport.h"
#include "core/dates.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/scenes.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/language_list.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/settings.h"
#include "platform/runtime/runtime.h"
#include "ui/kit.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace backup::screens {

using namespace platform;
using namespace platform::network;
using l10n::lg;

namespace {

constexpr const char* k_not_found = "Pelun Server: Nothing Found\r\n\r\n";

std::string header_block(const char* content_type) {
    return std::string("HTTP/1.0 200 OK\r\nContent-type: ") + content_type + "\r\n\r\n";
}

bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
bool is_letter(char c) {
    return is_lower(c) || (c >= 'A' && c <= 'Z');
}
// The characters of a token (see base32 below).
bool is_token_char(char c) {
    return is_lower(c) || (c >= '2' && c <= '7');
}

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Lowercase letters and the digits 2 to 7: a token that reads clearly and
// holds five bits a character.
std::string base32(const unsigned char* bytes, std::size_t n) {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    if (bits > 0)
        out += alphabet[(buffer << (5 - bits)) & 31];
    return out;
}

// A fresh token from the system's secure random source; empty when the
// source gives nothing, and then nothing is served.
std::string new_token() {
    unsigned char bytes[k_wifi_token_bytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    return base32(bytes, sizeof bytes);
}

bool is_upload(const std::string& line) {
    return line.compare(0, 4, "POST") == 0;
}

// How the start of a request line stands to "METHOD /TOKEN/": still open
// (a request for the token's path may follow), taken (all of it is there)
// or refused.
enum class TokenStart { open, taken, refused };

TokenStart token_start(std::string_view line, std::string_view token) {
    if (token.empty())
        return TokenStart::refused;
    std::size_t method = 0;
    while (method < line.size() && is_letter(line[method]))
        ++method;
    if (method > k_wifi_max_method)
        return TokenStart::refused;
    if (method == line.size())
        return TokenStart::open;
    if (method == 0 || line[method] != ' ')
        return TokenStart::refused;
    const std::string_view path = line.substr(method + 1);
    if (path.empty())
        return TokenStart::open;
    if (path[0] != '/')
        return TokenStart::refused;
    // Only characters that no token holds are refused one by one: the
    // token's own characters are compared once all of them are there.
    const std::size_t arrived = std::min(path.size() - 1, token.size());
    for (std::size_t i = 1; i <= arrived; ++i)
        if (!is_token_char(path[i]))
            return TokenStart::refused;
    if (path.size() < token.size() + 2)
        return TokenStart::open;
    if (path[token.size() + 1] != '/' || CRYPTO_memcmp(path.data() + 1, token.data(), token.size()) != 0)
        return TokenStart::refused;
    return TokenStart::taken;
}

std::string html_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The short page a refused upload gets: its status, the reason in the
// phone's language, and a way back to the page.
std::string refusal_page(const char* status, const std::string& why) {
    std::string page =
        std::string("HTTP/1.0 ") + status + "\r\nContent-type: text/html; charset=utf-8\r\n\r\n";
    page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
            html_text(lg("lg_bawi_backup")) +
            "</title>\n<link rel=\"stylesheet\" href=\"index.css\">\n</head>\n";
    // The texts run in their own direction (the right-to-left language).
    page += "<body>\n<main>\n  <section class=\"card\">\n    <h2 dir=\"auto\">" +
            html_text(lg("lg_bawi_alert1")) + "</h2>\n    <p dir=\"auto\">" + html_text(why) +
            "</p>\n    <a class=\"button\" href=\"./\">" + html_text(lg("lg_ok")) +
            "</a>\n  </section>\n</main>\n</body>\n</html>\n";
    return page;
}

} // namespace

std::string wifi_page_in_language(std::string page) {
    // The computer's browser shows the page in the phone's language where
    // the language has the texts; the marks take them in as plain text.
    const l10n::LanguageInfo* language = l10n::find_language(l10n::actlanguage_number());
    std::string code = language && !language->device_code.empty() ? std::string(language->device_code) : "en";
    page = replace_all(page, "!lang!", code);
    page = replace_all(page, "!title!", html_text(lg("lg_bawi_backup")));
    page = replace_all(page, "!restore!", html_text(lg("lg_bawi_alert1")));
    page = replace_all(page, "!upload!", html_text(lg("lg_badr_upload")));
    return page;
}

std::optional<std::string> wifi_request_name(std::string_view line) {
    const std::size_t n = line.size();
    // lower_run[i]: how many lowercase letters follow from i on.
    std::vector<std::size_t> lower_run(n + 1, 0);
    for (std::size_t i = n; i-- > 0;)
        lower_run[i] = is_lower(line[i]) ? lower_run[i + 1] + 1 : 0;
    std::size_t start = 0;
    while (start < n) {
        if (!is_alnum(line[start])) {
            ++start;
            continue;
        }
        std::size_t run_end = start;
        while (run_end < n && is_alnum(line[run_end]))
            ++run_end;
        // The letters and digits give up characters from their end until
        // the rest of the form can be met, each later part as long as it can.
        for (std::size_t end = run_end; end > start; --end) {
            const bool slash_here = end < n && line[end] == '/';
            for (int slash = slash_here ? 1 : 0; slash >= 0; --slash) {
                const std::size_t after_slash = end + static_cast<std::size_t>(slash);
                for (int any = after_slash < n ? 1 : 0; any >= 0; --any) {
                    const std::size_t tail = after_slash + static_cast<std::size_t>(any);
                    if (tail <= n && lower_run[tail] > 0)
                        return std::string(line.substr(start, tail + lower_run[tail] - start));
                }
            }
        }
        // Every later start inside the same run can reach only ends that
        // this start already tried.
        start = run_end;
    }
    return std::nullopt;
}

std::string wifi_download_name(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "pelunbackup_%d-%d-%d_%d-%d-%d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::optional<std::string> wifi_without_token(std::string_view line, std::string_view token) {
    if (token_start(line, token) != TokenStart::taken)
        return std::nullopt;
    const std::size_t blank = line.find(' ');
    std::string out(line.substr(0, blank + 1));
    out += line.substr(blank + 1 + token.size() + 1);
    return out;
}

bool wifi_may_hold_token(std::string_view start, std::string_view token) {
    return token_start(start, token) != TokenStart::refused;
}

BackupWifiScene::~BackupWifiScene() {
    stop_server();
}

std::string BackupWifiScene::title() const {
    return lg("lg_bawi_backup");
}

void BackupWifiScene::build(Group& view, const Json&) {
    m_restore_kind = RestoreKind::none;
    m_question.reset();

    const double centre = ui::min_vis_x() + ui::visible_width() / 2;
    const double width = std::min(680.0, ui::visible_width() - 60);
    const double size = 22 * font_resize();
    const double top = ui::min_vis_y() + 120;
    const std::string folder = ui::is_theme50() ? "graphics/theme50/" : "graphics/theme0/";
    auto icon = Display::newImageRect(&view, folder + "list_pref_backup.png", Folder::Resource, 160, 160);
    icon->x = centre;
    icon->y = top + 90;
    if (ui::is_theme50())
        ui::fill_with(*icon, ui::derir().generalImage);
    icon->name = "backup icon";

    // The lines stand one below the other by their own height, since a
    // long text wraps to more lines in some languages.
    std::vector<TextPtr> lines;
    auto line = [&](const std::string& text, bool bold = false) {
        TextPtr t = add_text(view, text, centre, 0, size, 0.5, bold ? 0 : width, bold);
        t->anchorY = 0;
        lines.push_back(t);
        return t;
    };
    TextPtr info1 = line(lg("lg_bawi_info1"));
    TextPtr info2 = line(lg("lg_bawi_info2"));
    TextPtr address = line("", true);
    address->name = "address";
    TextPtr info3 = line(lg("lg_bawi_info3"));
    TextPtr info4 = line(lg("lg_bawi_info4"));
    TextPtr info5 = line(lg("lg_bawi_info5"));

    core::remove_backupfiles();
    start_server();

    if (!serving()) {
        address->setText(lg("lg_bawi_info6"));
        info3->setText(lg("lg_bawi_info7"));
        for (TextPtr* t : {&info1, &info2, &info4, &info5})
            (*t)->setText("");
    } else {
        address->setText(m_shown_address);
    }
    // The address is typed by hand on the computer: it stands whole on one
    // line, drawn smaller when it is long.
    if (address->width() > width)
        address->setSize(size * width / address->width());
    double y = top + 200;
    for (const TextPtr& t : lines) {
        if (t->text().empty())
            continue;
        // The address stands apart from the lines above and below it.
        const double apart = t == address ? 24 : 0;
        t->y = y + apart;
        y += apart + t->height() + apart + 6;
    }

    // The file exists before the first request can be served.
    if (const FileResult written = wzbackup().create_dbxml(); !written)
        core::tell_not_saved(written, "lg_notwritten_backup");
}

void BackupWifiScene::start_server() {
    stop_server();
    m_shown_address.clear();
    const Json address_setting = device_setting(k_wifi_address_setting);
    const std::string address = address_setting.is_string()
                                    ? address_setting.get<std::string>()
                                    : local_network_address(k_wifi_probe_address, k_wifi_probe_port);
    const Json port_setting = device_setting(k_wifi_port_setting);
    const int port = port_setting.is_number_integer() ? port_setting.get<int>() : k_wifi_port;
    // Without a network address of its own the phone is on no Wi-Fi: the
    // screen says so, and no socket waits for a browser that cannot come.
    if (address.empty() || address == "127.0.0.1" || address == "0.0.0.0") {
        log_line("wifi backup", "no network address; the page is not served");
        return;
    }

    ConnectionLimits limits;
    limits.max_line = k_wifi_max_line;
    // The request line, the form's headers and the file: a little room for
    // the headers above the largest file taken.
    limits.max_received = k_wifi_max_upload;
    std::string error;
    m_server = TcpServer::listen(address, port, 0, error, limits);
    if (!m_server) {
        log_line("wifi backup", "cannot listen on " + address + ":" + std::to_string(port) + ": " + error);
        return;
    }
    const std::string own = m_server->address();
    if (own == "127.0.0.1" || own == "0.0.0.0") {
        stop_server();
        return;
    }
    m_token = new_token();
    if (m_token.empty()) {
        log_line("wifi backup", "no secure random token; the page is not served");
        stop_server();
        return;
    }
    m_shown_address = "http://" + own + ":" + std::to_string(m_server->port()) + "/" + m_token + "/";
    m_poll_listener = Runtime::get().add_listener("enterFrame", while_alive([this](const Event&) {
                                                      poll();
                                                      return false;
                                                  }));
}

void BackupWifiScene::stop_server() {
    if (m_poll_listener)
        Runtime::get().remove_listener(m_poll_listener);
    m_poll_listener = 0;
    if (m_connection)
        m_connection->close();
    m_connection.reset();
    if (m_server)
        m_server->close();
    m_server.reset();
    m_token.clear();
}

void BackupWifiScene::poll() {
    // Each connection is served to its end before the next is accepted.
    if (m_connection || !m_server)
        return;
    m_connection = m_server->accept();
    if (!m_connection)
        return;
    // One byte at a time, just in time for each wait, would otherwise hold
    // the page for everyone until the connection's deadline.
    LineRule rule;
    rule.idle_ms = k_wifi_idle_ms;
    rule.total_ms = k_wifi_line_ms;
    rule.may_continue = [token = m_token](std::string_view so_far) {
        return wifi_may_hold_token(so_far, token);
    };
    m_connection->receive_line(std::move(rule),
                               while_alive([this](const SocketResult& r) { on_request_line(r); }));
}

void BackupWifiScene::end_connection() {
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

void BackupWifiScene::on_request_line(const SocketResult& result) {
    // A start that cannot lead to the token's path gets the not-found
    // answer at once, as a whole line without the token does.
    if (result.status == SocketStatus::refused) {
        send_and_close(header_block("file/pelun") + k_not_found, false);
        return;
    }
    // No whole line in time, a line over the limit, a peer gone: closed
    // without an answer.
    if (result.status != SocketStatus::ok) {
        end_connection();
        return;
    }
    const std::optional<std::string> line = wifi_without_token(result.data, m_token);
    if (!line) {
        send_and_close(header_block("file/pelun") + k_not_found, false);
        return;
    }
    if (is_upload(*line)) {
        // The question on the phone names one file; another upload would
        // change the file under it.
        if (m_question) {
            refuse_upload(UploadRefusal::question_open);
            return;
        }
        receive_upload();
        return;
    }
    serve(*line);
}

void BackupWifiScene::serve(const std::string& line, std::function<void()> then) {
    const std::optional<std::string> name = wifi_request_name(line);
    std::string bytes;
    if (!name) {
        std::string page;
        if (!platform::file_exists(path_for_file("backup/index.mp3", Folder::Resource))) {
            send_and_close(k_not_found, false, std::move(then));
            return;
        }
        if (!read_file("backup/index.mp3", Folder::Resource, page)) {
            send_and_close({}, false, std::move(then));
            return;
        }
        const std::string dated = wifi_download_name(static_cast<std::time_t>(core::now_seconds()));
        send_and_close(header_block("text/html") +
                           wifi_page_in_language(replace_all(page, "!filename!", dated)),
                       true, std::move(then));
        return;
    }
    // The pictures and the stylesheet go with a status line and their
    // type: browsers take no answer without a status line from a port other
    // than 80, and a stylesheet only as text/css.
    struct Resource {
        const char* request;
        const char* file;
        const char* type;
    };
    static const Resource resources[] = {{"backup.png", "backup/backup.mp3", "image/png"},
                                         {"pelun.png", "backup/pelun.mp3", "image/png"},
                                         {"restore.png", "backup/restore.mp3", "image/png"},
                                         {"index.css", "backup/index.css", "text/css"}};
    for (const Resource& r : resources) {
        if (*name != r.request)
            continue;
        if (!platform::file_exists(path_for_file(r.file, Folder::Resource))) {
            send_and_close(k_not_found, false);
            return;
        }
        const bool read = static_cast<bool>(read_file(r.file, Folder::Resource, bytes));
        send_and_close(read ? header_block(r.type) + bytes : std::string(), read);
        return;
    }
    if (*name == "pelunbackup") {
        // The header block goes first; a missing or unreadable file ends the
        // answer there.
        const bool read = static_cast<bool>(read_file(core::k_backup_mail_file, Folder::Documents, bytes));
        send_and_close(header_block("file/pelun") + (read ? bytes : std::string()), read);
        return;
    }
    send_and_close(header_block("file/pelun") + k_not_found, false);
}

void BackupWifiScene::send_and_close(std::string bytes, bool file_sent, std::function<void()> then) {
    if (!m_connection)
        return;
    if (bytes.empty()) {
        end_connection();
        if (then)
            then();
        return;
    }
    // A file counts as a backup once its bytes went out, whether or not the
    // browser took them all.
    m_connection->send(std::move(bytes), k_wifi_idle_ms,
                       while_alive([this, file_sent, then = std::move(then)](const SocketResult&) {
                           end_connection();
                           if (file_sent)
                               core::savelastbackup();
                           if (then)
                               then();
                       }));
}

void BackupWifiScene::receive_upload() {
    m_upload_bytes = 0;
    m_upload_too_large = false;
    m_upload_failed = !write_file(core::k_imported_file, Folder::Documents, "");
    auto piece = std::make_shared<std::function<void(const SocketResult&)>>();
    // The callback holds itself only through a weak reference, so that
    // the chain ends with the connection.
    *piece = while_alive([this, weak = std::weak_ptr(piece)](const SocketResult& r) {
        if (!r.data.empty() && !m_upload_failed) {
            m_upload_bytes += r.data.size();
            m_upload_failed = !append_file(core::k_imported_file, Folder::Documents, r.data);
        }
        if (r.status == SocketStatus::ok && !m_upload_failed && m_connection) {
            if (auto next = weak.lock())
                m_connection->receive(64 * 1024, k_wifi_idle_ms, *next);
            return;
        }
        if (r.status == SocketStatus::too_large || r.status == SocketStatus::deadline ||
            r.status == SocketStatus::error)
            m_upload_failed = true;
        m_upload_too_large = r.status == SocketStatus::too_large;
        upload_ended();
    });
    m_upload_piece = piece;
    m_connection->receive(64 * 1024, k_wifi_idle_ms, *piece);
}

void BackupWifiScene::upload_ended() {
    m_upload_piece.reset();
    if (m_upload_failed) {
        // Too large, cut off by the deadline or not stored whole: nothing of
        // it is kept and nothing is asked.
        if (const FileResult removed = platform::remove_file(core::k_imported_file, Folder::Documents);
            !removed)
            log_line("wifi backup", "a refused upload could not be removed: " + removed.message);
        if (m_upload_too_large) {
            refuse_upload(UploadRefusal::too_large);
            return;
        }
        end_connection();
        return;
    }
    // The question comes once the browser has its answer.
    serve("", [this] { ask_restore(); });
}

void BackupWifiScene::refuse_upload(UploadRefusal why) {
    const std::string& text =
        lg(why == UploadRefusal::too_large ? "lg_bawi_refused_large" : "lg_bawi_refused_question");
    const char* status = why == UploadRefusal::too_large ? "413 Payload Too Large" : "409 Conflict";
    // The phone says it too; a newer word replaces an older one.
    if (m_refusal_notice)
        native::cancelAlert(*std::exchange(m_refusal_notice, std::nullopt));
    m_refusal_notice = native::showAlert(lg("lg_bawi_alert1"), text, {lg("lg_ok")},
                                         handled_while_alive([this](const Event& e) {
                                             if (m_refusal_notice && e.number("alertId") == *m_refusal_notice)
                                                 m_refusal_notice.reset();
                                         }));
    if (!m_connection)
        return;
    // What the browser still sends is read and dropped before the answer
    // goes out: a connection closed under a browser that is still sending
    // is reset, and the browser then shows no answer at all.
    m_connection->drain(k_wifi_idle_ms,
                        while_alive([this, page = refusal_page(status, text)](const SocketResult& r) {
                            if (r.status == SocketStatus::timeout || r.status == SocketStatus::closed)
                                send_and_close(page, false);
                            else
                                end_connection();
                        }));
}

void BackupWifiScene::ask_restore() {
    BackupModule& module = wzbackup();
    const auto answer = handled_while_alive([this](const Event& e) {
        m_question.reset();
        onComplete(e.text("action") == "clicked" ? static_cast<int>(e.number("index")) : 0);
    });
    if (module.check_imported() == 1) {
        m_restore_kind = RestoreKind::backup;
        m_question = native::showAlert(lg("lg_bawi_alert1"), lg("lg_bawi_alert2"),
                                       {lg("lg_cancel"), lg("lg_confirm")}, answer);
    } else if (module.check_androidpelun() == 1) {
        m_restore_kind = RestoreKind::legacy;
        m_question = native::showAlert(lg("lg_bawi_alert3"),
                                       lg("lg_bawi_alert4") + ": " + state().androidusername + "\n" +
                                           lg("lg_bawi_alert5"),
                                       {lg("lg_cancel"), lg("lg_confirm")}, answer);
    } else {
        m_restore_kind = RestoreKind::none;
        m_question = native::showAlert(lg("lg_bawi_alert1"), lg("lg_bawi_alert6"), {lg("lg_ok")}, answer);
    }
}

void BackupWifiScene::onComplete(int index) {
    m_question.reset();
    const RestoreKind kind = m_restore_kind;
    m_restore_kind = RestoreKind::none;
    if (index != 2 || kind == RestoreKind::none)
        return;
    core::savelastbackup();
    core::savelastnotification();
    core::saveanychange("1");
    BackupModule& module = wzbackup();
    bool installed = false;
    if (kind == RestoreKind::backup) {
        installed = core::install_checked_backup(core::RestoreOrigin::asked);
    } else {
        // The older form adds one user in one transaction; it is in place
        // when the table has a user more.
        const auto users = [] {
            return core::to_number(core::db().scalar("SELECT COUNT(*) FROM users").value_or("0")).value_or(0);
        };
        const double before = users();
        module.create_newdb_fromandroid();
        installed = users() > before;
        if (installed)
            core::tell_cut_texts();
    }
    if (!installed) {
        // The diary is as it was; the user is told instead of being led away
        // as after a restore.
        native::showAlert(lg("lg_bawi_alert1"), lg("lg_bawi_alert6"), {lg("lg_ok")});
        return;
    }
    backBtnRelease();
}

void BackupWifiScene::on_remove(app::RemoveReason) {
    if (m_question) {
        const native::AlertId id = *m_question;
        m_question.reset();
        native::cancelAlert(id);
    }
    if (m_refusal_notice) {
        const native::AlertId id = *m_refusal_notice;
        m_refusal_notice.reset();
        native::cancelAlert(id);
    }
    m_restore_kind = RestoreKind::none;
    m_upload_piece.reset();
    stop_server();
    core::remove_backupfiles();
    m_shown_address.clear();
}

bool BackupWifiScene::onKeyEvent(const Event& event) {
    if (event.text("phase") != "up")
        return false;
    const std::string key = event.text("keyName");
    if (key != "menu" && key != "back")
        return false;
    // Both keys lead to the settings hub, not to the menu that opened the screen.
    gotoscene(core::scenes::prefs);
    return true;
}

} // namespace backup::screens
