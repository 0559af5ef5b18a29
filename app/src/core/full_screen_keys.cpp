/*
 * Decides from the window's full-screen owner which keys act before the page; without an owner
 * every key goes to the page.
 */
#include "core/full_screen_keys.hpp"

namespace zev {

FullScreenKeyAction full_screen_key_action(FullScreenKey key, FullScreenOwner owner) {
    if (owner == FullScreenOwner::none) return FullScreenKeyAction::to_page;
    switch (key) {
        case FullScreenKey::f11:
            return FullScreenKeyAction::leave;
        case FullScreenKey::escape:
            return owner == FullScreenOwner::page ? FullScreenKeyAction::leave
                                                  : FullScreenKeyAction::to_page;
        case FullScreenKey::change_server:
            return FullScreenKeyAction::change_server;
        case FullScreenKey::other:
            return FullScreenKeyAction::to_page;
    }
    // Every listed key returns above, so only a value outside the enum gets here.
    return FullScreenKeyAction::to_page;
}

}  // namespace zev
