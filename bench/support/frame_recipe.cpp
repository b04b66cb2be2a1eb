/*
 * The recipe of a drawn screen, and the runs of the frame floor program.
 */
#include "support/frame_recipe.h"

#include "platform/display/display.h"
#include "support/child.h"
#include "support/goals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace benchsupport {

namespace {

using platform::DisplayObject;

// A text on one line of the recipe: tabs and line ends written as escapes.
std::string escaped(const std::string& text) {
    // Fields on a recipe line are separated by tabs, so a tab in the text becomes a plain space.
    // Doubling the backslash keeps a backslash followed by n distinct from an escaped line end.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += ' ';
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Walks the display tree depth first and writes one line per visible object. It holds the stream
// by reference, so it must not outlive it; sx and sy turn content units into device pixels.
struct Writer {
    std::ofstream& out;
    double sx, sy;
    double width, height; // of the screen, in pixels

    // The device box of an object's local box (the calendar draws its
    // objects unrotated, so the box's corners are enough).
    bool device_box(const DisplayObject& o, double& x, double& y, double& w, double& h) const {
        const platform::Bounds b = o.local_bounds();
        const platform::Affine m = o.content_transform();
        // A mirrored object swaps its corners, hence the minimum and the absolute difference:
        // corners at 30 and 10 with a scale of 2 give x 20 and width 40.
        const platform::Point p0 = m.apply({b.xMin, b.yMin}), p1 = m.apply({b.xMax, b.yMax});
        x = std::min(p0.x, p1.x) * sx;
        y = std::min(p0.y, p1.y) * sy;
        w = std::abs(p1.x - p0.x) * sx;
        h = std::abs(p1.y - p0.y) * sy;
        // What lies wholly off the screen is not drawn (the months beside
        // the shown one, for example).
        return w > 0 && h > 0 && x + w > 0 && y + h > 0 && x < width && y < height;
    }

    // Opacity multiplies on the way down, so a child at 0.5 in a group at 0.5 is written with
    // 0.25. A removed, hidden or fully transparent group takes its whole subtree with it.
    void visit(const DisplayObject& o, double parent_alpha) {
        if (o.removed() || !o.isVisible)
            return;
        const double alpha = parent_alpha * std::clamp(o.alpha, 0.0, 1.0);
        // The negated test also stops on a NaN, which a test for alpha <= 0 would let through.
        if (!(alpha > 0))
            return;
        double x = 0, y = 0, w = 0, h = 0;
        switch (o.kind()) {
        case DisplayObject::Kind::Group:
            // Children are written in list order, which keeps later ones on top when the recipe is
            // drawn from first to last.
            for (const auto& child : static_cast<const platform::Group&>(o).children())
                if (child)
                    visit(*child, alpha);
            return;
        case DisplayObject::Kind::Image: {
            const auto& image = static_cast<const platform::ImageObject&>(o);
            if (image.missing() || !device_box(o, x, y, w, h))
                return;
            out << "I\t" << image.path() << '\t' << x << '\t' << y << '\t' << w << '\t' << h << '\t' << alpha
                << '\n';
            return;
        }
        case DisplayObject::Kind::Text:
        case DisplayObject::Kind::EmbossedText: {
            const auto& text = static_cast<const platform::TextObject&>(o);
            if (text.text().empty() || !device_box(o, x, y, w, h))
                return;
            // The recipe only tells bold from not bold, judged by the word Bold, with that
            // capital, in the font's name.
            const bool bold = text.font().find("Bold") != std::string::npos;
            out << "T\t" << (bold ? 1 : 0) << '\t' << text.size() * sy << '\t' << x << '\t' << y << '\t'
                << text.box_width() * sx << '\t' << escaped(text.text()) << '\n';
            return;
        }
        default:
            // Any other kind of object is reduced to its bounding box, filled with the fill's top
            // colour. The object's opacity is multiplied by the colour's own: 0.5 with a value of
            // 128 gives about 0.25.
            if (o.fill.kind == platform::Paint::Kind::None || !device_box(o, x, y, w, h))
                return;
            out << "R\t" << x << '\t' << y << '\t' << w << '\t' << h << '\t' << o.fill.top.r << '\t'
                << o.fill.top.g << '\t' << o.fill.top.b << '\t' << alpha * o.fill.top.a / 255.0 << '\n';
            return;
        }
    }
};

} // namespace

bool write_frame_recipe(const std::string& path) {
    std::ofstream out(path);
    if (!out)
        return false;
    const platform::DisplayMetrics& m = platform::Display::metrics();
    Writer writer{out, m.xScale(), m.yScale(), double(m.pixelWidth), double(m.pixelHeight)};
    writer.visit(platform::Display::stage(), 1.0);
    // A failed write leaves the stream in a failed state, which turns into false here.
    return static_cast<bool>(out);
}

std::string frame_floor_path() {
    // The environment variable wins. Otherwise the path comes from the running executable, so it
    // does not depend on the working directory; read_symlink throws if that link cannot be read.
    if (const char* floor = std::getenv("PELUN_BENCH_FLOOR"))
        return floor;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "frame_floor").string();
}

FloorRun run_frame_floor(const std::string& recipe, int width, int height, int warm_frames) {
    FloorRun run;
    bool drawn = false;
    const ChildEnd end = run_child({frame_floor_path(), recipe, std::to_string(width), std::to_string(height),
                                    std::to_string(warm_frames)},
                                   [&](const std::string& line, double ms) {
                                       // The time counts from the start of the child, so it
                                       // includes the program's loading. The flag keeps a repeated
                                       // line from overwriting the first time.
                                       if (line == "floor: frame drawn" && !drawn) {
                                           drawn = true;
                                           run.first_frame_ms = ms;
                                       } else if (line.rfind("floor: warm frame ms ", 0) == 0) {
                                           // The prefix is 21 characters long, so "floor: warm
                                           // frame ms 3.25" yields 3.25.
                                           run.warm_frame_ms = std::atof(line.c_str() + 21);
                                       }
                                   });
    run.max_rss_mb = end.max_rss_mb;
    // A child that drew its frame but then failed does not count as a good run.
    run.ok = drawn && end.exited_well;
    return run;
}

FloorRun median_frame_floor(const std::string& recipe, int width, int height, int warm_frames, int runs) {
    std::vector<double> first, warm;
    FloorRun result;
    for (int i = 0; i < runs; ++i) {
        const FloorRun run = run_frame_floor(recipe, width, height, warm_frames);
        // One failed run discards the whole series: the result is empty, with ok false, rather
        // than a median of fewer runs.
        if (!run.ok)
            return {};
        first.push_back(run.first_frame_ms);
        warm.push_back(run.warm_frame_ms);
        // Memory is reported as the largest peak of the runs, not as a median.
        result.max_rss_mb = std::max(result.max_rss_mb, run.max_rss_mb);
    }
    result.ok = true;
    result.first_frame_ms = median(first);
    result.warm_frame_ms = median(warm);
    return result;
}

} // namespace benchsupport
