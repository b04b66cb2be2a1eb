/*
 * Tests of the app's resource folder: every file that the manifest lists is
 * there in its format and at its pixel size; no file lies there that the
 * manifest does not list; every resource name written in the app's sources
 * names a file that exists; and the pages, data files and sounds hold what
 * the screens that load them need.
 */
#include "core/xml.h"
#include "platform/device/files.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path source_dir = PELUN_SOURCE_DIR;
// The resource folder that the build makes: the tracked files of resources/
// and what the art generator makes from the manifest.
const fs::path resource_dir = PELUN_RESOURCE_DIR;

struct Entry {
    std::string path, format, theme, meaning;
    int width = 0, height = 0; // 0 for files without a pixel size
    int line = 0;
};

std::vector<Entry> read_manifest() {
    std::vector<Entry> out;
    std::ifstream in(resource_dir / "manifest.tsv");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t'))
            f.push_back(field);
        Entry e;
        e.line = number;
        if (f.size() != 6) {
            ADD_FAILURE() << "manifest line " << number << " has " << f.size() << " fields: " << line;
            continue;
        }
        e.path = f[0];
        e.format = f[3];
        e.theme = f[4];
        e.meaning = f[5];
        e.width = f[1] == "-" ? 0 : std::stoi(f[1]);
        e.height = f[2] == "-" ? 0 : std::stoi(f[2]);
        out.push_back(e);
    }
    return out;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool starts_with(const std::string& s, std::string_view prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// What the first bytes of a file say it is.
std::string sniff(const std::string& bytes) {
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n"))
        return "png";
    if (starts_with(bytes, "\xff\xd8\xff"))
        return "jpeg";
    if (starts_with(bytes, "ID3") ||
        (bytes.size() > 1 && std::uint8_t(bytes[0]) == 0xff && (std::uint8_t(bytes[1]) & 0xe0) == 0xe0))
        return "mp3";
    const std::string head = lower(bytes.substr(0, 512));
    if (head.find("<!doctype html") != std::string::npos || head.find("<html") != std::string::npos)
        return "html";
    if (starts_with(bytes, "<?xml") || starts_with(bytes, "<"))
        return "xml";
    if (!bytes.empty() && bytes.find('\0') == std::string::npos && bytes.find('{') != std::string::npos)
        return "css";
    return "unknown";
}

} // namespace

TEST(ResourceManifest, EveryEntryHasItsFileInItsFormatAndSize) {
    const auto entries = read_manifest();
    ASSERT_FALSE(entries.empty());
    platform::install_render_services();
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.path + " (manifest line " + std::to_string(e.line) + ")");
        const fs::path file = resource_dir / e.path;
        ASSERT_TRUE(fs::is_regular_file(file)) << "missing";
        const std::string bytes = read_file(file);
        EXPECT_EQ(sniff(bytes), e.format);
        EXPECT_FALSE(e.theme.empty());
        EXPECT_FALSE(e.meaning.empty());
        if (e.format == "png" || e.format == "jpeg") {
            double w = 0, h = 0;
            ASSERT_TRUE(platform::image_file_size(file.string(), w, h)) << "unreadable picture";
            EXPECT_EQ(int(w), e.width);
            EXPECT_EQ(int(h), e.height);
        }
    }
}

TEST(ResourceManifest, ListsEachPathOnceAndEveryFileOfTheFolder) {
    std::set<std::string> listed;
    for (const Entry& e : read_manifest())
        EXPECT_TRUE(listed.insert(e.path).second) << e.path << " is listed twice";
    // The renderer's own test pictures and the manifest itself are not app resources.
    for (const auto& item : fs::recursive_directory_iterator(resource_dir)) {
        if (!item.is_regular_file())
            continue;
        const std::string rel = fs::relative(item.path(), resource_dir).generic_string();
        if (starts_with(rel, "test/") || rel == "manifest.tsv")
            continue;
        EXPECT_TRUE(listed.count(rel)) << rel << " lies in resources/ but is not in the manifest";
    }
}

