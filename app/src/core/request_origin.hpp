// Which requests for the embedded files come from the app's own pages.
#pragma once

#include <optional>
#include <string_view>

namespace zev {

// The engine names the requesting page in the Origin header (cross-origin and script
// requests) and in the Referer header; a request that names another origin in either gets
// nothing. Top-level navigations name none.
bool request_from_local_origin(std::optional<std::string_view> origin,
                               std::optional<std::string_view> referer);

}  // namespace zev
