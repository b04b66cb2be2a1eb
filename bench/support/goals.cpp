/*
 * The list of figures against goals, printed at the end of the program.
 */
#include "support/goals.h"

#include <algorithm>
#include <cstdio>

namespace benchsupport {

namespace {

struct Figure {
    std::string what;
    double value;
    std::string unit;
    bool has_goal;
    double limit;
};

struct Report {
    std::vector<Figure> figures;
    ~Report() {
        if (figures.empty())
            return;
        std::printf("\nFigures and goals:\n");
        for (const Figure& f : figures) {
            if (f.has_goal)
                std::printf("  %-62s %9.2f %-3s goal: under %g %s  %s\n", f.what.c_str(), f.value,
                            f.unit.c_str(), f.limit, f.unit.c_str(), f.value < f.limit ? "met" : "NOT MET");
            else
                std::printf("  %-62s %9.2f %s\n", f.what.c_str(), f.value, f.unit.c_str());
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
            old = std::move(f);
            return;
        }
    list.push_back(std::move(f));
}

} // namespace

void note_below(const std::string& what, double value, const std::string& unit, double limit) {
    note({what, value, unit, true, limit});
}

void note_figure(const std::string& what, double value, const std::string& unit) {
    note({what, value, unit, false, 0});
}

double median(std::vector<double>& values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace benchsupport