TEST(ResourceManifest, BackgroundsCoverTheTallestScreen) {
    // Pictures drawn at their natural size must reach the bottom of the
    // tallest content area (768 units across a 1170 x 2532 screen); pictures
    // stretched over the screen carry the pixels of the largest device.
    const double tallest = 768.0 * 2532.0 / 1170.0;
    for (const Entry& e : read_manifest()) {
        const std::string name = fs::path(e.path).filename().string();
        SCOPED_TRACE(e.path);
        if (starts_with(name, "bg_pelun.")) {
            EXPECT_GE(e.width * 1.6, 768);
            EXPECT_GE(e.height, tallest);
        }
        if (name == "cloudwork.jpg") {
            EXPECT_GE(e.width, 768);
            EXPECT_GE(e.height, tallest);
        }
        if (name == "startscreen.png" || name == "bg_background_sunrise.jpg") {
            EXPECT_GE(e.width, 1536);
            EXPECT_GE(e.height, 2532);
        }
    }
}

namespace {

// Names written in the sources that are documents or temporary files the app
// writes or receives at run time, or names the Wi-Fi page asks for; none of
// them ships in the resource folder.
const std::set<std::string> run_time_files = {
    "imported.xml",
    "Images/screenshot.jpg",
    "Images/dphoto-wallpaper.jpg",
    "tempchart.jpg",
    "weightchart.jpg",
    "infobaradimage.png",
    "tappxResponse.html",
    "tappx/tappxResponse.html",
    "backup.png",
    "pelun.png",
    "restore.png",
    "index.css",
    "_thumb.jpg",
};

// The string literals of a C++ source that end in a resource extension.
std::vector<std::string> resource_literals(const std::string& text) {
    static const std::regex literal(R"re("([A-Za-z0-9_./!-]*\.(png|jpg|jpeg|mp3|wav|css|html|htm|xml))")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
         ++it)
        out.push_back((*it)[1].str());
    return out;
}

} // namespace

TEST(ResourceManifest, EveryResourceNameInTheSourcesHasAFile) {
    // All files of the folder, by relative path, to match names that the
    // code joins to a folder at run time ("/bg_days.png", "pill.png").
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(resource_dir))
        if (item.is_regular_file())
            files.push_back(fs::relative(item.path(), resource_dir).generic_string());
    auto found = [&](std::string name) {
        while (starts_with(name, "/"))
            name.erase(0, 1);
        return std::any_of(files.begin(), files.end(), [&](const std::string& f) {
            return f == name ||
                   (f.size() > name.size() && f.compare(f.size() - name.size(), name.size(), name) == 0 &&
                    f[f.size() - name.size() - 1] == '/');
        });
    };
    const char* folders[] = {"core",     "app",       "ui",    "l10n",   "calendar",  "day", "stats",
                             "settings", "reminders", "users", "backup", "community", "ads", "legacy"};
    int scanned = 0;
    for (const char* folder : folders) {
        const fs::path dir = source_dir / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& item : fs::recursive_directory_iterator(dir)) {
            const auto ext = item.path().extension();
            if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            ++scanned;
            for (const std::string& name : resource_literals(read_file(item.path()))) {
                // A bare extension (".png") or a name that ends in one is
                // completed at run time; it names no file by itself.
                if (name.empty() || name[0] == '.' || name.back() == '/')
                    continue;
                // Documents files, and pages of the app's servers ("/!extras/...").
                if (run_time_files.count(name) || starts_with(name, "Images/") || starts_with(name, "/!"))
                    continue;
                SCOPED_TRACE(item.path().string());
                EXPECT_TRUE(found(name)) << "\"" << name << "\" names no file in resources/";
            }
        }
    }
    EXPECT_GT(scanned, 0) << "no sources found under the app's folders";
}

