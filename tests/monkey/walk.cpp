/*
 * The seeded random walk (see walk.h). It acts as an impatient user would:
 * taps anywhere and on the texts on screen (web page links among them),
 * drags, long presses, the back and menu keys, leaving and coming back after
 * a short or a long while, turns of the device, answers to whatever alert is
 * open and texts typed into whatever field has the keyboard (the passcode
 * and the community password among them, as the user knows them).
 *
 * A walk finds a fault when
 *   - an exception reaches the app's unhandled-error handling;
 *   - something recorded in the diary (a day entry, an intercourse entry, a
 *     user) is gone after an action on screens that cannot delete it;
 *   - the screen stays blank: no change of scene under way, no alert open,
 *     and the scene shown has taken down its view or its listeners;
 *   - a screen gives no way back: the back key (the back arrow where a
 *     device has no back key) leaves neither the screen nor the app;
 *   - the busy indicator never goes off again;
 *   - a return after a minute or more away, with a passcode stored, does
 *     not end on the lock screen;
 *   - (in the sanitizer build) memory is used wrongly or leaks;
 * and, after the walk, when the diary file is not sound.
 *
 * An app that leaves (the back key on the calendar) is started again on the
 * same documents folder, as a user would. Network answers are awaited at the
 * end of each action with the virtual clock standing still, so the walk does
 * not depend on how fast the machine is.
 */
#include "tests/monkey/walk.h"

#include "app/director.h"
#include "app/scene.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/state.h"
#include "backup/screens/dropbox_module.h"
#include "community/settings.h"
#include "core/db.h"
#include "core/reset.h"
#include "core/sqlite.h"
#include "core/state.h"
#include "core/survey.h"
#include "day/day.h"
#include "platform/backends/input.h"
#include "platform/backends/launch.h"
#include "platform/device/device_services.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/device/settings.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/native/textfield.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "reminders/derir_manager.h"
#include "reminders/reminders.h"
#include "root/root.h"
#include "support/backup_server.h"
#include "support/core_fixture.h"
#include "support/fake_community.h"
#include "support/fake_dropbox.h"
#include "support/fake_server.h"
#include "support/host_stubs.h"
#include "support/shell_stub.h"
#include "support/temp_folder.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

