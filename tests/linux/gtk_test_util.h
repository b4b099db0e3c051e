// Helpers for tests that drive real GTK windows and WebKitGTK views from the test's own main loop.
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "assets/app_protocol.h"
#include "assets/asset_table.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/linux/window_system.h"

namespace zeyo::linux_platform::gtk_test {

// Turns the main loop until `done` holds or the time runs out; answers whether it holds. An idle loop naps
// briefly instead of spinning, so other things running on the machine keep their share of it.
template <typename F>
bool spin_until(F done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  return done();
}

// Runs an async function body in the page and returns its result as JSON text ("error: …" on failure).
inline std::string page_eval(WebKitWebView* view, const std::string& body) {
  struct Pending {
    bool done = false;
    std::string json;
  } pending;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* got = static_cast<Pending*>(data);
        GErrorPtr err;
        if (const auto v = adopt(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, out(err)))) {
          const GCharPtr json(jsc_value_to_json(v.get(), 0));
          got->json = json ? json.get() : "undefined";
        } else {
          got->json = "error: " + message_of(err);
        }
        got->done = true;
      },
      &pending);
  spin_until([&] { return pending.done; });
  return pending.json;
}

// The app's pages from the asset table built into the tests, as the shell's main() hands them over.
inline Result<AppPage> app_pages(std::string_view path) {
  auto answer = assets::serve(assets::embedded_assets(), path);
  if (!answer) return error(answer.error());
  return AppPage{std::move(answer->content_type), std::move(answer->body)};
}

}  // namespace zeyo::linux_platform::gtk_test
