// UTF-8 ⇄ UTF-16 for the Windows build: the code keeps UTF-8 strings, Windows' own functions
// take and give UTF-16. Invalid sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace zev::windows {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

// The system's description of error `code` (GetLastError), in US English where the system has
// it, without the final line break and full stop, with `insert` for the "%1" that some hold.
std::string system_message(unsigned long code, std::string_view insert = "it");

}  // namespace zev::windows
