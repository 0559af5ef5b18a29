/*
 * Builds Portuguese sentences by joining the given names and numbers, without escaping them and
 * without keeping state. Byte counts go through one formatter, which the progress text uses for
 * both the done and the total amount. The position of a find match falls back on the plain count
 * when there is no current match.
 */
#include "core/browser_texts.hpp"

#include <cmath>

namespace zev {

std::string downloading_text(std::string_view file) {
    return "Baixando " + std::string(file) + "…";
}

std::string byte_size_text(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    // 999,499 bytes still make "999 KB"; 999,500 round to 1000 and go on to the next unit, as "1,0
    // MB".
    if ((bytes + 500) / 1000 < 1000) return std::to_string((bytes + 500) / 1000) + " KB";
    // Tenths of the unit, rounded; a value that rounds up to 1000 takes the next unit.
    std::uint64_t tenths = (bytes + 50'000) / 100'000;
    const bool giga = tenths >= 10'000;
    // Computed again from the bytes, not from the megabyte tenths, so it is rounded only once:
    // 999,950,000 gives 10 tenths, "1,0 GB".
    if (giga) tenths = (bytes + 50'000'000) / 100'000'000;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + (giga ? " GB" : " MB");
}

std::string download_progress_text(std::string_view file, std::uint64_t done,
                                   std::optional<std::uint64_t> total) {
    std::string text = downloading_text(file) + " " + byte_size_text(done);
    // A known total of 0 is shown too: presence is tested, not the value.
    if (total) text += " de " + byte_size_text(*total);
    return text;
}

std::string download_cancelled_text(std::string_view file) {
    return "Download de " + std::string(file) + " cancelado";
}

std::string downloaded_text(std::string_view file, std::string_view folder) {
    return std::string(file) + " salvo em " + std::string(folder);
}

std::string download_failed_text(std::string_view file) {
    return "Não foi possível baixar " + std::string(file);
}

std::string shared_process_question(const std::vector<std::string>& windows) {
    std::string names;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Three windows read “A”, “B” e “C”: the last name alone is joined by " e ".
        if (i) names += i + 1 == windows.size() ? " e " : ", ";
        names += "“" + (windows[i].empty() ? std::string("sem título") : windows[i]) + "”";
    }
    const bool one = windows.size() == 1;
    return "A tela não responde. Encerrá-la encerra também " +
           std::string(one ? "a janela " : "as janelas ") + names +
           (one ? ", que usa" : ", que usam") + " o mesmo processo: o que não foi salvo " +
           (one ? "nela" : "nelas") + " se perde.";
}

std::string dialog_heading(std::string_view server) {
    return server.empty() ? "Esta página diz" : std::string(server) + " diz";
}

std::string match_count_text(unsigned count) {
    if (count == 0) return "Nenhum resultado";
    if (count == 1) return "1 resultado";
    return std::to_string(count) + " resultados";
}

std::string zoom_percent_text(double level) {
    // Rounded, since 1.15 * 100 comes out just under 115 and a plain cast would give 114.
    return std::to_string(static_cast<int>(std::lround(level * 100))) + " %";
}

std::string match_position_text(unsigned current, unsigned count) {
    if (current == 0 || current > count) return match_count_text(count);
    return std::to_string(current) + " de " + std::to_string(count);
}

}  // namespace zev
