/*
 * Tests of the JSON file store: where a load finds its text, when the
 * resource is copied into the documents folder, which values a save writes,
 * names that try to leave the folder, and that a save replaces the file in
 * one step.
 */
#include "core/jsonstore.h"

#include "platform/device/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh resource, documents and temporary folder for the length of a test.
class JsonStoreTest : public ::testing::Test {
  protected:
    // The current folders are saved before set_folders() replaces them. Only the resource folder
    // is created here; tests write into the documents folder straight away, so it has to exist
    // once set_folders() has run.
    void SetUp() override {
        m_saved = platform::folders();
        m_folder = std::make_unique<testsupport::TempFolder>("pelun-json");
        m_root = m_folder->path();
        platform::set_folders(resource().string(), documents().string(), (m_root / "tmp").string());
        fs::create_directories(resource());
    }
    // The saved folders go back first, so the platform no longer points into the temporary folder
    // when that is released.
    void TearDown() override {
        platform::folders() = m_saved;
        m_folder.reset();
    }

    fs::path resource() const { return m_root / "res"; }
    fs::path documents() const { return m_root / "docs"; }
    fs::path root() const { return m_root; }

    // Binary mode keeps the bytes exactly as given, which the test with a zero byte and 0xff
    // needs. An existing file is replaced, not appended to.
    static void write(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // A file that cannot be opened reads as an empty text, so a test that must tell missing from
    // empty checks with fs::exists.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Directory order is unspecified, so the names are sorted before tests compare them. Folders
    // are listed as well as files, but nothing below the top level, and a missing documents folder
    // throws.
    std::vector<std::string> documents_listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(documents()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    platform::Folders m_saved;
    std::unique_ptr<testsupport::TempFolder> m_folder;
    fs::path m_root;
};

TEST_F(JsonStoreTest, FirstUseGivesEmptyListAndWritesNothing) {
    // With no file in either folder the load answers with the text of an empty list, so callers
    // can parse the result without a special case.
    EXPECT_EQ(core::jsonHandler::loadFile("GAGUID.json"), "[]");
    EXPECT_TRUE(documents_listing().empty());
    core::jsonHandler::saveData(json{{"cid", "1234"}}, "GAGUID.json");
    EXPECT_EQ(json::parse(core::jsonHandler::loadFile("GAGUID.json")), (json{{"cid", "1234"}}));
    EXPECT_EQ(documents_listing(), std::vector<std::string>{"GAGUID.json"});
}

TEST_F(JsonStoreTest, ResourceSeedsTheDocumentsFile) {
    struct Case {
        std::string resource_text;
        bool copied;
    };
    // Only a text that parses to a record or list with something in it is copied. " [ ] " parses
    // but is empty, 42 is valid JSON but neither kind, and the cut-off record does not parse at
    // all.
    const Case cases[] = {
        {"{\"cid\": \"abc\"}", true}, {"[1, 2, 3]", true}, {" [ ] ", false}, {"{}", false},
        {"\"text\"", false},          {"42", false},       {"null", false},  {"{\"cid\": ", false},
        {"not json at all", false},   {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("resource \"" + c.resource_text + "\"");
        // The copy from the round before has to go, or the load would find it and never look at
        // the new resource.
        fs::remove(documents() / "seed.json");
        write(resource() / "seed.json", c.resource_text);
        // The resource's text is returned as it stands.
        EXPECT_EQ(core::jsonHandler::loadFile("seed.json"), c.resource_text);
        ASSERT_EQ(fs::exists(documents() / "seed.json"), c.copied);
        if (c.copied) {
            // Both sides are parsed first, so the copy may be laid out differently as long as it
            // holds the same value.
            EXPECT_EQ(json::parse(read(documents() / "seed.json")), json::parse(c.resource_text));
        }
    }
}

TEST_F(JsonStoreTest, DocumentsFileIsPreferredWhateverItHolds) {
    write(resource() / "GAGUID.json", "{\"cid\": \"from resource\"}");
    // The last text is given with its length, because a plain literal would end at its zero byte.
    // An empty or damaged file still wins over the good resource.
    const std::string texts[] = {"{\"cid\": \"mine\"}", "[]", "", "damaged {", std::string("\0\xff", 2)};
    for (const std::string& text : texts) {
        SCOPED_TRACE("documents file \"" + text + "\"");
        write(documents() / "GAGUID.json", text);
        EXPECT_EQ(core::jsonHandler::loadFile("GAGUID.json"), text);
        // A damaged text reaches the caller, who decodes it without a fault.
        const json decoded = json::parse(core::jsonHandler::loadFile("GAGUID.json"), nullptr, false);
        // The first two texts are valid JSON and the other three are not. With false as its third
        // argument parse() returns a discarded value for those instead of throwing.
        if (text.rfind("{\"cid\"", 0) != 0 && text != "[]") {
            EXPECT_TRUE(decoded.is_discarded());
        }
    }
}

TEST_F(JsonStoreTest, LoadFromAnotherFolder) {
    write(resource() / "list.json", "[\"a\"]");
    // Found in the folder asked for, so nothing is copied.
    EXPECT_EQ(core::jsonHandler::loadFile("list.json", platform::Folder::Resource), "[\"a\"]");
    EXPECT_FALSE(fs::exists(documents() / "list.json"));
    write(documents() / "list.json", "[\"b\"]");
    // Both folders now hold the name with different contents, so the answer shows which one was
    // read. Without a folder argument it is the documents folder.
    EXPECT_EQ(core::jsonHandler::loadFile("list.json", platform::Folder::Resource), "[\"a\"]");
    EXPECT_EQ(core::jsonHandler::loadFile("list.json"), "[\"b\"]");
}

TEST_F(JsonStoreTest, SaveWritesOnlyNonEmptyRecordsAndLists) {
    const json earlier = {{"cid", "earlier"}};
    struct Case {
        std::string label;
        json value;
        bool written;
    };
    // What counts is the outermost value. The nested case ends in an empty record deep inside, yet
    // it is written because the record around it has an entry.
    const Case cases[] = {
        {"empty list", json::array(), false},
        {"empty record", json::object(), false},
        {"text", "abc", false},
        {"number", 5, false},
        {"boolean", true, false},
        {"null", nullptr, false},
        {"list", json::array({1, "two", nullptr}), true},
        {"record", json{{"cid", "later"}, {"n", 2}}, true},
        {"nested", json{{"a", json{{"b", json::array({json::object()})}}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A good record is stored first in every round. A skipped save then shows as that record
        // still being there, and a save that emptied the file would fail the parse.
        core::jsonHandler::saveData(earlier, "store.json");
        core::jsonHandler::saveData(c.value, "store.json");
        const json stored = json::parse(read(documents() / "store.json"));
        EXPECT_EQ(stored, c.written ? c.value : earlier);
    }
    EXPECT_EQ(documents_listing(), std::vector<std::string>{"store.json"});
}

TEST_F(JsonStoreTest, NamesOutsideTheDocumentsFolderAreRefused) {
    // The file lies next to the documents folder, where the names below really lead. If it did not
    // exist, a refused load could not be told from one that merely found nothing.
    write(root() / "outside.json", "{\"secret\": 1}");
    // The three ways out are a parent step, an absolute path, and a path that first enters a
    // folder "a" and then climbs two levels.
    const std::string names[] = {"../outside.json", (root() / "outside.json").string(),
                                 "a/../../outside.json"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A refused name gives the same "[]" as a missing file, and the save below is dropped
        // without an exception.
        EXPECT_EQ(core::jsonHandler::loadFile(name), "[]");
        core::jsonHandler::saveData(json{{"x", 1}}, name);
        EXPECT_EQ(read(root() / "outside.json"), "{\"secret\": 1}");
    }
    EXPECT_TRUE(documents_listing().empty());
}

TEST_F(JsonStoreTest, SaveReplacesTheFileInOneStep) {
    core::jsonHandler::saveData(json{{"v", 1}}, "data.json");
    const auto before = fs::status(documents() / "data.json");
    ASSERT_TRUE(fs::is_regular_file(before));
    // The long text sits between two short ones on purpose. If the last save wrote over the old
    // bytes without cutting the file, the leftover x characters would make the parse below fail.
    core::jsonHandler::saveData(json{{"v", std::string(100000, 'x')}}, "data.json");
    core::jsonHandler::saveData(json{{"v", 2}}, "data.json");
    // The last save wins and no temporary file is left beside it.
    EXPECT_EQ(json::parse(read(documents() / "data.json")), (json{{"v", 2}}));
    EXPECT_EQ(documents_listing(), std::vector<std::string>{"data.json"});
}

TEST_F(JsonStoreTest, UnwritableTargetKeepsWhatIsThere) {
    // A folder in the place of the file cannot be replaced by a file.
    fs::create_directories(documents() / "busy.json" / "inside");
    core::jsonHandler::saveData(json{{"v", 1}}, "busy.json");
    EXPECT_TRUE(fs::is_directory(documents() / "busy.json" / "inside"));
    // A name in a folder that does not exist writes nothing.
    core::jsonHandler::saveData(json{{"v", 1}}, "missing/data.json");
    EXPECT_FALSE(fs::exists(documents() / "missing"));
    // The listing also shows that the two failed saves left no temporary file in the documents
    // folder.
    EXPECT_EQ(documents_listing(), std::vector<std::string>{"busy.json"});
}

TEST_F(JsonStoreTest, TextThatIsNotUtf8IsStillSaved) {
    // The byte 0xfc alone is not valid UTF-8, and the JSON library's dump() throws on such text by
    // default. The save therefore has to choose another way of handling it.
    core::jsonHandler::saveData(json{{"name", std::string("M\xfcller")}}, "names.json");
    const json stored = json::parse(read(documents() / "names.json"), nullptr, false);
    ASSERT_FALSE(stored.is_discarded());
    // Only the key is checked, so how the bad byte is replaced or dropped stays open.
    EXPECT_TRUE(stored.contains("name"));
}

} // namespace
