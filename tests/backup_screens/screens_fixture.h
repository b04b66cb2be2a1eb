/*
 * The backup screen tests' fixture: the shared headless app
 * (tests/support/headless_app.h) in back-key mode, with the shell's
 * services as the app wires them, the loopback stand-in of the app's backup
 * server, a stand-in of the backup consent pop-up, theme 19, and plain
 * stand-ins for the screens that other parts of the app build (the
 * calendar, the settings hub, the lock screen, the Wi-Fi and Dropbox backup
 * screens, the subscriber page).
 *
 * The network is real: the loop runs in short steps of the app's clock
 * with a little real time between them until the server has answered.
 */
#pragma once

#include "app/director.h"
#include "app/scene.h"
#include "backup/screens/screens.h"
#include "platform/display/display.h"
#include "platform/native/native.h"
#include "platform/runtime/event.h"
#include "support/backup_server.h"
#include "support/headless_app.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backupscreenstest {

using namespace platform;

inline constexpr double k_start = testsupport::k_app_start; // 2026-01-15 10:00 in Berlin

// The screens of other subsystems that the backup screens lead to.
inline const std::vector<std::string> k_neighbours = {
    "pelun",      "pelun-prefs",          "pelun-getpassword", "pelun-backup-wifi",
    "pelun-blog", "pelun-backup-dropbox", "pelun-welcome"};

class ScreensFixture : public testsupport::HeadlessApp {
  protected:
    void SetUp() override;
    void TearDown() override;
    testsupport::AppOptions options() const override;

    // Shows a screen and lets its change finish.
    void open(const std::string& scene);
    // The same with a change that hands the screen its values.
    void open(const app::SceneChange& change);
    std::string scene() const;
    template <typename T> T* screen(const std::string& name) const {
        return dynamic_cast<T*>(app::director().module(name));
    }

    // The app's clock moves on; the server's answers are taken in on the way.
    void advance(double ms);
    // Runs until done() holds or about timeout_ms of real time passed.
    bool pump_until(const std::function<bool()>& done, double timeout_ms = 5000);
    // Runs until no request is in flight, then 200 ms more of the app's time.
    void settle();

    // The visible object anywhere on the stage (pop-ups over the screen
    // included) by name (as the driver's dump shows it), or by its text;
    // null when there is none.
    static ObjectPtr find_named(const std::string& name);
    static TextPtr find_text(const std::string& text);
    // A key down and up.
    static void key(const std::string& name);

    // The open alerts, as "title: message".
    static std::vector<std::string> alert_texts();
    static std::vector<std::string> alert_titles();
    // Answers the oldest alert with its button of that index (from 1).
    static void answer(int index);

    std::string pref(const char* key, const char* fallback = "<none>") const;
    void set_pref(const char* key, const std::string& value);

    // A diary to back up: a few days with every kind of text, two users and
    // intercourse entries.
    void write_diary();
    // Every row of the four tables, for comparing whole databases; the
    // preferences that a restore sets itself are left out.
    std::vector<std::string> diary_rows();

    // Moves the app to a new, empty documents folder and database, as on a
    // new device.
    void use_fresh_documents();

    // The backup consent pop-up stand-in: records each call and answers as told.
    struct Consent {
        int asked = 0;
        bool answer = true;
        bool manage_ui = false;
        std::optional<backup::screens::ConsentPanel> rect;
        bool visible = false;
    };
    Consent consent;

    std::unique_ptr<testsupport::BackupServer> server;

  private:
    std::vector<std::unique_ptr<testsupport::TempFolder>> m_more_docs;
};

} // namespace backupscreenstest
