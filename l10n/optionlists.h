/*
 * The translated option lists: eleven shared lists whose entries are
 * language texts and whose positions are values the app stores (theme ids,
 * language numbers, symptom ids, reminder and badge kinds, history items,
 * colour parts). `setlangarrays` refills them after every language load.
 *
 * Positions count from 1 as the stored values do; `colorPart` starts at 0
 * and `myThemes` holds 1 to 19 and 50. A map keeps exactly the positions
 * that are filled, and a refill leaves every other position as it was.
 */
#pragma once

#include <map>
#include <string>

namespace l10n {

using OptionList = std::map<int, std::string>;

struct OptionLists {
    OptionList monthlist;
    OptionList monthList_short;
    OptionList myThemes;
    OptionList myLangs;
    OptionList myItems;
    OptionList myOnOff;
    OptionList myMucus;
    OptionList mySymptoms;
    OptionList myNotifications;
    OptionList myBadges;
    OptionList colorPart;
};

OptionLists& option_lists();

// Entry of a list, the empty text for a position that holds nothing.
std::string option_entry(const OptionList& list, int position);

// Fills the lists from the texts in force.
void setlangarrays();

// Writes a user's own symptom names (the per-user keys "!synN!") over the
// entries of `mySymptoms`; entries without such a key stay as they are.
void apply_own_symptom_names(const std::string& user);

} // namespace l10n
