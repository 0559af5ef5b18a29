// The texts that a window shows of its own over a page: download notices, the find bar and
// permission prompts. Names from outside (files, servers) are put in as they are, as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

std::string downloading_text(std::string_view file);  // "Baixando rundown.csv…"
// "Baixando rundown.csv… 1,2 MB de 5,0 MB", or without the total when it is not known.
std::string download_progress_text(std::string_view file, std::uint64_t done,
                                   std::optional<std::uint64_t> total);
// "512 bytes", "48 KB", "1,2 MB", "3,4 GB" (decimal units, as file managers show them).
std::string byte_size_text(std::uint64_t bytes);
std::string downloaded_text(std::string_view file, std::string_view folder);
std::string download_failed_text(std::string_view file);
inline constexpr std::string_view kOpenFolderText = "Abrir pasta";
inline constexpr std::string_view kOpenFileText = "Abrir";
inline constexpr std::string_view kCancelText = "Cancelar";
std::string download_cancelled_text(std::string_view file);  // "Download de x.csv cancelado"
inline constexpr std::string_view kCloseText = "Fechar";

// The page's own dialogs (alert, confirm, prompt, and the question before leaving it), drawn
// by the window. The heading names the server, so that a page cannot pose as the app.
std::string dialog_heading(std::string_view server);  // "192.168.1.140:8080 diz"
inline constexpr std::string_view kOkText = "OK";
inline constexpr std::string_view kLeaveQuestion = "Sair desta página?";
inline constexpr std::string_view kLeaveDetail = "As alterações que você fez podem não ser salvas.";
inline constexpr std::string_view kStayText = "Ficar na página";
inline constexpr std::string_view kLeaveText = "Sair";
inline constexpr std::string_view kSuppressDialogsText =
    "Impedir esta página de abrir mais caixas de diálogo";

// A page that has not answered for a while.
inline constexpr std::string_view kNotRespondingText = "A tela não está respondendo";
inline constexpr std::string_view kWaitText = "Esperar";
inline constexpr std::string_view kReloadText = "Recarregar";

// Ending a page's web process that the pages of other windows share: the question names those
// windows (by their titles), which lose their pages too.
std::string shared_process_question(const std::vector<std::string>& windows);
inline constexpr std::string_view kEndProcessText = "Encerrar";

inline constexpr std::string_view kFindPlaceholder = "Localizar na página";
// "Nenhum resultado", "1 resultado", "3 resultados".
std::string match_count_text(unsigned count);
// Where the current match is among all: "2 de 5"; without a current one (0), the count alone.
std::string match_position_text(unsigned current, unsigned count);

// The zoom of a page, in per cent: "110 %"; and the button that takes it back to 100 %.
std::string zoom_percent_text(double level);
inline constexpr std::string_view kZoomResetText = "Redefinir";

// Shown for a few seconds when a window enters full screen.
inline constexpr std::string_view kFullScreenNoticeText = "Pressione F11 para sair da tela cheia";

// The About box's line under the product name.
inline constexpr std::string_view kAboutText =
    "As telas de operação dos servidores ZEV GC numa janela própria.";

}  // namespace zev