namespace monkey {

namespace fs = std::filesystem;
using namespace platform;

namespace {

// 2026-01-15 10:00 in Berlin.
constexpr double k_start = 1768467600;

constexpr const char* k_passcode = "1234";
constexpr const char* k_email = "ann@example.org";
constexpr const char* k_community_password = "pelun2026";

// The texts a walk types, from empty to long, with quotes, markup, line
// breaks and letters of other scripts, and what the user knows: her
// passcode, her e-mail address and her community password.
const char* const k_typed[] = {
    "",
    "1",
    "37.2",
    "98,6",
    "-5",
    "abc",
    "a'b\"c<d>&e",
    "line one\nline two",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
    k_email,
    "9999999999999999999999",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore",
    k_passcode,
    k_community_password,
};

const char* const k_orientations[] = {"portrait", "landscapeLeft", "portraitUpsideDown", "landscapeRight"};

// The screens on which an action may delete or change what the diary
// records: the day screen and its editors, the charts that open them, the
// users, the reset, and every screen that restores a backup over the diary.
const std::set<std::string> k_editing_scenes = {
    "pelun-chday",
    "pelun-chday copy",
    "pelun-bflow",
    "pelun-mood",
    "pelun-note",
    "pelun-mucus",
    "pelun-cervix",
    "pelun-symptoms",
    "pelun-temp",
    "pelun-temp-pw",
    "pelun-weight",
    "pelun-multisex",
    "pelun-multisex-edit",
    "pelun-photo",
    "pelun-showpregweek",
    "pelun-stat-temp",
    "pelun-stat-weight",
    "pelun-usermanagement",
    "pelun-username",
    "pelun-userdata",
    "pelun-reset",
    "pelun-backup-pelun",
    "pelun-backup-setsync",
    "pelun-backup-others",
    "pelun-backup-other-selectfile",
    "pelun-backup-choose",
    "pelun-backup-wifi",
    "pelun-backupadvisor",
    "pelun-subscribe",
    "pelun-backup-dropbox",
    "pelun-backup-dropbox-selectfile",
    "pelun-dropbox-setsync",
    "pelun-firststart",
    "pelun-firststart_old",
    "pelun-welcome",
};

// The screens that restore the server backup when the app comes back while
// automatic backup and sync are on.
const std::set<std::string> k_restore_on_resume = {"pelun", "pelunv1", "pelunv2", "pelun-chday",
                                                   "pelun-prefs"};

// The lock screen and where it leads without the passcode.
const std::set<std::string> k_lock_scenes = {"pelun-getpassword", "pelun-pwemail"};

std::vector<WalkStart> make_starts() {
    using D = WalkStart::Diary;
    return {
        // The two walks the suite always had: no consent given yet.
        {.name = "first-start", .diary = D::first_start, .consent = false},
        {.name = "diary", .consent = false, .theme = "19"},
        // The first-start screens and the older ones beside them.
        {.name = "onboarding",
         .diary = D::first_start,
         .scenes = {"pelun-firststart", "pelun-firststart_old", "pelun-welcome", "pelun-about"}},
        {.name = "lock",
         .scenes = {"pelun-password", "pelun-pwemail", "pelun-privacy-settings"},
         .passcode = true},
        {.name = "settings",
         .scenes = {"pelun-prefs", "pelun-hidefeatures", "pelun-chooselang", "pelun-translate",
                    "pelun-settestadstring"}},
        {.name = "history",
         .scenes = {"pelun-stat-list", "pelun-stat-list-time", "pelun-stat-listcyclelength",
                    "pelun-stat-temp", "pelun-stat-weight"}},
        {.name = "day",
         .scenes = {"pelun-chday", "pelun-chday copy", "pelun-temp-pw", "pelun-measures copy",
                    "pelun-showpregweek"}},
        {.name = "themes",
         .scenes = {"pelun-themes", "pelun-colorparts", "pelun-themes-download", "pelun-themes-upload"}},
        {.name = "reminders",
         .scenes = {"derir-notification", "pelun-nuvaring", "pelun-notification-type", "derir-introduction"},
         .partner = true},
        {.name = "users",
         .scenes = {"pelun-usermanagement", "pelun-userdata", "pelun-sharestats",
                    "pelun-sharestats-cambridgenew"}},
        {.name = "backup-server",
         .scenes = {"pelun-backup-pelun", "pelun-backup-setsync", "pelun-backupadvisor", "pelun-subscribe"},
         .backup_account = true},
        {.name = "backup-files",
         .scenes = {"pelun-backup-others", "pelun-backup-wifi", "pelun-backup-choose",
                    "pelun-backup-dropbox-disabled"}},
        {.name = "dropbox",
         .scenes = {"pelun-backup-dropbox", "pelun-dropbox-setsync", "pelun-backup-dropbox-photos",
                    "pelun-backup-dropbox-selectfile"},
         .dropbox = true},
        {.name = "community",
         .scenes = {"pelun-community", "pelun-login", "pelun-blog", "pelun-partneremail",
                    "pelun-partneremail copy"}},
        {.name = "web-pages",
         .scenes = {"pelun-faq", "pelun-feedback", "pelun-facebook", "pelun-homepage", "pelun-twitter",
                    "pelun-nutrition", "pelun-about", "pelun-adphp-full", "pelun-helpscreen",
                    "pelun-infobarlink", "pelun-fullscreenad", "pelun-applovin-full"}},
        {.name = "pelunv1", .scenes = {"pelunv1"}},
        {.name = "pelunv2", .scenes = {"pelunv2"}},
    };
}

// Everything of a run outside the app: a temporary folder with the
// documents folder and a resource folder whose build settings say what this
// start's build has, the loopback servers, and the environment that points
// the app at them.
class World {
  public:
    explicit World(const WalkStart& start)
        : m_root("pelun-walk"), m_backup(),
          m_community(community::settings().salt1, community::settings().salt2),
          m_dropbox(fs::path(m_root.path()) / "dropbox") {
        docs = m_root.path() + "/docs";
        resources = m_root.path() + "/resources";
        fs::create_directories(docs);
        fs::create_directories(resources);
        for (const auto& entry : fs::directory_iterator(default_resource_dir()))
            fs::create_directory_symlink(entry.path(), fs::path(resources) / entry.path().filename());
        nlohmann::json settings = nlohmann::json::object();
        // The survey would go to its own server; here to a closed port.
        settings["surveyServer"] = "https://127.0.0.1:9";
        if (start.dropbox) {
            settings["canUseDropbox"] = true;
            settings["dropbox"] = {
                {"consumerKey", "abcdefghijklmno"}, {"consumerSecret", "onmlkjihgfedcba"},
                {"apiHost", m_dropbox.base_url()},  {"contentHost", m_dropbox.base_url()},
                {"webHost", m_dropbox.base_url()},  {"probeUrl", m_dropbox.base_url() + "/"}};
        }
        if (start.partner)
            settings["derir"] = {{"live", true}};
        std::ofstream(fs::path(resources) / "build-settings.json") << settings.dump();

        // The app's server: the backup side, and for every other path the
        // pages and calls of the community stand-in.
        m_backup.server().route(
            "*", "*", [this](const testsupport::FakeRequest& r) { return m_community.http().respond(r); });
        serve_themes();
        testsupport::CommunityAccount account;
        account.email = k_email;
        account.password = k_community_password;
        account.nickname = "Ann";
        m_community.add_account(account);

        // Nothing of the walk leaves the machine: analytics to a closed
        // port, the community and its Facebook page to the stand-in.
        setenv("PELUN_ANALYTICS_URL", "http://127.0.0.1:9/collect", 1);
        setenv("PELUN_COMMUNITY_URL", m_community.base_url().c_str(), 1);
        setenv("PELUN_FACEBOOK_URL", (m_community.base_url() + "/facebook").c_str(), 1);
    }
    ~World() {
        unsetenv("PELUN_ANALYTICS_URL");
        unsetenv("PELUN_COMMUNITY_URL");
        unsetenv("PELUN_FACEBOOK_URL");
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::string server() const { return m_backup.base_url(); }
    std::string db_file() const { return docs + "/pelun.db"; }

    // The Wi-Fi backup page listens on an address of the loopback range
    // and a port that was free a moment ago, never on the local network.
    void store_device_settings() const {
        const std::string address =
            "127.0." + std::to_string(1 + getpid() % 250) + "." + std::to_string(2 + getpid() % 200);
        ASSERT_TRUE(store_device_setting("networkAddress", address));
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        ASSERT_TRUE(store_device_setting("wifiBackupPort", port));
    }

    std::string docs, resources;

  private:
    static testsupport::FakeResponse page(std::string body, std::string type = "text/html") {
        testsupport::FakeResponse r;
        r.body = std::move(body);
        r.headers = {{"Content-Type", std::move(type)}};
        return r;
    }

    // The theme gallery with a sound and a damaged theme, their picture, and
    // the upload form with its answers.
    void serve_themes() {
        Pixmap picture;
        picture.width = 60;
        picture.height = 80;
        picture.pixels.assign(60 * 80, 0xff4070c0u);
        const std::string wallpaper = m_root.path() + "/theme.jpg";
        write_image(picture, wallpaper, ImageFormat::jpeg, 0.9);
        testsupport::FakeServer& http = m_backup.server();
        http.route("GET", "/themes/_download_theme.php", [](const testsupport::FakeRequest& r) {
            if (r.query.rfind("themeid=12&", 0) == 0)
                return page("<?xml version=\"1.0\"?><theme><data><bg>30507080</bg><month>ffd04aff</month>"
                            "<wkdays>ffffffdd</wkdays><days>ffffffee</days><ibar>fff0e0ff</ibar>"
                            "<temp>ffffffff</temp><alpha>ff00004d</alpha><alpham>0000002d</alpham>"
                            "<alphai>00000066</alphai><alphap>000000ff</alphap><id>12</id></data></theme>",
                            "text/xml");
            if (r.query.rfind("themeid=13&", 0) == 0)
                return page(
                    "<theme><data><bg>30507080</bg><month>no colour</month><id>13</id></data></theme>",
                    "text/xml");
            return page("<html><head><title>Theme gallery</title></head><body><p>Shared themes</p>"
                        "<a href=\"dl:theme:12\">Sunrise theme</a><a href=\"dl:theme:13\">Broken theme</a>"
                        "</body></html>");
        });
        testsupport::FakeResponse jpeg;
        jpeg.file = wallpaper;
        jpeg.headers = {{"Content-Type", "image/jpeg"}};
        http.route("GET", "/themes/images/theme_12.jpg", jpeg);
        http.route("GET", "/themes/images/theme_13.jpg", jpeg);
        http.route("GET", "/themes/_upload_theme.php",
                   page("<html><head><title>Theme upload</title></head><body>"
                        "<p>Share your individual theme with everyone.</p>"
                        "<a href=\"pelun:themeupload?al=1&av=3.312&a=1768471200&name=Sky%20Blue&note=walk\">"
                        "Upload my theme</a></body></html>"));
        http.route("POST", "/themes/_upload_theme.php",
                   page("Thank you, your theme is online! OK!#sqlid:77"));
        http.route("PUT", "/themes/_upload_images.php", page("stored"));
    }

    testsupport::TempFolder m_root;
    testsupport::BackupServer m_backup;
    testsupport::FakeCommunityServer m_community;
    testsupport::FakeDropbox m_dropbox;
};

// What the diary records, one text a row, read through a connection of its
// own so that the app's statements are left alone.
std::set<std::string> diary_rows(const std::string& file) {
    std::set<std::string> rows;
    if (!fs::exists(file))
        return rows;
    core::sql::Connection c;
    if (!c.open(file, core::sql::OpenMode::ReadOnly))
        return rows;
    const std::pair<const char*, const char*> tables[] = {
        {"data", "SELECT userid, day, kind, value FROM data"},
        {"multisex", "SELECT userid, day, comment, protected, orgasm, length, other FROM multisex"},
        {"users", "SELECT id, username FROM users"},
    };
    for (const auto& [table, sql] : tables) {
        auto st = c.prepare(sql);
        while (st.step()) {
            std::string line = table;
            for (int i = 0; i < st.column_count(); ++i)
                line += "|" + st.text(i);
            rows.insert(line);
        }
    }
    return rows;
}

std::string pref_in(const std::string& file, const std::string& user, const std::string& key) {
    core::sql::Connection c;
    if (!fs::exists(file) || !c.open(file, core::sql::OpenMode::ReadOnly))
        return {};
    return c.scalar("SELECT value FROM prefs WHERE userid = ? AND pref = ? LIMIT 1", {user, key})
        .value_or("");
}

// The diary of a few months, a second user and a theme.
void prepare_diary(const WalkStart& start, std::uint32_t seed) {
    // A diary the walk could not write would walk through other screens.
    const auto need = [](bool stored) {
        if (!stored)
            throw std::runtime_error("the walk's diary could not be written");
    };
    need(core::newdb());
    core::prefs().actuserid = "1";
    if (start.diary == WalkStart::Diary::prepared) {
        need(core::db_insertpref(0, "!fs!", "0"));
        need(core::db_insertpref(1, "!th!", walk_theme(start, seed)));
        const char* starts[] = {"2025-10-02", "2025-10-31", "2025-11-28", "2025-12-27"};
        for (const char* day : starts)
            need(core::db_insert(day, "!sp!", ""));
        for (int d = 1; d <= 14; ++d) {
            const std::string day = "2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
            need(core::db_insert(day, "!ba!", d % 2 ? "97.70" : "98.10"));
            need(core::db_insert(day, "!mo!", std::to_string(d * 7 % 100)));
        }
        need(core::db_insert("2026-01-05", "!no!", "a note with \"quotes\" and\na line break"));
        need(core::db_insert("2026-01-06", "!sy!", "1-2*5-3*"));
        need(core::db_insert_multisex("2026-01-07", "comment", "1", "0", "0", "0"));
        need(core::db_insertUser("Second"));
    }
    if (start.consent)
        need(core::db_insertpref(0, "!tm_ver!", "1"));
    if (walk_passcode(start, seed))
        need(core::db_insertpref(0, "!pw!", k_passcode));
    if (start.backup_account) {
        need(core::db_insertpref(0, "!pelbem!", k_email));
        need(core::db_insertpref(0, "!pelbid!", "walk-backup-id"));
    }
    core::db().close();
    core::reset_for_tests();
    testsupport::shell_link_stub().install();
}

// How the diary came to change: an action on a screen, a return to the app
// while automatic backup and sync are on (which may restore the server
// backup), a new start of the app, or the end of the walk.
enum class DiaryPath { action, return_with_sync, new_start, end };

const char* path_text(DiaryPath path) {
    switch (path) {
    case DiaryPath::action:
        return "an action";
    case DiaryPath::return_with_sync:
        return "a return with sync on";
    case DiaryPath::new_start:
        return "a new start";
    case DiaryPath::end:
        break;
    }
    return "the end of the walk";
}

// One walk: the app on a virtual clock, driven by a seeded generator.
class Walk {
  public:
    Walk(const WalkStart& start, std::string device, std::uint32_t seed, KnownFaults known, World& world)
        : m_start(start), m_device(std::move(device)), m_seed(seed), m_known(known), m_random(seed),
          m_world(world) {}

