/* The baseline of the performance table: a bare GTK+ 2 window with a client area of
 * 150 x 81 pixels, the program's size, holding one label. With --timer it also runs a
 * 100 ms timer that does nothing, the idle load of the program's refresh tick.
 *
 *   bare_window [--timer] [GTK options]
 */
#include <gtk/gtk.h>
#include <string.h>

enum { kWidth = 150, kHeight = 81, kTickMilliseconds = 100 };

static gboolean EmptyTick(gpointer data) {
  (void)data;
  return TRUE; /* keep the timer */
}

int main(int argc, char** argv) {
  gboolean timer = FALSE;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--timer") == 0) timer = TRUE;
  }
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_widget_set_size_request(window, kWidth, kHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  gtk_container_add(GTK_CONTAINER(window), gtk_label_new("TTY ports :"));
  gtk_widget_show_all(window);
  if (timer) g_timeout_add(kTickMilliseconds, EmptyTick, NULL);

  gtk_main();
  return 0;
}
