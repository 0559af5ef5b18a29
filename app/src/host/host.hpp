// The registrations and the fixed configuration of this application.
#pragma once

#include "shell/shell.hpp"

namespace zev::host {

shell::Builder builder();
shell::Configuration configuration(bool automation);

}  // namespace zev::host
