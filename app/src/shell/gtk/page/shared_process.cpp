#include "shell/gtk/page/shared_process.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/browser_texts.hpp"
#include "shell/gtk/boxes/question_bar.hpp"
#include "shell/gtk/engine/local_scheme.hpp"
#include "shell/gtk/page/page_activity.hpp"
#include "shell/gtk/page/page_origin.hpp"

namespace zev::shell::gtk {

namespace {

constexpr const char* kEndedKey = "zev-ended-for-itself";

struct Member {
    WebKitWebView* view;  // weak: the entry goes when the view is finalized
    unsigned family;      // the views of one opener, and of their pop-ups
};

std::vector<Member>& members() {
    static std::vector<Member> all;
    return all;
}

// The count only goes up, so the number of a family whose views are gone is not given to a new
// one.
unsigned new_family() {
    static unsigned last = 0;
    return ++last;
}

// The pointer leads into the vector: it holds only until an entry is added or erased.
Member* member_of(WebKitWebView* view) {
    for (Member& member : members())
        if (member.view == view) return &member;
    return nullptr;
}

// Scheme and host of the page shown; nothing for a page without a host (the empty page,
// which belongs to its opener).
std::string site_of(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    g_autoptr(GUri) parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed || !g_uri_get_host(parsed) || !*g_uri_get_host(parsed)) return {};
    // The port is left out, so ports 8080 and 9090 of one host give the same string, while http
    // and https differ.
    return std::string(g_uri_get_scheme(parsed)) + "://" + g_uri_get_host(parsed);
}

// The server a view's page belongs to (an empty window: its opener's); nothing for the app's
// own pages.
std::string server_of(WebKitWebView* view) {
    const std::optional<PageOrigin> origin = page_origin(view);
    return origin ? origin->key : std::string();
}

// An empty site matches any other, so the relation does not chain: an empty page matches two hosts
// that do not match each other.
bool same_site(WebKitWebView* a, WebKitWebView* b) {
    const std::string first = site_of(a), second = site_of(b);
    return first.empty() || second.empty() || first == second;
}

void opener_checked(WebKitWebView* view, JSCValue* value) {
    Member* member = member_of(view);
    if (member && value && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value))
        member->family = new_family();
}

// A pop-up opened without its opener ("noopener", a link with the target "_blank") is given a
// process of its own: its first document tells.
void on_first_commit(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_commit),
                                         nullptr);
    // The view holds the request's answer, and the answer does not hold the view.
    ask_page(view, kHasOpener.name, "null",
             [view](JSCValue* value) { opener_checked(view, value); });
}

void forget(gpointer, GObject* gone) {
    std::erase_if(members(), [gone](const Member& m) { return G_OBJECT(m.view) == gone; });
}

GtkWindow* window_of(WebKitWebView* view) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
    return root && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

}  // namespace

bool needs_process_of_its_own(WebKitWebView* view, std::string_view uri) {
    const char* shown = webkit_web_view_get_uri(view);
    if (!shown || !is_local_address(shown) ||
        !(uri.starts_with("http:") || uri.starts_with("https:")))
        return false;
    const Member* own = member_of(view);
    if (!own) return false;
    for (const Member& member : members())
        if (member.view != view && member.family == own->family && window_of(member.view))
            return true;
    return false;
}

void join_web_process(WebKitWebView* view, WebKitWebView* opener) {
    const Member* shared = opener ? member_of(opener) : nullptr;
    // `shared` points into the table, so its family is read before push_back can move the entries.
    members().push_back({view, shared ? shared->family : new_family()});
    g_object_weak_ref(G_OBJECT(view), forget, nullptr);
    if (shared) g_signal_connect(view, "load-changed", G_CALLBACK(on_first_commit), nullptr);
}

std::vector<WebKitWebView*> views_sharing_process(WebKitWebView* view) {
    std::vector<WebKitWebView*> sharing;
    const Member* own = member_of(view);
    if (!own) return sharing;
    // Views outside a window are left out, which lets ask_before_ending read a window title for
    // each view of this list.
    for (const Member& member : members())
        if (member.view != view && member.family == own->family && window_of(member.view) &&
            same_site(member.view, view))
            sharing.push_back(member.view);
    return sharing;
}

WebKitWebView* sharer_waiting_for_operator(WebKitWebView* view) {
    for (WebKitWebView* other : views_sharing_process(view))
        if (page_activity(other).holds_scripts()) return other;
    return nullptr;
}

void bring_forward(WebKitWebView* view) {
    GtkWindow* window = window_of(view);
    if (window && !gtk_window_is_active(window)) gtk_window_present(window);
}

GtkWidget* ask_before_ending(WebKitWebView* view, const std::vector<WebKitWebView*>& sharers,
                             std::function<void(bool end)> on_answer) {
    GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view));
    if (!parent || !GTK_IS_OVERLAY(parent)) return nullptr;
    std::vector<std::string> titles;
    // Ending the page of one server must not end another server's windows by a mere Enter.
    bool other_server = false;
    const std::string own = server_of(view);
    for (WebKitWebView* other : sharers) {
        const char* title = gtk_window_get_title(window_of(other));
        titles.emplace_back(title ? title : "");
        const std::string theirs = server_of(other);
        other_server = other_server || (!own.empty() && !theirs.empty() && theirs != own);
    }
    return note_question(
        view,
        ask_question(GTK_OVERLAY(parent), shared_process_question(titles), std::move(on_answer),
                     kEndProcessText, kWaitText, other_server),
        OperatorQuestion::app_question);
}

void end_web_process(WebKitWebView* view) {
    // Marked before the process ends, so that whoever handles the end already finds the mark.
    g_object_set_data(G_OBJECT(view), kEndedKey, GINT_TO_POINTER(1));
    webkit_web_view_terminate_web_process(view);
}

// Reading clears the mark: a second call for the same end gives false, and a later crash is not
// mistaken for a requested end.
bool take_ended_for_itself(WebKitWebView* view) {
    const bool ended = g_object_get_data(G_OBJECT(view), kEndedKey) != nullptr;
    g_object_set_data(G_OBJECT(view), kEndedKey, nullptr);
    return ended;
}

}  // namespace zev::shell::gtk
