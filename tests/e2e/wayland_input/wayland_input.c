// A virtual keyboard and pointer on a wlroots compositor, kept for the whole test so that the
// focus stays where the test put it. Reads one command a line on standard input and answers
// "ok" (or "error: ...") on standard output once the compositor has seen the events:
//   move X Y           the pointer to (X, Y) of the output, in its pixels
//   click [BUTTON]     press and release a button (1 left, 2 middle, 3 right)
//   key COMBO          press and release keys, such as ctrl+shift+l, Return, alt+F4
//   type TEXT          types the text, character by character (US layout)
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

// The requests of the two protocols that this client uses, in their wire order.
static const struct wl_interface keyboard_interface;
// Declared ahead of their definitions because the type lists of the two managers need their
// addresses.
static const struct wl_interface pointer_interface;

// One entry for each argument of the create request, in signature order: the seat passed in, then
// the interface of the object it makes.
static const struct wl_interface* keyboard_manager_types[] = {&wl_seat_interface,
                                                              &keyboard_interface};
// In a signature "o" is an object and "n" a new object. A request's position in its array is the
// opcode sent on the wire.
static const struct wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", keyboard_manager_types},
};
// The fields are name, version, request count and requests, then event count and events. The
// counts must match the arrays.
static const struct wl_interface keyboard_manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, keyboard_manager_requests, 0, NULL};

// Requests without typed objects still need one type entry for each argument. Five cover the
// longest signature here, the "uuuuu" of motion_absolute.
static const struct wl_interface* no_types[] = {NULL, NULL, NULL, NULL, NULL};
// In "uhu" the "h" is a file descriptor: the keymap travels as format, descriptor and size.
static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};
static const struct wl_interface keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                       keyboard_requests,         0, NULL};

static const struct wl_interface* pointer_manager_types[] = {&wl_seat_interface,
                                                             &pointer_interface};
// The "?" lets the seat be null.
static const struct wl_message pointer_manager_requests[] = {
    {"create_virtual_pointer", "?on", pointer_manager_types},
    {"destroy", "", no_types},
};
static const struct wl_interface pointer_manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, pointer_manager_requests, 0, NULL};

// Requests that this client never sends are listed too, because leaving one out would shift the
// opcodes after it: "frame" must stay at 4 and "destroy" at 8.
static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},   {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},   {"axis", "uuf", no_types},
    {"frame", "", no_types},       {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types}, {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};
static const struct wl_interface pointer_interface = {"zwlr_virtual_pointer_v1", 1, 9,
                                                      pointer_requests,          0, NULL};

// These opcodes are indexes into the request arrays above and must change with them.
enum { KEYMAP = 0, KEY = 1, MODIFIERS = 2 };
enum { KEYBOARD_DESTROY = 3 };
enum { MOTION_ABSOLUTE = 1, BUTTON = 2, FRAME = 4, POINTER_DESTROY = 8 };
enum { POINTER_MANAGER_DESTROY = 1 };

// Everything that main() sets up and close_input() releases. `state` mirrors the keys held down,
// so that modifiers can be worked out from it; `width` and `height` are the extents that pointer
// positions are measured against.
struct input {
    struct wl_display* display;
    struct wl_seat* seat;
    struct wl_proxy* keyboard_manager;
    struct wl_proxy* pointer_manager;
    struct wl_proxy* keyboard;
    struct wl_proxy* pointer;
    struct xkb_keymap* keymap;
    struct xkb_state* state;
    unsigned width, height;
};

// Called for each global the compositor announces. The first seat is kept, and the two managers
// are recognised by the names in their own interface tables; other globals are ignored. Binding at
// version 1 matches the tables above.
static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    struct input* input = data;
    (void)version;
    if (!strcmp(interface, "wl_seat") && !input->seat)
        input->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (!strcmp(interface, keyboard_manager_interface.name))
        input->keyboard_manager = wl_registry_bind(registry, name, &keyboard_manager_interface, 1);
    else if (!strcmp(interface, pointer_manager_interface.name))
        input->pointer_manager = wl_registry_bind(registry, name, &pointer_manager_interface, 1);
}

// Does nothing, but must exist: libwayland aborts when an event arrives for a listener entry that
// is null.
static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

// Milliseconds on the monotonic clock, cut to 32 bits, so the value wraps about every 49.7 days.
// Only differences between event times mean anything.
static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// Builds a US keymap, keeps it for find_key() and key_event(), and hands the same map to the
// compositor as text in a memory file. This has to come before the first key event, because the
// protocol refuses keys without a keymap. On failure, whatever was already created stays in
// `input` for close_input() to free.
static bool send_keymap(struct input* input) {
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    input->keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!input->keymap) return false;
    input->state = xkb_state_new(input->keymap);
    char* text = xkb_keymap_get_as_string(input->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The size sent includes the terminating null byte.
    const size_t size = strlen(text) + 1;
    int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == (ssize_t)size;
    free(text);
    if (written)
        wl_proxy_marshal(input->keyboard, KEYMAP, XKB_KEYMAP_FORMAT_TEXT_V1, fd, (uint32_t)size);
    // libwayland duplicates the descriptor when it queues the request, so this copy can be closed
    // at once.
    if (fd >= 0) close(fd);
    return written;
}

