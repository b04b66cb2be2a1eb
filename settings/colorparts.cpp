/*
 * The colour parts of the individual theme (see colorparts.h).
 */
#include "settings/colorparts.h"

#include "app/services.h"
#include "app/state.h"
#include "core/db.h"
#include "core/fileops.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "platform/device/files.h"
#include "platform/device/photos.h"
#include "platform/native/native.h"
#include "platform/render/render.h"
#include "platform/runtime/runtime.h"
#include "settings/listrows.h"
#include "settings/look.h"
#include "settings/themestate.h"
#include "ui/kit.h"
#include "ui/tableview.h"

#include <algorithm>
#include <filesystem>

namespace settings {

using namespace platform;
using l10n::lg;

namespace {

// Everything in a row is centred on half this height, at y = 50.
constexpr double k_row_height = 100;
// The design canvas that save_wallpaper() stretches a photo to.
constexpr double k_canvas_w = 768, k_canvas_h = 1024;
constexpr double k_preview_size = 64;

} // namespace

std::string ColorPartsScene::title() const {
    return lg("lg_cp_colorparts");
}

// m_data must be complete before the list is made: the list's records carry only title, category
// and id, and build_row() and choose_row() look the part up in m_data by that id.
void ColorPartsScene::build(Group& view, const Json&) {
    ui::kit().font_resize = font_resize();
    const auto& labels = l10n::option_lists().colorPart;
    const std::string header = lg("lg_cp_colorparts");
    // A second build on the same object would otherwise append the eleven rows again under the
    // same ids.
    m_data.clear();
    // The id is one above the part: part 0, the wallpaper, has id 1 and part 10 has id 11. Taking
    // one for the other would open the neighbouring colour.
    for (int part = 0; part <= 10; ++part)
        m_data.push_back(Row{part, l10n::option_entry(labels, part), part + 1});
    // The list is given a pointer to this vector, not a copy, so it is a member and not a local of
    // build().
    m_order = {header};

    std::vector<Json> data;
    for (const Row& r : m_data)
        data.push_back({{"title", r.title}, {"category", header}, {"id", r.id}});
    // The modern look shows the list without its one header.
    m_list = add_settings_list(
        view, std::move(data), &m_order, [this](const TouchEvent& e) { return listButtonRelease(e); },
        [this](const Json& row) { return build_row(row); }, modern());
    add_banner_strip(view);
    add_preview_button(view, [this] { preview(); });
}

ObjectPtr ColorPartsScene::build_row(const Json& record) {
    const bool rtl = l10n::mirrored_layout();
    const double w = ui::visible_width();
    // A record without an id gives 0, which no row has; it then ends in the empty group below
    // instead of a null object.
    const int id = record.value("id", 0);
    GroupPtr group = Display::newGroup();
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (it == m_data.end())
        return group;
    const Row& row = *it;
    const double preview_x = rtl ? w - 70 : 70;
    const double y = k_row_height / 2;

    // Under the part's colour the calendar's own background shows, as the
    // calendar shows it; the wallpaper row shows the wallpaper instead.
    const bool wallpaper = row.part == 0 && core::fileexists(k_wallpaper_file);
    // The preview is square on the screen, whatever the screen's shape.
    const double side_w = k_preview_size, side_h = k_preview_size * ui::unstretch_scale();
    ImagePtr under =
        wallpaper ? Display::newImageRect(group.get(), k_wallpaper_file, Folder::Documents, side_w, side_h)
                  : Display::newImageRect(group.get(), "graphics/theme0/bg_pelun.jpg", Folder::Resource,
                                          side_w, side_h);
    if (under) {
        under->x = preview_x;
        under->y = y;
        under->name = wallpaper ? "wallpaper" : "background";
    }
    // Added after the picture, the frame lies over it, and a colour with alpha lets the background
    // show through. The rectangle is placed by its left and top edge, the picture by its centre,
    // hence the half sides: centre 70 and side 64 start at 38.
    auto frame = Display::newRect(group.get(), preview_x - side_w / 2, y - side_h / 2, side_w, side_h);
    if (row.part == 0) {
        frame->fill = Paint::none();
    } else {
        const core::Colour c = core::colour_of_text(individual_colour(row.part));
        frame->setFillColor(c.r, c.g, c.b, c.alpha());
    }
    // The grey outline marks the square even where the part's colour is fully transparent.
    frame->setStrokeColor(128, 128, 128);
    frame->strokeWidth = 2;
    frame->name = "colour";

    // The title starts 130 from the edge and may take w - 240, so it ends 110 before the other
    // edge. The delete button reaches 80 in from there (centre at 50, half width 30), which leaves
    // a gap of 30.
    add_row_title(*group, row.title, 32 * font_resize(), w - 240, TitleFit::shorten, 130, y);

    if (wallpaper) {
        ImagePtr del =
            Display::newImageRect(group.get(), "graphics/theme0/delete_btn.png", Folder::Resource, 60, 60);
        if (del) {
            del->x = rtl ? 50 : w - 50;
            del->y = y;
            // listButtonRelease() finds the button by this name, so the two must change together.
            del->name = "delete";
        }
    }
    return group;
}

void ColorPartsScene::title_tapped() {
    if (m_list)
        m_list->scrollTo(m_list->top);
}

bool ColorPartsScene::listButtonRelease(const TouchEvent& event) {
    const std::optional<int> id = ui::tableView::released_row_id(event);
    if (!id)
        return false;
    // The margin of 20 widens the 60 wide button to a touch width of 100. Rows without the button
    // give false here and count as a plain tap.
    choose_row(*id, released_on(event, "delete", 20));
    return true;
}

// An unknown id does nothing, not even the tap sound. Part 0 stays on this screen to delete or
// choose the wallpaper; the other parts go on to the colour picker.
void ColorPartsScene::choose_row(int id, bool on_delete) {
    auto row = std::find_if(m_data.begin(), m_data.end(), [&](const Row& r) { return r.id == id; });
    if (row == m_data.end())
        return;
    core::audiotap();
    if (row->part == 0) {
        // The file is looked for again because it may be gone since the row was drawn; the tap
        // then falls through to choosing a photo.
        if (on_delete && core::fileexists(k_wallpaper_file)) {
            // The list is built again either way and shows the wallpaper that stays.
            if (const FileResult removed = remove_file(k_wallpaper_file, Folder::Documents); !removed)
                core::tell_not_saved(removed);
            removeall();
            app::change_scene_soon(core::scenes::colorparts);
            return;
        }
        choose_wallpaper();
        return;
    }
    // The picker reads the part from here in its prepare(), so it is set before the scene changes.
    theme_screens().colorpart = std::to_string(row->part);
    leave(core::scenes::colorpicker);
}

void ColorPartsScene::choose_wallpaper() {
    (void)core::createimagefolder(); // without it the wallpaper's own write fails, and that is told
    if (!has_photo_source(PhotoSource::library)) {
        native::showAlert(lg("lg_cp_pelun"), lg("lg_cp_nophoto"), {"OK"});
        return;
    }
    // Raised before the picker is asked for, so it already stands when the picker opens.
    // on_remove() keeps it when the removal reason is comefromsuspend.
    app::state().photosuspend = 1;
    if (!show_photo_picker(PhotoSource::library, while_alive([this](const Event& e) {
                               photo_arrived(e);
                               return true;
                           }))) {
        // No picker opened, so no answer will come that could lower the flag.
        app::state().photosuspend = 0;
        log_line("wallpaper", "the photo library could not be opened");
    }
}

void ColorPartsScene::photo_arrived(const Event& event) {
    // The type is checked before the value is read, because get<bool>() throws on a value of
    // another type.
    auto it = event.data.find("completed");
    if (it == event.data.end() || !it->is_boolean() || !it->get<bool>())
        return; // cancelled: nothing changes
    const std::string picked = event.text("file");
    if (!save_wallpaper(picked)) {
        // A damaged or unreadable picture, or one that could not be stored:
        // the wallpaper of before stays, and the user hears why nothing
        // changed.
        log_line("wallpaper", "the photo could not be saved as the wallpaper");
        native::showAlert(lg("lg_cp_pelun"),
                          "The photo could not be read or saved. Please choose another one.", {"OK"});
    }
    // The temporary copy is deleted only now, as save_wallpaper() loads the picture from it. With
    // the error code a failed removal does not throw, and its result is not needed.
    std::error_code ec;
    std::filesystem::remove(picked, ec);
    app::state().photosuspend = 0;
    removeall();
    app::change_scene_soon(core::scenes::colorparts);
}

// Loads the photo into this screen's view, scales it to the canvas, renders that one object to the
// file and takes it off the view again.
bool ColorPartsScene::save_wallpaper(const std::string& picked) {
    Group* parent = view().get();
    if (picked.empty() || !parent)
        return false;
    // The picker hands over a copy in the temporary folder by its full path;
    // images are loaded by their name in a folder.
    const std::filesystem::path name =
        std::filesystem::path(picked).lexically_relative(path_for_file("", Folder::Temporary));
    // The path is empty when no relative form exists and begins with ".." when the file lies
    // outside the temporary folder; neither can be loaded by name from there. The empty test comes
    // first because an empty path has no first element to read.
    if (name.empty() || *name.begin() == "..")
        return false;
    ImagePtr image = Display::newImage(parent, name.string(), Folder::Temporary);
    // Both sizes are divisors below, so a picture without a positive width and height is turned
    // away here.
    if (!image || image->missing() || !(image->width() > 0 && image->height() > 0)) {
        if (image)
            image->removeSelf();
        return false;
    }
    // Each axis has its own factor: a photo of 4000 by 3000 gets 768 / 4000 = 0.192 across and
    // 1024 / 3000 = about 0.341 down.
    image->xScale = k_canvas_w / image->width();
    image->yScale = k_canvas_h / image->height();
    image->x = k_canvas_w / 2;
    image->y = k_canvas_h / 2;
    // The write replaces the wallpaper only once the new one is complete,
    // so a failed write keeps the wallpaper of before.
    const std::string path = path_for_file(k_wallpaper_file, Folder::Documents);
    const bool ok = !path.empty() && write_image(render_object(*image), path, ImageFormat::jpeg, 0.8);
    // The picture was only needed for rendering, so it goes whether or not the write succeeded.
    image->removeSelf();
    return ok;
}

void ColorPartsScene::preview() {
    start_theme_preview(*this, "1");
}

// The delayed call holds its own copy of the scene name and nothing of this object, so it does not
// depend on the screen still existing when it runs.
void ColorPartsScene::leave(const std::string& scene) {
    removeall();
    Runtime::get().perform_with_delay(50, [scene](const Event&) { app::director().changeScene(scene); });
}

void ColorPartsScene::backBtnRelease() {
    core::audiotap();
    leave(core::scenes::themes);
}

// The list is cleaned up before the pointer is dropped, as it cannot be reached through m_list
// afterwards; title_tapped() tests for the empty pointer.
void ColorPartsScene::on_remove(app::RemoveReason reason) {
    if (reason != app::RemoveReason::comefromsuspend)
        app::state().photosuspend = 0;
    if (m_list)
        m_list->cleanUp();
    m_list.reset();
}

} // namespace settings
