/*
 * Answers requests for the app's own origin with files that the configuration serves, and turns
 * relative addresses into ones on that origin. A request passes two gates, first its address and
 * then the page it came from, before the configuration is asked for a file. A refusal at either
 * gate ends in the same "not found" error as a file that does not exist.
 */
#include "shell/gtk/engine/local_scheme.hpp"

#include <string>

#include "core/identity.hpp"
#include "core/request_origin.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

// The path and query of a request to the local origin, or nothing for another host.
std::optional<std::string_view> local_path(std::string_view uri) {
    if (!uri.starts_with(kLocalOrigin)) return std::nullopt;
    std::string_view rest = uri.substr(kLocalOrigin.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?') return std::nullopt;
    return rest;
}

// The view points into the request's own headers and is good only as long as they are. Null
// headers count as an absent header.
std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    if (!value) return std::nullopt;
    return value;
}

// Remote pages cannot navigate to, frame or fetch the local scheme, but a synchronous
// XMLHttpRequest of theirs still arrives here.
bool from_local_page(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    return request_from_local_origin(header(headers, "Origin"), header(headers, "Referer"));
}

void fail(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& configuration = *static_cast<const Configuration*>(data);
    const auto path = local_path(webkit_uri_scheme_request_get_uri(request));
    std::optional<ServedFile> file;
    if (path && from_local_page(request)) file = configuration.serve_local(*path);
    if (!file) {
        fail(request);
        return;
    }
    const std::string_view type = file->content_type;
    // Parameters are cut off: "text/html; charset=utf-8" becomes "text/html". Without a semicolon
    // the whole type stays.
    const std::string mime(type.substr(0, type.find(';')));
    // The bytes borrow this string's buffer instead of copying it, so it lives on the heap and is
    // deleted with the last reference to the bytes. The stream holds one, which can outlast this
    // call.
    auto* content = new std::string(std::move(file->content));
    GBytes* bytes = g_bytes_new_with_free_func(
        content->data(), content->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        content);
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    g_bytes_unref(bytes);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// True when `url` starts with a scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
bool has_scheme(std::string_view url) {
    const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (url.empty() || !is_alpha(url.front())) return false;
    for (char c : url.substr(1)) {
        if (c == ':') return true;
        // Any other character ends the search, so a later colon does not count: "page?u=a:b" stops
        // at "?" and is relative.
        if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const Configuration* configuration) {
    const std::string scheme(kLocalScheme);
    // The context keeps the bare pointer and frees nothing; the cast only fits it into a gpointer,
    // and on_request reads it as const again.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request,
                                           const_cast<Configuration*>(configuration), nullptr);
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(context), scheme.c_str());
}

// Both "a.html" and "/a.html" become the origin followed by "/a.html"; an empty address becomes
// the origin and "/".
std::string resolve_address(std::string_view url) {
    if (has_scheme(url)) return std::string(url);
    if (url.starts_with('/')) return std::string(kLocalOrigin) + std::string(url);
    return std::string(kLocalOrigin) + "/" + std::string(url);
}

bool is_local_address(std::string_view url) {
    const char* scheme = g_uri_peek_scheme(std::string(url).c_str());  // interned, lower case
    // An address without a scheme gives null and counts as not local.
    return scheme && kLocalScheme == scheme;
}

}  // namespace zev::shell::gtk
