// The keys that get the operator out of full screen. In full screen the menu bar is hidden, so
// these keys act before the page sees them: a page that takes every key cannot keep the
// operator in.
#pragma once

namespace zev {

enum class FullScreenKey { f11, escape, change_server, other };

// Who put the window in full screen: nobody (it is not), the operator (F11, or the window's
// remembered state), or the page (`requestFullscreen`).
enum class FullScreenOwner { none, operator_key, page };

// to_page: the page has the key as always. leave: the window leaves full screen (and the page
// its own). change_server: the menu's "Trocar de servidor" acts.
enum class FullScreenKeyAction { to_page, leave, change_server };

// F11 leaves any full screen; Esc leaves the page's own only (in the operator's full screen it
// stays with the page); Ctrl+Shift+L goes back to the server list.
FullScreenKeyAction full_screen_key_action(FullScreenKey key, FullScreenOwner owner);

}  // namespace zev
