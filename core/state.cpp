/*
 * The accessors of the core library's shared state.
 */
#include "core/state.h"

#include <iostream>

namespace core {

Prefs& prefs()
{
    // Built on the first call, so code that runs during static initialisation can already use it;
    // later calls return the same object.
    static Prefs p;
    return p;
}

CoreGlobals& globals()
{
    static CoreGlobals g;
    return g;
}

const std::string& theme_indi_org(int i)
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    auto& g = globals();
    switch (i) {
    case 1: return g.theme_indi_org1;
    case 2: return g.theme_indi_org2;
    case 3: return g.theme_indi_org3;
    case 4: return g.theme_indi_org4;
    case 5: return g.theme_indi_org5;
    case 6: return g.theme_indi_org6;
    case 7: return g.theme_indi_org7;
    case 8: return g.theme_indi_org8;
    case 9: return g.theme_indi_org9;
    case 10: return g.theme_indi_org10;
    default: return none;
    }
}

void core_log(const std::string& line)
{
    // The hook is looked up per line, so one installed later takes over from standard error at
    // once.
    if (auto& log = globals().log)
        log(line);
    else
        std::cerr << line << '\n';
}

} // namespace core
