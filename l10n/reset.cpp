/*
 * The localisation's start state for tests (see reset.h).
 */
#include "l10n/reset.h"

#include "l10n/languages.h"
#include "l10n/optionlists.h"

namespace l10n {

void reset_for_tests() {
    clear_language_texts();
    option_lists() = OptionLists{};
}

} // namespace l10n
