// The window shell: windows with web views, looked up by label, and the application that owns
// them. The host side is written against these types only; a backend implements them.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.hpp"
#include "core/embedded_files.hpp"
#include "core/result.hpp"
#include "shell/menu.hpp"

namespace zev::shell {

struct Size {
    double width = 0;
    double height = 0;
};

struct Point {
    double x = 0;
    double y = 0;
};

// A window with its web view. Operations return false when they cannot be carried out, for
// instance because the window has been closed in the meantime.
class Window {
  public:
    virtual ~Window() = default;
    virtual const std::string& label() const = 0;
    virtual bool navigate(std::string_view url) = 0;
    // Leaves the page for `url` or reloads it, as the operator's own request: the page may ask
    // to stay first, and a page that does not answer is ended so that the request goes on.
    virtual bool leave_to(std::string_view url) = 0;
    virtual bool reload() = 0;
    // Hands the script to the web view; does not wait for it.
    virtual bool evaluate(std::string_view script) = 0;
    virtual bool set_title(std::string_view title) = 0;
    // Makes a hidden window visible; a visible one, minimised or not, stays as it is.
    virtual bool show() = 0;
    // Brings a visible, not minimised window to the front with the keyboard focus.
    virtual bool focus() = 0;
    virtual bool is_open() const = 0;
};
using WindowRef = std::shared_ptr<Window>;

// Where a new-window request came from; the backend knows what is inside.
struct Opener;

struct NewWindowRequest {
    std::string url;
    std::optional<Size> size;
    std::optional<Point> position;
    std::shared_ptr<Opener> opener;
    // Whether a new window may open for the request now; asked only when one is about to be
    // created (reusing a window opens none).
    std::function<bool()> admit_new_window;
};

// A hand-over of `window` (whose web view takes over the request), or a refusal when empty.
struct NewWindowAnswer {
    WindowRef window;
};

using DocumentTitleHandler = std::function<void(Window&, std::string_view title)>;
using NewWindowHandler = std::function<NewWindowAnswer(const NewWindowRequest&)>;

struct UserScript {
    std::string source;
    bool top_frame_only = true;
};

struct WindowDescription {
    std::string label;
    // An absolute URL, or an address relative to the local page address.
    std::string url;
    std::vector<UserScript> init_scripts;
    // When off, the shell takes no part in drops: they reach the page, and a drop the page
    // does not handle never navigates the window to the dropped file.
    bool drag_drop_handling = true;
    std::string title;
    std::optional<Size> inner_size;
    std::optional<Size> min_inner_size;
    std::optional<Point> position;
    // Also take the position that the opener's page asked for when the engine reports it only
    // after the window exists (WebKitGTK does). The page's requested size is never applied.
    bool requested_position = false;
    // The web view of the new window joins the opener's web-view environment.
    std::shared_ptr<Opener> opener;
    // A window made without a label (an empty page that its opener fills in later) is known
    // by the label this gives for the first web address it shows.
    std::function<std::string(std::string_view url)> label_of_address;
    DocumentTitleHandler on_document_title;
    NewWindowHandler on_new_window;
};

class App {
  public:
    virtual ~App() = default;
    virtual Result<WindowRef> create_window(WindowDescription description) = 0;
    // The open window with exactly this label, or null.
    virtual WindowRef window(std::string_view label) = 0;
    // A function that runs tasks on the user-interface thread. It may be called from any
    // thread, also after the app has gone (a worker that finishes late); tasks posted once the
    // run loop has ended never run.
    virtual PostToUi poster() const = 0;
    // Ends the run loop at once with this exit status.
    virtual void exit(int status) = 0;
    // The chooser page opened the server at `base_url` under this nickname (blank for none):
    // the app's own questions, dialogs and notices call that server's pages by it.
    virtual void name_server(std::string_view base_url, std::string_view nickname) = 0;
};

// One command call from page script, already admitted by origin.
struct CommandCall {
    std::string name;
    nlohmann::json args;
};
// Returns false when the command is not handled; the bridge then rejects the call.
using CommandHandler = std::function<bool(App&, const CommandCall&, Respond)>;
using MenuConstructor = std::function<Result<Menu>(App&)>;
using MenuEventHandler = std::function<void(App&, std::string_view item_id)>;
using SetupHook = std::function<Status(App&)>;

struct Builder {
    CommandHandler commands;
    MenuConstructor menu;
    MenuEventHandler on_menu_event;
    SetupHook setup;
};

// The fixed configuration handed over when the application is built.
struct Configuration {
    std::string app_id;
    std::string product_name;
    std::string version;
    // Origins whose pages may call the host commands.
    std::function<bool(std::string_view origin)> admits;
    // Answers the local origin's pages get without a call to the host, as {command: value}.
    nlohmann::json local_answers = nlohmann::json::object();
    // Serves a request path (with its query) of the local origin.
    std::function<std::optional<ServedFile>(std::string_view path)> serve_local;
    // Allows WebKit automation, so that a WebDriver client can drive the windows.
    bool automation = false;
};

}  // namespace zev::shell
