// The companion command's view of the record: every key it knows, in its section, and the shape
// of the descriptor that owns all a kind means to the companion (its range, its exact text and
// display, its argument, the editors' verdict, its value in the document, its listing and its
// schema), each written in its kind's file of ctl/kinds/; all through the settings table that the
// editor itself reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/path_probe.hpp"
#include "record/config_record.hpp"
#include "settings/settings.hpp"
#include "text/charset.hpp"

namespace vozodor::ctl {

// The statuses of the companion command; kStatusMeanings says what each means.
inline constexpr int kDone = 0;
inline constexpr int kAnswerNo = 1;
inline constexpr int kUsage = 2;
inline constexpr int kRefused = 3;
inline constexpr int kMissing = 4;       // no whole record there: the file is missing or short
inline constexpr int kAlreadyThere = 4;  // kMissing's status, for create: the file is there already
inline constexpr int kBusy = 5;
inline constexpr int kIoError = 99;

// Each status and what it means, in the help's words.
struct StatusMeaning {
  int status;
  const char* meaning;
};
inline constexpr std::array<StatusMeaning, 7> kStatusMeanings{{
    {kDone, "done"},  // or already as asked; check clean; diff equal
    {kAnswerNo, "a \"no\" (diff differs, check found something, --exit-code and a change)"},
    {kUsage, "usage or syntax"},  // of an option, a key, a value or a document
    {kRefused, "a value the editors refuse"},
    {kMissing, "the file missing or short (for create: there already)"},
    {kBusy, "locked by an editor or another program"},
    {kIoError, "an I/O error"},
}};

// The statuses of problems, as a run with several reports the first of them that any has.
inline constexpr std::array<int, 5> kStatusPrecedence{kUsage, kMissing, kBusy, kRefused, kIoError};

// One problem, and the status it stands for.
struct Problem {
  Problem(int s, std::string m, std::string w = {})
      : status(s), message(std::move(m)), where(std::move(w)) {}
  int status;
  std::string message;  // "users_listed: 250 is outside 1..99"
  std::string where;    // what it is about when not the file the command names: a document
};

// The status of a run with these problems: the first of kStatusPrecedence that one of them has.
int worst_status(const std::vector<Problem>& problems);

struct KindRules;

// Where a setting stands in the record and the document: one of page 1's, a row colour, or an
// excluded name.
enum class Section { kGeneral, kRowColours, kExcludedNames };

struct Field {
  // "users_listed", "row_colours.fup", "excluded_names.1"; a zero byte follows the key's view.
  std::string_view key;
  settings::Kind kind;
  Section section = Section::kGeneral;
  record::IntegerField integer{};                     // integers
  settings::IntegerRange range{};                     // integers
  record::RealField real{};                           // reals
  settings::Sign sign = settings::Sign::kPositive;    // reals
  record::TextField text{};                           // paths, names and colours
  const settings::GeneralSetting* general = nullptr;  // the nine general settings
  int slot = 0;                                       // colours: 1 to 11
  int entry = 0;                                      // names: 1 to 5
  // One of the nine settings of page 1.
  constexpr bool is_general() const { return section == Section::kGeneral; }
  // The first-run walk gives it a value, so a new file needs it.
  constexpr bool in_walk() const { return section != Section::kExcludedNames; }
  // Its name inside its section: the key after "row_colours." or "excluded_names.".
  constexpr std::string_view member() const { return key.substr(key.find('.') + 1); }
  // What its kind is asked.
  const KindRules& rules() const;
};

// How `show` draws a value: for a terminal or not, colour names in their colour or not, names
// in a code page's characters.
struct ShowSettings {
  bool terminal = false;
  bool colour = false;
  text::Charset names = text::Charset::kRaw;
};

// A text field as stored: the text, whether a terminator ends it inside the field, and the
// bytes behind the terminator.
struct StoredText {
  std::string text;
  bool terminated = true;
  std::string tail;  // with its trailing zero bytes trimmed
};

// How a one-line object inside a document's value is spaced: {"bits": "7fc00001"}, or without
// blanks in a compact document.
struct Spacing {
  const char* colon;
  const char* comma;
};
inline constexpr Spacing kSpaced{": ", ", "};
inline constexpr Spacing kTight{":", ","};

// A document's value, which only the document code sees inside.
struct DocumentValue;

// What a kind's document reader is given, and what it gives back beside its problems.
struct DocumentRead {
  record::ConfigRecord& record;    // where a number is stored at once
  text::Charset charset;           // the code page of the document's names
  std::vector<Problem>& problems;  // where a refused value says why
  std::optional<double> typed;     // a real as read before it was rounded to single precision
  std::optional<StoredText> text;  // a text, stored after the rest with the document's tails
};

// A kind's entry of the listing or its schema, which only the listing and the kinds see inside.
struct ListingEntry;

// What the companion asks of each kind of setting: its descriptor, written in the kind's own file
// of ctl/kinds/, one for each of settings::Kind.
struct KindRules {
  const char* type_name;  // as `keys` says it: "integer", "real", "text", "colour"
  bool text_field;        // held in a text field, with a terminator and bytes behind it
  bool in_code_page;      // converted by --charset: the excluded names
  // The range the editors accept, as the messages and `keys` say it.
  std::string (*range)(const Field& field);
  // The exact value: what `get` prints and `set` takes back.
  std::string (*exact)(const Field& field, const record::ConfigRecord& record);
  // The value as `show` gives it to people.
  std::string (*display)(const Field& field, const record::ConfigRecord& record,
                         const ShowSettings& how);
  // Stores a value as given on the command line; its problem when it is malformed (2), or a
  // colour number outside the palette (3). `typed` is a real as read before rounding.
  std::optional<Problem> (*parse)(const Field& field, std::string_view value,
                                  record::ConfigRecord& record, std::optional<double>& typed);
  // Why the editors would refuse the field's value; `named_as` is how the message names a number.
  std::optional<std::string> (*refused)(const Field& field, const record::ConfigRecord& record,
                                        std::optional<double> typed, const std::string& named_as);
  // Whether both hold the same value: the same bytes for numbers, the same text and ending for
  // texts, whatever lies behind the terminator.
  bool (*same)(const Field& field, const record::ConfigRecord& a, const record::ConfigRecord& b);
  // What a warning says of a new path that the editors would question, or nothing.
  std::optional<std::string> (*path_warning)(io::PathProbe& probe, const std::string& path);
  // The value in the document, spaced as the document is; names in the code page given.
  std::string (*document_value)(const Field& field, const record::ConfigRecord& record,
                                Spacing spacing, text::Charset charset);
  // Reads the value the document gives; false, with its problem, when the value is refused.
  bool (*read_document)(const Field& field, const DocumentValue& value, DocumentRead& read);
  // Its entry of `keys --json` beyond what every key has: the limits the editors accept, and
  // what its field holds.
  void (*limits)(const Field& field, ListingEntry& entry);
  // The forms of its value in the document's JSON Schema.
  void (*schema)(const Field& field, ListingEntry& schema);
};

const KindRules& rules_of(settings::Kind kind);

// Every key, in record order: a table that the compiler builds.
std::span<const Field> fields();
const Field* find_field(std::string_view key);

StoredText read_text(const record::ConfigRecord& record, record::TextField field);
// Why the text cannot go in the field: a zero byte, or more bytes than it holds (an unterminated
// one: other than it holds). Nothing when it fits.
std::optional<std::string> text_misfit(const StoredText& text, record::TextField field);
// Writes the text with its terminator (all the field's bytes when it is unterminated); with a
// tail, the bytes behind are that tail and then zero bytes, without one they stay as they were.
// False when it does not fit.
bool write_text(record::ConfigRecord& record, record::TextField field, const StoredText& text,
                bool write_tail);

// The shortest decimal that comes back to the same single-precision bits through the import
// rule (double, then single), or the float's exact value where the shortest does not; "-0.0"
// for negative zero. Nothing for an infinity or a NaN.
std::optional<std::string> real_text(float value);
// "bits:7fc00001" for a value that has no decimal form, else its decimal. The reals go by their
// bits, which a NaN keeps only so on 32-bit x86.
std::string real_argument(std::uint32_t bits);
std::string bits_text(std::uint32_t bits);  // "7fc00001"
std::optional<std::uint32_t> bits_from_text(std::string_view hex);

// The colour name of a stored colour text, if it is a palette entry or empty.
std::optional<std::string_view> colour_name(std::string_view stored);
// The sequence of a colour number (1 to 31) or name; nothing when it is neither. A number
// outside 1 to 31 gives `number_outside`.
struct ColourChoice {
  std::optional<std::string_view> sequence;
  std::optional<long> number_outside;
};
ColourChoice parse_colour(std::string_view value);

// The range the editors accept, as the messages and `keys` say it.
std::string range_text(const Field& field);

// The value of a field as `get` prints it: integers and reals as in the document, colours by
// name (their stored bytes when they are no palette entry), texts as their stored bytes.
std::string get_text(const Field& field, const record::ConfigRecord& record);

// Why the editors would refuse the field's current value, if they would.
std::optional<std::string> why_refused(const Field& field, const record::ConfigRecord& record);

// Stores `value`, as given on the command line, in the field. Gives the problems: a malformed
// value (2), or a refused one (3) unless `allow_out_of_range` and the field can hold it; a value
// that leaves the field's bytes as they were is not judged unless `judge_always`.
std::optional<Problem> assign(const Field& field, std::string_view value,
                              record::ConfigRecord& record, bool allow_out_of_range,
                              bool judge_always);

// Judges the field's value after a change (3 unless allowed); nothing when acceptable. `typed`
// is a real as read before it was rounded to single precision.
std::optional<Problem> judge_change(const Field& field, const record::ConfigRecord& before,
                                    const record::ConfigRecord& after, bool allow_out_of_range,
                                    bool judge_always, std::optional<double> typed = std::nullopt);

// The bytes as hex, and back; nothing on odd length or a non-hex digit.
std::string to_hex(std::string_view bytes);
std::optional<std::string> from_hex(std::string_view hex);
std::string trim_zeros(std::string bytes);

}  // namespace vozodor::ctl
