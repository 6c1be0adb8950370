// The wide command line, split as the C runtime splits it, with the first argument's switch and
// the wildcards, which cmd and PowerShell leave to the program.
#include "io/arguments_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "io/wide_windows.hpp"

namespace vozodor::io {

namespace {

constexpr std::wstring_view kBlanks = L" \t";
constexpr std::wstring_view kSeparators = L"\\/";
constexpr std::wstring_view kWildcards = L"*?";

// A word of the command line.
struct Word {
  std::wstring text;
};

bool is_blank(wchar_t c) { return kBlanks.find(c) != std::wstring_view::npos; }

// The words after the program's name. The name itself ends at the first blank outside quotes,
// with no backslash rule, as the C runtime reads it.
std::vector<Word> words_of(std::wstring_view line) {
  std::size_t at = 0;
  for (bool quoted = false; at < line.size() && (quoted || !is_blank(line[at])); ++at) {
    quoted = line[at] == L'"' ? !quoted : quoted;
  }
  std::vector<Word> words;
  for (;;) {
    while (at < line.size() && is_blank(line[at])) {
      ++at;
    }
    if (at == line.size()) {
      return words;
    }
    Word word;
    bool quoted = false;
    while (at < line.size() && (quoted || !is_blank(line[at]))) {
      if (line[at] == L'\\') {
        // Backslashes are themselves, but before a quote each pair is one, and an odd one
        // makes the quote a character.
        const std::size_t first = at;
        while (at < line.size() && line[at] == L'\\') {
          ++at;
        }
        const std::size_t count = at - first;
        if (at < line.size() && line[at] == L'"') {
          word.text.append(count / 2, L'\\');
          if (count % 2 == 1) {
            word.text += L'"';
            ++at;
          }
        } else {
          word.text.append(count, L'\\');
        }
      } else if (line[at] == L'"') {
        if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
          word.text += L'"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        word.text += line[at++];
      }
    }
    words.push_back(std::move(word));
  }
}

// "/?", "/x" and "/word" as the dash forms; anything else as it is.
std::wstring as_option(const std::wstring& word) {
  if (word.size() < 2 || word[0] != L'/' ||
      word.find_first_of(kSeparators, 1) != std::wstring::npos) {
    return word;
  }
  if (word == L"/?") {
    return L"--help";
  }
  return (word.size() == 2 ? L"-" : L"--") + word.substr(1);
}

bool same_letter(wchar_t a, wchar_t b) {
  return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Whether a name matches a pattern of one folder's names, in either case, as Windows compares
// names: "*" stands for any characters, "?" for one.
bool matches(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::wstring_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || same_letter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') {
    ++p;
  }
  return p == pattern.size();
}

bool sorted_before(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

// The names in the folder `base` (as typed, with its separator; empty for the current folder)
// that match `pattern`, only folders where more of the path follows.
std::vector<std::wstring> names_in(const std::wstring& base, std::wstring_view pattern,
                                   bool folders_only) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(native_path(base + L"*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    const std::wstring_view name = found.cFileName;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name != L"." && name != L".." && (folder || !folders_only) && matches(pattern, name)) {
      names.emplace_back(name);
    }
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  std::sort(names.begin(), names.end(), sorted_before);
  return names;
}

// One name of the path, and the separators behind it.
struct Part {
  std::wstring name;
  std::wstring separator;
};

// Where a path's own start ends, in which nothing is a wildcard: "C:", "\", "\\server\share\",
// "\\?\C:\" (the "?" of which is none).
std::size_t root_length(std::wstring_view path) {
  const auto after_names = [&](std::size_t at, int names) {
    for (int i = 0; i < names && at < path.size(); ++i) {
      const std::size_t end = path.find_first_of(kSeparators, at);
      at = end == std::wstring_view::npos ? path.size() : end + 1;
    }
    return at;
  };
  if (path.substr(0, 4) == L"\\\\?\\" || path.substr(0, 4) == L"\\\\.\\") {
    return after_names(4, path.substr(4, 4) == L"UNC\\" ? 3 : 1);
  }
  if (path.size() >= 2 && kSeparators.find(path[0]) != std::wstring_view::npos &&
      kSeparators.find(path[1]) != std::wstring_view::npos) {
    return after_names(2, 2);
  }
  std::size_t at = path.size() >= 2 && path[1] == L':' ? 2 : 0;
  while (at < path.size() && kSeparators.find(path[at]) != std::wstring_view::npos) {
    ++at;
  }
  return at;
}

void expand(const std::wstring& base, const std::vector<Part>& parts, std::size_t at,
            std::vector<std::wstring>& found) {
  if (at == parts.size()) {
    if (GetFileAttributesW(native_path(base).c_str()) != INVALID_FILE_ATTRIBUTES) {
      found.push_back(base);
    }
    return;
  }
  const Part& part = parts[at];
  if (part.name.find_first_of(kWildcards) == std::wstring::npos) {
    expand(base + part.name + part.separator, parts, at + 1, found);
    return;
  }
  const bool folders_only = at + 1 < parts.size() || !part.separator.empty();
  for (const std::wstring& name : names_in(base, part.name, folders_only)) {
    expand(base + name + part.separator, parts, at + 1, found);
  }
}

// The paths that a word with wildcards names; none when it names nothing.
std::vector<std::wstring> expanded(const std::wstring& word) {
  const std::size_t root = root_length(word);
  if (word.find_first_of(kWildcards, root) == std::wstring::npos) {
    return {};
  }
  std::vector<Part> parts;
  for (std::size_t at = root; at < word.size();) {
    const std::size_t end = std::min(word.find_first_of(kSeparators, at), word.size());
    const std::size_t next = std::min(word.find_first_not_of(kSeparators, end), word.size());
    parts.push_back({word.substr(at, end - at), word.substr(end, next - end)});
    at = next;
  }
  std::vector<std::wstring> found;
  expand(word.substr(0, root), parts, 0, found);
  return found;
}

}  // namespace

std::optional<std::string> switch_as_typed() {
  const std::vector<Word> words = words_of(GetCommandLineW());
  if (words.empty() || as_option(words.front().text) == words.front().text) {
    return std::nullopt;
  }
  return to_utf8(words.front().text);
}

std::vector<std::string> arguments(int, char**) {
  const std::vector<Word> words = words_of(GetCommandLineW());
  std::vector<std::string> args;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& word = words[i];
    if (i == 0 && as_option(word.text) != word.text) {
      args.push_back(to_utf8(as_option(word.text)));
      continue;
    }
    // Quoted too, since a star or a question mark is never part of a file's name.
    const std::vector<std::wstring> names = expanded(word.text);
    if (names.empty()) {
      args.push_back(to_utf8(word.text));
    }
    for (const std::wstring& name : names) {
      args.push_back(to_utf8(name));
    }
  }
  return args;
}

}  // namespace vozodor::io
