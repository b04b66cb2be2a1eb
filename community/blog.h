/*
 * The subscriber blog `pelun-blog`: the subscriber page that ships with the
 * app ("www/blog.html") in the web pop-up, under a classic title bar with a
 * back button and an unsubscribe button, for users who signed up for the
 * newsletter. The page closes its pop-up by navigating to "engine:close".
 * Unsubscribing cancels the newsletter on the app's server; only a
 * confirmed cancellation changes the stored subscription. Back and a
 * successful unsubscribe return to the screen the blog was opened from.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"
#include "platform/native/webview.h"

#include <optional>
#include <string>

namespace community {

inline constexpr const char* k_blog_page = "www/blog.html";

class BlogScene : public app::Scene {
  public:
    // The pop-up lies outside the view: a scene that the scene manager drops
    // without its ways out takes it along.
    ~BlogScene() override;

    platform::GroupPtr unsubscribe_button() const { return m_unsubscribe; }
    void unsubscribe_pressed();
    void backBtnRelease() override;
    bool onKeyEvent(const platform::Event& event) override;
    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    void on_remove(app::RemoveReason reason) override;
    // The page is not rebuilt on a size change.
    bool rebuilds_on_resize() const override { return false; }

  private:
    // The classic title bar and the unsubscribe button on it.
    void add_bars(platform::Group& view);
    void leave();

    platform::GroupPtr m_unsubscribe;
    std::weak_ptr<platform::native::WebView> m_popup;
    void close_popup();
    std::string m_back_to = core::scenes::pelun;
};

} // namespace community
