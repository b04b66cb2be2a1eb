/*
 * The benchmarks' set-up writes (a new diary, its first-start values, the
 * generated entries) must have been stored, or the figures would time an
 * empty or half-written diary: a refused write ends the benchmark at once,
 * with what failed.
 */
#pragma once

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

inline void require(bool stored, const char* what) {
    if (stored)
        return;
    std::fprintf(stderr, "benchmark set-up: %s was not stored\n", what);
    std::abort();
}

} // namespace benchsupport
