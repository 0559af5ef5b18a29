#include "core/browser_texts.hpp"

#include <cmath>

namespace zev {

std::string downloading_text(std::string_view file) {
    return "Baixando " + std::string(file) + "…";
}

std::string downloaded_text(std::string_view file, std::string_view folder) {
    return std::string(file) + " salvo em " + std::string(folder);
}

std::string download_failed_text(std::string_view file) {
    return "Não foi possível baixar " + std::string(file);
}

std::string match_count_text(unsigned count) {
    if (count == 0) return "Nenhum resultado";
    if (count == 1) return "1 resultado";
    return std::to_string(count) + " resultados";
}

std::string zoom_percent_text(double level) {
    return std::to_string(static_cast<int>(std::lround(level * 100))) + " %";
}

std::string match_position_text(unsigned current, unsigned count) {
    if (current == 0 || current > count) return match_count_text(count);
    return std::to_string(current) + " de " + std::to_string(count);
}

}  // namespace zev
