/*
 * The news link page `pelun-infobarlink`: the target of a tapped news link
 * of the calendar's info bar as a web page inside the app, below a title
 * bar with a back button. A store link is handed to the system instead and
 * the calendar comes back; a link of any other kind is ignored with a log
 * line and the calendar comes back as well.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/webview.h"
#include "platform/net/http.h"

#include <memory>
#include <string>

namespace community {

// The change that opens the news link page on that link; the page reads it
// from the change's params.
app::SceneChange open_news_link_page(const std::string& link);

class InfoBarLinkScene : public app::Scene {
  public:
    platform::native::WebViewPtr web_view() const { return m_web; }
    const std::string& link() const { return m_link; }
    void onSystemEvent(const platform::Event& event) override;

  protected:
    // Takes the link from the change's params; a rebuild of the same page
    // (a rotation), which passes none, keeps it.
    void prepare(const platform::Json& params) override;
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::pelun; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;

  private:
    // Leaves for the calendar 100 ms later without a page.
    void back_to_calendar_soon();

    std::string m_link;
    platform::native::WebViewPtr m_web;
    platform::network::RequestId m_check = 0;
    // Guards the connectivity answer: renewed when the page is removed.
    platform::Liveness m_shown;
};

} // namespace community
