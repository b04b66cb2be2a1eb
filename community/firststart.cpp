/*
 * The first-start help page (see firststart.h).
 */
#include "community/firststart.h"

#include "app/director.h"
#include "app/state.h"
#include "community/title_plate.h"
#include "core/scenes.h"
#include "l10n/languages.h"
#include "ui/kit.h"

namespace community {

using namespace platform;

// Builds from top to bottom, because the place of the OK button depends on the measured height of
// the help text. Texts are placed by their middle and rectangles by their top left corner, which
// is why the same x is used plain for the one and less w / 2 for the other.
void FirstStartScene::build(Group& view, const Json&) {
    const DisplayMetrics& m = Display::metrics();
    auto bg = Display::newRect(&view, 0, 0, m.contentWidth, m.contentHeight);
    ui::fill_with(*bg, ui::derir().deleteBG);
    bg->name = "welcome background";
    add_title_plate(view, l10n::lg("lg_welcintro"));

    const double x = ui::min_vis_x() + ui::visible_width() / 2;
    const double size = 40 * font_resize() * ui::unstretch_scale();

    TextOptions options;
    options.text = l10n::lg("lg_welcinfo");
    options.font = app::state().systemFontBold;
    options.fontSize = size;
    options.width = ui::visible_width() * 0.9;
    options.align = TextAlign::center;
    m_text = Display::newText(&view, options);
    Rgba colour = ui::rgba(core::theme().listcattext);
    m_text->setTextColor(colour.r, colour.g, colour.b, 190);
    m_text->x = x;
    m_text->y = ui::min_vis_y() + ui::visible_height() * 0.4;
    m_text->name = "help text";

    const double w = ui::visible_width() / 2;
    const double h = ui::visible_width() * 0.15 * ui::unstretch_scale();
    // A longer translation pushes the button down instead of running into it. With a visible
    // height of 1000 from 0 and a text 200 high, the text is centred at 400 and ends at 500, and
    // the button starts at 600.
    const double text_bottom = m_text->y + m_text->height() / 2;
    const double top = text_bottom + ui::visible_height() * 0.1;
    m_ok = Display::newRect(&view, x - w / 2, top, w, h);
    ui::fill_with(*m_ok, ui::derir().confirmButton);
    m_ok->name = "ok button";
    on_release(*m_ok, [this] { confirm(); });

    // Starts from fresh options so that the help text's width and alignment do not carry over to
    // the label.
    options = TextOptions{};
    options.text = l10n::lg("lg_ok");
    options.font = app::state().systemFontBold;
    options.fontSize = size;
    TextPtr label = Display::newText(&view, options);
    ui::fill_with(*label, ui::derir().confirmButtonText);
    label->x = x;
    label->y = top + h / 2;
    label->name = "ok label";
}

void FirstStartScene::confirm() {
    removeall();
    app::director().changeScene(core::scenes::pelun);
}

} // namespace community
