/*
 * Decides what a notice page says and offers, then writes that into an HTML template as script
 * data. The three notice builders fill a Notice, and each offers a way back only if can_return_to
 * accepts the address. A countdown is set only where the window is to go back by itself.
 * notice_page then turns the Notice into JSON under the Portuguese keys that the template's script
 * reads, and script_json escapes it for its place inside a script element.
 */
#include "core/notice_page.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "core/identity.hpp"

namespace zev {

namespace {

// The null is part of the marker and is replaced with it; until then the template still has a
// valid JavaScript value in that place.
constexpr std::string_view kDataMarker = "/*DADOS*/null";

struct FailureText {
    LoadFailure failure;
    std::string_view heading;
    std::string_view reason;
};

// Other must stay last, because texts_of falls back to the last entry. The 15 seconds in the
// NoResponse text are written out, so they must be changed together with kNoResponseSeconds.
constexpr std::array kFailureTexts = {
    FailureText{LoadFailure::Refused, "Servidor fora do ar",
                "O servidor recusou a conexão: o programa do servidor não está rodando neste "
                "endereço, ou a porta está errada."},
    FailureText{LoadFailure::NameNotFound, "Servidor não encontrado",
                "O nome do servidor não foi encontrado na rede. Confira o endereço."},
    FailureText{LoadFailure::Unreachable, "Servidor inalcançável",
                "A rede deste computador não chega até o servidor. Confira o cabo e a rede."},
    FailureText{LoadFailure::NoResponse, "Servidor sem resposta",
                "O servidor não respondeu em 15 segundos."},
    FailureText{LoadFailure::Tls, "Conexão não segura",
                "O certificado de segurança do servidor não pôde ser verificado, por isso a "
                "conexão foi interrompida. A página só abre depois que o certificado do servidor "
                "for corrigido."},
    FailureText{LoadFailure::Other, "A tela não abriu", "A página não pôde ser carregada."},
};

const FailureText& texts_of(LoadFailure failure) {
    const auto* found = std::find_if(kFailureTexts.begin(), kFailureTexts.end(),
                                     [failure](const auto& t) { return t.failure == failure; });
    return found != kFailureTexts.end() ? *found : kFailureTexts.back();
}

std::string window_title(std::string_view heading) {
    return std::string(kInitialTitle) + " — " + std::string(heading);
}

struct Escape {
    std::string_view raw;
    std::string_view escaped;
};

// What may not appear as it is in JSON inside a <script> element.
constexpr std::array kScriptEscapes = {
    Escape{"<", "\\u003c"},
    Escape{">", "\\u003e"},
    Escape{"&", "\\u0026"},
    Escape{"\xE2\x80\xA8", "\\u2028"},  // line and paragraph separators
    Escape{"\xE2\x80\xA9", "\\u2029"},
};

std::string script_json(const nlohmann::json& value) {
    // Invalid UTF-8 becomes U+FFFD; the default handler would throw. Non-ASCII text is left as
    // UTF-8, which is why the line separators are matched by their bytes.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto* escape = std::find_if(
            kScriptEscapes.begin(), kScriptEscapes.end(),
            [&](const Escape& e) { return text.compare(i, e.raw.size(), e.raw) == 0; });
        if (escape == kScriptEscapes.end()) {
            out += text[i];
            continue;
        }
        out += escape->escaped;
        // The loop adds the last step itself: a three-byte separator moves i by two here.
        i += escape->raw.size() - 1;
    }
    return out;
}

}  // namespace

// Attempts 0 to 4 wait 3, 5, 10, 20 and 30 seconds, and later ones stay at 30. A negative attempt
// counts as 0, which also keeps the cast from giving a huge index.
int retry_delay_seconds(int attempt) {
    constexpr std::array kDelays = {3, 5, 10, 20, 30};
    const auto index = static_cast<std::size_t>(std::max(attempt, 0));
    return index < kDelays.size() ? kDelays[index] : kDelays.back();
}

// The slash after the local origin stops a longer host that merely begins with "localhost" from
// matching. Notice pages, under kNoticeOrigin, are not accepted either.
bool can_return_to(std::string_view address) {
    return address.starts_with("http://") || address.starts_with("https://") ||
           address.starts_with(std::string(kLocalOrigin) + "/");
}

// Filled in stages with early returns: an address that cannot be returned to gets neither button
// nor countdown, but the main window still offers the chooser.
Notice failure_notice(LoadFailure failure, std::string_view address, int attempt,
                      bool main_window) {
    const FailureText& texts = texts_of(failure);
    Notice notice;
    notice.title = window_title(texts.heading);
    notice.heading = texts.heading;
    notice.address = address;
    notice.reason = texts.reason;
    notice.offer_chooser = main_window;
    if (!can_return_to(address)) return notice;
    notice.button = "Tentar de novo";
    // A certificate does not mend itself: the operator tries again when it has been fixed.
    if (failure == LoadFailure::Tls) return notice;
    notice.countdown = retry_delay_seconds(attempt);
    notice.countdown_text = "Nova tentativa em";
    notice.going_back_text = "Tentando agora…";
    return notice;
}

Notice crash_notice(std::string_view address, bool reload) {
    Notice notice;
    notice.heading = "A tela parou de responder";
    notice.title = window_title(notice.heading);
    notice.address = address;
    notice.reason = reload ? "O processo que desenha esta tela terminou de repente. A tela vai "
                             "ser recarregada."
                           : "O processo que desenha esta tela terminou de novo logo depois de "
                             "recarregar. Recarregue quando quiser tentar outra vez.";
    if (!can_return_to(address)) return notice;
    notice.button = "Recarregar";
    // After a repeated crash the button stays but no countdown is set, so the page does not reload
    // in a loop without the operator.
    if (!reload) return notice;
    notice.countdown = 2;
    notice.countdown_text = "Recarregando em";
    notice.going_back_text = "Recarregando…";
    return notice;
}

Notice shared_end_notice(std::string_view address) {
    Notice notice;
    notice.heading = "A tela parou de responder";
    notice.title = window_title(notice.heading);
    notice.address = address;
    notice.reason =
        "O processo que desenha esta tela foi encerrado junto com o de outra janela, "
        "que não respondia. Recarregue quando quiser.";
    if (can_return_to(address)) notice.button = "Recarregar";
    return notice;
}

std::string notice_page(std::string_view page_template, const Notice& notice) {
    nlohmann::json data = {
        {"titulo", notice.title},
        {"cabecalho", notice.heading},
        {"endereco", notice.address},
        {"motivo", notice.reason},
        {"botao", notice.button},
        {"escolher", notice.offer_chooser},
        {"contagem", notice.countdown_text},
        {"agora", notice.going_back_text},
        {"papel", kRoleKey},  // the page takes the chooser's accent of this role
    };
    // No countdown is sent as JSON null, which the page can tell apart from a number of seconds.
    data["espera"] = notice.countdown ? nlohmann::json(*notice.countdown) : nlohmann::json();
    if (notice.offer_chooser) data["escolha"] = kChooserAddress;
    std::string page(page_template);
    // The search runs once, before the data goes in, so marker text inside an address is not
    // replaced. A template without the marker is returned unchanged.
    const std::size_t at = page.find(kDataMarker);
    if (at != std::string::npos) page.replace(at, kDataMarker.size(), script_json(data));
    return page;
}

}  // namespace zev
