#include "shell/gtk/window/edit_items.hpp"

#include <webkit/webkit.h>
#ifdef GDK_WINDOWING_X11
// After every other header: Xlib defines macros such as Status and None.
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#endif

namespace zev::shell::gtk {

namespace {

struct Edit {
    MenuAction action;
    const char* name;             // the menu item's action
    const char* focused_name;     // its shortcut's action
    const char* shortcut_action;  // the same, as the shortcut names it
    guint key;                    // a GDK key value, the X key symbol too
    const char* view_command;     // on a web view
    const char* widget_action;    // on a text field of the app's own
};

constexpr Edit kEdits[] = {
    {MenuAction::Undo, "undo", "undo-focused", "win.undo-focused", GDK_KEY_z,
     WEBKIT_EDITING_COMMAND_UNDO, "text.undo"},
    {MenuAction::Redo, "redo", "redo-focused", "win.redo-focused", GDK_KEY_y,
     WEBKIT_EDITING_COMMAND_REDO, "text.redo"},
    {MenuAction::Cut, "cut", "cut-focused", "win.cut-focused", GDK_KEY_x,
     WEBKIT_EDITING_COMMAND_CUT, "clipboard.cut"},
    {MenuAction::Copy, "copy", "copy-focused", "win.copy-focused", GDK_KEY_c,
     WEBKIT_EDITING_COMMAND_COPY, "clipboard.copy"},
    {MenuAction::Paste, "paste", "paste-focused", "win.paste-focused", GDK_KEY_v,
     WEBKIT_EDITING_COMMAND_PASTE, "clipboard.paste"},
    {MenuAction::SelectAll, "select-all", "select-all-focused", "win.select-all-focused", GDK_KEY_a,
     WEBKIT_EDITING_COMMAND_SELECT_ALL, "selection.select-all"},
};

const Edit* edit_named(const char* name) {
    for (const Edit& edit : kEdits)
        if (g_str_equal(edit.name, name) || g_str_equal(edit.focused_name, name)) return &edit;
    return nullptr;
}

WebKitWebView* view_of(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
    return nullptr;
}

void edit_focused(GtkWindow* window, const Edit& edit) {
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
    if (!focus) return;
    if (WebKitWebView* view = view_of(focus))
        webkit_web_view_execute_editing_command(view, edit.view_command);
    else
        gtk_widget_activate_action(focus, edit.widget_action, nullptr);
}

// Ctrl + the key through the X server, to the window that has the keyboard; false where the
// display takes no keystrokes from clients.
bool send_keystrokes(GtkWindow* window, guint key) {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = gdk_x11_display_get_xdisplay(display);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) return false;
    const KeyCode ctrl = XKeysymToKeycode(x, GDK_KEY_Control_L);
    const KeyCode letter = XKeysymToKeycode(x, key);
    if (!ctrl || !letter) return false;
    XTestFakeKeyEvent(x, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(x, letter, True, CurrentTime);
    XTestFakeKeyEvent(x, letter, False, CurrentTime);
    XTestFakeKeyEvent(x, ctrl, False, CurrentTime);
    XFlush(x);
    return true;
#else
    (void)window;
    (void)key;
    return false;
#endif
}

struct PendingEdit {
    GWeakRef window;
    const Edit* edit;
};

// Runs once the menu has closed and given the keyboard back (a lower priority than the menu
// bar's own focus handling), so that the keys reach what had the focus before.
gboolean send_later(gpointer data) {
    auto* pending = static_cast<PendingEdit*>(data);
    if (auto* window = static_cast<GtkWindow*>(g_weak_ref_get(&pending->window))) {
        if (!send_keystrokes(window, pending->edit->key)) edit_focused(window, *pending->edit);
        g_object_unref(window);
    }
    return G_SOURCE_REMOVE;
}

void free_pending(gpointer data) {
    auto* pending = static_cast<PendingEdit*>(data);
    g_weak_ref_clear(&pending->window);
    delete pending;
}

void on_item(GSimpleAction* action, GVariant*, gpointer window) {
    const Edit* edit = edit_named(g_action_get_name(G_ACTION(action)));
    if (!edit) return;
    auto* pending = new PendingEdit{{}, edit};
    g_weak_ref_init(&pending->window, window);
    g_idle_add_full(G_PRIORITY_LOW, send_later, pending, free_pending);
}

void on_shortcut(GSimpleAction* action, GVariant*, gpointer window) {
    if (const Edit* edit = edit_named(g_action_get_name(G_ACTION(action))))
        edit_focused(GTK_WINDOW(window), *edit);
}

}  // namespace

bool is_edit_shortcut_action(const char* name) {
    for (const Edit& edit : kEdits)
        if (name && g_str_equal(edit.shortcut_action, name)) return true;
    return false;
}

void add_edit_actions(GtkApplicationWindow* window) {
    for (const Edit& edit : kEdits) {
        const GActionEntry entries[] = {
            {edit.name, on_item, nullptr, nullptr, nullptr, {}},
            {edit.focused_name, on_shortcut, nullptr, nullptr, nullptr, {}},
        };
        g_action_map_add_action_entries(G_ACTION_MAP(window), entries, G_N_ELEMENTS(entries),
                                        window);
    }
}

const char* edit_shortcut_action(MenuAction action) {
    for (const Edit& edit : kEdits)
        if (edit.action == action) return edit.shortcut_action;
    return nullptr;
}

}  // namespace zev::shell::gtk
