// Runs `testar_servidor` from the probe module, loaded on the first probe: the app starts
// without the HTTP client and its TLS libraries, and the probe worker pays for loading it once.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/testar_servidor.hpp"

namespace zev::host {

class ProbeLoader {
  public:
    // Tries each path in turn.
    explicit ProbeLoader(std::vector<std::string> candidates);

    // Where the module is looked for: beside the executable (the build tree), then in
    // ../lib/zev-gc beside it (an installed tree); on Windows beside the executable only.
    static std::vector<std::string> default_locations();

    // Thread-safe. A module that cannot be loaded makes every probe fail with its reason.
    Reply testar_servidor(std::string_view endereco, std::stop_token stop = {});

  private:
    void load();

    std::vector<std::string> candidates_;
    std::once_flag loaded_;
    ZevTestarServidor entry_ = nullptr;
    std::string failure_;
};

}  // namespace zev::host
