/*
 * Sets up libcurl globally; call_once holds concurrent callers until that has finished.
 */
#include "core/curl_handle.hpp"

#include <mutex>

namespace zev::curl {

void ensure_global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace zev::curl
