#include "shell/gtk/boxes/dark_look.hpp"

#include <string>

#include "shell/gtk/engine/gobject_ptr.hpp"

namespace zev::shell::gtk {

namespace {

// The chooser's colours (inicio/index.html).
constexpr GdkRGBA kBackground{0x0f / 255.0f, 0x11 / 255.0f, 0x14 / 255.0f, 1.0f};
constexpr GdkRGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};

const char* accent_of(std::string_view role_key) {
    if (role_key == "playout") return "#22a64d";
    if (role_key == "ingest") return "#d83c41";
    if (role_key == "gc") return "#d98c1a";
    return "#2f6fd0";
}

std::string style_sheet(std::string_view role_key) {
    std::string css = R"css(
@define-color zev_background #0f1114;
@define-color zev_panel #171a1f;
@define-color zev_panel_2 #1e2229;
@define-color zev_border #2b313a;
@define-color zev_text #e6e9ee;
@define-color zev_dim #8a93a0;
@define-color zev_accent ACCENT;
window.zev-window { background-color: @zev_background; }
.zev-box {
  background-color: @zev_panel;
  color: @zev_text;
  border: 1px solid @zev_border;
  border-radius: 12px;
  padding: 8px;
  box-shadow: 0 10px 30px alpha(black, 0.45);
}
.zev-box label { color: @zev_text; }
.zev-box label.zev-dim { color: @zev_dim; }
.zev-box button {
  min-height: 32px;
  padding: 0 14px;
  border-radius: 8px;
  border: 1px solid @zev_border;
  background: @zev_panel_2;
  color: @zev_text;
  font-weight: bold;
  box-shadow: none;
}
.zev-box button.flat { border-color: transparent; background: none; }
.zev-box button:hover { border-color: @zev_accent; }
.zev-box button.suggested-action { background: @zev_accent; color: white; border-color: @zev_accent; }
.zev-box button:focus-visible, .zev-box entry:focus-within {
  outline: 2px solid @zev_accent;
  outline-offset: 1px;
}
.zev-box button.suggested-action:focus-visible { outline-color: @zev_text; }
.zev-box checkbutton:focus-visible { outline: 2px solid @zev_accent; border-radius: 6px; }
.zev-box entry {
  background: @zev_panel_2;
  color: @zev_text;
  border: 1px solid @zev_border;
  border-radius: 8px;
}
)css";
    css.replace(css.find("ACCENT"), 6, accent_of(role_key));
    return css;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    // The app's own pages are dark; a server page without a background of its own is drawn
    // on white, as on the web.
    const char* uri = webkit_web_view_get_uri(view);
    const bool own = uri && g_str_has_prefix(uri, "zev:");
    webkit_web_view_set_background_color(view, own ? &kBackground : &kWhite);
}

}  // namespace

void use_dark_look(std::string_view role_key) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // The dark variant of the theme is loaded for the app's widgets alone: the engine tells
    // pages what the desktop prefers from GTK's settings (prefers-color-scheme), so the
    // settings keep the desktop's choice. It goes over the theme that the settings load.
    if (!g_getenv("GTK_THEME")) {
        auto dark = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
        gtk_css_provider_load_named(dark.get(), "Adwaita", "dark");
        gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(dark.get()),
                                                   GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
    }
    auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    const std::string css = style_sheet(role_key);
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), static_cast<gssize>(css.size()));
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void paint_dark_until_first_paint(WebKitWebView* view) {
    webkit_web_view_set_background_color(view, &kBackground);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace zev::shell::gtk
