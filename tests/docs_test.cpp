// The documents: the layout and colour tables match the code's, the man pages lint clean, every
// command example runs as written, the installed examples are the README's, the help fits.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "colour/palette.hpp"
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

// The command examples of a document, one command a line as a reader types it: the README's
// blocks fenced as sh, and the manuals' .EX blocks in their escapes made plain. Lines ending in
// a backslash go on on the next; blank lines and comments are none.
std::vector<std::string> command_examples(const std::string& name) {
  std::string text = read_text(std::string(VOZODOR_SOURCE_DIR) + "/" + name);
  const bool manual = name.ends_with(".1");
  if (manual) {
    for (const auto& [escape, plain] :
         std::vector<std::pair<std::string, std::string>>{{"\\(aq", "'"},
                                                          {"\\(dq", "\""},
                                                          {"\\(rs", "\\"},
                                                          {"\\(:o", "\xc3\xb6"},
                                                          {"\\-", "-"},
                                                          {"\\e", "\\"}}) {
      for (std::size_t at = text.find(escape); at != std::string::npos;
           at = text.find(escape, at)) {
        text.replace(at, escape.size(), plain);
        at += plain.size();
      }
    }
  }
  const std::string opening = manual ? ".EX" : "```sh";
  const std::string closing = manual ? ".EE" : "```";
  std::vector<std::string> commands;
  bool inside = false;
  bool continued = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!inside) {
      inside = line == opening;
      continue;
    }
    if (line == closing) {
      inside = false;
      continue;
    }
    if (continued) {
      commands.back() += "\n" + line;
    } else if (!line.empty() && line[0] != '#') {
      commands.push_back(line);
    }
    continued = !line.empty() && line.back() == '\\';
  }
  return commands;
}

// The file an example starts the editor on at the keyboard ("vozodor [--charset=X] FILE", no
// input given), or nothing: such an example gets an operator from the test.
std::optional<std::string> edited_at_the_keyboard(const std::string& command) {
  if (command.find_first_of("|<") != std::string::npos) {
    return std::nullopt;
  }
  std::istringstream words(command.substr(0, command.find(" #")));
  std::vector<std::string> all;
  for (std::string w; words >> w;) {
    all.push_back(w);
  }
  std::size_t first = 0;
  while (first < all.size() && all[first].find('=') != std::string::npos && all[first][0] != '-') {
    ++first;  // variables set for the command
  }
  if (first >= all.size() || all[first] != "vozodor") {
    return std::nullopt;
  }
  return all.back();
}

