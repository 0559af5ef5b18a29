// The texts that a window shows of its own over a page: download notices, the find bar and
// permission prompts. Names from outside (files, servers) are put in as they are, as text.
#pragma once

#include <string>
#include <string_view>

namespace zev {

std::string downloading_text(std::string_view file);  // "Baixando rundown.csv…"
std::string downloaded_text(std::string_view file, std::string_view folder);
std::string download_failed_text(std::string_view file);
inline constexpr std::string_view kOpenFolderText = "Abrir pasta";
inline constexpr std::string_view kCloseText = "Fechar";

inline constexpr std::string_view kFindPlaceholder = "Localizar na página";
// "Nenhum resultado", "1 resultado", "3 resultados".
std::string match_count_text(unsigned count);
// Where the current match is among all: "2 de 5"; without a current one (0), the count alone.
std::string match_position_text(unsigned current, unsigned count);

// The zoom of a page, in per cent: "110 %"; and the button that takes it back to 100 %.
std::string zoom_percent_text(double level);
inline constexpr std::string_view kZoomResetText = "Redefinir";

// The About box's line under the product name.
inline constexpr std::string_view kAboutText =
    "As telas de operação dos servidores ZEV GC numa janela própria.";

}  // namespace zev
