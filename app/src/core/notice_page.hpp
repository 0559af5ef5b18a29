// The window's own notice pages: a page that did not load, and a page whose web process ended.
// What they say, when they try again, and the page itself, built from a template.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zev {

// Why a top-level load failed, as far as the operator needs to know.
enum class LoadFailure { Refused, NameNotFound, Unreachable, NoResponse, Tls, Other };

// How long a load may wait for the server's first answer before the window gives up on it.
inline constexpr int kNoResponseSeconds = 15;

// The origin of the notice pages: local, but not the chooser's, so it is admitted to no command.
inline constexpr std::string_view kNoticeOrigin = "zev://aviso";
// The chooser without its automatic reopening of the last server.
inline constexpr std::string_view kChooserAddress = "zev://localhost/index.html?escolher=1";
// The template of the notice pages among the embedded files.
inline constexpr std::string_view kNoticeTemplate = "/aviso.html";

struct Notice {
    std::string title;  // the document's title, which becomes the window's
    std::string heading;
    std::string address;  // the address that failed, shown as text
    std::string reason;
    std::string button;            // empty: the page offers no way back to the address
    std::optional<int> countdown;  // seconds before the window goes back to the address by itself
    std::string countdown_text;    // before the seconds left: "Nova tentativa em"
    std::string going_back_text;   // when the countdown ends
    bool offer_chooser = false;
};

// Seconds before the attempt-th automatic retry (0 is the first): a few seconds, growing, at
// most 30.
int retry_delay_seconds(int attempt);

// Whether the notice may send the window back to `address`: web addresses and the chooser's own.
bool can_return_to(std::string_view address);

// The page of a failed load. `attempt` counts the failures of this address in a row, from 0.
Notice failure_notice(LoadFailure failure, std::string_view address, int attempt, bool main_window);

// The page of a web process that ended; `reload` when the window goes back by itself.
Notice crash_notice(std::string_view address, bool reload);
// The app ended the web process of another window's page, which this page shared: it waits for
// the operator's "Recarregar".
Notice shared_end_notice(std::string_view address);

// The template with the notice put in as data: the page writes every text as plain text.
std::string notice_page(std::string_view page_template, const Notice& notice);

}  // namespace zev
