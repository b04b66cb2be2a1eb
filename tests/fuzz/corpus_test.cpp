/*
 * A short, deterministic run of the backup reader's fuzz input: the seed
 * files of the corpus folder, a few hostile texts, and mutants of each made
 * with a fixed seed, so that every run feeds the same bytes. The input
 * itself aborts when the database is unsound afterwards.
 */
#include "backup_fuzz_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a fixed list of byte strings and feeds each one, followed by forty altered copies, to the
// backup reader. One random generator runs through the whole test, so the order of the seeds and
// the number of draws per edit decide every later mutant. The reader's answer is not examined: an
// input passes when the call returns 0 instead of aborting the process.
std::vector<std::string> seeds() {
    std::vector<std::string> out;
    const std::filesystem::path folder = std::filesystem::path(PELUN_SOURCE_DIR) / "tests/fuzz/corpus";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    // A directory iterator gives entries in no fixed order. Without the sort the same random draws
    // could fall on different files, and the mutants would differ between machines.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out.push_back(s.str());
    }
    out.push_back(std::string(400, '<'));
    out.push_back("<a>" + std::string(5000, '&') + "</a>");
    std::string deep;
    for (int i = 0; i < 400; ++i)
        deep += "<end>";
    out.push_back(deep + "<close>OK</close>");
    out.push_back(std::string("<x a=\"", 6) + std::string(10000, 'q'));
    // The explicit length of 10 keeps the zero bytes. Built from the literal alone, the string
    // would end at the first one and be empty.
    out.push_back(std::string("\0<x>\0</x>\0", 10));
    return out;
}

std::string mutate(std::string text, std::mt19937& rng) {
    static const char* const pieces[] = {"<",   ">",           "/>",           "&",
                                         "&#x", ";",           "</data>",      "<end><close>OK</close></end>",
                                         "\"",  "filename=\"", "<cyclelength", "\xff"};
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // The position runs from 0 to the length inclusive, so text can also be inserted at the
        // end. A three-byte text gives 0 to 3. Case 0 needs its own check because no byte stands
        // at the last position.
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 5) {
        case 0:
            if (!text.empty() && at < text.size())
                text[at] = static_cast<char>(rng() & 0xff);
            break;
        case 1:
            text.erase(at, rng() % 64);
            break;
        case 2:
            text.insert(at, pieces[rng() % std::size(pieces)]);
            break;
        case 3:
            // Copies an earlier stretch of the text into it. With "abcdef", position 4 and length
            // 3, "cde" goes in and gives "abcdcdeef".
            text.insert(at, text.substr(at / 2, rng() % 128));
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(BackupReaderCorpus, SurvivesTheSeedsAndTheirMutants) {
    std::mt19937 rng(20140101);
    for (const std::string& seed : seeds()) {
        SCOPED_TRACE(seed.substr(0, 40));
        EXPECT_EQ(backupfuzz::run_one_input(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()),
                  0);
        for (int i = 0; i < 40; ++i) {
            const std::string mutant = mutate(seed, rng);
            EXPECT_EQ(backupfuzz::run_one_input(reinterpret_cast<const std::uint8_t*>(mutant.data()),
                                                mutant.size()),
                      0);
        }
    }
}

} // namespace
