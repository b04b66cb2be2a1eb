/*
 * The shared part of the chart screens (see chartscene.h).
 */
#include "stats/chartscene.h"

#include "app/director.h"
#include "app/state.h"
#include "core/dates.h"
#include "core/services.h"
#include "core/state.h"
#include "core/text.h"
#include "core/theme.h"
#include "l10n/languages.h"
#include "stats/mail.h"
#include "ui/kit.h"

namespace stats {

using namespace platform;
using l10n::lg;

Bounds ChartScene::capture_area() {
    const DisplayMetrics& m = Display::metrics();
    return {1, 80, m.contentWidth - 2, m.contentHeight - 240};
}

void ChartScene::build(Group& view, const Json&) {
    const std::string today = core::today_key();
    m_chart = std::make_unique<DayChart>(view, kind(), today);
    m_today_flag = build_extras(view);

    // The pictures are 69 by 128 (temperature) and 108 by 128 (weight) pixels.
    add_title_bar(view,
                  stat_title_bar(title_text(), title_icon_file(),
                                 kind() == ChartKind::temperature ? 0.54 : 0.84, core::theme().listcalbtn));
    // The desktop build mails no pictures.
    if (app::state().osxapp != 1)
        add_mail_button(view, [this] { trashBtnRelease(); });

    add_link_buttons(view, k_buttons_y,
                     {{lg("lg_tempfull"), [this] { temperature_button(); }, "temperature"},
                      {lg("lg_weight"), [this] { weight_button(); }, "weight"}},
                     LinkTurn::turned);

    if (m_today_flag)
        return;
    // The add button sits in today's column just above the baseline and
    // moves with the columns.
    const bool modern = ui::is_theme50();
    const std::string file =
        modern ? ui::theme50_folder() + "button_plus.png" : std::string("graphics/theme0/button_plus.png");
    ImagePtr plus = Display::newImageRect(m_chart->controls().get(), file, Folder::Resource, 36, 36);
    plus->x = 708;
    plus->y = 718;
    // The classic picture takes the light category colour of the dark
    // looks; on the white looks, whose category colour is a faint black, it
    // keeps its own colours so that the plus still shows.
    const Rgba cat = ui::rgba(core::theme().listcattext);
    if (modern)
        ui::fill_with(*plus, ui::derir().confirmButton);
    else if (cat.r > 128)
        ui::fill_with(*plus, core::theme().listcattext);
    plus->name = "add";
    on_release(*plus, [this] { add_today(); });
}

void ChartScene::add_today() {
    const core::Prefs& p = core::prefs();
    app::RunState& s = app::state();
    s.showyear = p.tdyear;
    s.showmonth = p.tdmonth;
    s.choosedday = p.tdday;
    const std::string editor = editor_scene();
    removeall();
    app::director().changeScene(editor);
}

void ChartScene::trashBtnRelease() {
    core::audiotap();
    // The picture is taken now, before the composer covers the chart.
    capture_jpeg(capture_area(), picture_file());
    after(1, [this] { mail_picture(mail_subject(), lg("lg_wzchartbody"), picture_file()); });
}

void ChartScene::log_switch(const std::string& mode) {
    if (auto* ga = core::services().googleAnalytics)
        ga->logEvent({{"category", "Chart"},
                      {"label", "SwitchedToMode"},
                      {"value", mode},
                      {"action", mode},
                      {"screen", scene_name()}});
}

void ChartScene::on_remove(app::RemoveReason) {
    m_chart.reset();
}

} // namespace stats
