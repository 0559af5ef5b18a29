/*
 * Converts in two calls each way: the first, without a buffer, returns the length needed, and the
 * second fills a string of that size. system_message() fetches UTF-16 text from Windows and passes
 * it through narrow().
 */
#include "core/windows_text.hpp"

#include <windows.h>

namespace zev::windows {

std::wstring widen(std::string_view text) {
    // The conversion call treats a zero length as an error, so empty text returns early.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string system_message(unsigned long code, std::string_view insert) {
    // No arguments are passed for the inserts, so they must stay in the text as "%1"; the loop
    // below fills them in.
    constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    wchar_t buffer[512];
    DWORD length = FormatMessageW(
        kFlags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer, 512, nullptr);
    // Language 0 lets the system pick a language when US English is not installed.
    if (length == 0) length = FormatMessageW(kFlags, nullptr, code, 0, buffer, 512, nullptr);
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.remove_suffix(1);
    }
    const std::string number = "error " + std::to_string(code);
    if (text.empty()) return number;
    std::string message = narrow(text);
    // The search resumes after the inserted text, so an insert that itself holds "%1" cannot loop
    // for ever.
    for (std::size_t at = message.find("%1"); at != std::string::npos;
         at = message.find("%1", at + insert.size())) {
        message.replace(at, 2, insert);
    }
    return message + " (" + number + ")";
}

}  // namespace zev::windows