// Every command example of the README and both manuals runs as written, in the order of its
// document, in a fresh empty folder of the document's own, as a new reader types them: nothing
// is there but what the earlier examples made. The surroundings are those the documents assume
// (a UTF-8 locale, umask 022, nothing else set), with the programs on the PATH and the examples
// the package installs where it installs them. A command may say "no" (status 1, as diff and
// check do); anything more, or a line on standard errors but a warning, fails. Where an example
// starts the editor at the keyboard, the test is its operator: it walks a new file through
// every setting, naming a user file and a bulletin in the reader's folder and answering as the
// editor asks whether they are there or not, and saves an existing one unchanged. The operator
// lists 25 users, the number the examples set, so that an example holds only where it changes
// something itself.
TEST(Docs, EveryCommandExampleRunsAsWrittenInOrder) {
  const std::string examples_installed = "/usr/share/doc/vozodor/examples/";
  const std::string examples_here = std::string(VOZODOR_SOURCE_DIR) + "/docs/examples/";
  const std::string programs =
      std::filesystem::path(test_support::editor_program()).parent_path().string();
  for (const std::string document : {"README.md", "docs/vozodor.1", "docs/vozodorctl.1"}) {
    SCOPED_TRACE(document);
    const std::vector<std::string> commands = command_examples(document);
    ASSERT_GE(commands.size(), 5u);
    const test_support::TempDir dir;
    const test_support::TempDir operator_dir;  // the operator's keys and what the commands wrote
    const std::string ops = operator_dir.path();
    test_support::write_file(ops + "/page", {'\r', '\r'});
    // The walk: a missing user file is kept after c, an existing bulletin too.
    const std::string walk =
        "{ printf '25\\n1\\n-1\\n1\\n1\\n1\\n-1\\nusers.dat\\n'; [ -e users.dat ] || printf c; "
        "printf 'bulletin.txt\\n'; [ ! -e bulletin.txt ] || printf c; "
        "printf '1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9\\n10\\n31\\n\\r\\r'; } > " +
        ops + "/walk\n";
    std::string script = "umask 022\nexec < /dev/null\n";
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::string command = commands[i];
      for (std::size_t at = command.find(examples_installed); at != std::string::npos;
           at = command.find(examples_installed, at)) {
        command.replace(at, examples_installed.size(), examples_here);
      }
      script += "echo '@@ " + std::to_string(i) + "' >&2\n";
      if (const std::optional<std::string> file = edited_at_the_keyboard(command)) {
        script += "if [ -e './" + *file + "' ]; then op=" + ops + "/page; else op=" + ops +
                  "/walk; " + walk + "fi\n{ " + command + "\n} < \"$op\"\n";
      } else {
        script += command + "\n";
      }
      script += "echo \"@@ status $?\" >&2\n";
    }
    test_support::write_file(dir.file(".examples.sh"),
                             test_support::Bytes(script.begin(), script.end()));
    const std::string run = "cd " + dir.path() + " && env -i PATH=" + programs +
                            ":/usr/bin:/bin HOME=" + dir.path() +
                            " LC_ALL=C.UTF-8 GIT_CONFIG_NOSYSTEM=1 sh .examples.sh > " + ops +
                            "/output 2> " + ops + "/errors";
    ASSERT_NE(std::system(run.c_str()), -1);
    const std::string errors = read_text(ops + "/errors");
    std::istringstream lines(errors);
    std::size_t ran = 0;
    std::string current;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("@@ status ", 0) == 0) {
        const int status = std::stoi(line.substr(10));
        const std::string output = read_text(ops + "/output");
        EXPECT_LE(status, 1) << current << "\n"
                             << output.substr(output.size() -
                                              std::min<std::size_t>(output.size(), 400));
        ++ran;
      } else if (line.rfind("@@ ", 0) == 0) {
        current = commands.at(std::stoul(line.substr(3)));
      } else {
        EXPECT_NE(line.find(": warning: "), std::string::npos) << current << "\n" << line;
      }
    }
    EXPECT_EQ(ran, commands.size()) << errors;
    if (document == "README.md") {
      // The walk made its file, the edit changed it, the backup was made.
      const std::optional<test_support::Bytes> made = test_support::read_file(dir.file("new.cfg"));
      ASSERT_TRUE(made.has_value());
      ASSERT_EQ(made->size(), record::kRecordSize);
      EXPECT_EQ((*made)[0], 10);
      EXPECT_EQ(std::vector<int>(made->begin() + 2, made->begin() + 6),
                (std::vector<int>{0x00, 0x00, 0x40, 0x40}));  // B is 3.0
      EXPECT_TRUE(test_support::file_exists(dir.file("zuno.cfg.old")));
    }
  }
}

