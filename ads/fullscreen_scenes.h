/*
 * The full-screen web surfaces that the month calendar opens instead of, or
 * as, an interstitial ad: the house ad `pelun-fullscreenad` (page 7 of the
 * app server's redirect page, in a web pop-up), the server's full-screen ad
 * `pelun-adphp-full` (page 10, in an embedded web view, left by its back
 * button only after a 10-second countdown) and the frame `pelun-applovin-full`
 * around the web-view AppLovin client's interstitial, with its 15-second
 * counter. Each returns to the month calendar `pelun`; the menu key of the
 * two with a counter leads to the settings hub.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/webview.h"

#include <string>

namespace ads {

// The redirect page of the app's server for a page number, with the query
// keys in the order each surface sends them.
enum class WithAppVersion { no, yes };
std::string redirect_url(int rd, WithAppVersion av);

// The common frame: dark background, navigation bar and back button.
class AdFrameScene : public app::Scene {
  public:
    platform::ImagePtr back_button() const { return m_back; }
    platform::TextPtr counter_text() const { return m_counter; }

  protected:
    void build_frame(platform::Group& view);
    void onSystemEvent(const platform::Event& event) override;
    platform::ImagePtr m_back;
    platform::TextPtr m_counter;
};

class FullscreenAdScene : public AdFrameScene {
  public:
    ~FullscreenAdScene() override;
    platform::native::WebViewPtr popup() const { return m_popup; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    std::string menu_scene() const override { return core::scenes::pelun; }

  private:
    bool on_navigation(const platform::Event& event);
    platform::native::WebViewPtr m_popup;
    bool m_popup_closed_itself = false;
};

class AdPhpFullScene : public AdFrameScene {
  public:
    ~AdPhpFullScene() override;
    void backBtnRelease() override;
    platform::native::WebViewPtr web_view() const { return m_web; }
    bool counting() const { return m_frame_listener != 0; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void stop();
    bool on_navigation(const platform::Event& event);
    platform::native::WebViewPtr m_web;
    double m_start = 0;
    platform::ListenerId m_frame_listener = 0;
};

class ApplovinFullScene : public AdFrameScene {
  public:
    ~ApplovinFullScene() override;
    void backBtnRelease() override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;

  private:
    void stop();
    double m_start = 0;
    platform::ListenerId m_frame_listener = 0;
};

// Registers the three scenes with the scene manager under their names.
void register_ad_scenes();

} // namespace ads
