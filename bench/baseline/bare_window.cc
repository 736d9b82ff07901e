// The yardstick of the performance table: a bare GTK 3 window with a client area of
// 150 x 81 pixels, the program's size, holding one label. It is C++, so it maps and
// initialises libstdc++ as the program does. With --timer it also runs a 100 ms timer that
// does nothing, the idle load of the program's refresh tick.
//
//   bare_window [--timer] [GTK options]
#include <gtk/gtk.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 81;
constexpr unsigned int kTickMilliseconds = 100;

gboolean EmptyTick(gpointer) { return G_SOURCE_CONTINUE; }

}  // namespace

int main(int argc, char** argv) {
  // The arguments in a vector: its storage comes from libstdc++'s operator new, so the
  // library is loaded as it is for the program, not dropped by the linker.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool timer = std::find(args.begin(), args.end(), "--timer") != args.end();
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_widget_set_size_request(window, kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  gtk_container_add(GTK_CONTAINER(window), gtk_label_new("TTY ports :"));
  gtk_widget_show_all(window);
  if (timer) g_timeout_add(kTickMilliseconds, EmptyTick, nullptr);

  gtk_main();
  return 0;
}