// XKB keycodes are the kernel's key codes plus 8, and the protocol wants the kernel's: left Ctrl
// is 37 here and goes out as 29. The compositor expects modifiers from the client, so the local
// state is updated after each key and its masks are sent at once; without them a held Shift would
// not affect the next key.
static void key_event(struct input* input, xkb_keycode_t code, bool down) {
    wl_proxy_marshal(input->keyboard, KEY, now_ms(), code - 8, down ? 1 : 0);
    xkb_state_update_key(input->state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    wl_proxy_marshal(input->keyboard, MODIFIERS,
                     xkb_state_serialize_mods(input->state, XKB_STATE_MODS_DEPRESSED),
                     xkb_state_serialize_mods(input->state, XKB_STATE_MODS_LATCHED),
                     xkb_state_serialize_mods(input->state, XKB_STATE_MODS_LOCKED),
                     xkb_state_serialize_layout(input->state, XKB_STATE_LAYOUT_EFFECTIVE));
}

// The key and shift level that give the keysym in the first layout.
static bool find_key(struct input* input, xkb_keysym_t sym, xkb_keycode_t* code, bool* shift) {
    // The first match wins, and a key's plain level is tried before its shifted one. For "A" the
    // scan reaches the key that gives "a" at level 0 and "A" at level 1, so `shift` becomes true.
    // When nothing matches, the outputs are not written.
    for (xkb_keycode_t c = xkb_keymap_min_keycode(input->keymap);
         c <= xkb_keymap_max_keycode(input->keymap); ++c) {
        for (xkb_level_index_t level = 0; level < 2; ++level) {
            const xkb_keysym_t* syms;
            const int n = xkb_keymap_key_get_syms_by_level(input->keymap, c, 0, level, &syms);
            for (int i = 0; i < n; ++i) {
                if (syms[i] != sym) continue;
                *code = c;
                *shift = level == 1;
                return true;
            }
        }
    }
    return false;
}

// Returns an XKB keycode, or 0 for an unknown name; press_combo() relies on 0 meaning failure.
static xkb_keycode_t modifier_key(const char* name) {
    if (!strcasecmp(name, "ctrl")) return KEY_LEFTCTRL + 8;
    if (!strcasecmp(name, "shift")) return KEY_LEFTSHIFT + 8;
    if (!strcasecmp(name, "alt")) return KEY_LEFTALT + 8;
    return 0;
}

// The key is looked up first, so an unknown symbol fails before any event is sent. Modifiers go
// down in order, then Shift if the symbol needs it, then the key; releases run in reverse, so no
// modifier stays held for the next command.
static bool press_sym(struct input* input, xkb_keysym_t sym, xkb_keycode_t* held, int n_held) {
    xkb_keycode_t code;
    bool shift;
    if (!find_key(input, sym, &code, &shift)) return false;
    for (int i = 0; i < n_held; ++i)
        key_event(input, held[i], true);
    if (shift) key_event(input, KEY_LEFTSHIFT + 8, true);
    key_event(input, code, true);
    key_event(input, code, false);
    if (shift) key_event(input, KEY_LEFTSHIFT + 8, false);
    for (int i = n_held - 1; i >= 0; --i)
        key_event(input, held[i], false);
    return true;
}

// Looks one part ahead, since only the last part is a key and those before it are modifiers. For
// "alt+F4" the first pass stores 64 for Alt, and the second finds no next part and presses F4.
// strtok() writes into `combo`.
static bool press_combo(struct input* input, char* combo) {
    xkb_keycode_t held[4];
    int n_held = 0;
    char* part = strtok(combo, "+");
    while (part) {
        char* next = strtok(NULL, "+");
        if (!next) {
            // The exact spelling is tried first because case can matter, as with "a" and "A"; the
            // looser lookup then accepts "return" for Return.
            xkb_keysym_t sym = xkb_keysym_from_name(part, XKB_KEYSYM_NO_FLAGS);
            if (sym == XKB_KEY_NoSymbol)
                sym = xkb_keysym_from_name(part, XKB_KEYSYM_CASE_INSENSITIVE);
            return sym != XKB_KEY_NoSymbol && press_sym(input, sym, held, n_held);
        }
        // The count is tested before the store, so a fifth modifier fails instead of writing past
        // `held`.
        if (n_held == 4 || !(held[n_held++] = modifier_key(part))) return false;
        part = next;
    }
    return false;
}

// Takes each byte as one character and stops at the first without a key; characters before it have
// already been typed. The round trip and the 20 ms pause pace the keys, so 50 characters take at
// least a second.
static bool type_text(struct input* input, const char* text) {
    for (const char* c = text; *c; ++c) {
        if (!press_sym(input, xkb_utf32_to_keysym((unsigned char)*c), NULL, 0)) return false;
        wl_display_roundtrip(input->display);
        usleep(20000);
    }
    return true;
}

// Pointer events count as one group until a frame ends it, so each motion or button event is
// followed by one.
static void pointer_frame(struct input* input) {
    wl_proxy_marshal(input->pointer, FRAME);
}

static bool run_command(struct input* input, char* line) {
    unsigned x, y, button = 1;
    // Both numbers are needed. The position is sent with the extents it is relative to: 960 600
    // within 1920 by 1200 is the centre.
    if (sscanf(line, "move %u %u", &x, &y) == 2) {
        wl_proxy_marshal(input->pointer, MOTION_ABSOLUTE, now_ms(), x, y, input->width,
                         input->height);
        pointer_frame(input);
        return true;
    }
    if (!strncmp(line, "click", 5)) {
        // Without a readable number `button` keeps its initial 1, and numbers other than 2 and 3
        // also give the left button.
        sscanf(line, "click %u", &button);
        const uint32_t code = button == 3 ? BTN_RIGHT : button == 2 ? BTN_MIDDLE : BTN_LEFT;
        wl_proxy_marshal(input->pointer, BUTTON, now_ms(), code, 1);
        pointer_frame(input);
        // The press reaches the compositor, and 30 ms pass, before the release is sent, so the two
        // are seen apart.
        wl_display_roundtrip(input->display);
        usleep(30000);
        wl_proxy_marshal(input->pointer, BUTTON, now_ms(), code, 0);
        pointer_frame(input);
        return true;
    }
    if (!strncmp(line, "key ", 4)) return press_combo(input, line + 4);
    if (!strncmp(line, "type ", 5)) return type_text(input, line + 5);
    return false;
}

// The devices go away with their requests; the rest is freed on this side.
static void close_input(struct input* input, struct wl_registry* registry) {
    // The devices are destroyed before the manager that made them, and the round trip below
    // delivers these requests while the connection is still open.
    if (input->keyboard) wl_proxy_marshal(input->keyboard, KEYBOARD_DESTROY);
    if (input->pointer) wl_proxy_marshal(input->pointer, POINTER_DESTROY);
    if (input->pointer_manager) wl_proxy_marshal(input->pointer_manager, POINTER_MANAGER_DESTROY);
    wl_display_roundtrip(input->display);
    // Entries are null when setup stopped early, hence the test in the loop. These proxies must go
    // before the display is disconnected.
    struct wl_proxy* proxies[] = {input->keyboard,
                                  input->pointer,
                                  input->keyboard_manager,
                                  input->pointer_manager,
                                  (struct wl_proxy*)input->seat,
                                  (struct wl_proxy*)registry};
    for (size_t i = 0; i < sizeof proxies / sizeof proxies[0]; ++i)
        if (proxies[i]) wl_proxy_destroy(proxies[i]);
    if (input->state) xkb_state_unref(input->state);
    if (input->keymap) xkb_keymap_unref(input->keymap);
    wl_display_disconnect(input->display);
}

int main(int argc, char** argv) {
    // Starting from zero lets close_input() tell what was set up, wherever main() stops.
    struct input input = {0};
    // The size is taken from the arguments only when both are given.
    input.width = argc > 2 ? (unsigned)atoi(argv[1]) : 1920;
    input.height = argc > 2 ? (unsigned)atoi(argv[2]) : 1200;
    input.display = wl_display_connect(NULL);
    if (!input.display) {
        fprintf(stderr, "cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(input.display);
    wl_registry_add_listener(registry, &registry_listener, &input);
    // Waits until the globals have been announced, so that on_global() has filled in what the next
    // test checks.
    wl_display_roundtrip(input.display);
    if (!input.seat || !input.keyboard_manager || !input.pointer_manager) {
        fprintf(stderr, "the compositor has no virtual keyboard or pointer\n");
        close_input(&input, registry);
        return 1;
    }
    // Opcode 0 is the create request of each manager, and NULL stands in the place of the new
    // object's id.
    input.keyboard = wl_proxy_marshal_constructor(input.keyboard_manager, 0, &keyboard_interface,
                                                  input.seat, NULL);
    input.pointer = wl_proxy_marshal_constructor(input.pointer_manager, 0, &pointer_interface,
                                                 input.seat, NULL);
    if (!send_keymap(&input)) {
        fprintf(stderr, "cannot make a keymap\n");
        close_input(&input, registry);
        return 1;
    }
    // The compositor has handled the devices and the keymap before the test is told it can start.
    wl_display_roundtrip(input.display);
    printf("ready\n");
    // Output to a pipe is buffered, so without a flush the test would wait for an answer that has
    // not left.
    fflush(stdout);

    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        // Also works for a last line without a newline, where strcspn() gives the full length.
        line[strcspn(line, "\n")] = 0;
        const bool done = run_command(&input, line);
        // This waits for the command's events to be handled before the answer is printed. A
        // negative result means the connection is lost, so no later command could work and the
        // loop ends.
        if (wl_display_roundtrip(input.display) < 0) {
            printf("error: the compositor closed the connection\n");
            close_input(&input, registry);
            return 1;
        }
        if (done)
            printf("ok\n");
        else
            printf("error: %s\n", line);
        fflush(stdout);
    }
    close_input(&input, registry);
    return 0;
}
