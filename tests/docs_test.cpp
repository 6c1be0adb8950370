// The documents: the layout tables match the code's layout, the man pages lint clean, the
// README's examples run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "record/config_record.hpp"
#include "support/files.hpp"
#include "support/process.hpp"

namespace vozodor {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Docs, FileFormatTableMatchesTheLayout) {
  const std::string text = read_text(std::string(VOZODOR_SOURCE_DIR) + "/docs/file-format.md");
  ASSERT_FALSE(text.empty());
  const std::regex row(R"(\| (\d+) \| (\d+) \| ([a-z_0-9]+) \|)");
  std::size_t matched = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator();
       ++it) {
    SCOPED_TRACE((*it)[3].str());
    ASSERT_LT(matched, record::kLayout.size());
    const record::LayoutEntry& e = record::kLayout[matched];
    EXPECT_EQ((*it)[3].str(), e.name);
    EXPECT_EQ(std::stoul((*it)[1].str()), e.offset);
    EXPECT_EQ(std::stoul((*it)[2].str()), e.size);
    ++matched;
  }
  EXPECT_EQ(matched, record::kLayout.size());
  for (int slot = 1; slot <= 11; ++slot) {
    const std::string line = "| " + std::to_string(slot) + " | " +
                             std::to_string(record::row_colour(slot).offset) + " |";
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// Each (offset, size) row must be one or more whole fields of the layout, one after another from
// offset 0 to the record's end.
void expect_rows_cover_the_layout(const std::vector<std::pair<std::size_t, std::size_t>>& rows) {
  std::size_t next = 0;
  std::size_t field = 0;
  for (const auto& [offset, size] : rows) {
    SCOPED_TRACE("row at offset " + std::to_string(offset));
    EXPECT_EQ(offset, next);
    std::size_t covered = 0;
    while (field < record::kLayout.size() && covered < size) {
      EXPECT_EQ(record::kLayout[field].offset, offset + covered);
      covered += record::kLayout[field].size;
      ++field;
    }
    EXPECT_EQ(covered, size);
    next = offset + size;
  }
  EXPECT_EQ(next, record::kRecordSize);
  EXPECT_EQ(field, record::kLayout.size());
}

TEST(Docs, ReadmeAndManPageLayoutTablesMatchTheLayout) {
  const std::string readme = read_text(std::string(VOZODOR_SOURCE_DIR) + "/README.md");
  const std::size_t section = readme.find("## The file");
  ASSERT_NE(section, std::string::npos);
  const std::string table = readme.substr(section, readme.find("\n## ", section + 1) - section);
  // "| 2 | 6 × 4 | ..." or "| 0 | 2 | ..."
  const std::regex readme_row(R"(\| (\d+) \| (\d+)(?: × (\d+))? \|)");
  std::vector<std::pair<std::size_t, std::size_t>> rows;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), readme_row);
       it != std::sregex_iterator(); ++it) {
    const std::size_t count = std::stoul((*it)[2].str());
    rows.emplace_back(std::stoul((*it)[1].str()),
                      (*it)[3].matched ? count * std::stoul((*it)[3].str()) : count);
  }
  {
    SCOPED_TRACE("README");
    expect_rows_cover_the_layout(rows);
  }
  const std::string man = read_text(std::string(VOZODOR_SOURCE_DIR) + "/docs/vozodor.1");
  const std::regex man_row(R"(\n(\d+)\t(\d+)\t)");
  rows.clear();
  for (auto it = std::sregex_iterator(man.begin(), man.end(), man_row);
       it != std::sregex_iterator(); ++it) {
    rows.emplace_back(std::stoul((*it)[1].str()), std::stoul((*it)[2].str()));
  }
  SCOPED_TRACE("man page");
  expect_rows_cover_the_layout(rows);
}

// The README's scripted examples, run as a reader would run them: the new file through the walk,
// then the edit of the existing one.
TEST(Docs, ReadmeScriptedExamplesWork) {
  const std::string readme = read_text(std::string(VOZODOR_SOURCE_DIR) + "/README.md");
  const auto example = [&](const std::string& ending) {
    const std::size_t end = readme.find(ending);
    const std::size_t start = readme.rfind("\nprintf ", end);
    return readme.substr(start + 1, end + ending.size() - start - 1);
  };
  const std::string walk = example("| vozodor new.cfg");
  const std::string edit = example("| vozodor zuno.cfg");
  const testing::TempDir dir;
  const std::string binary_folder =
      std::filesystem::path(testing::editor_program()).parent_path().string();
  const std::string run = "cd " + dir.path() + " && PATH=" + binary_folder + ":$PATH && " + walk +
                          " > /dev/null && cp new.cfg zuno.cfg && " + edit + " > /dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const std::optional<testing::Bytes> made = testing::read_file(dir.file("new.cfg"));
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), record::kRecordSize);
  EXPECT_EQ((*made)[0], 10);  // users listed
  const testing::Bytes edited = testing::read_file(dir.file("zuno.cfg")).value();
  EXPECT_EQ(std::vector<int>(edited.begin() + 2, edited.begin() + 6),
            (std::vector<int>{0x00, 0x00, 0x20, 0x40}));  // B is 2.5
  EXPECT_TRUE(testing::file_exists(dir.file("bull.txt")));
  // The man page gives the same example, in its own escapes.
  std::string man = read_text(std::string(VOZODOR_SOURCE_DIR) + "/docs/vozodor.1");
  for (const auto& [escape, plain] :
       {std::pair<std::string, std::string>{"\\(aq", "'"}, {"\\(rs", "\\"}, {"\\-", "-"}}) {
    for (std::size_t at = man.find(escape); at != std::string::npos; at = man.find(escape, at)) {
      man.replace(at, escape.size(), plain);
      at += plain.size();
    }
  }
  EXPECT_NE(man.find("\n" + walk + "\n"), std::string::npos) << walk;
}

TEST(Docs, ManPagesLintClean) {
  for (const char* name : {"vozodor.1", "vozodorctl.1"}) {
    SCOPED_TRACE(name);
    const std::string page = std::string(VOZODOR_SOURCE_DIR) + "/docs/" + name;
    const std::string command = "mandoc -Tlint -W warning " + page + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
      output += buffer;
    }
    const int status = pclose(pipe);
    EXPECT_EQ(output, "");
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
}  // namespace vozodor