TEST(ResourceManifest, SourceScanFindsTheLiteralsItChecks) {
    // The scan of the test above, on a text with the forms the code uses.
    const std::string code = R"(img("graphics/theme0/pill.png"); f(folder + "/bg_days.png");
        ext(".png"); s = "not a resource"; p("www/blog.html"); snd("tapsound.mp3");
        html("<img src='a.png'> b.png"); web("/!extras/frames/surveyframe.htm");)";
    const std::vector<std::string> want = {
        "graphics/theme0/pill.png",       "/bg_days.png", ".png", "www/blog.html", "tapsound.mp3",
        "/!extras/frames/surveyframe.htm"};
    EXPECT_EQ(resource_literals(code), want);
}

TEST(ResourcePages, WifiBackupPageHoldsWhatTheServerNeeds) {
    const std::string page = read_file(resource_dir / "backup/index.mp3");
    ASSERT_FALSE(page.empty());
    // The download link begins with the marker, so that its request name is
    // the backup and the browser keeps the dated name.
    EXPECT_NE(page.find("href=\"!filename!"), std::string::npos);
    for (const char* name : {"\"backup.png\"", "\"pelun.png\"", "\"restore.png\"", "\"index.css\""}) {
        SCOPED_TRACE(name);
        EXPECT_NE(page.find(name), std::string::npos);
    }
    const std::string form = lower(page);
    EXPECT_NE(form.find("method=\"post\""), std::string::npos);
    EXPECT_NE(form.find("multipart/form-data"), std::string::npos);
    EXPECT_NE(form.find("type=\"file\""), std::string::npos);
    const std::string css = read_file(resource_dir / "backup/index.css");
    EXPECT_NE(css.find("body"), std::string::npos);
}

TEST(ResourcePages, BlogPageClosesThroughTheEngineAddress) {
    const std::string page = read_file(resource_dir / "www/blog.html");
    EXPECT_NE(page.find("href=\"engine:close"), std::string::npos);
}

TEST(ResourcePages, MimeListParsesWithTheAppsReader) {
    const auto tree = core::xml::newParser().ParseXmlText(read_file(resource_dir / "mime.xml"));
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(tree->name, "mime");
    std::set<std::string> types;
    for (const auto& node : tree->child)
        if (node.value)
            types.insert(*node.value);
    EXPECT_TRUE(types.count("text/html"));
    EXPECT_TRUE(types.count("text/css"));
    EXPECT_TRUE(types.count("image/png"));
}

namespace {

// The length in seconds of an MPEG-1 Layer III file, counted frame by frame;
// negative when a frame header is broken.
double mp3_seconds(const std::string& b) {
    std::size_t i = 0;
    if (starts_with(b, "ID3") && b.size() > 10)
        i = 10 + ((std::size_t(b[6] & 0x7f) << 21) | (std::size_t(b[7] & 0x7f) << 14) |
                  (std::size_t(b[8] & 0x7f) << 7) | std::size_t(b[9] & 0x7f));
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[] = {44100, 48000, 32000, 0};
    double seconds = 0;
    int frames = 0;
    while (i + 4 <= b.size()) {
        const auto h0 = std::uint8_t(b[i]), h1 = std::uint8_t(b[i + 1]), h2 = std::uint8_t(b[i + 2]);
        if (h0 != 0xff || (h1 & 0xfe) != 0xfa) // MPEG-1, Layer III
            return frames ? seconds : -1;
        const int bitrate = kbps[h2 >> 4] * 1000, rate = rates[(h2 >> 2) & 3];
        if (!bitrate || !rate)
            return -1;
        const std::size_t length = 144 * bitrate / rate + ((h2 >> 1) & 1);
        seconds += 1152.0 / rate;
        ++frames;
        i += length;
    }
    return seconds;
}

} // namespace

TEST(ResourceSounds, SoundsAreShortMp3Files) {
    struct Case {
        const char* file;
        double min_seconds, max_seconds;
    };
    const Case cases[] = {{"tapsound.mp3", 0.02, 0.3}, {"alert_45.mp3", 0.5, 3.0}, {"silence.mp3", 0.1, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const double s = mp3_seconds(read_file(resource_dir / c.file));
        EXPECT_GE(s, c.min_seconds);
        EXPECT_LE(s, c.max_seconds);
    }
}
