/*
 * The suite's seeded random walks (see walk.h): one from a first start and
 * one through a prepared diary, as they always ran, and a shorter walk from
 * each start on each device profile, each its own test so that CTest runs
 * them side by side. A walk passes when it found nothing; the longer run
 * of the same walks is the soak program (bench/walk_soak.cc, `make soak`).
 */
#include "tests/monkey/walk.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using monkey::WalkReport;

// The actions of each start's walk: enough to reach the start's screens and
// wander from them. The time bound keeps all of them together within about
// a minute where they run side by side, also under the sanitizers, which
// take several times as long for each action.
constexpr int k_actions = 200;
constexpr std::chrono::seconds k_bound(6);

std::string reached(const WalkReport& r) {
    std::string out;
    for (const auto& [scene, actions] : r.scenes)
        out += " " + scene + "(" + std::to_string(actions) + ")";
    return out;
}

void expect_nothing_found(const WalkReport& r) {
    for (const auto& f : r.findings)
        ADD_FAILURE() << f;
    std::cout << r.start << " on " << r.device << ": " << r.actions << " actions, " << r.starts << " starts"
              << (r.cut_short ? " (cut short by the time bound)" : "") << "; scenes:" << reached(r) << "\n";
}

TEST(MonkeyTest, AWalkFromTheFirstStart) {
    const WalkReport r = monkey::run_walk(*monkey::find_walk_start("first-start"), "android", 20260115, 2500,
                                          std::chrono::seconds(25), monkey::KnownFaults::meet);
    expect_nothing_found(r);
    EXPECT_GE(r.starts, 1);
}

TEST(MonkeyTest, AWalkThroughAPreparedDiary) {
    // A few months of entries, a second user and the classic look.
    const WalkReport r = monkey::run_walk(*monkey::find_walk_start("diary"), "android", 4711, 2500,
                                          std::chrono::seconds(25), monkey::KnownFaults::meet);
    expect_nothing_found(r);
}

struct Case {
    std::string start, device;
};

// The name of a case in the test's output.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.start << " on " << c.device;
}

class MonkeyWalk : public ::testing::TestWithParam<Case> {};

TEST_P(MonkeyWalk, FindsNothing) {
    const monkey::WalkStart& start = *monkey::find_walk_start(GetParam().start);
    const std::string& device = GetParam().device;
    const WalkReport r = monkey::run_walk(start, device, monkey::walk_seed(start.name, device), k_actions,
                                          k_bound, monkey::KnownFaults::meet);
    expect_nothing_found(r);
    // A walk that took all its actions got to the first of the start's
    // screens (one that the time bound cut short may still be at the lock).
    if (!r.cut_short) {
        EXPECT_TRUE(r.scenes.contains(start.scenes.front())) << "reached:" << reached(r);
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& start : monkey::walk_starts())
        if (!start.scenes.empty())
            for (const auto& device : monkey::walk_profiles())
                out.push_back({start.name, device});
    return out;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.start + "_" + info.param.device;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Starts, MonkeyWalk, ::testing::ValuesIn(cases()), case_name);

} // namespace
