/*
 * The welcome screen `pelun-welcome`, shown while the first start is
 * pending. It asks one question: restore a backup from the app's server
 * (the own-server backup screen does the restore), or begin as a new user
 * (the first-start help page comes next). It writes nothing to storage.
 */
#pragma once

#include "app/scene.h"
#include "platform/display/display.h"

#include <string>

namespace community {

class WelcomeScene : public app::Scene {
  public:
    // The two choices, as a tap on their buttons makes them.
    void choose_restore();
    void choose_new_user();

    // What the tests look at.
    platform::GroupPtr restore_button() const { return m_restore; }
    platform::GroupPtr new_user_button() const { return m_new_user; }

    // Back-key mode registers a key listener that takes no key, so the
    // Android back key goes on to the system.
    bool onKeyEvent(const platform::Event&) override { return false; }

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    // The title sits on a plate without a back arrow; the base draws no bar.
    std::string title() const override { return {}; }

  private:
    // Leaves at once for the named screen.
    void leave_for(const app::SceneChange& change);

    platform::GroupPtr m_restore;
    platform::GroupPtr m_new_user;
};

// One of the welcome's big buttons: a rounded rectangle in the confirm
// colour with its bold label, centred at (x, y). The group's children are
// the rectangle and the label.
platform::GroupPtr make_choice_button(platform::Group& parent, const std::string& label, double x, double y,
                                      double font_resize);

} // namespace community
