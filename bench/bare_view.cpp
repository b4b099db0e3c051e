// The comparison point of the start-up benchmark: one GTK window with one WebKitGTK view showing the same
// built interface (files read from web/dist as they are requested), nothing else. With --automation it
// lets WebKitWebDriver read the page, like the shell.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

namespace {

// The directory every request path is appended to; it is set from the last command-line argument
// that is not a flag.
std::string g_root;
// The program's only view; every automation session is handed this view.
WebKitWebView* g_view = nullptr;

// Chooses the MIME type from the path's suffix alone, e.g. "/assets/main.js" gives
// "text/javascript"; any other suffix is sent as "application/octet-stream".
const char* type_of(const std::string& path) {
  const auto ends = [&](const char* s) { return path.size() >= std::strlen(s) && path.ends_with(s); };
  if (ends(".html")) return "text/html";
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".png")) return "image/png";
  if (ends(".webp")) return "image/webp";
  if (ends(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

// Answers each bare: request by reading the whole file under g_root; the empty path and "/" both
// become "/index.html".
void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* data = nullptr;
  gsize size = 0;
  GError* err = nullptr;
  if (!g_file_get_contents((g_root + path).c_str(), &data, &size, &err)) {
    // A missing or unreadable file fails the request with the read's GError, which is freed here
    // once WebKit has it.
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // The stream takes the buffer and frees it with g_free when it is released, so data is not freed
  // here.
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), type_of(path));
  g_object_unref(stream);
}

// Gives the session the existing view instead of a new one, so the driver works on the page this
// window already loads.
WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer) { return g_view; }

void on_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  bool accelerated = true;
  // Flags may come in any order; every other argument replaces g_root, so the last one wins.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0)
      automation = true;
    else if (std::strcmp(argv[i], "--no-acceleration") == 0)
      accelerated = false;  // as the shell draws where there is no GPU
    else
      g_root = argv[i];
  }
  if (g_root.empty()) {
    std::fprintf(stderr, "usage: bare_view [--automation] [--no-acceleration] <web/dist>\n");
    return 2;
  }
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation), nullptr);
  }
  g_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "is-controlled-by-automation", automation, nullptr));
  if (!accelerated)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(g_view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The page closing itself destroys the window, whose destroy handler ends gtk_main.
  g_signal_connect_swapped(g_view, "close", G_CALLBACK(gtk_widget_destroy), window);
  // serve answers this URI with the path "/index.html".
  webkit_web_view_load_uri(g_view, "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
