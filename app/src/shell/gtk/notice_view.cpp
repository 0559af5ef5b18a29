/*
 * Fills the notice template with a notice and loads the result into the view under the notice's
 * address, or under the notice origin when there is none.
 */
#include "shell/gtk/notice_view.hpp"

#include <string>

namespace zev::shell::gtk {

void show_notice(WebKitWebView* view, const Configuration& configuration, const Notice& notice) {
    const auto page_template = configuration.serve_local(kNoticeTemplate);
    const std::string page = notice_page(page_template ? page_template->content : "", notice);
    const std::string base = std::string(kNoticeOrigin) + "/";
    // Both choices are existing strings, so the reference binds to no temporary.
    const std::string& address = notice.address.empty() ? base : notice.address;
    webkit_web_view_load_alternate_html(view, page.c_str(), address.c_str(), base.c_str());
}

}  // namespace zev::shell::gtk
