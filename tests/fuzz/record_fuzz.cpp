// Loading, showing and saving arbitrary files: every field reads within its width, and a load
// followed by a save writes the same bytes, the tail of a longer file kept.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/config_file.hpp"
#include "record/config_record.hpp"
#include "support/memory_files.hpp"

using namespace vozodor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test_support::MemoryFileSystem files;
  files.content.emplace(data, data + size);
  const std::vector<std::uint8_t> before = *files.content;
  record::ConfigRecord r;
  app::ConfigFile file(files, *files.open_for_update("zuno.cfg"), "zuno.cfg");
  if (!file.load(r)) {
    if (size >= record::kRecordSize) {
      std::abort();
    }
    return 0;
  }
  for (const record::TextField f : {record::kUserFilePath, record::kBulletinPath}) {
    if (r.text(f).size() > f.width) {
      std::abort();
    }
  }
  for (int slot = 1; slot <= record::kRowColourSlots; ++slot) {
    if (r.text(record::row_colour(slot)).size() > record::kRowColourWidth) {
      std::abort();
    }
  }
  // Rewriting every real with its own value keeps its bits, NaN payloads included.
  for (const record::RealField f :
       {record::kPointsPerKbUp, record::kPointsPerKbDown, record::kPointsPerCall,
        record::kPointsPerFileUp, record::kPointsPerFileDown, record::kPointsPerMessage}) {
    r.set_real(f, r.real(f));
  }
  r.set_users_listed(r.users_listed());
  if (!file.save(r) || *files.content != before) {
    std::abort();
  }
  return 0;
}
