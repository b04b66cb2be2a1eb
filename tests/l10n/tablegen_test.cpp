/*
 * Tests of the build step that embeds the language tables: the generator
 * program (built next to the app) turns good files into a source file and
 * refuses a broken table with the file and line of each mistake, writing
 * nothing, which is what stops the build.
 */
#include "support/core_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const fs::path k_tables = fs::path(PELUN_SOURCE_DIR) / "l10n" / "tables";
const fs::path k_keys = fs::path(PELUN_SOURCE_DIR) / "l10n" / "keys.txt";

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GeneratorRun {
    int status = -1;
    std::string err;
};

// Runs the generator over every table file, with one file replaced.
GeneratorRun generate(const fs::path& dir, const fs::path& output, const std::string& replaced_name,
                      const std::string& replaced_text) {
    std::string command = "'" + (fs::path(PELUN_BINARY).parent_path() / "l10n_tablegen").string() + "' '" +
                          output.string() + "' '" + k_keys.string() + "'";
    for (const auto& entry : fs::recursive_directory_iterator(k_tables)) {
        if (entry.path().extension() != ".txt")
            continue;
        fs::path file = entry.path();
        if (fs::relative(file, k_tables) == replaced_name) {
            file = dir / "replaced.txt";
            std::ofstream(file, std::ios::binary) << replaced_text;
        }
        command += " '" + file.string() + "'";
    }
    const fs::path err = dir / "stderr.txt";
    command += " 2> '" + err.string() + "'";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(err)};
}

} // namespace

TEST(TableGenerator, EmbedsGoodTablesAndRefusesABrokenOne) {
    testsupport::TempFolder dir;
    const fs::path out = fs::path(dir.path()) / "tables_data.cpp";

    GeneratorRun good = generate(dir.path(), out, "", "");
    ASSERT_EQ(good.status, 0) << good.err;
    const std::string source = read(out);
    EXPECT_NE(source.find("namespace l10n::data"), std::string::npos);
    EXPECT_NE(source.find("\"lg_today\", \"Today\""), std::string::npos);
    fs::remove(out);

    struct Case {
        const char* addition;
        const char* message;
    };
    const std::string german = read(k_tables / "de.txt");
    for (const Case& c : std::vector<Case>{
             {"lg_todai = \"Heute\"\n", "replaced.txt:NN: unknown key lg_todai"},
             {"lg_today = \"Heute\n", "replaced.txt:NN: the text has no closing quote"},
             {"lg_his_average = \"Durchschnitt: %2 Tage\"\n",
              "replaced.txt:NN: lg_his_average uses %2; it takes %1"},
         }) {
        SCOPED_TRACE(c.addition);
        // The German table defines every key, so the key's own line goes
        // first: the addition is then the only definition of it.
        std::string base = german;
        const std::string key = std::string(c.addition).substr(0, std::string(c.addition).find(' '));
        if (const auto at = base.find("\n" + key + " = "); at != std::string::npos && key != "lg_today")
            base.erase(at + 1, base.find('\n', at + 1) - at);
        const int line = static_cast<int>(std::count(base.begin(), base.end(), '\n')) + 1;
        std::string expected = c.message;
        expected.replace(expected.find("NN"), 2, std::to_string(line));
        GeneratorRun bad = generate(dir.path(), out, "de.txt", base + c.addition);
        EXPECT_EQ(bad.status, 1);
        EXPECT_NE(bad.err.find(expected), std::string::npos) << bad.err;
        EXPECT_NE(bad.err.find("nothing was generated"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }

    // A table that loses one of its lists is refused as well.
    std::string without_list = german;
    without_list.erase(without_list.find("lg_months_s"),
                       without_list.find('\n', without_list.find("lg_months_s")) -
                           without_list.find("lg_months_s") + 1);
    GeneratorRun bad = generate(dir.path(), out, "de.txt", without_list);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("the list lg_months_s is missing"), std::string::npos) << bad.err;
}