    // Starts the app as the pelun program does (or again, after it left).
    void start() {
        network::cancel_all();
        core::reset_for_tests();
        // The reset removed the backup transport's host and the link to the
        // shell; the walk's app runs on the tests' stand-ins for them, with
        // the device language as the program has it.
        testsupport::backup_host().install();
        testsupport::shell_link_stub().install();
        testsupport::shell_link_stub().use_device_language();
        LaunchOptions options;
        options.headless = true;
        options.docs = m_world.docs;
        options.device = m_device;
        options.server = m_world.server();
        set_folders(m_world.resources, m_world.docs, m_world.docs + "-tmp");
        community::reload_settings();
        core::reload_survey_settings();
        reminders::reload_partner_settings();
        set_device(*find_profile(options.device));
        const DeviceProfile& dev = device();
        Display::configure(dev.pixelWidth, dev.pixelHeight, dev.safeAreaTopPx);
        Runtime& rt = Runtime::get();
        rt.reset(std::make_unique<VirtualClock>(k_start + m_clock_offset));
        install_render_services();
        install_device_services();
        native::install();
        // Every exception that reaches the runtime is a finding; the app's
        // own handling of it (the logger's alert) goes on as usual.
        rt.add_listener("unhandledError", [this](const Event& e) {
            finding("an unhandled error: " + e.text("errorMessage") + " at " + e.text("stackTrace"));
            return false;
        });
        root::install();
        rt.run_catching([&] { app_host().start(options); }, "start");
        Event started;
        started.name = "system";
        started.data["type"] = "applicationStart";
        rt.dispatch(started);
        ++m_report.starts;
        m_same_scene = 0;
    }

