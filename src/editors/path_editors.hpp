// The user-file editor (key H) and the bulletin editor (key I).
#pragma once

#include "console/console.hpp"
#include "io/path_probe.hpp"
#include "record/config_record.hpp"
#include "settings/settings.hpp"

namespace vozodor::editors {

// Asks for the user file's path until one fits; a file that cannot be opened is taken only
// when the operator answers c or C.
void edit_user_file_path(console::Console& console, record::ConfigRecord& record,
                         io::PathProbe& probe, const settings::GeneralSetting& setting);

// Asks for the bulletin's path until one fits and either exists (kept on c or C, unchanged)
// or can be created empty.
void edit_bulletin_path(console::Console& console, record::ConfigRecord& record,
                        io::PathProbe& probe, const settings::GeneralSetting& setting);

}  // namespace vozodor::editors
