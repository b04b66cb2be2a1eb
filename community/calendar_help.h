/*
 * The help page `pelun-helpscreen`, opened from the calendar's help button:
 * a title bar with a back button over one web view that shows the help
 * pages of the app's server. Every way out leads back to the calendar.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/webview.h"

#include <string>

namespace community {

inline constexpr const char* k_redirect_path = "/!extras/redirectforpelun.php";

class HelpScreenScene : public app::Scene {
  public:
    platform::native::WebViewPtr web_view() const { return m_web; }
    void onSystemEvent(const platform::Event& event) override;

    // The page address at that time: redirect 19 with the time, so that no
    // cached copy is used.
    static std::string page_url(double now);

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string parent_scene() const override { return core::scenes::pelun; }
    // The menu key, too, leads back to the calendar here.
    std::string menu_scene() const override { return core::scenes::pelun; }
    void on_remove(app::RemoveReason reason) override;

  private:
    platform::native::WebViewPtr m_web;
};

} // namespace community
