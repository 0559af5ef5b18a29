#include "shell/gtk/window/browser_keys.hpp"

#include <string_view>

#include "shell/gtk/boxes/find_bar.hpp"
#include "shell/gtk/engine/gobject_ptr.hpp"
#include "shell/gtk/engine/user_scripts.hpp"
#include "shell/gtk/page/leave_guard.hpp"
#include "shell/gtk/page/printing.hpp"
#include "shell/gtk/window/focus_cycle.hpp"
#include "shell/gtk/window/full_screen.hpp"
#include "shell/gtk/window/zoom.hpp"

namespace zev::shell::gtk {

namespace {

constexpr std::string_view kHistoryKeysWorld = "zev-keys";

// The engine counts every arrow key as used (it scrolls), so Alt+Left and Alt+Right never come
// back from the page to the window. The page's own document sees whether a listener kept the
// key: this one, in a world of its own, looks once every listener has had the event.
constexpr std::string_view kHistoryKeysScript = R"js((function () {
  var steps = { ArrowLeft: -1, ArrowRight: 1 };
  addEventListener("keydown", function (e) {
    var step = steps[e.key];
    if (!step || !e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    setTimeout(function () { if (!e.defaultPrevented) history.go(step); }, 0);
  });
})();)js";

// Returns whether the key was used; the others go on to further handlers. One action has several
// key values because the value depends on layout, Shift and Num Lock: "=" is the unshifted "+" key
// on many keyboards, and keypad 0 arrives as KP_Insert with Num Lock off.
bool control_key(WebKitWebView* view, guint key) {
    switch (key) {
        case GDK_KEY_f:
        case GDK_KEY_F:
            open_find_bar(view);
            return true;
        case GDK_KEY_plus:
        case GDK_KEY_equal:
        case GDK_KEY_KP_Add:
            change_zoom(view, 1);
            return true;
        case GDK_KEY_minus:
        case GDK_KEY_underscore:
        case GDK_KEY_KP_Subtract:
            change_zoom(view, -1);
            return true;
        case GDK_KEY_0:
        case GDK_KEY_KP_0:
        case GDK_KEY_KP_Insert:
            change_zoom(view, 0);
            return true;
        case GDK_KEY_p:
        case GDK_KEY_P:
            print_page(view);
            return true;
        default:
            return false;
    }
}

// Drops Caps Lock, Num Lock and mouse button bits. Without this, F5 with Num Lock on would not
// compare equal to a bare F5.
GdkModifierType modifiers_of(GdkModifierType state) {
    return static_cast<GdkModifierType>(
        state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SHIFT_MASK | GDK_SUPER_MASK));
}

gboolean on_key(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    const GdkModifierType modifiers = modifiers_of(state);
    if (modifiers == 0 && key == GDK_KEY_F5) {
        // The reload waits in a callback for leave_page to run it, so the callback holds a
        // reference that keeps the view alive until then.
        leave_page(view, [held = GObjectPtr<WebKitWebView>::retain(view)] {
            webkit_web_view_reload(held.get());
        });
        return TRUE;
    }
    if (modifiers == 0 && key == GDK_KEY_F6) {
        focus_next_part(view);
        return TRUE;
    }
    if (modifiers == 0 && key == GDK_KEY_F11) {
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
        // A view outside a window has no window root, and the key is then used up without effect.
        if (GTK_IS_WINDOW(root)) toggle_full_screen(GTK_WINDOW(root));
        return TRUE;
    }
    // Shift is how some layouts type "+".
    if ((modifiers & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK) return control_key(view, key);
    // Reached by Ctrl+Alt+F, for instance: Alt remains once Shift is masked out, so the key is not
    // taken for Ctrl+F.
    return FALSE;
}

// GTK's Ctrl+Shift+I and Ctrl+Shift+D open its inspector of the app's own widgets, a tool that
// warns it may end the app: for an operator they are keys of the page only. A developer still
// opens it with GTK_DEBUG=interactive.
gboolean keep_inspector_closed(GtkWindow* window, gboolean, gpointer) {
    g_signal_stop_emission_by_name(window, "enable-debugging");
    return FALSE;
}

}  // namespace

void install_browser_keys(GtkWindow* window, WebKitWebView* view) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_BUBBLE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(on_key), view);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    g_signal_connect(window, "enable-debugging", G_CALLBACK(keep_inspector_closed), nullptr);
    keep_focus_on_visible_parts(window, view);
}

void install_history_keys(WebKitUserContentManager* manager) {
    // `data()` can serve as a C string here because the view covers a whole literal, with its
    // terminating null. Injected in all frames, as a key event reaches only the document that has
    // the focus.
    add_document_start_script(manager, kHistoryKeysScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                              kHistoryKeysWorld.data());
}

}  // namespace zev::shell::gtk
