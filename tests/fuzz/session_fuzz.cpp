// A whole session from arbitrary bytes on an arbitrary starting file. The first byte picks the
// file (missing, short, exact, longer, held by another program), the next two seed its bytes,
// the rest are the keys and lines. Checks that the run ends with a known status and that the
// file holds its old bytes or a whole saved record, with the reserved block and a longer
// file's tail as they were.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "console/console.hpp"
#include "record/config_record.hpp"
#include "support/memory_files.hpp"
#include "support/scripted_terminal.hpp"

using namespace vozodor;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes seeded(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) {
    // Mostly printable bytes with zero bytes among them, so texts have and lack terminators.
    const unsigned r = random() % 64;
    b = static_cast<std::uint8_t>(r == 0 ? 0 : r < 4 ? random() % 256 : 32 + random() % 95);
  }
  return bytes;
}

bool same_range(const Bytes& a, const Bytes& b, std::size_t from, std::size_t to) {
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(from),
                    a.begin() + static_cast<std::ptrdiff_t>(to),
                    b.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const unsigned kind = data[0] % 5;
  const unsigned seed = data[1] | (data[2] << 8);
  const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);

  test_support::MemoryFileSystem files;
  std::optional<Bytes> before;
  switch (kind) {
    case 0:
      break;
    case 1:
      before = seeded(seed % record::kRecordSize, seed);
      break;
    case 2:
    case 4:
      before = seeded(record::kRecordSize, seed);
      break;
    case 3:
      before = seeded(record::kRecordSize + 1 + seed % 300, seed);
      break;
  }
  files.content = before;
  files.locked_by_another = kind == 4;
  test_support::MemoryPathProbe probe;
  probe.existing = {"USERS.DAT", "BULL.TXT", ""};

  test_support::ScriptedTerminal terminal(input);
  console::Console console(terminal);
  const int status = app::run({"zuno.cfg"}, console, files, probe);

  const std::optional<Bytes>& after = files.content;
  switch (status) {
    case app::kStatusSaved: {
      if (!after || after->size() < record::kRecordSize) {
        std::abort();
      }
      if (before && before->size() >= record::kRecordSize) {
        // An existing record: its reserved block and the tail stay, its length too.
        if (after->size() != before->size() ||
            !same_range(*after, *before, record::kReservedOffset,
                        record::kReservedOffset + record::kReservedSize) ||
            !same_range(*after, *before, record::kRecordSize, before->size())) {
          std::abort();
        }
      } else if (after->size() != record::kRecordSize) {
        std::abort();
      }
      break;
    }
    case app::kStatusAborted:
      // Aborted or out of input: an existing record unchanged, a created file empty.
      if (before && before->size() >= record::kRecordSize) {
        if (after != before) {
          std::abort();
        }
      } else if (!after || !after->empty()) {
        std::abort();
      }
      break;
    case app::kStatusFileError:
      if (after != before) {
        std::abort();
      }
      break;
    default:
      std::abort();
  }
  return 0;
}
