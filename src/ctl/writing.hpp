// The companion's writing commands: they change or create a record under the lock, all or
// nothing, and with -n judge everything and write nothing. Each takes the arguments after its
// name, which the command line has counted, and gives its status.
#pragma once

#include "ctl/context.hpp"

namespace vozodor::ctl {

// FILE KEY=VALUE...: changes the values.
int set(const Context& c, const Arguments& args);
// FILE [SRC]: the record from a document.
int import(const Context& c, const Arguments& args);
// FILE [KEY=VALUE...]: a new file, from the arguments or --from.
int create(const Context& c, const Arguments& args);

}  // namespace vozodor::ctl
