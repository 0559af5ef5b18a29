// The keys that leave full screen act before the page; everything else stays with it.
#include <gtest/gtest.h>

#include "core/full_screen_keys.hpp"

namespace {

using namespace zev;
using Action = FullScreenKeyAction;
using Key = FullScreenKey;
using Owner = FullScreenOwner;

struct Case {
    Key key;
    Owner owner;
    Action action;
};

const Case kCases[] = {
    // Outside full screen the menu bar is there: every key is the page's first.
    {Key::f11, Owner::none, Action::to_page},
    {Key::escape, Owner::none, Action::to_page},
    {Key::change_server, Owner::none, Action::to_page},
    // F11's full screen stays until F11; Esc is the page's there.
    {Key::f11, Owner::operator_key, Action::leave},
    {Key::escape, Owner::operator_key, Action::to_page},
    {Key::change_server, Owner::operator_key, Action::change_server},
    {Key::other, Owner::operator_key, Action::to_page},
    // A page's own full screen ends on Esc as well.
    {Key::f11, Owner::page, Action::leave},
    {Key::escape, Owner::page, Action::leave},
    {Key::change_server, Owner::page, Action::change_server},
    {Key::other, Owner::page, Action::to_page},
};

TEST(FullScreenKeys, TheWayOutIsTheOperatorsWhoeverAskedForFullScreen) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.key) << " " << static_cast<int>(c.owner));
        EXPECT_EQ(full_screen_key_action(c.key, c.owner), c.action);
    }
}

}  // namespace
