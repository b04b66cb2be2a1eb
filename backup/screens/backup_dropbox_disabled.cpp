/*
 * The Dropbox unavailable screen `pelun-backup-dropbox-disabled` (see
 * dropbox_screens.h): a title and two centred paragraphs, the second
 * pointing to the own-server backup. It also registers the Dropbox screens, so that their names
 * lead here while the Dropbox client is not loaded.
 */
#include "app/director.h"
#include "backup/screens/dropbox_screens.h"
#include "backup/screens/look.h"
#include "core/scenes.h"
#include "l10n/languages.h"
#include "ui/kit.h"

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

// A Dropbox screen while the client is loaded, else the unavailable screen
// under the same name: nothing of the feature runs without its client.
template <typename T> void register_dropbox_scene(const std::string& name) {
    app::register_module(name, []() -> std::unique_ptr<app::SceneModule> {
        if (dropbox())
            return std::make_unique<T>();
        return std::make_unique<BackupDropboxDisabledScene>();
    });
}

} // namespace

void install_dropbox_screens() {
    register_dropbox_scene<BackupDropboxScene>(core::scenes::backup_dropbox);
    register_dropbox_scene<BackupDropboxSelectfileScene>(core::scenes::backup_dropbox_selectfile);
    register_dropbox_scene<BackupDropboxPhotosScene>(core::scenes::backup_dropbox_photos);
    register_dropbox_scene<DropboxSetsyncScene>(core::scenes::dropbox_setsync);
    app::register_scene<BackupDropboxDisabledScene>(core::scenes::backup_dropbox_disabled);
}

std::string BackupDropboxDisabledScene::title() const {
    return lg("lg_dropbox_disabled");
}

void BackupDropboxDisabledScene::build(Group& view, const Json&) {
    const double centre = ui::min_vis_x() + ui::visible_width() / 2;
    const double width = ui::visible_width() - 100;
    TextPtr first = add_text(view, lg("lg_dropbox_disabled_body_1"), centre, ui::min_vis_y() + 200,
                             32 * font_resize(), 0.5, width, true);
    first->anchorY = 0;
    first->name = "body 1";
    // The two texts are the halves of one sentence around the name of the
    // own-server backup ("Please use the ... to keep your data safe."); one
    // half alone reads as a broken sentence, so both are shown, on every
    // platform.
    const std::string advice =
        lg("lg_dropbox_disabled_body_2a") + lg("lg_p_backuppelun") + lg("lg_dropbox_disabled_body_2b");
    TextPtr second =
        add_text(view, advice, centre, first->y + first->height() + 30, 30 * font_resize(), 0.5, width);
    second->anchorY = 0;
    second->name = "body 2";
}

} // namespace backup::screens
