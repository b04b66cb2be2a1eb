/*
 * The own-server backup screen (see backup_pelun.h).
 */
#include "backup/screens/backup_pelun.h"

#include "app/director.h"
#include "app/services.h"
#include "app/state.h"
#include "backup/screens/account.h"
#include "backup/screens/backup_setsync.h"
#include "backup/screens/look.h"
#include "backup/screens/screens.h"
#include "core/backup_transport.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/shell_link.h"
#include "core/state.h"
#include "core/text.h"
#include "core/value.h"
#include "l10n/languages.h"
#include "platform/native/native.h"
#include "platform/net/http.h"
#include "ui/kit.h"

#include <algorithm>

namespace backup::screens {

using namespace platform;
using l10n::lg;

namespace {

constexpr const char* k_recovery_path = "/!uploaduserdata/recover-backupid.php";

void alert(const std::string& title, const std::string& message) {
    native::showAlert(title, message, {lg("lg_ok")});
}

// The answer of the recovery request, shown whether or not the screen is
// still there: it only tells the user what the server did.
void show_recovery_answer(const std::string& address, const Event& e) {
    const std::string title = lg("lg_backup_idrecover");
    if (e.data.value("isError", false)) {
        alert(title, e.text("errorMessage").empty() ? e.text("response") : e.text("errorMessage"));
        return;
    }
    const std::string answer = e.text("response");
    if (answer == "OK")
        alert(title, lg("lg_backup_idsendto") + "\n" + address + "\n\n" + lg("lg_backup_idcheckspam"));
    else
        alert(title, answer);
}

} // namespace

std::string BackupPelunScene::title() const {
    return lg("lg_p_backuppelun");
}

std::string BackupPelunScene::autobackup_state_text(const std::string& aub_m, const std::string& aus,
                                                    const std::string& badays) {
    if (core::to_number(aub_m).value_or(0) != 1)
        return lg("lg_badr_disabled");
    if (core::to_number(aus).value_or(0) == 1)
        return "= " + lg("lg_ab_autosync");
    const double days = core::to_number(badays).value_or(10);
    if (days >= 1)
        return core::lgformat(lg("lg_badr_everydays"), core::numbersToLang(core::number_text(days)));
    if (days == 0)
        return lg("lg_badr_everyexit");
    return lg("lg_badr_disabled");
}

void BackupPelunScene::build(Group& view, const Json& params) {
    core::remove_backupfiles();
    // A screen that changes to itself keeps its module: the old fields go.
    drop_field(m_email);
    drop_field(m_id);
    const bool rtl = l10n::mirrored_layout();
    const double left = ui::min_vis_x() + 70;
    const double right = ui::min_vis_x() + ui::visible_width() - 70;
    const double width = right - left;
    const double centre = (left + right) / 2;
    const double top = ui::min_vis_y() + 130;
    const double size = 28 * font_resize();

    // The account fields.
    // A label stands centred 25 units above its field; a tall one (Arabic
    // glyphs with a large text factor) moves up to end above the field.
    const auto label = [&](const std::string& text, double y, const char* name) {
        TextPtr t = add_text(view, text, rtl ? right : left, y, size, rtl ? 1 : 0, 0, true);
        t->y = std::min(y, y + 22 - t->height() / 2);
        t->name = name;
    };
    label(lg("lg_email"), top, "email label");
    m_email = add_field(left, top + 25, width, 70, core::db_getvaluepref(0, core::keys::pelbem, ""), 40);
    m_email->maxLength = ui::k_address_length;
    label(lg("lg_backupid"), top + 130, "backup id label");
    std::string id;
    if (!params.value("emptyBackupId", false))
        id = stored_or_new_backup_id();
    m_id = add_field(left, top + 155, width, 70, id, 40);
    m_id->maxLength = ui::k_backup_id_length;

    // The recovery link.
    ButtonLook link;
    link.width = width;
    link.height = 52;
    link.font_size = 24 * font_resize();
    GroupPtr recovery = action_button(view, text_or("lg_forgot_bid", "I've forgotten my Backup-ID"), centre,
                                      top + 265, link, [this] { recovery_pressed(); });
    recovery->name = "recovery";

    // The three actions stand at the bottom of the screen.
    // The banner keeps the bottom of the screen.
    ButtonLook look;
    look.width = width;
    look.height = 84;
    look.font_size = 32 * font_resize();
    const double bottom = Display::metrics().contentHeight - app::state().bannerHeight - 15;
    const double autobackup_y = bottom - 50;
    const double restore_y = autobackup_y - 50 - 14 - 42;
    const double upload_y = restore_y - 84 - 14;

    // The information text fills the room between the link and the actions;
    // a longer text in another language gets a smaller font and wraps anew
    // in the whole width, so that it keeps that width rather than shrinking
    // to a narrow block.
    const std::string info_text = lg("lg_bamy_info");
    const double info_top = top + 305;
    const double room = upload_y - 42 - 15 - info_top;
    auto info_in = [&](double font) {
        TextPtr t = add_text(view, info_text, rtl ? right : left, info_top, font, rtl ? 1 : 0, width);
        t->anchorY = 0;
        t->y = info_top;
        t->name = "info";
        return t;
    };
    double info_size = 24 * font_resize();
    TextPtr info = info_in(info_size);
    // The font shrinks in small steps down to two thirds; a text still too
    // tall then is scaled down whole.
    const double least = info_size * 2 / 3;
    while (room > 0 && info->height() > room && info_size * 0.95 >= least) {
        info_size *= 0.95;
        info->removeSelf();
        info = info_in(info_size);
    }
    if (info->height() > room && info->height() > 0 && room > 0)
        info->xScale = info->yScale = room / info->height();

    look.icon = "graphics/theme0/backup_tocloud.png";
    action_button(view, lg("lg_badr_upload"), centre, upload_y, look, [this] { upload_pressed(); })->name =
        "upload";
    look.icon = "graphics/theme0/backup_tomobile.png";
    action_button(view, lg("lg_badr_restore"), centre, restore_y, look, [this] { restore_pressed(); })->name =
        "restore";

    const std::string aus = core::db_getvaluepref(0, core::keys::aus, "0");
    const std::string aub_m = core::db_getvaluepref(0, core::keys::aub_m, "0");
    const std::string badays = core::db_getvaluepref(0, core::keys::badays, "10");
    core::Prefs& p = core::prefs();
    p.autosync = static_cast<int>(core::to_number(aus).value_or(0));
    p.autobackup_pelun = static_cast<int>(core::to_number(aub_m).value_or(0));
    m_autobackup_state = autobackup_state_text(aub_m, aus, badays);
    look.icon.clear();
    look.height = 100;
    look.font_size = 28 * font_resize();
    action_button(view, lg("lg_badr_autoback") + "\n" + m_autobackup_state, centre, autobackup_y, look,
                  [this] { autobackup_pressed(); })
        ->name = "autobackup";

    // A tap on the background ends text entry.
    if (view.numChildren() > 0)
        view.child(1)->addTouchListener([](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                native::setKeyboardFocus(nullptr);
            return true;
        });
}

BackupPelunScene::~BackupPelunScene() {
    // A restore may end in another scene without this screen's removeall;
    // its native fields must not stay in front of that scene.
    drop_field(m_email);
    drop_field(m_id);
}

void BackupPelunScene::on_remove(app::RemoveReason) {
    drop_field(m_email);
    drop_field(m_id);
    native::setKeyboardFocus(nullptr);
    core::remove_backupfiles();
}

void BackupPelunScene::show_fields(bool visible) {
    for (auto* field : {&m_email, &m_id})
        if (*field)
            (*field)->isVisible = visible;
}

bool BackupPelunScene::checkfielddata(FieldMode mode, Purpose purpose) {
    bool refused = false;
    const std::string email = m_email ? m_email->text() : std::string();
    if (valid_email(email)) {
        native::setKeyboardFocus(nullptr);
        if (!core::db_insertpref(0, core::keys::pelbem, email))
            core::tell_not_saved();
    } else if (mode == FieldMode::back && email.empty()) {
        // Leaving without an address is allowed.
    } else if (email.empty()) {
        refused = true;
        native::showAlert(
            lg("lg_error"),
            purpose == Purpose::recovery
                ? text_or("lg_no_email_recovery", "To recover your Backup-ID please enter an email address.")
                : text_or("lg_no_email", "Please enter a valid email address"),
            {lg("lg_ok")});
    } else {
        refused = true;
        native::showAlert(lg("lg_pwr_notvalid"), lg("lg_pw_tryagain"), {lg("lg_ok")});
    }

    if (purpose == Purpose::all) {
        const std::string id = m_id ? m_id->text() : std::string();
        if (valid_backup_id(id)) {
            native::setKeyboardFocus(nullptr);
            if (!core::db_insertpref(0, core::keys::pelbid, id))
                core::tell_not_saved();
        } else if (mode == FieldMode::back && id.empty()) {
            // Nothing to store.
        } else {
            refused = true;
            native::showAlert(lg("lg_pwr_bidshort"), lg("lg_pw_tryagain"), {lg("lg_ok")});
        }
    }

    if (!refused && mode == FieldMode::back)
        gotoscene(core::scenes::prefs);
    return !refused;
}

void BackupPelunScene::backBtnRelease() {
    if (restoring())
        return;
    checkfielddata(FieldMode::back);
}

void BackupPelunScene::recovery_pressed() {
    if (!checkfielddata(FieldMode::plain, Purpose::recovery))
        return;
    const std::string address = m_email ? m_email->text() : std::string();
    after(1, [address] {
        if (app::state().isSimulator)
            return;
        network::RequestParams params;
        params.headers = {{"Content-Type", "text/plain"}, {"eMail", address}};
        // The account's address goes to the app's server only.
        params.redirects = network::Redirects::none;
        network::request(
            network::server_base_url() + k_recovery_path, "GET",
            [address](const Event& e) {
                if (e.text("phase") == "ended" || e.data.value("isError", false))
                    show_recovery_answer(address, e);
            },
            std::move(params));
    });
}

void BackupPelunScene::upload_pressed() {
    if (restoring())
        return;
    if (app::state().isSimulator)
        if (!core::db_insertpref(0, core::keys::tm_bu, "0"))
            core::tell_not_saved();
    if (core::db_getvaluepref(0, core::keys::tm_bu, "0") == "1") {
        upload_after_consent();
        return;
    }
    // The native fields would stand in front of the pop-up.
    show_fields(false);
    native::setKeyboardFocus(nullptr);
    host().termsPopupBackupCommunity_show("backup", while_alive([this](bool accepted) {
                                              show_fields(true);
                                              if (accepted)
                                                  upload_after_consent();
                                          }),
                                          std::nullopt, true);
}

void BackupPelunScene::upload_after_consent() {
    if (checkfielddata(FieldMode::plain))
        confirm_and_upload();
}

void BackupPelunScene::restore_pressed() {
    if (!restoring() && checkfielddata(FieldMode::plain))
        start_server_restore();
}

void BackupPelunScene::autobackup_pressed() {
    if (restoring() || !checkfielddata(FieldMode::plain))
        return;
    removeall();
    Runtime::get().perform_with_delay(1, [](const Event&) {
        app::director().changeScene(open_backup_setsync(core::scenes::backup_pelun));
    });
}

} // namespace backup::screens
