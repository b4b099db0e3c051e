// Helpers for tests that drive real GTK windows and WebKitGTK views from the test's own main loop.
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace zeyo::linux_platform::gtk_test {

// Turns the main loop until `done` holds or the time runs out; answers whether it holds.
template <typename F>
bool spin_until(F done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// Runs an async function body in the page and returns its result as JSON text ("error: …" on failure).
inline std::string page_eval(WebKitWebView* view, const std::string& body) {
  struct Out {
    bool done = false;
    std::string json;
  } out;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Out*>(data);
        GError* err = nullptr;
        if (JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                result, &err)) {
          char* json = jsc_value_to_json(v, 0);
          out->json = json ? json : "undefined";
          g_free(json);
          g_object_unref(v);
        } else {
          out->json = std::string("error: ") + err->message;
          g_error_free(err);
        }
        out->done = true;
      },
      &out);
  spin_until([&] { return out.done; });
  return out.json;
}

}  // namespace zeyo::linux_platform::gtk_test
