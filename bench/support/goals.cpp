/*
 * The list of figures against goals, printed at the end of the program.
 */
#include "support/goals.h"

#include <algorithm>
#include <cstdio>

namespace benchsupport {

namespace {

// Collects figures while the benchmarks run and prints them when the program ends. Each public
// note function fills a Figure with its kind of goal and hands it to note, which keeps one shared
// list without a lock. The list belongs to a static object whose destructor prints it, so the
// report appears after a normal exit but not after an abort.
enum class Goal { none, below, floor_ratio };

// The meaning of limit follows the goal: a value in the figure's unit for below, a ratio for
// floor_ratio, and nothing for none.
struct Figure {
    std::string what;
    double value;
    std::string unit;
    Goal goal;
    double limit;
    double floor = -1; // none when negative
};

const char* met(bool yes) {
    return yes ? "met" : "NOT MET";
}

struct Report {
    std::vector<Figure> figures;
    ~Report() {
        if (figures.empty())
            return;
        std::printf("\nFigures and goals:\n");
        for (const Figure& f : figures) {
            std::printf("  %-66s %9.2f %-3s", f.what.c_str(), f.value, f.unit.c_str());
            // A floor of 0 is shown with a ratio of 0 to avoid dividing by it.
            if (f.floor >= 0)
                std::printf(" floor: %7.2f %-3s (%.2fx)", f.floor, f.unit.c_str(),
                            f.floor > 0 ? f.value / f.floor : 0);
            // The first goal is strict, the second includes its limit: at most 1.5 times a floor
            // of 10 is met by 15. A floor that is not positive never counts as met.
            if (f.goal == Goal::below)
                std::printf(" goal: under %g %s  %s", f.limit, f.unit.c_str(), met(f.value < f.limit));
            else if (f.goal == Goal::floor_ratio)
                std::printf(" goal: at most %gx the floor  %s", f.limit,
                            met(f.floor > 0 && f.value <= f.limit * f.floor));
            std::printf("\n");
        }
        std::fflush(stdout);
    }
};

Report& report() {
    static Report r;
    return r;
}

// A benchmark that runs again replaces its earlier figure.
void note(Figure f) {
    auto& list = report().figures;
    for (Figure& old : list)
        if (old.what == f.what) {
            // Replaced in place, so the figure keeps its position in the report. The name is the
            // key, so different figures need different names.
            old = std::move(f);
            return;
        }
    list.push_back(std::move(f));
}

} // namespace

void note_below(const std::string& what, double value, const std::string& unit, double limit) {
    note({what, value, unit, Goal::below, limit});
}

void note_below(const std::string& what, double value, const std::string& unit, double limit, double floor) {
    note({what, value, unit, Goal::below, limit, floor});
}

void note_against_floor(const std::string& what, double value, const std::string& unit, double floor,
                        double max_ratio) {
    note({what, value, unit, Goal::floor_ratio, max_ratio, floor});
}

void note_figure(const std::string& what, double value, const std::string& unit) {
    note({what, value, unit, Goal::none, 0});
}

// Sorts the caller's list in place and gives 0 for an empty one. An even count averages the middle
// two: 1, 2, 4, 10 gives 3.
double median(std::vector<double>& values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace benchsupport
