/*
 * The localisation's start-up hook (see l10n.h).
 */
#include "l10n/l10n.h"

#include "app/director.h"
#include "core/scenes.h"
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

    // The diagnostic dumps list the language texts by name ("lg_today").
    // The hook is shared; another owner's dump is left in place.
    if (!core::globals().named_globals) {
        core::globals().named_globals = [] {
            std::vector<std::pair<std::string, nlohmann::json>> out;
            for (const auto& [key, text] : language_texts().texts)
                out.emplace_back(key, text);
            for (const auto& [key, items] : language_texts().lists)
                out.emplace_back(key, items);
            return out;
        };
    }

    app::register_scene<ChooseLangScene>(core::scenes::chooselang);
    app::register_scene<TranslateScene>(core::scenes::translate);
}

} // namespace l10n
