/*
 * The statistics sharing screen and the statistics upload (see sharestats.h).
 */
#include "users/sharestats.h"

#include "app/state.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/prefs.h"
#include "core/state.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "ui/kit.h"

#include <algorithm>

namespace users {

using namespace platform;
using l10n::lg;

bool share_statistics(Research research) {
    core::BackupFileModule* module = core::backup_file_module();
    if (!module)
        return false;
    // A plain statistics upload goes out under an installation id made for
    // it alone, in its file and in its header alike, so that it cannot be
    // joined to another upload or to the device's other requests. The
    // research upload keeps the device's id: the partner's page was opened
    // with it, and the study joins the upload to the user who agreed there.
    const std::string installation_id = research == Research::yes
                                            ? core::db_getvaluepref(0, core::keys::rnd_id, "")
                                            : core::make_installation_id();
    if (!module->create_dbxml("noprivatedata", installation_id)) {
        // A write that failed left no file; make sure of it, so that an
        // older full backup cannot go out as the anonymous one.
        // Nothing goes out either way, and the next share writes the file anew.
        (void)platform::remove_file(core::k_backup_mail_file, Folder::Documents);
        return false;
    }
    if (!core::fileexists(core::k_backup_mail_file))
        return false;
    core::backup_globals().withoutalertswz = 0;
    core::globals().gocambridge = research == Research::yes ? 1 : 0;
    core::uploadPelunBackup(core::k_backup_mail_file, core::upload_path(core::UploadPath::sharestat),
                            installation_id);
    return true;
}

std::string ShareStatsScene::title() const {
    return lg("lg_shs_header");
}

std::string ShareStatsScene::title_icon() const {
    return ui::theme50_folder() + "list_shareanonym.png";
}

void ShareStatsScene::build(Group& view, const Json&) {
    core::globals().gocambridge = 0;
    const double cx = ui::min_vis_x() + ui::visible_width() / 2;
    const double w = ui::visible_width() - 80;

    TextOptions o;
    o.text = lg("lg_shs_youagree");
    o.font = app::state().systemFontBold;
    o.fontSize = 28 * font_resize();
    o.width = w;
    o.align = l10n::mirrored_layout() ? TextAlign::right : TextAlign::left;
    TextPtr t = Display::newText(&view, o);
    // The category colour on the modern page; the classic looks keep their
    // category colour for the light text of dark bars, so there the page
    // text colour is the one that can be read.
    const Rgba c = text_colour();
    t->setTextColor(c.r, c.g, c.b, c.a);
    t->anchorY = 0;
    t->x = cx;
    t->y = 150;
    t->name = "explanation";

    const double button_y = std::max(t->y + t->height() + 90, 420.0);
    add_button(
        view, lg("lg_shs_sharedata"), cx, button_y, std::min(560.0, w), 90, [this] { share(); }, "share");
}

void ShareStatsScene::share() {
    // Every press sends another upload; its answer is shown wherever the
    // user is by then.
    after(1, [] { share_statistics(Research::no); });
}

} // namespace users
