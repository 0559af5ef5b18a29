/*
 * Ties the zoom of web views to the origin they show. A committed load sets the stored level;
 * change_zoom sets a new one, stores it and copies it to the other installed views of that origin.
 * Each view holds a raw pointer to its app id's ZoomFile, which stays valid because map entries do
 * not move and none is erased. On a view without install_zoom, change_zoom alters that view alone
 * and stores nothing.
 */
#include "shell/gtk/window/zoom.hpp"

#include <map>
#include <optional>
#include <set>

#include "core/zoom_levels.hpp"
#include "shell/gtk/boxes/zoom_indicator.hpp"
#include "shell/gtk/engine/profile_file.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kFileKey = "zev-zoom-file";

class ZoomFile {
  public:
    explicit ZoomFile(const std::string& app_id)
        : file_(app_id, "zoom"), levels_(parse_zoom_levels(file_.read())) {}

    double level(const std::string& origin) const {
        const auto found = levels_.find(origin);
        return found == levels_.end() ? 1.0 : found->second;
    }

    void remember(const std::string& origin, double level) {
        // Going back to 1.0 is stored like any other level; the entry is not removed.
        levels_[origin] = level;
        file_.write(format_zoom_levels(levels_));
    }

  private:
    ProfileFile file_;
    ZoomLevels levels_;
};

// One file per profile, shared by every view of the process.
ZoomFile& zoom_file(const std::string& app_id) {
    static std::map<std::string, ZoomFile> files;
    return files.try_emplace(app_id, app_id).first->second;
}

std::optional<std::string> origin_of(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri) return std::nullopt;
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
    g_autofree char* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
    if (origin) webkit_security_origin_unref(origin);
    if (!text) return std::nullopt;
    return std::string(text);
}

// Every view with zoom, so that a change reaches every window of the same server at once.
std::set<WebKitWebView*>& views() {
    static std::set<WebKitWebView*> all;
    return all;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer file) {
    // By the commit the view's address is the new page's. The zoom belongs to the view, so a page
    // without a stored level is set to 1.0, or it would keep the previous page's.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const auto origin = origin_of(view);
    webkit_web_view_set_zoom_level(view,
                                   origin ? static_cast<ZoomFile*>(file)->level(*origin) : 1.0);
}

}  // namespace

void install_zoom(WebKitWebView* view, const std::string& app_id) {
    ZoomFile* file = &zoom_file(app_id);
    g_object_set_data(G_OBJECT(view), kFileKey, file);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), file);
    views().insert(view);
    // The set holds plain pointers and no references, so a view must leave it when it is
    // finalised, or change_zoom would reach a dead one.
    g_object_weak_ref(
        G_OBJECT(view), [](gpointer, GObject* gone) { views().erase(WEBKIT_WEB_VIEW(gone)); },
        nullptr);
}

void change_zoom(WebKitWebView* view, int direction) {
    const double current = webkit_web_view_get_zoom_level(view);
    const double level = direction == 0 ? 1.0 : zoom_step(current, direction);
    webkit_web_view_set_zoom_level(view, level);
    auto* file = static_cast<ZoomFile*>(g_object_get_data(G_OBJECT(view), kFileKey));
    // Requiring an origin also keeps two views that have none from counting as the same server.
    if (const auto origin = origin_of(view); file && origin) {
        file->remember(*origin, level);
        for (WebKitWebView* other : views())
            if (other != view && origin_of(other) == origin)
                webkit_web_view_set_zoom_level(other, level);
    }
    show_zoom_indicator(view, [](WebKitWebView* shown) { change_zoom(shown, 0); });
}

}  // namespace zev::shell::gtk
