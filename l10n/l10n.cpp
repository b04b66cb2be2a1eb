/*
 * The localisation's start-up hook (see l10n.h).
 */
#include "l10n/l10n.h"

#include "app/director.h"
#include "app/services.h"
#include "core/state.h"
#include "l10n/chooselang.h"
#include "l10n/languages.h"
#include "l10n/optionlists.h"
#include "l10n/translate.h"

namespace l10n {

void install() {
    core::globals().language_list = [](const std::string& name) -> std::vector<std::string> {
        if (name == "monthlist") {
            std::vector<std::string> out;
            for (int i = 1; i <= 12; ++i)
                out.push_back(option_entry(option_lists().monthlist, i));
            return out;
        }
        return lg_list(name);
    };

    auto& services = app::services();
    services.create_option_lists = [] { option_lists() = OptionLists{}; };
    services.setlg_en = [] { setlg_en(); };
    services.setlocallanguage = [] { setlocallanguage(); };

    app::register_scene<ChooseLangScene>("pelun-chooselang");
    app::register_scene<TranslateScene>("pelun-translate");
}

} // namespace l10n
