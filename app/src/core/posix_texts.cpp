/*
 * Turns error numbers into fixed English texts, in one of two ways chosen at build time. On
 * Windows both functions search constant tables through find_text and fall back to an "Unknown
 * error" text. Elsewhere they ask the C library, under a "C" locale that is created once and
 * shared by both. The returned strings are copies, so callers depend neither on the tables nor on
 * the library's buffers.
 */
#include "core/posix_texts.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <locale.h>
#include <netdb.h>
#endif

#include <cerrno>
#include <cstring>

namespace zev {

#ifdef _WIN32

namespace {

// One table row. The text points to a string literal, so a pointer to it stays valid for the whole
// run.
struct Text {
    long number;
    const char* text;
};

// Winsock's codes under glibc's text of the errno they stand for, then the C runtime's errno
// values that have the same number as glibc's.
constexpr Text kSystemTexts[] = {
    {WSAEINTR, "Interrupted system call"},
    {WSAEBADF, "Bad file descriptor"},
    {WSAEACCES, "Permission denied"},
    {WSAEFAULT, "Bad address"},
    {WSAEINVAL, "Invalid argument"},
    {WSAEMFILE, "Too many open files"},
    {WSAEWOULDBLOCK, "Resource temporarily unavailable"},
    {WSAEINPROGRESS, "Operation now in progress"},
    {WSAEALREADY, "Operation already in progress"},
    {WSAENOTSOCK, "Socket operation on non-socket"},
    {WSAEDESTADDRREQ, "Destination address required"},
    {WSAEMSGSIZE, "Message too long"},
    {WSAEPROTOTYPE, "Protocol wrong type for socket"},
    {WSAENOPROTOOPT, "Protocol not available"},
    {WSAEPROTONOSUPPORT, "Protocol not supported"},
    {WSAESOCKTNOSUPPORT, "Socket type not supported"},
    {WSAEOPNOTSUPP, "Operation not supported"},
    {WSAEPFNOSUPPORT, "Protocol family not supported"},
    {WSAEAFNOSUPPORT, "Address family not supported by protocol"},
    {WSAEADDRINUSE, "Address already in use"},
    {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {WSAENETDOWN, "Network is down"},
    {WSAENETUNREACH, "Network is unreachable"},
    {WSAENETRESET, "Network dropped connection on reset"},
    {WSAECONNABORTED, "Software caused connection abort"},
    {WSAECONNRESET, "Connection reset by peer"},
    {WSAENOBUFS, "No buffer space available"},
    {WSAEISCONN, "Transport endpoint is already connected"},
    {WSAENOTCONN, "Transport endpoint is not connected"},
    {WSAESHUTDOWN, "Cannot send after transport endpoint shutdown"},
    {WSAETOOMANYREFS, "Too many references: cannot splice"},
    {WSAETIMEDOUT, "Connection timed out"},
    {WSAECONNREFUSED, "Connection refused"},
    {WSAELOOP, "Too many levels of symbolic links"},
    {WSAENAMETOOLONG, "File name too long"},
    {WSAEHOSTDOWN, "Host is down"},
    {WSAEHOSTUNREACH, "No route to host"},
    {WSAENOTEMPTY, "Directory not empty"},
    {WSAEUSERS, "Too many users"},
    {WSAEDQUOT, "Disk quota exceeded"},
    {WSAESTALE, "Stale file handle"},
    {WSAEREMOTE, "Object is remote"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {ENOSPC, "No space left on device"},
    {EPIPE, "Broken pipe"},
};

// Resolver codes have a table of their own because both functions look up plain numbers, and the
// two kinds of code must not answer for each other.
constexpr Text kLookupTexts[] = {
    {EAI_AGAIN, "Temporary failure in name resolution"},
    {EAI_BADFLAGS, "Bad value for ai_flags"},
    {EAI_FAIL, "Non-recoverable failure in name resolution"},
    {EAI_FAMILY, "ai_family not supported"},
    {EAI_MEMORY, "Memory allocation failure"},
    {EAI_NODATA, "No address associated with hostname"},
    {EAI_NONAME, "Name or service not known"},
    {EAI_SERVICE, "Servname not supported for ai_socktype"},
    {EAI_SOCKTYPE, "ai_socktype not supported"},
};

// Takes the array by reference so that its length is deduced, and rows can be added without a
// count to keep up to date. The search is linear and the first match wins, so row order decides if
// two names share a number. Returns nullptr when no row matches, which each caller turns into its
// own fallback.
template <std::size_t N>
const char* find_text(const Text (&table)[N], long number) {
    for (const Text& entry : table) {
        if (entry.number == number) return entry.text;
    }
    return nullptr;
}

}  // namespace

std::string system_error_text(long number) {
    const char* text = find_text(kSystemTexts, number);
    // The number is kept in the fallback so that an unlisted code can still be identified: 99999
    // gives "Unknown error 99999".
    return text ? text : "Unknown error " + std::to_string(number);
}

std::string lookup_error_text(int gai_code) {
    const char* text = find_text(kLookupTexts, gai_code);
    // This fallback carries no number, unlike the one for system errors.
    return text ? text : "Unknown error";
}

#else

namespace {

// glibc translates its texts with the messages locale and LANGUAGE (which the app sets for
// the libraries' texts); in the "C" locale they stay as written.
locale_t c_locale() {
    // Built at the first call and kept for the life of the process, so the handle stays valid for
    // later callers. C++ makes the initialisation of a local static safe when several threads
    // arrive together.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

}  // namespace

std::string system_error_text(long number) {
    // The locale is passed as an argument, so the thread's own locale is left alone. The result is
    // copied into the string before a later call can overwrite the library's text.
    return strerror_l(static_cast<int>(number), c_locale());
}

std::string lookup_error_text(int gai_code) {
    // gai_strerror takes no locale argument, so the locale is switched around the call. uselocale
    // changes the calling thread only, and other threads keep theirs.
    const locale_t previous = uselocale(c_locale());
    // Copied while the "C" locale is still in force.
    std::string text = gai_strerror(gai_code);
    // Without this the thread would go on formatting and translating in the "C" locale.
    uselocale(previous);
    return text;
}

#endif

}  // namespace zev