    // Ends the app as the program's end does.
    void stop() {
        send_system("applicationExit");
        m_clock_offset += Runtime::get().getTimer() / 1000 + 1;
        app::reset_app();
        network::cancel_all();
    }

    void run(int actions, std::chrono::seconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        m_rows = diary_rows(m_world.db_file());
        for (int i = 0; i < actions; ++i) {
            if (std::chrono::steady_clock::now() >= until) {
                m_report.cut_short = true;
                break;
            }
            const std::string before = scene();
            act();
            ++m_report.actions;
            if (Runtime::get().exit_requested() || m_left) {
                note("the app left; a new start");
                m_left = false;
                stop();
                start();
                check_diary(before, DiaryPath::new_start);
            } else {
                check_after(before);
            }
            if (!m_report.findings.empty())
                return;
        }
        // Whatever the walk did, the timers and transitions it left run out.
        Runtime::get().advance(5000);
        await_network();
        check_diary(scene(), DiaryPath::end);
        if (m_report.findings.empty())
            check_way_home();
    }

    WalkReport& report() { return m_report; }

  private:
    // ---- The generator --------------------------------------------------
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    static std::string scene() { return app::director_loaded() ? app::director().getCurrScene() : "main"; }

    void note(const std::string& what) {
        m_trail.push_back(what + " (scene " + scene() + ")");
        if (m_trail.size() > 40)
            m_trail.pop_front();
    }

    // What else is on the screen, for the report of a finding.
    static std::string screen_state() {
        std::string out = std::string("alerts ") + std::to_string(native::alerts().size()) +
                          (native::keyboardFocus() ? ", a field has the keyboard" : "") +
                          (web_view_shown() ? ", a web view is open" : "") +
                          (native::activityIndicatorOn() ? ", the busy indicator is on" : "") +
                          (app::director_loaded() && app::director().changing() ? ", a change runs" : "");
        std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
            if (!o.isVisible || o.alpha <= 0)
                return;
            if (auto* t = dynamic_cast<const TextObject*>(&o); t && out.size() < 1500)
                out += " | " + t->text().substr(0, 40);
            if (o.kind() == DisplayObject::Kind::Group)
                for (const auto& child : static_cast<const Group&>(o).children())
                    walk(*child);
        };
        walk(Display::stage());
        return out;
    }

    void finding(const std::string& what) {
        std::string text = m_start.name + " on " + m_device + ", seed " + std::to_string(m_seed) +
                           " (theme " + walk_theme(m_start, m_seed) +
                           (walk_passcode(m_start, m_seed) ? ", a passcode" : "") + "), after " +
                           std::to_string(m_report.actions) + " actions: " + what +
                           "\non screen: " + screen_state() + "\nlast actions:\n";
        for (const auto& line : m_trail)
            text += "  " + line + "\n";
        // With PELUN_WALK_SHOTS naming a folder, the screen of each finding
        // is kept there as a picture.
        if (const char* folder = std::getenv("PELUN_WALK_SHOTS"); folder && *folder) {
            const std::string file = std::string(folder) + "/" + m_start.name + "-" + m_device + "-" +
                                     std::to_string(m_seed) + "-" + std::to_string(m_report.actions) + ".png";
            if (write_image(render_screen(), file, ImageFormat::png))
                text += "the screen: " + file + "\n";
        }
        m_report.findings.push_back(text);
    }