// The example of scripted sessions is whole by itself: typed alone in an empty folder, every
// line ends with 0, and it edits only the files that it makes.
TEST(Docs, EveryCommandExampleOfScriptedUseRunsInAnEmptyFolder) {
  const std::string readme = read_text(std::string(VOZODOR_SOURCE_DIR) + "/README.md");
  const std::size_t section = readme.find("\n## Scripted use\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t from = readme.find("\n```sh\n", section);
  ASSERT_NE(from, std::string::npos);
  const std::size_t to = readme.find("\n```\n", from + 1);
  ASSERT_NE(to, std::string::npos);
  const std::string block = readme.substr(from + 7, to + 1 - (from + 7));
  const test_support::TempDir dir;
  const test_support::TempDir aside;  // the script and what it wrote, out of the reader's folder
  const std::string script = "set -e\numask 022\n" + block;
  test_support::write_file(aside.file("block.sh"),
                           test_support::Bytes(script.begin(), script.end()));
  const std::string programs =
      std::filesystem::path(test_support::editor_program()).parent_path().string();
  const std::string run = "cd " + dir.path() + " && env -i PATH=" + programs +
                          ":/usr/bin:/bin HOME=" + dir.path() + " LC_ALL=C.UTF-8 sh " +
                          aside.file("block.sh") + " < /dev/null > " + aside.file("output") +
                          " 2>&1";
  const int status = std::system(run.c_str());
  const std::string output = read_text(aside.file("output"));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << block << output.substr(output.size() - std::min<std::size_t>(output.size(), 400));
  const std::optional<test_support::Bytes> made = test_support::read_file(dir.file("new.cfg"));
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(made->size(), record::kRecordSize);
  EXPECT_EQ(std::vector<int>(made->begin() + 2, made->begin() + 6),
            (std::vector<int>{0x00, 0x00, 0x40, 0x40}));  // B is 3.0
  EXPECT_FALSE(test_support::file_exists(dir.file("zuno.cfg")));
}

// The examples that the package installs are the README's.
TEST(Docs, TheInstalledExamplesAreTheReadmes) {
  const std::string readme = read_text(std::string(VOZODOR_SOURCE_DIR) + "/README.md");
  const std::string examples = std::string(VOZODOR_SOURCE_DIR) + "/docs/examples/";
  const std::size_t yaml = readme.find("```yaml\n");
  ASSERT_NE(yaml, std::string::npos);
  const std::size_t from = yaml + 8;
  EXPECT_EQ(read_text(examples + "zuno-playbook.yml"),
            readme.substr(from, readme.find("```\n", from) - from));
  // Its last line is the README's line for .gitattributes.
  std::string attributes = read_text(examples + "gitattributes");
  ASSERT_FALSE(attributes.empty());
  attributes.pop_back();
  const std::string rule = attributes.substr(attributes.rfind('\n') + 1);
  EXPECT_NE(readme.find("\necho '" + rule + "' >> .gitattributes\n"), std::string::npos) << rule;
}

// The colour table of the file-format document is the palette: numbers, sequences and names.
TEST(Docs, FileFormatNamesEveryColourAsThePaletteDoes) {
  const std::string text = read_text(std::string(VOZODOR_SOURCE_DIR) + "/docs/file-format.md");
  const std::regex row(R"(\| (\d+) \| ESC `([^`]+)` \| ([a-z-]+) \|)");
  std::size_t matched = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator();
       ++it) {
    ASSERT_LT(matched, colour::colour_palette.size());
    const colour::PaletteEntry& entry = colour::colour_palette[matched];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(std::stoul((*it)[1].str()), matched + 1);
    EXPECT_EQ((*it)[2].str(), entry.sequence.substr(1));  // behind the escape
    EXPECT_EQ((*it)[3].str(), entry.name);
    ++matched;
  }
  EXPECT_EQ(matched, colour::colour_palette.size());
  EXPECT_NE(text.find("| 31 | the empty text | " + std::string(colour::kNoColourName) + " |"),
            std::string::npos);
}

// Every help of both programs fits a terminal of 80 columns.
TEST(Docs, EveryHelpFitsEightyColumns) {
  const test_support::TempDir dir;
  std::vector<test_support::ProcessResult> helps = {
      test_support::run_binary({"--help"}, "", dir.path())};
#ifdef VOZODORCTL_BINARY
  helps.push_back(test_support::run_companion({"--help"}, dir.path()));
  const std::string table = test_support::run_companion({"--completion-table"}, dir.path()).output;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    helps.push_back(
        test_support::run_companion({"help", line.substr(0, line.find(' '))}, dir.path()));
  }
  EXPECT_EQ(helps.size(), 12u);  // the editor, the companion and its ten commands
#endif
  for (const test_support::ProcessResult& help : helps) {
    EXPECT_EQ(help.exit_status, 0);
    std::istringstream text(help.output);
    for (std::string line; std::getline(text, line);) {
      EXPECT_LE(line.size(), 80u) << line;
    }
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
