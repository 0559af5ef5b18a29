/*
 * Composes the Portuguese sentences for prompts and notices about a server. Server names and
 * titles are inserted as given, with no escaping or shortening here.
 */
#include "core/permission_texts.hpp"

namespace zev {

namespace {

// With no default case, compilers that check switches can report a Permission left out; the final
// return serves a value that matches no enumerator.
std::string_view wish(Permission permission) {
    switch (permission) {
        case Permission::notifications:
            return "quer mostrar notificações";
        case Permission::geolocation:
            return "quer saber a sua localização";
        case Permission::microphone:
            return "quer usar o microfone";
        case Permission::camera:
            return "quer usar a câmera";
        case Permission::microphone_and_camera:
            return "quer usar o microfone e a câmera";
        case Permission::clipboard:
            return "quer ler a área de transferência";
    }
    return "quer uma permissão";
}

}  // namespace

std::string server_label(std::string_view host, unsigned port) {
    // The port comes separately, so a colon in the host is taken to mean IPv6: "::1" with port
    // 8080 gives "[::1]:8080", while a host already in brackets is kept as it is.
    const bool bare_ipv6 = host.find(':') != std::string_view::npos && !host.starts_with('[');
    std::string label = !bare_ipv6 ? std::string(host) : "[" + std::string(host) + "]";
    if (port != 0) label += ":" + std::to_string(port);
    return label;
}

std::string permission_prompt_text(Permission permission, std::string_view server) {
    return "O servidor " + std::string(server) + " " + std::string(wish(permission));
}

std::string windows_refused_text(std::string_view server, unsigned count) {
    // Only 1 takes the singular; 0 would read "0 janelas".
    return "O servidor " + std::string(server) + " tentou abrir " + std::to_string(count) +
           (count == 1 ? " janela" : " janelas");
}

std::string downloads_held_text(std::string_view server) {
    return "O servidor " + std::string(server) + " quer baixar vários arquivos";
}

std::string notification_title(std::string_view server, std::string_view title) {
    return std::string(server) + " — " + std::string(title);
}

}  // namespace zev
