#include "core/request_origin.hpp"

#include "core/identity.hpp"

namespace zev {

namespace {

// An address of the local origin: the origin itself, or followed by a path or a query.
bool is_local_address(std::string_view address) {
    if (!address.starts_with(kLocalOrigin)) return false;
    const std::string_view rest = address.substr(kLocalOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?';
}

}  // namespace

bool request_from_local_origin(std::optional<std::string_view> origin,
                               std::optional<std::string_view> referer) {
    if (origin && *origin != kLocalOrigin) return false;
    if (referer && !is_local_address(*referer)) return false;
    return true;
}

}  // namespace zev
