/*
 * The research partner page `pelun-sharestats-cambridgenew`: the partner's
 * information page, served by the app's server, in a web view below the
 * title bar. When the user agrees there, the page navigates to an address
 * that begins with the tag "pelun:cambridge" followed by a separator and a
 * follow-up address. The screen then makes the statistics upload marked as
 * research and, once the app's server confirms it, loads the follow-up
 * address in the same web view, where the study goes on.
 *
 * Only the app's own research page may start the upload, and only with an
 * address that begins with the tag: a link on some other page, or an
 * address that merely contains the tag somewhere, sends nothing.
 */
#pragma once

#include "core/scenes.h"
#include "platform/native/webview.h"
#include "users/userscene.h"

#include <optional>
#include <string>

namespace users {

inline constexpr const char* k_research_tag = "pelun:cambridge";
inline constexpr const char* k_research_page_path = "/!cambridge/cambridge_re_infopage.php";

class ShareStatsCambridgeScene : public UserScene {
  public:
    // The partner's page address: the app's server, the page path and the
    // keys rd, al, mid and a (the time, so that every visit asks afresh).
    static std::string page_address();
    // The follow-up address of a tagged address: what follows the tag and
    // its one separator, with every "%20" as a space; nothing for an
    // address that does not begin with the tag.
    static std::optional<std::string> follow_up(const std::string& address);

    // What the web view reported, as its listener gets it.
    bool on_navigation(const platform::Event& event);

    const platform::native::WebViewPtr& web_view() const { return m_view; }
    const std::string& last_address() const { return m_last; }
    // The follow-up address waiting for the server's confirmation.
    const std::optional<std::string>& waiting_for() const { return m_waiting; }

    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string back_image() const override { return "graphics/theme0/backButton_back.png"; }
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    // True while the web view shows the app's own research page.
    bool on_research_page() const;
    void watch_confirmation();
    void stop_watching();
    void close_web_view();

    platform::native::WebViewPtr m_view;
    std::string m_last;
    std::optional<std::string> m_waiting;
    platform::ListenerId m_frame_listener = 0;
};

} // namespace users
