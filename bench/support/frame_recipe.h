/*
 * What a drawn screen is made of, written out for the frame floor program
 * (bench/floor/frame_floor.cpp): every visible text with its font, size and
 * place, every picture with its file, box and opacity, and every filled
 * rectangle, in device pixels and in drawing order. The floor program draws
 * the same list straight with Cairo, Pango and the image libraries, so a
 * benchmark can set the app's frame beside what those libraries alone take
 * for the same pixels.
 */
#pragma once

#include <string>

namespace benchsupport {

// Writes the recipe of the stage as it is now; false when the file cannot be written.
bool write_frame_recipe(const std::string& path);

// The frame floor program beside this benchmark (or PELUN_BENCH_FLOOR).
std::string frame_floor_path();

struct FloorRun {
    bool ok = false;
    // From the start of the process to its first frame drawn.
    double first_frame_ms = 0;
    // The median of the warm frames drawn after the first.
    double warm_frame_ms = 0;
    double max_rss_mb = 0;
};

// Runs the floor program once on a recipe, drawing `warm_frames` more frames
// after the first at the pixel size given.
FloorRun run_frame_floor(const std::string& recipe, int width, int height, int warm_frames);

// The medians of several runs.
FloorRun median_frame_floor(const std::string& recipe, int width, int height, int warm_frames, int runs);

} // namespace benchsupport
