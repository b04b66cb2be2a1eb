/*
 * The figures that the benchmarks hold against their goals. A benchmark
 * notes each figure with its goal; when the program ends, the figures are
 * printed after Google Benchmark's table, one line each, with the goal and
 * whether it was met, so that `make bench` shows every figure next to its
 * goal. A figure measured against a floor (the same work done by the bare
 * libraries, see floors.h) shows the floor too, and a goal that is a ratio
 * to the floor is checked against that ratio.
 */
#pragma once

#include <string>
#include <vector>

namespace benchsupport {

// A figure that must stay below `limit` (in the same unit).
void note_below(const std::string& what, double value, const std::string& unit, double limit);
// The same, with the floor measured in the same run shown beside it.
void note_below(const std::string& what, double value, const std::string& unit, double limit, double floor);
// A figure whose goal is at most max_ratio times the floor measured in the same run.
void note_against_floor(const std::string& what, double value, const std::string& unit, double floor,
                        double max_ratio);
// A figure without a goal of its own, printed beside the others (a part of
// another figure, or what a goal is measured against).
void note_figure(const std::string& what, double value, const std::string& unit);

// The median of a list of figures (the list is sorted).
double median(std::vector<double>& values);

} // namespace benchsupport
