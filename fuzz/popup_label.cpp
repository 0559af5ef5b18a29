// Pop-up labels: any requested address gives a label that starts with "j", holds only ASCII
// letters, digits and inner "-", and is never the main window's label.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/identity.hpp"
#include "core/popup_label.hpp"

namespace {

bool is_label_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const std::string label = zev::popup_label(zev::url_path(url));
    if (label.empty() || label[0] != 'j' || label == zev::kMainLabel) std::abort();
    if (label.size() > 1 && (label[1] == '-' || label.back() == '-')) std::abort();
    for (char c : label)
        if (!is_label_character(c)) std::abort();
    return 0;
}
