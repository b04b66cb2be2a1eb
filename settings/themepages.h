/*
 * The two theme pages of the app's server, each shown in a web pop-up below
 * the screen's title bar, and the tagged links that they send the app:
 *
 *   `pelun-themes-upload`    the upload form; its link "pelun:themeupload"
 *                            hands the individual theme over to the
 *                            calendar's capture and the upload
 *   `pelun-themes-download`  the gallery; its link "dl:theme:<id>" downloads
 *                            that shared theme into the individual theme
 *
 * A tagged link counts only while the page on show is one of the app's own
 * theme pages (see is_app_theme_page), and only once: a link equal to the
 * last address the page reported is passed over. Both pages return to the
 * theme list by their back arrow and to the settings hub by the keys;
 * leaving closes the pop-up.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/webview.h"

#include <string>

namespace settings {

class ThemePageScene : public app::Scene {
  public:
    // The page's address for this visit (made once per build).
    const std::string& page_url() const { return m_url; }
    // The address of the page at a moment: the path, with the language, the
    // app's version and the time in whole seconds.
    static std::string page_address(const std::string& path, double epoch_seconds);

    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::themes; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool onKeyEvent(const platform::Event& event) override;
    void on_remove(app::RemoveReason reason) override;
    bool rebuilds_on_resize() const override { return false; }

    // The page's path on the app's server.
    virtual std::string page_path() const = 0;
    // The tag this page listens for.
    virtual std::string tag() const = 0;
    // A tagged link that counts.
    virtual void tagged(const std::string& url) = 0;
    // Whether the pop-up goes on with a navigation that reported no error.
    virtual bool allows(const std::string& /*url*/) const { return true; }

  private:
    bool url_request(const platform::Event& event);

    std::string m_url;
    std::string m_last_url;
};

class ThemesUploadScene : public ThemePageScene {
  public:
    // The query of a tagged upload link: the text after its first "?", the
    // empty text when it has none.
    static std::string query_of(const std::string& url);

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string page_path() const override { return "/themes/_upload_theme.php"; }
    std::string tag() const override { return "pelun:themeupload"; }
    void tagged(const std::string& url) override;
};

class ThemesDownloadScene : public ThemePageScene {
  public:
    // The theme id of a gallery link: the text after "dl:theme:".
    static std::string id_of(const std::string& url);

  protected:
    std::string title_icon() const override;
    std::string page_path() const override { return "/themes/_download_theme.php"; }
    std::string tag() const override { return "dl:theme"; }
    void tagged(const std::string& url) override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void watch(const platform::Event& frame);
    void stop_watching();

    platform::ListenerId m_watcher = 0;
};

} // namespace settings
