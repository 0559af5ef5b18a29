// The start-up sequence: build the application, install its menu, run it, and report a failed
// start on standard error with exit status 101.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

#include "shell/shell.hpp"

namespace zev::shell {

// An application that a backend has built but not started yet.
class RunnableApp : public App {
  public:
    virtual void set_menu(Menu menu) = 0;
    // Runs the loop; calls `on_ready` once when the loop is ready, before any other event of
    // the application. Returns the exit status.
    virtual int run(std::function<void()> on_ready) = 0;
};

using CreateApp =
    std::function<Result<std::unique_ptr<RunnableApp>>(const Configuration&, const Builder&)>;

int start(const CreateApp& create, const Builder& builder, const Configuration& configuration,
          std::ostream& errors);

}  // namespace zev::shell