    // ---- The actions ----------------------------------------------------
    static void touch(TouchPhase phase, double x, double y, std::uint64_t id) {
        Display::touch(phase, x, y, id, Runtime::get().getTimer());
    }

    void tap(double x, double y) {
        note("tap " + std::to_string(x) + " " + std::to_string(y));
        const std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x, y, id);
        Runtime::get().advance(Runtime::frame_ms);
        touch(TouchPhase::ended, x, y, id);
    }

    void press(double x, double y, double ms) {
        note("press " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(ms));
        const std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x, y, id);
        Runtime::get().advance(ms);
        touch(TouchPhase::ended, x, y, id);
    }

    void drag(double x1, double y1, double x2, double y2, int frames) {
        note("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
             std::to_string(y2) + " in " + std::to_string(frames) + " frames");
        const std::uint64_t id = m_next_touch++;
        touch(TouchPhase::began, x1, y1, id);
        for (int i = 1; i <= frames; ++i) {
            Runtime::get().advance(Runtime::frame_ms);
            const double t = static_cast<double>(i) / frames;
            touch(TouchPhase::moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, id);
        }
        Runtime::get().advance(Runtime::frame_ms);
        touch(TouchPhase::ended, x2, y2, id);
    }

    void key(const char* name) {
        note(std::string("key ") + name);
        bool handled = send_key(name, "down");
        Runtime::get().advance(Runtime::frame_ms);
        handled = send_key(name, "up") || handled;
        if (!handled && key_leaves_app(name))
            m_left = true;
    }

    // The visible texts on screen, as a person sees them.
    static void collect_texts(const DisplayObject& object, std::vector<Bounds>& out) {
        if (!object.isVisible || object.alpha <= 0)
            return;
        if (object.kind() == DisplayObject::Kind::Text) {
            const Bounds b = object.contentBounds();
            const auto& m = Display::metrics();
            if (b.xMax > 0 && b.yMax > 0 && b.xMin < m.contentWidth && b.yMin < m.contentHeight)
                out.push_back(b);
            return;
        }
        if (object.kind() == DisplayObject::Kind::Group)
            for (const auto& child : static_cast<const Group&>(object).children())
                collect_texts(*child, out);
    }

    void tap_a_text() {
        std::vector<Bounds> texts;
        collect_texts(Display::stage(), texts);
        if (texts.empty()) {
            tap(uniform(0, 768), uniform(0, 1024));
            return;
        }
        const Bounds& b = texts[static_cast<std::size_t>(pick(static_cast<int>(texts.size())))];
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }

    // A tap on one of the native text fields on screen.
    void tap_a_field() {
        std::vector<Bounds> fields;
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (!child->isVisible)
                    continue;
                if (dynamic_cast<const native::TextField*>(child.get()))
                    fields.push_back(child->contentBounds());
                else if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        walk(Display::stage());
        if (fields.empty()) {
            tap_a_text();
            return;
        }
        const Bounds& b = fields[static_cast<std::size_t>(pick(static_cast<int>(fields.size())))];
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }

    void answer_alert(const native::AlertInfo& alert) {
        const int buttons = static_cast<int>(alert.buttons.size());
        const int choice = pick(buttons + 1);
        if (choice == buttons) {
            note("alert cancel: " + alert.title);
            native::cancelShownAlert();
        } else {
            note("alert " + std::to_string(choice + 1) + ": " + alert.title);
            native::answerAlert(choice + 1);
        }
    }

    void type_text() {
        // On the lock screen the user types her passcode, and sends it,
        // more often than not.
        const bool passcode = k_lock_scenes.contains(scene()) && pick(3) > 0;
        const std::string text =
            passcode ? std::string(k_passcode) : k_typed[pick(static_cast<int>(std::size(k_typed)))];
        const bool replace = passcode || pick(2) == 0;
        const bool enter = passcode || pick(3) == 0;
        note(std::string(replace ? "type " : "add ") + "\"" + text + "\"" + (enter ? " and enter" : ""));
        if (auto field = native::keyboardFocus()) {
            field->setText(replace ? text : field->text() + text);
            if (enter)
                send_key("enter", "down");
        }
    }

    static bool web_view_shown() {
        return native::webPopup() != nullptr || native::frontWebView() != nullptr;
    }

    void away() {
        double seconds = pick(2) == 0 ? uniform(61, 400) : uniform(0, 5);
        // Known faults: the lock screen that a long absence brings stays
        // covered by a web view of the screen it replaced, or by an alert
        // of that screen. A walk that avoids them stays away only a moment
        // then.
        if (m_known == KnownFaults::avoid && seconds >= 60 && passcode_stored() &&
            (web_view_shown() || !native::alerts().empty()))
            seconds = uniform(0, 5);
        note("suspend for " + std::to_string(seconds) + " s");
        const bool expect_lock =
            seconds >= 61 && passcode_stored() && !k_lock_scenes.contains(scene()) && scene() != "main";
        const bool may_restore = sync_on();
        const std::string before = scene();
        const std::vector<native::AlertInfo> alerts_before = native::alerts();
        send_system("applicationSuspend");
        pass_time_away(seconds * 1000);
        send_system("applicationResume");
        if (expect_lock) {
            m_lock_due = before;
            m_alerts_before_lock.clear();
            for (const auto& a : alerts_before)
                m_alerts_before_lock.insert(a.id);
        }
        m_resume_may_restore = may_restore;
    }

