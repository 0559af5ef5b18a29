/*
 * Pure text tests on an address, where the blank test and the reuse test compare against the same
 * about:blank constant that an empty request turns into.
 */
#include "core/popup_address.hpp"

namespace zev {

namespace {

constexpr std::string_view kBlank = "about:blank";

bool has_scheme(std::string_view address, std::string_view scheme) {
    // The length test comes first so that the read of the colon stays in range. "https:" fails for
    // "http" because an "s" stands where the colon must be.
    if (address.size() <= scheme.size() || address[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = address[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) return false;
    }
    return true;
}

}  // namespace

std::string requested_address(std::string_view url) {
    return url.empty() ? std::string(kBlank) : std::string(url);
}

bool is_blank_address(std::string_view address) {
    return address.empty() || address == kBlank;
}

bool may_load_in_reused_window(std::string_view address) {
    // An empty address is refused here although is_blank_address accepts it.
    return address == kBlank || has_scheme(address, "http") || has_scheme(address, "https");
}

}  // namespace zev
