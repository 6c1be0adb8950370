// The companion's reading commands: they look at records and tables and change no file. Each
// takes the arguments after its name, which the command line has counted, and gives its status.
#pragma once

#include "ctl/context.hpp"

namespace vozodor::ctl {

// FILE: every setting for people.
int show(const Context& c, const Arguments& args);
// FILE KEY...: the exact value of each key.
int get(const Context& c, const Arguments& args);
// FILE: the record as its document.
int export_record(const Context& c, const Arguments& args);
// FILE...: every value the editors would refuse.
int check(const Context& c, const Arguments& args);
// FILE1 FILE2: the fields that differ.
int diff(const Context& c, const Arguments& args);
// Every key with its type and range, the colours and the code pages.
int keys(const Context& c, const Arguments& args);
// The JSON Schema of the document.
int schema(const Context& c, const Arguments& args);

}  // namespace vozodor::ctl
