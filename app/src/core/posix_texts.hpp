// Texts of system error numbers and resolver result codes as glibc writes them, on every
// platform: failure texts are the same wherever the probe runs, whatever the system's language.
#pragma once

#include <string>

namespace zev {

// strerror's text for `number`: an errno value, or on Windows also a Winsock error code (what
// curl reports there), which reads as the errno of the same name.
std::string system_error_text(long number);

// gai_strerror's text for a getaddrinfo result code.
std::string lookup_error_text(int gai_code);

}  // namespace zev