    // A suspended app is given no frames: the time away passes in steps of
    // a second, each running the timers that came due, so that minutes away
    // cost a few hundred turns of the loop rather than a frame every 16 ms.
    static void pass_time_away(double ms) {
        Runtime& rt = Runtime::get();
        auto* clock = dynamic_cast<VirtualClock*>(&rt.clock());
        const double until = rt.getTimer() + ms;
        while (clock && rt.getTimer() + 1000 < until) {
            clock->advance_to(rt.getTimer() + 1000);
            rt.step();
            clock = dynamic_cast<VirtualClock*>(&rt.clock());
        }
        rt.advance(std::max(0.0, until - rt.getTimer()));
    }

    void rotate() {
        // Known fault: a turn of the device in the frame of a scene change
        // leaves a blank screen. A walk that avoids it turns only between
        // changes, and taps nothing within the rebuild the turn asked for.
        const bool avoid = m_known == KnownFaults::avoid;
        if (avoid && app::director_loaded() && app::director().changing())
            return;
        const char* turn = k_orientations[pick(4)];
        note(std::string("rotate ") + turn);
        rotate_screen(turn);
        if (avoid)
            Runtime::get().advance(100);
    }

    // The back and menu keys; where the device has none, the back arrow
    // (or the title bar) is what a user taps instead.
    void back_or_menu() {
        if (device().hasBackKey) {
            key(pick(4) == 0 ? "menu" : "back");
            return;
        }
        if (ObjectPtr control = back_control()) {
            const Bounds b = control->contentBounds();
            tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        } else {
            tap(uniform(0, 768), uniform(0, 80));
        }
    }

    // As a news link of the calendar does: the calendar takes itself down
    // and the next of the start's screens comes.
    void follow_link() {
        if (m_start.scenes.empty() || !app::director_loaded() || app::director().changing())
            return;
        auto* calendar = dynamic_cast<app::Scene*>(app::director().current_module());
        if (!calendar || !calendar->standing())
            return;
        const std::string& next = m_start.scenes[m_next_scene++ % m_start.scenes.size()];
        note("follow a link to " + next);
        calendar->gotoscene(next);
    }

    void act() {
        const std::vector<native::AlertInfo> alerts = native::alerts();
        // An open alert blocks the screen: it is answered more often than not.
        if (!alerts.empty() && pick(10) < 7) {
            // Known fault: an answer that takes the screen down and asks
            // for another while a change of scene runs (the rebuild after a
            // turn) is dropped by the scene manager and leaves a blank
            // screen. A walk that avoids it answers between changes.
            if (m_known == KnownFaults::avoid && app::director_loaded() && app::director().changing())
                Runtime::get().advance(250);
            answer_alert(alerts.front());
        } else if (native::keyboardFocus() && pick(10) < 4) {
            type_text();
        } else if (k_lock_scenes.contains(scene()) && !native::keyboardFocus() && pick(10) < 3) {
            // The user who knows her passcode taps the field to type it.
            tap_a_field();
        } else if (scene() == "pelun" && alerts.empty() && m_off_start >= m_idle_limit &&
                   !m_start.scenes.empty()) {
            m_off_start = 0;
            m_idle_limit = 5 + pick(40);
            follow_link();
        } else {
            const int roll = pick(100);
            if (roll < 28)
                tap(uniform(0, 768), uniform(0, 1024));
            else if (roll < 50)
                tap_a_text();
            else if (roll < 62)
                drag(uniform(0, 768), uniform(0, 1024), uniform(0, 768), uniform(0, 1024), 1 + pick(30));
            else if (roll < 68)
                press(uniform(0, 768), uniform(0, 1024), uniform(50, 1200));
            else if (roll < 76)
                back_or_menu();
            else if (roll < 80)
                away();
            else if (roll < 83)
                rotate();
            else if (roll < 88)
                type_text();
            else {
                const double ms = uniform(0, 1500);
                note("wait " + std::to_string(ms));
                Runtime::get().advance(ms);
            }
        }
        Runtime::get().advance(uniform(20, 700));
        await_network();
    }

