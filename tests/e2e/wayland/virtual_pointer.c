/* A pointer for a wlroots compositor that has none (a headless session): it adds one
 * virtual pointer to the default seat and moves and clicks it on command, so input reaches
 * the programs the way a mouse's would, through the compositor.
 *
 * Commands, one per line on standard input; each is answered with "ok" once the compositor
 * has processed it (a round trip), or the program ends with a message and status 1:
 *   move X Y W H   the pointer to (X, Y) in a layout W pixels wide and H high
 *   press B        button B (a Linux input code: 272 left, 273 right, 274 middle)
 *   release B
 *   click B        press and release
 *   scroll V       a touchpad's vertical scroll of V (a decimal number, sent as wl_fixed)
 *                  in one frame: source finger, one axis event
 *   scroll-stop    the end of a touchpad's scroll: source finger, an axis stop
 *   wheel V D      one turn of a wheel that clicks: source wheel, axis V with D discrete
 *                  steps (D > 0 towards the user, as the axis's positive direction)
 * End of input removes the pointer and ends with status 0. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct globals {
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* manager;
};

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  struct globals* g = data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && g->seat == NULL) {
    g->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

/* Event times in milliseconds, as input devices give them. */
static uint32_t now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

static void button(struct zwlr_virtual_pointer_v1* pointer, uint32_t code, uint32_t state) {
  zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, state);
  zwlr_virtual_pointer_v1_frame(pointer);
}

static void scroll(struct zwlr_virtual_pointer_v1* pointer, uint32_t source, double value,
                   int discrete) {
  const uint32_t axis = WL_POINTER_AXIS_VERTICAL_SCROLL;
  zwlr_virtual_pointer_v1_axis_source(pointer, source);
  if (source == WL_POINTER_AXIS_SOURCE_WHEEL) {
    zwlr_virtual_pointer_v1_axis_discrete(pointer, now_ms(), axis, wl_fixed_from_double(value),
                                          discrete);
  } else {
    zwlr_virtual_pointer_v1_axis(pointer, now_ms(), axis, wl_fixed_from_double(value));
  }
  zwlr_virtual_pointer_v1_frame(pointer);
}

/* Carries out one command line; 0 on success, -1 for a line it does not understand. */
static int run_command(struct zwlr_virtual_pointer_v1* pointer, const char* line) {
  unsigned x, y, w, h, code;
  double value;
  int discrete;
  if (strcmp(line, "scroll-stop\n") == 0) {
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_FINGER);
    zwlr_virtual_pointer_v1_axis_stop(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL);
    zwlr_virtual_pointer_v1_frame(pointer);
  } else if (sscanf(line, "scroll %lf", &value) == 1) {
    scroll(pointer, WL_POINTER_AXIS_SOURCE_FINGER, value, 0);
  } else if (sscanf(line, "wheel %lf %d", &value, &discrete) == 2) {
    scroll(pointer, WL_POINTER_AXIS_SOURCE_WHEEL, value, discrete);
  } else if (sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4 && w > 0 && h > 0) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, w, h);
    zwlr_virtual_pointer_v1_frame(pointer);
  } else if (sscanf(line, "press %u", &code) == 1) {
    button(pointer, code, WL_POINTER_BUTTON_STATE_PRESSED);
  } else if (sscanf(line, "release %u", &code) == 1) {
    button(pointer, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (sscanf(line, "click %u", &code) == 1) {
    button(pointer, code, WL_POINTER_BUTTON_STATE_PRESSED);
    button(pointer, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else {
    return -1;
  }
  return 0;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "virtual_pointer: cannot connect to the Wayland display\n");
    return 1;
  }
  struct globals g = {NULL, NULL};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &g);
  if (wl_display_roundtrip(display) < 0 || g.seat == NULL || g.manager == NULL) {
    fprintf(stderr, "virtual_pointer: the compositor offers no %s\n",
            g.seat == NULL ? "seat" : "virtual pointer manager");
    wl_display_disconnect(display);
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
  int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
  if (status == 0) puts("ok");
  fflush(stdout);

  char line[256];
  while (status == 0 && fgets(line, sizeof line, stdin) != NULL) {
    if (run_command(pointer, line) != 0) {
      fprintf(stderr, "virtual_pointer: unknown command: %s", line);
      status = 1;
    } else if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "virtual_pointer: the compositor closed the connection\n");
      status = 1;
    } else {
      puts("ok");
      fflush(stdout);
    }
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g.manager);
  wl_seat_destroy(g.seat);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return status;
}
