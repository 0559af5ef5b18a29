// ZEV GC: the operator screens of ZEV GC servers in a window of their own.
#include <iostream>
#include <string_view>

#include "host/host.hpp"
#include "shell/backend.hpp"

int main(int argc, char** argv) {
    // The only argument the app knows lets a WebDriver client drive it.
    const bool automation = argc == 2 && std::string_view(argv[1]) == "--automation";
    return zev::shell::start(zev::shell::create_app, zev::host::builder(),
                             zev::host::configuration(automation), std::cerr);
}
