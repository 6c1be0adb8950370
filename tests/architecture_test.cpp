// What docs/architecture.md says of the companion's kinds, held to the sources: each kind of
// settings::Kind is one file of src/ctl/kinds/ with its whole descriptor, and no other source of
// the companion asks a field which kind it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/fields.hpp"
#include "settings/settings.hpp"

namespace vozodor {
namespace {

namespace fs = std::filesystem;

std::string read_source(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const fs::path kSources = fs::path(VOZODOR_SOURCE_DIR) / "src";

// The enumerators of settings::Kind before kEnd, as the header writes them.
std::vector<std::string> kind_names() {
  const std::string header = read_source(kSources / "settings/settings.hpp");
  const std::size_t open = header.find("enum class Kind {");
  const std::size_t end = header.find("kEnd", open);
  std::vector<std::string> names;
  const std::string body = header.substr(open, end - open);
  const std::regex enumerator(R"(\n\s*(k[A-Za-z]+),)");
  for (std::sregex_iterator m(body.begin(), body.end(), enumerator), last; m != last; ++m) {
    names.push_back((*m)[1]);
  }
  return names;
}

TEST(Architecture, EveryKindIsOneFileOfItsDescriptor) {
  const std::vector<std::string> names = kind_names();
  ASSERT_EQ(names.size(), settings::kKindCount);
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(kSources / "ctl/kinds")) {
    if (e.path().extension() == ".cpp" && e.path().stem() != "shared") {
      files.push_back(e.path());
    }
  }
  EXPECT_EQ(files.size(), settings::kKindCount) << "one file a kind, and shared.cpp beside them";
  for (const std::string& name : names) {
    std::vector<std::string> defining;
    for (const fs::path& file : files) {
      const std::string text = read_source(file);
      const std::string defined = "Descriptor<settings::Kind::" + name + ">::rules";
      if (text.find(defined + "{") != std::string::npos ||
          text.find(defined + " =") != std::string::npos) {
        defining.push_back(file.filename().string());
      }
    }
    EXPECT_EQ(defining.size(), 1u) << name << " is the descriptor of one file";
  }
  // Declared beside the template, so that the gathering names a declared specialization.
  const std::string shared = read_source(kSources / "ctl/kinds/shared.hpp");
  for (const std::string& name : names) {
    EXPECT_NE(shared.find("Descriptor<settings::Kind::" + name + ">::rules;"), std::string::npos)
        << name << " is declared in shared.hpp";
  }
}

// A descriptor written with designated initialisers leaves out a member without a word: every
// kind answers every question.
TEST(Architecture, EveryDescriptorIsComplete) {
  for (std::size_t i = 0; i < settings::kKindCount; ++i) {
    SCOPED_TRACE(i);
    const ctl::KindRules& r = ctl::rules_of(static_cast<settings::Kind>(i));
    EXPECT_NE(r.type_name, nullptr);
    EXPECT_NE(r.range, nullptr);
    EXPECT_NE(r.exact, nullptr);
    EXPECT_NE(r.display, nullptr);
    EXPECT_NE(r.parse, nullptr);
    EXPECT_NE(r.refused, nullptr);
    EXPECT_NE(r.same, nullptr);
    EXPECT_NE(r.path_warning, nullptr);
    EXPECT_NE(r.document_value, nullptr);
    EXPECT_NE(r.read_document, nullptr);
    EXPECT_NE(r.limits, nullptr);
    EXPECT_NE(r.schema, nullptr);
  }
}

// The document, the listing and the commands walk the sections and ask the descriptor; a test of
// a field's kind anywhere else in the companion is a kind spread out again.
TEST(Architecture, NoCompanionSourceTestsAKindOutsideItsDescriptor) {
  const std::regex kind_test(R"([=!]=\s*(settings::)?Kind::k|Kind::k[A-Za-z]+\s*[=!]=)");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSources / "ctl")) {
    if (!e.is_regular_file() || e.path().parent_path().filename() == "kinds") {
      continue;
    }
    const std::string text = read_source(e.path());
    EXPECT_FALSE(std::regex_search(text, kind_test)) << e.path().filename();
  }
}

}  // namespace
}  // namespace vozodor