    // Lets every request under way get its answer while the virtual clock
    // stands still, so that answers come at the same point of every run.
    static void await_network() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (network::in_flight() > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            Runtime::get().step();
        }
    }

    // Advances frame by frame (answers awaited) until done() holds, at most ms.
    static bool settle_until(const std::function<bool()>& done, double ms) {
        for (double waited = 0; waited < ms; waited += Runtime::frame_ms) {
            if (done())
                return true;
            Runtime::get().advance(Runtime::frame_ms);
            await_network();
        }
        return done();
    }

    // ---- What the walk checks -------------------------------------------
    bool passcode_stored() const { return !pref_in(m_world.db_file(), "0", "!pw!").empty(); }
    bool sync_on() const {
        const std::string db = m_world.db_file();
        return pref_in(db, "0", "!aus!") == "1" &&
               (pref_in(db, "0", "!aub_m!") == "1" || pref_in(db, "0", "!aub_d!") == "1");
    }

    void check_after(const std::string& before) {
        const std::string now = scene();
        m_report.scenes[now] += 1;
        const bool on_start =
            std::find(m_start.scenes.begin(), m_start.scenes.end(), now) != m_start.scenes.end();
        m_off_start = on_start ? 0 : m_off_start + 1;
        m_same_scene = now == m_last_scene ? m_same_scene + 1 : 0;
        m_last_scene = now;
        check_diary(before, m_resume_may_restore ? DiaryPath::return_with_sync : DiaryPath::action);
        m_resume_may_restore = false;
        check_blank();
        check_lock();
        check_busy();
        if (m_report.findings.empty() && m_same_scene >= 150 && !k_lock_scenes.contains(now) &&
            now != "pelun") {
            m_same_scene = 0;
            check_way_back();
        }
    }

    // Nothing the diary records is gone unless the action was on a screen
    // that may delete or replace it.
    void check_diary(const std::string& before, DiaryPath path) {
        std::set<std::string> rows = diary_rows(m_world.db_file());
        const std::string now = scene();
        std::vector<std::string> lost;
        std::set_difference(m_rows.begin(), m_rows.end(), rows.begin(), rows.end(), std::back_inserter(lost));
        // A start turns the old intercourse flags (which the older day
        // screen still writes) into intercourse entries of the same day.
        if (path == DiaryPath::new_start)
            std::erase_if(lost, [&](const std::string& row) {
                const std::string flag = "|!hs!|";
                const auto at = row.find(flag);
                if (row.rfind("data|", 0) != 0 || at == std::string::npos)
                    return false;
                const std::string entry = "multisex|" + row.substr(5, at - 5) + "|";
                const auto it = rows.lower_bound(entry);
                return it != rows.end() && it->rfind(entry, 0) == 0;
            });
        const bool may_delete = k_editing_scenes.contains(before) || k_editing_scenes.contains(now) ||
                                (path == DiaryPath::return_with_sync &&
                                 (k_restore_on_resume.contains(before) || now == "main")) ||
                                (path == DiaryPath::new_start && m_sync_at_start);
        if (!lost.empty() && !may_delete) {
            std::string what = "the diary lost " + std::to_string(lost.size()) + " rows (" + path_text(path) +
                               " from " + before + " to " + now + "):";
            for (std::size_t i = 0; i < lost.size() && i < 5; ++i)
                what += " [" + lost[i] + "]";
            finding(what);
        }
        m_rows = std::move(rows);
        m_sync_at_start = sync_on();
    }

    // A scene that has taken down its view or its listeners while no change
    // is under way leaves the user a blank or dead screen.
    static bool looks_blank() {
        if (!app::director_loaded())
            return false;
        const app::Director& d = app::director();
        if (d.changing() || d.getCurrScene() == "main")
            return false;
        const app::SceneModule* m = d.current_module();
        const ObjectPtr view = d.current_view();
        return !m || !m->standing() || !view || !view->parent();
    }

    void check_blank() {
        // An open alert is the user's next step: a screen taken down under
        // it (before a restore that asks first) is judged once the walk has
        // answered it, as every action ends with this check.
        if (!looks_blank() || !native::alerts().empty())
            return;
        // A screen on its way out is blank for a moment.
        if (settle_until([] { return !looks_blank(); }, 3000))
            return;
        finding("the screen " + scene() + " stays blank");
    }

    void check_lock() {
        if (!m_lock_due)
            return;
        const std::string from = *m_lock_due;
        m_lock_due.reset();
        ++m_report.lock_checks;
        // A restore first may take a few answers.
        if (k_lock_scenes.contains(scene()) ||
            settle_until([] { return k_lock_scenes.contains(scene()); }, 5000)) {
            check_lock_uncovered(from);
            return;
        }
        // Known fault: a restore that the return started replaced the
        // stored passcode with the backup's.
        const bool passcode_gone = !passcode_stored();
        if (m_known == KnownFaults::avoid && passcode_gone)
            return;
        finding("a return after a minute away with a passcode stored ended on " + scene() +
                ", not the lock (from " + from + ")" +
                (passcode_gone ? "; the passcode is no longer stored" : ""));
    }

    // Nothing of the screen that the lock replaced stays in front of the
    // lock screen: no web view, and no question about the diary, whose
    // answer could do nothing there.
    void check_lock_uncovered(const std::string& from) {
        if (web_view_shown())
            finding("a web view of " + from + " stays over the lock screen");
        for (const auto& a : native::alerts())
            if (m_alerts_before_lock.contains(a.id))
                finding("the alert \"" + a.title + "\" of " + from + " stays over the lock screen");
    }

    void check_busy() {
        m_busy = native::activityIndicatorOn() ? m_busy + 1 : 0;
        if (m_busy < 100)
            return;
        m_busy = 0;
        finding("the busy indicator has stayed on for 100 actions on " + scene());
    }

    // The visible back control of the screen in view: the back arrow of the
    // classic looks or the title block of the modern one.
    static ObjectPtr back_control() {
        ObjectPtr found;
        std::function<void(const Group&)> walk = [&](const Group& g) {
            for (const ObjectPtr& child : g.children()) {
                if (found || !child->isVisible)
                    continue;
                if (child->name == "back" || child->name == "title block")
                    found = child;
                else if (child->kind() == DisplayObject::Kind::Group)
                    walk(static_cast<const Group&>(*child));
            }
        };
        if (app::director_loaded())
            if (auto view = app::director().current_view();
                view && view->kind() == DisplayObject::Kind::Group)
                walk(static_cast<const Group&>(*view));
        return found;
    }

    // Something in front of the screen, a pop-up with buttons of its own,
    // takes the touches at its back control (or at its title bar, where it
    // has none): the way back is then through that pop-up.
    static bool covered() {
        double x = 100, y = 50;
        if (ObjectPtr control = back_control()) {
            const Bounds b = control->contentBounds();
            x = (b.xMin + b.xMax) / 2;
            y = (b.yMin + b.yMax) / 2;
        }
        const std::vector<ObjectPtr> hits = Display::hit_test(x, y);
        if (hits.empty() || !app::director_loaded())
            return false;
        for (const DisplayObject* o = hits.front().get(); o; o = o->parent())
            if (o == app::director().directorView.get())
                return false;
        return true;
    }

    // One step back as the device offers it; true when the scene changed,
    // the app left or the screen said in an alert why it stays (a field
    // that must be corrected first).
    bool step_back() {
        while (!native::alerts().empty())
            native::cancelShownAlert();
        const std::string before = scene();
        if (device().hasBackKey) {
            key("back");
        } else if (ObjectPtr control = back_control()) {
            const Bounds b = control->contentBounds();
            tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        } else {
            note("no back control");
            return false;
        }
        if (m_left || Runtime::get().exit_requested())
            return true;
        settle_until([&] { return scene() != before && !app::director().changing(); }, 2000);
        return scene() != before || !native::alerts().empty();
    }

    // A screen the walk has stayed on for long must still offer a way back.
    void check_way_back() {
        const std::string stuck = scene();
        if (covered())
            return;
        ++m_report.way_back_checks;
        for (int i = 0; i < 2; ++i)
            if (step_back())
                return;
        if (!device().hasBackKey && !back_control())
            return; // a screen without a title bar leaves by its own buttons
        finding("no way back from " + stuck);
    }

    // From wherever the walk ended, the way back leads home: the calendar,
    // the lock screen or out of the app.
    void check_way_home() {
        ++m_report.way_back_checks;
        std::string path = scene();
        for (int i = 0; i < 12; ++i) {
            const std::string now = scene();
            if (now == "pelun" || k_lock_scenes.contains(now) || m_left || Runtime::get().exit_requested() ||
                covered())
                return;
            if (!step_back()) {
                if (!device().hasBackKey && !back_control())
                    return;
                finding("no way back from " + now + " (the way so far: " + path + ")");
                return;
            }
            path += " > " + scene();
        }
        finding("twelve steps back did not lead home: " + path);
    }

    const WalkStart& m_start;
    std::string m_device;
    std::uint32_t m_seed;
    KnownFaults m_known;
    std::mt19937 m_random;
    World& m_world;
    WalkReport m_report;
    std::deque<std::string> m_trail;
    std::set<std::string> m_rows;
    std::uint64_t m_next_touch = 1;
    double m_clock_offset = 0;
    bool m_left = false;
    // Actions since the walk was last on one of its start's screens.
    int m_off_start = 0;
    int m_idle_limit = 0;
    std::size_t m_next_scene = 0;
    int m_same_scene = 0;
    std::string m_last_scene;
    int m_busy = 0;
    std::optional<std::string> m_lock_due;
    std::set<native::AlertId> m_alerts_before_lock;
    bool m_resume_may_restore = false;
    bool m_sync_at_start = false;
};

} // namespace

