// The loadable probe module: `testar_servidor` behind one C entry point.
#include "core/probe.hpp"
#include "core/testar_servidor.hpp"

#ifdef _WIN32
#define ZEV_EXPORT __declspec(dllexport)
#else
#define ZEV_EXPORT __attribute__((visibility("default")))
#endif

// The address is read by length and needs no terminating zero. A null stop means that the call
// cannot be stopped, while reply must point to a Reply.
extern "C" ZEV_EXPORT void zev_testar_servidor(const char* endereco, std::size_t length,
                                               const std::stop_token* stop, zev::Reply* reply) {
    // No exception may leave through the C entry point.
    try {
        *reply = zev::testar_servidor(std::string_view(endereco, length),
                                      stop ? *stop : std::stop_token());
    } catch (...) {
        *reply = {false, zev::nao_respondeu("io: out of memory")};
    }
}
