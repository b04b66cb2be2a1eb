/*
 * The statistics sharing `pelun-sharestats`: an explanation and one
 * button; each press writes the diary in its anonymous form (no notes, no
 * comments, no account of any kind, the users named by number, an
 * installation id of its own) and uploads it to the app's server for
 * statistics.
 * The research partner page makes the same upload marked as research.
 * The settings hub opens the screen and the back ways return there.
 */
#pragma once

#include "core/scenes.h"
#include "users/userscene.h"

namespace users {

// The statistics upload: writes the anonymous backup file and sends it,
// with `gocambridge` set to research (1 for a research upload, 0 plain).
// A plain upload names an installation id made for it alone; a research
// upload names the device's, as the partner's page got it.
// False when no file could be written, and then nothing is sent: an older
// file (a full backup) is never sent in its place.
enum class Research { no, yes };
bool share_statistics(Research research);

class ShareStatsScene : public UserScene {
  public:
    // The share button.
    void share();

  protected:
    void build(platform::Group& view, const platform::Json& params) override;
    std::string title() const override;
    std::string title_icon() const override;
    std::string parent_scene() const override { return core::scenes::prefs; }
    std::string menu_scene() const override { return core::scenes::prefs; }
    bool rebuilds_on_resize() const override { return false; }
};

} // namespace users