const std::vector<WalkStart>& walk_starts() {
    static const std::vector<WalkStart> starts = make_starts();
    return starts;
}

const WalkStart* find_walk_start(const std::string& name) {
    for (const auto& s : walk_starts())
        if (s.name == name)
            return &s;
    return nullptr;
}

std::string walk_theme(const WalkStart& start, std::uint32_t seed) {
    if (!start.theme.empty())
        return start.theme;
    return seed % 2 ? "50" : "19";
}

bool walk_passcode(const WalkStart& start, std::uint32_t seed) {
    return start.passcode ||
           (start.diary == WalkStart::Diary::prepared && start.consent && (seed / 2) % 2 == 0);
}

const std::vector<std::string>& walk_profiles() {
    static const std::vector<std::string> profiles = {"android", "iphone", "ipad"};
    return profiles;
}

std::uint32_t walk_seed(const std::string& start, const std::string& device, std::uint32_t round) {
    // FNV-1a of the names, so a seed does not depend on the order of the starts.
    std::uint32_t h = 2166136261u;
    for (char c : start + "/" + device + "/" + std::to_string(round)) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

WalkReport run_walk(const WalkStart& start, const std::string& device, std::uint32_t seed, int actions,
                    std::chrono::seconds bound, KnownFaults known) {
    testsupport::ScopedTimeZone zone("Europe/Berlin");
    // The app runs once in its process; a walk after another in the same
    // process starts from what a process starts with.
    ui::tableView::reset_module();
    ui::kit() = ui::KitGlobals{};
    app::reset_state();
    testsupport::shell_stub().install();
    day::reset_handover();
    reminders::reset_popups();
    backup::screens::reset_dropbox_globals();
    root::install_services();
    World world(start);
    set_folders(world.resources, world.docs, world.docs + "-tmp");
    world.store_device_settings();
    prepare_diary(start, seed);

    Walk walk(start, device, seed, known, world);
    walk.start();
    walk.run(actions, bound);
    walk.stop();
    WalkReport report = walk.report();
    report.start = start.name;
    report.device = device;
    report.seed = seed;

    // The diary is sound after every way the walk took.
    if (!core::newdb())
        report.findings.push_back(start.name + " on " + device + ", seed " + std::to_string(seed) +
                                  ": the diary could not be opened again");
    const std::string check = core::db().scalar("PRAGMA integrity_check").value_or("");
    if (check != "ok")
        report.findings.push_back(start.name + " on " + device + ", seed " + std::to_string(seed) +
                                  ": the diary's integrity check says " + check);
    if (!core::db().scalar("SELECT 1 FROM users LIMIT 1"))
        report.findings.push_back(start.name + " on " + device + ", seed " + std::to_string(seed) +
                                  ": the diary has no user left");
    core::db().close();

    app::reset_app();
    network::cancel_all();
    Display::reset();
    native::reset();
    core::reset_for_tests();
    testsupport::shell_link_stub().install();
    testsupport::use_real_clock();
    return report;
}

} // namespace monkey
