/*
 * The help-translate page `pelun-translate`: the app's server page that
 * invites users to help translate the app, shown in a web pop-up below the
 * screen's own title bar. A plain request for the same address checks the
 * connection and tells the user when there is none.
 */
#pragma once

#include "app/scene.h"
#include "core/scenes.h"

#include <string>

namespace l10n {

class TranslateScene : public app::Scene {
  public:
    // The page address of this visit (made once per build).
    const std::string& page_url() const { return m_url; }

    void onSystemEvent(const platform::Event& event) override;

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    void on_remove(app::RemoveReason reason) override;
    // The page keeps its place and size when the screen changes size.
    bool rebuilds_on_resize() const override { return false; }

  private:
    std::string m_url;
};

// The address of the help-translate page for a moment in time: the app's
// server, its redirect page and the code 6, with the time in whole seconds
// that makes each address unique.
std::string help_translate_url(double epoch_seconds);

} // namespace l10n
