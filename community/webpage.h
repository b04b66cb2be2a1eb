/*
 * The web page scenes: one page of the web below the app's title bar.
 *
 *   pelun-faq        the FAQ (redirect page 5), from the settings hub
 *   pelun-feedback   the feedback page (redirect page 3), from the settings hub
 *   pelun-facebook   the product's page on Facebook, from the settings hub
 *   pelun-homepage   the home page (redirect page 2), from the about slides
 *   pelun-nutrition  the nutrition page (redirect page 18), by news link
 *   pelun-twitter    the community web site, with a web back and a home button
 *
 * The first four show their page in the web pop-up and send one request to
 * the same address to learn whether the server can be reached; the last two
 * show it in a web view and hide the banner while they are shown. A
 * redirect address carries only the page number and the time, built anew
 * at each entry so that no cached copy is shown. Each scene's own file says
 * what sets it apart; this base does the rest.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/webview.h"

#include <optional>
#include <string>

namespace community {

// The app server's redirect page of that number at that time.
std::string redirect_url(int page, double now);

class WebPageScene : public app::Scene {
  public:
    enum class Area { popup, view };

    // The web area lies outside the view: a scene that the scene manager
    // drops without its ways out takes it along.
    ~WebPageScene() override;

    // The web pop-up or web view of the page; null once the scene left.
    platform::native::WebViewPtr web_area() const;
    // The address loaded at entry.
    const std::string& address() const { return m_address; }

    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    // ---- What each page gives -------------------------------------------------
    virtual Area area() const { return Area::popup; }
    // The page's address, asked once at each entry.
    virtual std::string page_address() const = 0;
    // The banner hides while the page is shown and comes back when it leaves.
    virtual bool hides_banner() const { return false; }
    // The page lies on near-black outside the modern theme.
    virtual bool dark_page() const { return false; }
    // A web back button and a home button at the bar's right end.
    virtual bool has_web_buttons() const { return false; }
    std::string menu_scene() const override { return core::scenes::prefs; }

    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;

  private:
    // Why a page could not be shown: no network, the server answered with
    // an error, or a link that the app does not open.
    enum class Failure { offline, not_loaded, link_refused };
    void leave_for(const std::string& scene);
    void add_web_buttons(platform::Group& view);
    // Tells the user what happened; when the web area shows no page, it
    // gives way to a panel with the same words and a button back.
    void page_failed(Failure why);
    void show_failure_panel(const std::string& title, const std::string& message);
    // The failure of a urlRequest event with an error code, or nothing for
    // a cancelled load and an event without error.
    static std::optional<Failure> failure_of(const platform::Event& e);

    std::string m_address;
    platform::native::WebViewPtr m_view;
    std::weak_ptr<platform::native::WebView> m_popup;
    platform::GroupPtr m_failure_panel;
    void close_web_area();
};

class FaqScene : public WebPageScene {
  protected:
    std::string title() const override;
    std::string title_icon() const override;
    std::string page_address() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
};

class FeedbackScene : public WebPageScene {
  protected:
    std::string title() const override;
    std::string title_icon() const override;
    std::string page_address() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
};

class FacebookScene : public WebPageScene {
  protected:
    std::string title() const override;
    std::string title_icon() const override;
    bool title_icon_tinted() const override { return false; }
    std::string page_address() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
};

class HomepageScene : public WebPageScene {
  protected:
    std::string title() const override;
    std::string page_address() const override;
    std::string parent_scene() const override { return core::scenes::about; }
    bool dark_page() const override { return true; }
};

class NutritionScene : public WebPageScene {
  protected:
    std::string title() const override;
    std::string page_address() const override;
    Area area() const override { return Area::view; }
    std::string parent_scene() const override { return core::scenes::pelun; }
    std::string menu_scene() const override { return core::scenes::pelun; }
    std::string back_image() const override { return "graphics/theme0/backButton_back.png"; }
    bool hides_banner() const override { return true; }
    bool dark_page() const override { return true; }
};

class CommunitySiteScene : public WebPageScene {
  public:
    // The community web site's start page.
    static std::string start_page();

  protected:
    std::string title() const override { return "Community"; }
    std::string page_address() const override { return start_page(); }
    Area area() const override { return Area::view; }
    std::string parent_scene() const override { return core::scenes::pelun; }
    std::string menu_scene() const override { return core::scenes::pelun; }
    std::string back_image() const override { return "graphics/theme0/backButton_back.png"; }
    bool hides_banner() const override { return true; }
    bool dark_page() const override { return true; }
    bool has_web_buttons() const override { return true; }
};

} // namespace community
