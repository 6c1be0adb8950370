// The documents: the file-format table matches the code's layout, the man page lints clean.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "record/config_record.hpp"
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
