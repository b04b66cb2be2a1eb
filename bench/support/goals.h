/*
 * The figures that the benchmarks hold against their goals. A benchmark
 * notes each figure with its goal; when the program ends, the figures are
 * printed after Google Benchmark's table, one line each, with the goal and
 * whether it was met, so that `make bench` shows every figure next to its
 * goal.
 */
#pragma once

#include <string>
#include <vector>

namespace benchsupport {

// A figure that must stay below `limit` (in the same unit).
void note_below(const std::string& what, double value, const std::string& unit, double limit);
// A figure without a goal of its own, printed beside the others (a part of
// another figure, or what a goal is measured against).
void note_figure(const std::string& what, double value, const std::string& unit);

// The median of a list of figures (the list is sorted).
double median(std::vector<double>& values);

} // namespace benchsupport
