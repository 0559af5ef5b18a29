// zev-sonda ENDERECO: asks the server at ENDERECO for its role, as the chooser page does.
// Prints {"base":…,"papel":…} and exits 0, or prints the failure text on stderr and exits 1.
// Arguments and output are UTF-8, lines end in "\n", on Windows too.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/address.hpp"
#include "core/probe.hpp"
#include "core/probe_result.hpp"

#ifdef _WIN32
#include "core/windows_text.hpp"
#endif

namespace {

// The arguments after the program's name. On Windows they come from the UTF-16 command line,
// not from argv, which holds them in the system's code page.
std::vector<std::string> arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    std::vector<std::string> list;
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return list;
    for (int i = 1; i < count; ++i)
        list.push_back(zev::windows::narrow(wide[i]));
    LocalFree(wide);
#else
    list.assign(argv + 1, argv + argc);
#endif
    return list;
}

// UTF-8 bytes out as they are: no "\r" added before "\n", and a console shows UTF-8.
void use_plain_utf8_output() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    use_plain_utf8_output();
    const std::vector<std::string> args = arguments(argc, argv);
    if (args.size() != 1) {
        std::cerr << "uso: zev-sonda ENDERECO\n";
        return 2;
    }
    const std::string base = zev::normalizar_endereco(args[0]);
    const zev::PapelOutcome outcome = zev::consultar_papel(base);
    if (!outcome.ok) {
        std::cerr << outcome.erro << '\n';
        return 1;
    }
    std::cout << zev::probe_result(base, outcome.papel)
                     .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
    return 0;
}
