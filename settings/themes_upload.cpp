/*
 * The theme upload form `pelun-themes-upload` (see themepages.h). Its title
 * bar is the classic one in every theme. The form's tagged link hands the
 * individual theme to the calendar, which draws itself in it and captures
 * the screen; the theme list then sends the upload.
 */
#include "app/state.h"
#include "core/db.h"
#include "core/keys.h"
#include "core/scenes.h"
#include "core/state.h"
#include "core/text.h"
#include "l10n/languages.h"
#include "settings/themepages.h"
#include "settings/themestate.h"

namespace settings {

using namespace platform;
using l10n::lg;

std::string ThemesUploadScene::title() const {
    // The bar is drawn from build, in the classic look.
    return {};
}

std::string ThemesUploadScene::query_of(const std::string& url) {
    const std::size_t q = url.find('?');
    return q == std::string::npos ? std::string() : url.substr(q + 1);
}

void ThemesUploadScene::build(Group& view, const Json& params) {
    TitleBar bar;
    bar.text = lg("lg_th_themes");
    bar.look = TitleLook::classic;
    add_title_bar(view, bar);
    ThemePageScene::build(view, params);
}

void ThemesUploadScene::tagged(const std::string& url) {
    ThemeScreens& t = theme_screens();
    app::RunState& s = app::state();
    core::Prefs& p = core::prefs();
    t.themeuploadreststring = query_of(url);
    // A whole string, not the literal: GCC 12 warns falsely (-Wrestrict)
    // about copying the literal in place here.
    s.dothemescreenshot = std::string("1");
    t.remembertheme = p.acttheme;
    // The calendar reads the individual theme when it loads the settings.
    if (!core::db_insertpref(p.actuserid, core::keys::th, k_individual_theme))
        core::tell_not_saved();
    after(10, [this] {
        removeall();
        app::director().changeScene(core::scenes::pelun);
    });
}

} // namespace settings
