// zev-sonda ENDERECO: asks the server at ENDERECO for its role, as the chooser page does.
// Prints {"base":…,"papel":…} and exits 0, or prints the failure text on stderr and exits 1.
#include <iostream>

#include "core/address.hpp"
#include "core/probe.hpp"
#include "core/probe_result.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "uso: zev-sonda ENDERECO\n";
        return 2;
    }
    const std::string base = zev::normalizar_endereco(argv[1]);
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
