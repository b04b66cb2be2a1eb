/*
 * The art generator: reads the resource manifest and makes every file it
 * lists in the resource folder. Pictures are drawn with Cairo (icons.cpp,
 * scenery.cpp), sounds synthesised (sound.cpp) and encoded to MP3 with the
 * lame encoder, pages and data files copied from their hand-written sources.
 * A manifest entry that it cannot make is an error, so the build stops
 * before an app without its art is built.
 *
 * Usage: artgen MANIFEST PAGES_DIR OUTPUT_DIR WORK_DIR [LAME]
 * Without LAME the MP3 files already in OUTPUT_DIR are kept. The build runs
 * the generator every time; it makes the files only when one of them is
 * missing or older than the manifest, the pages or the generator itself,
 * and otherwise returns at once.
 */
#include "art.h"
#include "sound.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace artgen;

namespace {

struct Entry {
    std::string path, format;
    int width = 0, height = 0;
};

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t'))
        out.push_back(field);
    return out;
}

std::vector<Entry> read_manifest(const std::string& file) {
    std::vector<Entry> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split_tabs(line);
        if (f.size() < 4)
            continue;
        Entry e;
        e.path = f[0];
        e.format = f[3];
        if (f[1] != "-")
            e.width = std::stoi(f[1]);
        if (f[2] != "-")
            e.height = std::stoi(f[2]);
        out.push_back(e);
    }
    return out;
}

Job job_of(const Entry& e) {
    Job j;
    j.path = e.path;
    const fs::path p(e.path);
    j.folder = p.parent_path().string();
    j.name = p.stem().string();
    j.width = e.width;
    j.height = e.height;
    j.look = j.folder.find("theme50") != std::string::npos ? Look::Flat : Look::Classic;
    return j;
}

bool draw(const Entry& e, const fs::path& out) {
    const Job j = job_of(e);
    Canvas canvas(j.width, j.height);
    if (!draw_icon(j, canvas) && !draw_scenery(j, canvas)) {
        std::cerr << "artgen: no drawing for " << e.path << "\n";
        return false;
    }
    if (e.format == "jpeg")
        return write_jpeg(canvas, out.string(), 88);
    return write_png(canvas, out.string());
}

bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The newest of the inputs: the manifest, the page sources and this program.
fs::file_time_type newest_input(const fs::path& manifest, const fs::path& pages) {
    std::error_code ec;
    auto newest = fs::last_write_time(manifest, ec);
    const auto self = fs::last_write_time("/proc/self/exe", ec);
    if (!ec && self > newest)
        newest = self;
    for (const auto& item : fs::recursive_directory_iterator(pages, ec))
        if (item.is_regular_file() && item.last_write_time() > newest)
            newest = item.last_write_time();
    return newest;
}

bool up_to_date(const std::vector<Entry>& entries, const fs::path& output, fs::file_time_type newest) {
    for (const Entry& e : entries) {
        std::error_code ec;
        const auto t = fs::last_write_time(output / e.path, ec);
        if (ec || t < newest)
            return false;
    }
    return true;
}

bool sound(const Entry& e, const fs::path& out, const fs::path& work, const std::string& lame) {
    const std::string name = fs::path(e.path).stem().string();
    if (lame.empty()) {
        // Keep the file, and mark it as current so that the next build does
        // not try again.
        std::error_code ec;
        if (fs::exists(out)) {
            fs::last_write_time(out, fs::file_time_type::clock::now(), ec);
            return true;
        }
        std::cerr << "artgen: " << e.path << " is missing and no MP3 encoder was given\n";
        return false;
    }
    const fs::path wav = work / (name + ".wav");
    if (!write_sound_wav(name, wav.string())) {
        std::cerr << "artgen: no sound for " << e.path << "\n";
        return false;
    }
    // Mono at 64 kbit/s is plenty for a click and a chime.
    return run({lame, "--quiet", "-m", "m", "-b", "64", "--noreplaygain", wav.string(), out.string()});
}

bool copy_page(const Entry& e, const fs::path& pages, const fs::path& out) {
    // The Wi-Fi page ships under a sound's extension; its source is HTML.
    fs::path source = pages / e.path;
    if (source.extension() == ".mp3")
        source.replace_extension(".html");
    std::error_code ec;
    fs::copy_file(source, out, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::cerr << "artgen: cannot copy " << source << ": " << ec.message() << "\n";
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: artgen MANIFEST PAGES_DIR OUTPUT_DIR WORK_DIR [LAME]\n";
        return 2;
    }
    const fs::path pages = argv[2], output = argv[3], work = argv[4];
    const std::string lame = argc > 5 ? argv[5] : "";
    const auto entries = read_manifest(argv[1]);
    if (entries.empty()) {
        std::cerr << "artgen: the manifest " << argv[1] << " lists nothing\n";
        return 1;
    }
    if (up_to_date(entries, output, newest_input(argv[1], pages)))
        return 0;
    fs::create_directories(work);
    int failures = 0, made = 0;
    for (const Entry& e : entries) {
        const fs::path out = output / e.path;
        fs::create_directories(out.parent_path());
        bool ok = false;
        if (e.format == "png" || e.format == "jpeg")
            ok = draw(e, out);
        else if (e.format == "mp3")
            ok = sound(e, out, work, lame);
        else
            ok = copy_page(e, pages, out);
        if (ok) {
            ++made;
        } else {
            std::cerr << "artgen: failed to make " << e.path << "\n";
            ++failures;
        }
    }
    std::cout << "artgen: " << made << " resource files made";
    if (failures)
        std::cout << ", " << failures << " failed";
    std::cout << "\n";
    return failures ? 1 : 0;
}
