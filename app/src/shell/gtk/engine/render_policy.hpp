// Which renderers GTK and WebKit use, chosen once before GTK starts.
//
// Without a GPU, GTK's GL renderer and WebKit's DMA-BUF renderer both run on the software GL
// driver: GTK then compiles its shaders while the first window maps (hundreds of milliseconds
// at every first start) and both hold far more memory than their non-GL paths, which draw the
// same picture; GDK even loads the GL driver at start when nothing draws with it, and WebKit
// loads it in this process to look for a render device. So without a usable GPU the app turns
// GL off in GDK, asks GTK for its cairo renderer and WebKit for its shared-memory path and no
// render device; with one it leaves hardware rendering alone. A variable the user has
// already set always wins, and a GL path the user chose keeps GL on in GDK.
//
// No GTK here: the decision is plain data, so that it can be tested on any machine.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev::shell::gtk {

struct EnvironmentSetting {
    std::string name;
    std::string value;
    bool operator==(const EnvironmentSetting&) const = default;
};

// Reads one environment variable; nullopt when it is not set.
using ReadEnvironment = std::function<std::optional<std::string>(std::string_view name)>;

// True when GL would run on a real GPU: a render node is present and the user has not asked
// Mesa for its software driver.
bool has_usable_gpu(bool render_node_present, const ReadEnvironment& read);

// The variables to set, leaving out every one the user has set already.
std::vector<EnvironmentSetting> render_settings(bool usable_gpu, const ReadEnvironment& read);

// Looks for a DRM render node and sets the variables in this process's environment, where GTK
// and the engine's processes (which inherit it) read them. Call before GTK is initialised.
// Returns whether a usable GPU was found.
bool apply_render_policy();

// On the shared-memory path the web process hands this process a frame-sized buffer every
// frame. glibc's default thresholds, which adapt upwards only to about 32 MiB and trim the heap
// top at 128 KiB, then return those buffers to the kernel several times a frame, and page faults
// and page clearing take most of this process's time on a full-motion page. Keeping buffers of
// up to 32 MiB in the heap and trimming only past 64 MiB of free top stops that for a few MiB.
void apply_allocation_policy();

// For while no page is in motion: blocks of a megabyte and more (frame buffers) are mapped apart
// and go back to the kernel as soon as they are freed, and so does a free heap top past a
// megabyte, so that a page that paints now and then (a caret's blink) keeps no buffers.
void apply_idle_allocation_policy();

}  // namespace zev::shell::gtk
