/*
 * A seeded random walk through the whole app, as an impatient user would
 * take it (see walk.cpp for the actions and what counts as a finding).
 *
 * A walk begins at one of a fixed set of starts: the diary it finds (a
 * first start or a diary with a few months of entries), what is set up
 * around it (a stored passcode, a backup account, a build with the Dropbox
 * switch on or the partner reminder service live) and the screens it is led
 * to, in turn, whenever it has idled on the calendar for a while, as a news
 * link of the calendar leads to a screen. It runs on one device profile,
 * against loopback stand-ins of the app's server, the community server and
 * Dropbox, so that every screen gets real answers and nothing leaves the
 * machine. The same start, device and seed give the same walk.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace monkey {

struct WalkStart {
    enum class Diary { first_start, prepared };

    std::string name;
    Diary diary = Diary::prepared;
    // The screens the walk is led to from the calendar, in turn.
    std::vector<std::string> scenes = {};
    // A passcode is stored, so every start and every long absence ends on
    // the lock screen; the walk knows the passcode and types it now and then.
    bool passcode = false;
    // The own-server backup has an account (e-mail and backup id).
    bool backup_account = false;
    // A build whose settings switch the Dropbox client on.
    bool dropbox = false;
    // A build whose settings make the partner reminder service live.
    bool partner = false;
    // The data-processing terms were accepted, so that the consent pop-up
    // does not come first on every screen.
    bool consent = true;
    // The prepared diary's theme; empty: by the seed, the modern look (50)
    // or the classic one (19), so that walks meet the screens in both.
    std::string theme = {};
};

// The theme a walk's prepared diary has.
std::string walk_theme(const WalkStart& start, std::uint32_t seed);
// Whether a walk's diary has a passcode: at the starts that ask for one, and
// in half of the walks from a prepared diary (by the seed), so that the
// lock comes on every kind of screen.
bool walk_passcode(const WalkStart& start, std::uint32_t seed);

// Every start, in a fixed order.
const std::vector<WalkStart>& walk_starts();
// The start of that name; null when there is none.
const WalkStart* find_walk_start(const std::string& name);
// The device profiles the walks run on.
const std::vector<std::string>& walk_profiles();

struct WalkReport {
    std::string start, device;
    std::uint32_t seed = 0;
    int actions = 0;
    // Starts of the app: the first, and one after each time the app left.
    int starts = 0;
    // Returns after a minute or more away with a passcode stored, each
    // checked for the lock screen, and screens checked for a way back.
    int lock_checks = 0;
    int way_back_checks = 0;
    // The scene on screen after each action, with the number of actions.
    std::map<std::string, int> scenes;
    // What went wrong, each with the seed and the last actions. A walk ends
    // at its first finding.
    std::vector<std::string> findings;
    // The time bound ended the walk before its number of actions.
    bool cut_short = false;
};

// The faults that are known and being mended: a walk that avoids them
// steps around them (the suite's walks, until the fixes land), a walk that
// meets them reports them as findings (the long run).
enum class KnownFaults { avoid, meet };

// Runs one walk of at most that many actions in this process (in a
// temporary folder of its own that it removes), stopping at the first
// finding or when the time bound has passed. Afterwards the diary is
// opened again and must be sound.
WalkReport run_walk(const WalkStart& start, const std::string& device, std::uint32_t seed, int actions,
                    std::chrono::seconds bound, KnownFaults known);

// A seed of its own for each start and device, so that their walks differ.
std::uint32_t walk_seed(const std::string& start, const std::string& device, std::uint32_t round = 0);

} // namespace monkey
