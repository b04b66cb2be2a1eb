/*
 * The day photo (see photo.h).
 */
#include "day/photo.h"

#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/text.h"
#include "core/theme.h"
#include "day/storagepermissionchecker.h"
#include "l10n/languages.h"
#include "platform/device/files.h"
#include "platform/device/profile.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "ui/button.h"
#include "ui/kit.h"

#include <algorithm>
#include <filesystem>

namespace day {

using namespace platform;
using l10n::lg;

namespace {

constexpr double k_canvas_w = 768, k_canvas_h = 1024;
constexpr double k_button_size = 150;

void no_photo_alert() {
    native::showAlert(lg("lg_cp_pelun"), lg("lg_cp_nophoto"), {"OK"});
}

} // namespace

std::string dayphoto_file(const std::string& day) {
    return "Images/dphoto-" + day + ".jpg";
}

PixelSize stored_photo_size(double w, double h, int screen_w, int screen_h) {
    if (!(w > 0 && h > 0 && screen_w > 0 && screen_h > 0))
        return {};
    // Canvas units per screen pixel, across and down.
    const double x = k_canvas_w / screen_w, y = k_canvas_h / screen_h;
    if (h * y >= w * x) {
        const double height = k_canvas_h * x / y;
        return {height * w / h, height};
    }
    const double width = k_canvas_w * y / x;
    return {width, width * h / w};
}

double shown_photo_factor(double w, double h) {
    if (!(w > 0 && h > 0))
        return 0;
    return std::min(k_canvas_w / w, k_canvas_h / h) / 1.2;
}

PhotoScene::ResumeStep PhotoScene::resume_step(bool lock_rule, bool passcode_set, int photosuspend) {
    if (lock_rule)
        return ResumeStep::lock;
    if (passcode_set && photosuspend != 1)
        return ResumeStep::rebuild;
    return ResumeStep::keep;
}

std::string PhotoScene::title() const {
    return lg("lg_photo");
}

std::string PhotoScene::title_icon() const {
    return ui::theme50_folder() + "photo.png";
}

void PhotoScene::build_editor(Group& view) {
    app::state().photosuspend = 0;
    m_photo.reset();
    m_notice.reset();
    if (core::fileexists(photo_file()))
        show_photo(view);
    else
        show_choice(view);
    show_notice(view);
}

void PhotoScene::show_photo(Group& view) {
    const DisplayMetrics& m = Display::metrics();
    m_photo = Display::newImage(&view, photo_file(), Folder::Documents);
    m_photo->name = "photo";
    // The photo keeps its size in screen pixels whatever the screen's
    // density; the stretched canvas is undone across and down.
    const double factor = shown_photo_factor(m_photo->width(), m_photo->height());
    m_photo->xScale = factor / m.xScale();
    m_photo->yScale = factor / m.yScale();
    m_photo->x = m.contentWidth / 2;
    m_photo->y = m.contentHeight / 2;
}

ObjectPtr PhotoScene::add_button(Group& view, const std::string& classic, const std::string& flat, double x,
                                 double y, std::function<void()> action) {
    if (ui::is_theme50()) {
        ImagePtr image = Display::newImageRect(&view, ui::theme50_folder() + flat, Folder::Resource,
                                               k_button_size, k_button_size);
        ui::fill_with(*image, ui::derir().generalImage);
        image->x = x;
        image->y = y;
        image->addTouchListener([action](const TouchEvent& e) {
            if (e.phase == TouchPhase::ended)
                action();
            return true;
        });
        return image;
    }
    ui::ButtonOptions options;
    options.parent = &view;
    options.defaultFile = "graphics/theme0/" + classic;
    options.width = options.height = k_button_size;
    options.onRelease = [action](const TouchEvent&) {
        action();
        return true;
    };
    GroupPtr button = ui::newImageButton(options);
    button->x = x;
    button->y = y;
    return button;
}

void PhotoScene::show_choice(Group& view) {
    const double y = ui::min_vis_y() + ui::visible_height() * 0.4;
    // Android opens its camera from the library's own picker, so it gets
    // the library button alone, in the middle.
    if (app::state().whatplatform == "Android") {
        add_button(view, "plibrary.png", "photo.png", 384, y, [this] { choose_library(); })->name = "library";
        return;
    }
    add_button(view, "plibrary.png", "photo.png", 384 - 120, y, [this] { choose_library(); })->name =
        "library";
    add_button(view, "pcamera.png", "pcamera.png", 384 + 120, y, [this] { take_photo(); })->name = "camera";
}

void PhotoScene::show_notice(Group& view) {
    TextOptions o;
    o.text = lg("lg_photo_no_bu");
    o.width = ui::visible_width() * 0.95;
    o.fontSize = 26 * font_resize();
    o.align = TextAlign::left;
    m_notice = Display::newText(&view, o);
    const Rgba colour =
        ui::is_theme50() ? ui::rgba(core::theme().listtextcolorDerir, ui::rgba(core::theme().listtextcolor))
                         : ui::rgba(core::theme().listtextcolor);
    m_notice->setTextColor(colour.r, colour.g, colour.b, colour.a);
    m_notice->name = "notice";
    m_notice->x = ui::min_vis_x() + ui::visible_width() / 2;
    m_notice->y = ui::min_vis_y() + ui::visible_height() * 0.66;
    if (m_photo) {
        const double photo_bottom = m_photo->contentBounds().yMax;
        const double top = m_notice->y - m_notice->height() / 2;
        if (top < photo_bottom + 20)
            m_notice->y = photo_bottom + 20 + m_notice->height() / 2;
    }
}

void PhotoScene::choose_library() {
    // iOS asks for the library on its own; elsewhere the storage permission
    // comes first, and the library opens only once it is granted.
    if (is_ios() || storagePermissionChecker::check()) {
        open_library();
        return;
    }
    // The answer counts only for the build that asked, while it stands.
    storagePermissionChecker::showPhotoPopup(while_alive([this, build = builds()] {
        if (view() && builds() == build)
            open_library();
    }));
}

void PhotoScene::open_library() {
    (void)core::createimagefolder(); // without it the photo's own write fails, and that is told
    if (!has_photo_source(PhotoSource::library)) {
        no_photo_alert();
        return;
    }
    open_picker(PhotoSource::library);
}

void PhotoScene::take_photo() {
    // The folder is made before the camera opens, so the very first photo
    // of a fresh installation has a place to go; without it the photo's own
    // write fails, and that is told.
    (void)core::createimagefolder();
    if (!has_photo_source(PhotoSource::camera)) {
        no_photo_alert();
        return;
    }
    open_picker(PhotoSource::camera);
}

void PhotoScene::open_picker(PhotoSource source) {
    app::state().photosuspend = 1;
    const int picker = ++m_pickers;
    const bool opened = show_photo_picker(source, while_alive([this, picker](const Event& e) {
                                              if (m_pending == picker)
                                                  photo_arrived(e);
                                              return true;
                                          }));
    if (opened) {
        m_pending = picker;
    } else {
        app::state().photosuspend = 0;
        log_line("photo", "the photo picker could not be opened");
    }
}

void PhotoScene::photo_arrived(const Event& event) {
    m_pending = 0;
    auto it = event.data.find("completed");
    if (it == event.data.end() || !it->is_boolean() || !it->get<bool>())
        return; // cancelled: the flag is cleared at the next resume or when the screen is left
    const std::string picked = event.text("file");
    if (!save_photo(picked, event.number("width"), event.number("height"))) {
        // A damaged or unreadable picture, or one that could not be stored:
        // the user hears of it instead of finding the choice again unexplained.
        log_line("photo", "the photo could not be saved");
        native::showAlert(lg("lg_cp_pelun"),
                          "The photo could not be read or saved. Please choose another one.", {"OK"});
    }
    std::error_code ec;
    std::filesystem::remove(picked, ec);
    app::state().photosuspend = 0;
    if (m_away) {
        // The app is still in the background: the resume decides what is
        // shown, and the screen stays to hear it.
        m_saved_while_away = true;
        return;
    }
    removeall();
    Runtime::get().perform_with_delay(
        100, while_alive([](const Event&) { app::director().changeScene(core::scenes::photo); }));
}

bool PhotoScene::save_photo(const std::string& picked, double w, double h) {
    Group* parent = view().get();
    if (picked.empty() || !parent)
        return false;
    // The picker hands over a copy in the temporary folder by its full path;
    // images are loaded by their name in a folder.
    const std::filesystem::path name =
        std::filesystem::path(picked).lexically_relative(path_for_file("", Folder::Temporary));
    if (name.empty() || *name.begin() == "..")
        return false;
    ImagePtr image = Display::newImage(parent, name.string(), Folder::Temporary);
    if (!image || image->missing()) {
        if (image)
            image->removeSelf();
        return false;
    }
    if (!(w > 0 && h > 0)) {
        w = image->width();
        h = image->height();
    }
    const DisplayMetrics& m = Display::metrics();
    const PixelSize size = stored_photo_size(w, h, m.pixelWidth, m.pixelHeight);
    image->xScale = size.width / image->width() / m.xScale();
    image->yScale = size.height / image->height() / m.yScale();
    image->x = ui::min_vis_x() + ui::visible_width() / 2;
    image->y = ui::min_vis_y() + ui::visible_height() / 2;
    // The write replaces the day's file only once the new one is complete,
    // so a failed write leaves no half file under the day's name; the photo
    // and its folder are the user's alone.
    const std::string path = path_for_file(photo_file(), Folder::Documents);
    const bool ok = !path.empty() && write_image(render_object(*image), path, ImageFormat::jpeg);
    image->removeSelf();
    return ok;
}

void PhotoScene::trashBtnRelease() {
    core::audiotap();
    // The screen is built again either way and shows the photo that stays.
    if (const FileResult removed = remove_file(photo_file(), Folder::Documents); !removed)
        core::tell_not_saved(removed);
    removeall();
    app::change_scene_soon(core::scenes::photo);
}

void PhotoScene::onSystemEvent(const Event& event) {
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        m_away = true;
        app::shell_host().dowhenappexit();
        return;
    }
    if (type != "applicationResume")
        return;
    m_away = false;
    const bool lock = app::shell_host().shouldShowPasswordScreen(scene_name());
    const bool passcode = !core::db_getvaluepref(0, core::keys::pw, "").empty();
    ResumeStep step = resume_step(lock, passcode, app::state().photosuspend);
    if (step == ResumeStep::keep && m_saved_while_away)
        step = ResumeStep::rebuild;
    m_saved_while_away = false;
    // The flag covers one resume only: the next one is judged normally.
    app::state().photosuspend = 0;
    if (step == ResumeStep::lock) {
        // A photo that the picker hands back behind the lock is not taken.
        m_pending = 0;
        remove_listeners();
        app::director().changeScene(core::scenes::getpassword);
    } else if (step == ResumeStep::rebuild) {
        removeall();
        app::change_scene_soon(core::scenes::photo);
    }
}

void PhotoScene::on_remove(app::RemoveReason reason) {
    if (reason != app::RemoveReason::comefromsuspend) {
        app::state().photosuspend = 0;
    }
    m_photo.reset();
    m_notice.reset();
}

} // namespace day
