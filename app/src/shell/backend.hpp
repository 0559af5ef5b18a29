// The backend this build uses, chosen by the build system.
#pragma once

#include "shell/startup.hpp"

namespace zev::shell {

Result<std::unique_ptr<RunnableApp>> create_app(const Configuration& configuration,
                                                const Builder& builder);

}  // namespace zev::shell
