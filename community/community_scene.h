/*
 * The community screen `pelun-community`: the community area of a signed-in
 * user, one page at a time above a tab bar. The chat is a web pop-up of the
 * community server that opens after a fresh sign-in; the empowerment page a
 * web view of the address the app's server names (else the subscriber page
 * of the app's resources); the survey a web pop-up of the community server;
 * the info page shows the account, the newsletter switch and the logout.
 * The tabs and the first page come from the server configuration.
 *
 * Every way out closes the web pop-up and the web view, so nothing of this
 * screen stays above the next one (the lock screen on resume included).
 */
#pragma once

#include "app/scene.h"
#include "platform/native/webview.h"

#include <map>
#include <optional>
#include <string>

namespace community {

inline constexpr const char* k_survey_path = "/!extras/frames/surveyframe.htm";
// The chat sign-in gives up after this long.
inline constexpr double k_chat_watchdog_ms = 5000;

class CommunityScene : public app::Scene {
  public:
    // The web view and the pop-up lie outside the view: a screen that the
    // scene manager drops without its ways out takes them along.
    ~CommunityScene() override;

    // Chooses a page as a touch on its tab does; first marks the opening
    // page (no tap sound).
    void choose_page(const std::string& name, bool first = false);
    const std::string& current_page() const { return m_page; }
    platform::GroupPtr tab(const std::string& name) const;
    platform::GroupPtr info_page() const { return m_info; }
    platform::ImagePtr subscription_switch() const { return m_switch; }
    platform::GroupPtr logout_button() const { return m_logout; }
    platform::native::WebViewPtr web_view() const { return m_web; }
    bool switch_on() const { return m_switch_on; }

    void switch_pressed();
    void logout_pressed();
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

    // The survey page's address: the community server, "/!" and the app
    // server's host name, then the frame page.
    static std::string survey_url();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override { return "graphics/theme50/communitybutton_only.png"; }
    double title_icon_width() const override { return 2.5; }
    std::string parent_scene() const override;
    std::string menu_scene() const override { return parent_scene(); }
    void on_remove(app::RemoveReason reason) override;

  private:
    void build_info_page(platform::Group& view);
    void build_tab_bar(platform::Group& view);
    void highlight();
    void remove_web_view();
    void chat_answer(bool signed_in);
    void chat_failed();
    void show_switch(bool on);
    void leave_for(const std::string& scene);
    double page_top() const;
    double popup_top() const;
    double page_height(double top) const;

    std::string m_page;
    std::map<std::string, platform::GroupPtr> m_tabs;
    platform::GroupPtr m_info;
    platform::ImagePtr m_switch;
    bool m_switch_on = false;
    platform::GroupPtr m_logout;
    platform::native::WebViewPtr m_web;
    // The pop-up this screen opened (chat or survey), so that only it is closed.
    std::weak_ptr<platform::native::WebView> m_popup;
    void close_popup();
    std::optional<platform::TimerId> m_watchdog;
    // Where back leads, fixed when the screen is first built (a rebuild
    // changes to this same screen and must not make it its own parent).
    std::optional<std::string> m_back_target;
};

} // namespace community
