// The bridge in a real WebKitGTK view under Xvfb: injected scripts, the key, origins, the link rule.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/linux/shell_bridge.h"

using nlohmann::json;
using zeyo::linux_platform::ShellBridge;
using zeyo::linux_platform::ViewContext;

namespace {

constexpr const char* kAppOrigin = "zeyo-app://localhost";

// Pages of the app origin and of a foreign one, served from memory.
const std::map<std::string, std::string>& pages() {
  static const std::map<std::string, std::string> p = {
      {"zeyo-app://localhost/index.html",
       "<!doctype html><meta charset=utf-8><body>"
       "<a id=blank target=_blank href='https://example.test/new'>new</a>"
       "<a id=plain href='https://example.test/plain'>plain</a>"
       "<a id=mail target=_blank href='mailto:help@example.test'><span id=inner>mail</span></a>"
       "<a id=local target=_blank href='/other.html'>local</a>"
       "<a id=same href='/other.html'>same</a>"
       "<script>window.seen = []; window.addEventListener('click', (e) => "
       "window.seen.push(e.defaultPrevented));"
       "</script></body>"},
      {"zeyo-app://localhost/other.html", "<!doctype html><title>other</title>"},
      {"zeyo-app://localhost/framed.html",
       "<!doctype html><script>window.frameReport = new Promise((r) =>"
       " window.addEventListener('message', (e) => r(e.data)));</script>"
       "<iframe src='zeyo-elsewhere://remote/frame.html'></iframe>"},
      {"zeyo-elsewhere://remote/page.html", "<!doctype html><title>remote</title>"},
      {"zeyo-elsewhere://remote/frame.html",
       "<!doctype html><script>"
       "const h = window.webkit && window.webkit.messageHandlers.zeyo;"
       "const report = (r) => parent.postMessage({bridge: typeof window.__ZEYO_BRIDGE__, ...r}, '*');"
       "if (!h) report({handler: 'none'});"
       "else h.postMessage({cmd: 'app_version', args: {}}).then((v) => report({answer: v}),"
       "  (e) => report({refused: String(e && e.message || e)}));"
       "</script>"},
  };
  return p;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  auto it = pages().find(webkit_uri_scheme_request_get_uri(request));
  if (it == pages().end()) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  GInputStream* in =
      g_memory_input_stream_new_from_data(it->second.data(), gssize(it->second.size()), nullptr);
  webkit_uri_scheme_request_finish(request, in, gint64(it->second.size()), "text/html");
  g_object_unref(in);
}

bool spin_until(const std::function<bool()>& done, int seconds = 15) {
  const gint64 deadline = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  return done();
}

// Windows by label, as the shell's window system would find them.
std::map<std::string, GtkWindow*>& windows() {
  static std::map<std::string, GtkWindow*> w;
  return w;
}

// One window with one view, its own content manager, the bridge attached as the shell does.
struct Page {
  GtkWidget* window;
  WebKitWebView* view;
  WebKitUserContentManager* content;
  ViewContext context;
  ShellBridge& bridge_;

  Page(WebKitWebContext* web, ShellBridge& bridge, const std::string& label) : bridge_(bridge) {
    content = webkit_user_content_manager_new();
    view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content, nullptr));
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    gtk_window_set_title(GTK_WINDOW(window), "Кинолад");
    context = ViewContext{label, label, view, content};
    windows()[label] = GTK_WINDOW(window);
    bridge.attach(context);
  }
  Page(const Page&) = delete;
  ~Page() {
    windows().erase(context.window_label);
    bridge_.detach(context);
    gtk_widget_destroy(window);
    g_object_unref(content);
  }

  void load(const std::string& uri) {
    bool finished = false;
    const gulong id =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                           if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
                         }),
                         &finished);
    webkit_web_view_load_uri(view, uri.c_str());
    EXPECT_TRUE(spin_until([&] { return finished; })) << uri;
    g_signal_handler_disconnect(view, id);
  }

  // Runs an async function body in the page; answers {"ok": value} or {"error": message}.
  json run(const std::string& body) {
    const std::string wrapped =
        "try { return JSON.stringify({ok: await (async () => {" + body +
        "})() ?? null}); } catch (e) { return JSON.stringify({error: String(e && e.message)," +
        " isError: e instanceof Error}); }";
    struct Out {
      bool done = false;
      std::string text;
    } out;
    webkit_web_view_call_async_javascript_function(
        view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* o = static_cast<Out*>(data);
          GError* err = nullptr;
          JSCValue* v =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &err);
          if (v) {
            gchar* s = jsc_value_to_string(v);
            o->text = s;
            g_free(s);
            g_object_unref(v);
          } else {
            o->text = json{{"error", std::string("script failed: ") + err->message}}.dump();
            g_error_free(err);
          }
          o->done = true;
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out.done; }));
    return json::parse(out.text, nullptr, false);
  }
};

// A stand-in "default browser" registered for web, mail and phone addresses: it writes what it was given.
std::string install_test_browser() {
  const std::string root = g_get_user_data_dir();
  const std::string log = root + "/opened.log";
  const std::string script = root + "/test-browser.sh";
  g_mkdir_with_parents((root + "/applications").c_str(), 0700);
  g_mkdir_with_parents(g_get_user_config_dir(), 0700);
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
  g_chmod(script.c_str(), 0700);
  std::ofstream(root + "/applications/zeyo-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\nExec=" << script
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;inode/"
         "directory;\n";
  std::ofstream(std::string(g_get_user_config_dir()) + "/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=zeyo-test-browser.desktop\n"
         "x-scheme-handler/https=zeyo-test-browser.desktop\nx-scheme-handler/"
         "mailto=zeyo-test-browser.desktop\n"
         "inode/directory=zeyo-test-browser.desktop\n";
  std::remove(log.c_str());
  return log;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class BridgeView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Installed before anything asks GIO for default programs, so its index sees it.
    log_ = install_test_browser();
    web_ = webkit_web_context_new();
    for (const char* scheme : {"zeyo-app", "zeyo-elsewhere"})
      webkit_web_context_register_uri_scheme(web_, scheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_);
    webkit_security_manager_register_uri_scheme_as_secure(security, "zeyo-app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "zeyo-app");
  }

  void SetUp() override {
    ShellBridge::Options o;
    o.app_origin = kAppOrigin;
    o.service_origin = "http://127.0.0.1:8787";
    o.app_name = "Zeyo";
    o.app_version = "0.1.51";
    o.close_to_tray = &close_to_tray;
    o.find_window = [](const std::string& label) -> GtkWindow* {
      auto it = windows().find(label);
      return it == windows().end() ? nullptr : it->second;
    };
    o.deep_link_current = [] { return std::optional<std::vector<std::string>>({"zeyo://join?code=ABC123"}); };
    bridge = std::make_unique<ShellBridge>(std::move(o));
  }

  static inline WebKitWebContext* web_ = nullptr;
  static inline std::string log_;
  std::atomic<bool> close_to_tray{true};
  std::unique_ptr<ShellBridge> bridge;
};

}  // namespace

TEST_F(BridgeView, PageInvokesCommandsThroughTheBridge) {
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");

  EXPECT_EQ(
      main.run("const b = window.__ZEYO_BRIDGE__; return [b.windowLabel, b.serviceOrigin, typeof b.invoke]"),
      (json{{"ok", {"main", "http://127.0.0.1:8787", "function"}}}));
  struct Case {
    std::string call;
    json expected;
  } cases[] = {
      {"invoke('app_version')", {{"ok", "0.1.51"}}},
      {"invoke('deep_link_get_current')", {{"ok", {"zeyo://join?code=ABC123"}}}},
      {"invoke('no_such')", {{"error", "Command no_such not found"}, {"isError", true}}},
      {"invoke('set_close_to_tray', {enabled: 'true'})",
       {{"error", "invalid args `enabled` for command `set_close_to_tray`: expected a boolean, got a string"},
        {"isError", true}}},
      {"invoke('notification_notify', {body: 'b'})",
       {{"error", "invalid args `title` for command `notification_notify`: the argument is missing"},
        {"isError", true}}},
      {"invoke('notification_notify', {title: 't', body: 5})",
       {{"error", "invalid args `body` for command `notification_notify`: expected a string"},
        {"isError", true}}},
      {"invoke('notification_is_permission_granted')", {{"ok", true}}},
      {"invoke('notification_request_permission')", {{"ok", "granted"}}},
      {"invoke('webview_set_zoom', {value: 1.25})", {{"ok", nullptr}}},
      {"invoke('opener_open_url', {url: 'file:///etc/passwd'})",
       {{"error",
         "invalid args `url` for command `opener_open_url`: only http, https, mailto and tel addresses can "
         "be "
         "opened"},
        {"isError", true}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__." + c.call), c.expected) << c.call;
  EXPECT_TRUE(close_to_tray.load());
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(main.view), 1.25);

  // Secrets go through the real keyring and come back intact.
  const auto round_trip = main.run(
      "const b = window.__ZEYO_BRIDGE__;"
      "await b.invoke('secure_set', {key: 'zeyo_view_test', value: 'Ключ 🔑'});"
      "const got = await b.invoke('secure_get', {key: 'zeyo_view_test'});"
      "await b.invoke('secure_delete', {key: 'zeyo_view_test'});"
      "return [got, await b.invoke('secure_get', {key: 'zeyo_view_test'})];");
  EXPECT_EQ(round_trip, (json{{"ok", {"Ключ 🔑", nullptr}}}));
}

TEST_F(BridgeView, RequestsWithoutTheKeyAreRefused) {
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  const std::string refused = "Request refused: missing or wrong bridge key";
  for (const char* msg :
       {"{cmd: 'app_version', args: {}}", "{key: 'AAAAAAAAAAAAAAAAAAAA', cmd: 'app_version'}",
        "{key: null, cmd: 'secure_get', args: {key: 'auth_token'}}"}) {
    EXPECT_EQ(main.run("return await window.webkit.messageHandlers.zeyo.postMessage(" + std::string(msg) +
                       ")")["error"],
              refused)
        << msg;
  }
}

TEST_F(BridgeView, OtherOriginsGetNoBridge) {
  Page main(web_, *bridge, "main");
  // A foreign document in an app view: no bridge object, and its own messages are refused.
  main.load("zeyo-elsewhere://remote/page.html");
  EXPECT_EQ(main.run("return typeof window.__ZEYO_BRIDGE__"), (json{{"ok", "undefined"}}));
  EXPECT_EQ(
      main.run("return await window.webkit.messageHandlers.zeyo.postMessage({cmd: 'app_version'})")["error"],
      "Request refused: missing or wrong bridge key");

  // A foreign frame inside an app page sees no bridge either, and its messages are refused.
  main.load("zeyo-app://localhost/framed.html");
  EXPECT_EQ(
      main.run("return [typeof window.__ZEYO_BRIDGE__, await window.frameReport]"),
      (json{{"ok",
             {"object",
              {{"bridge", "undefined"}, {"refused", "Request refused: missing or wrong bridge key"}}}}}));

  // Windows without rights get nothing at all: no handler to post to.
  Page vk(web_, *bridge, "vk-login");
  vk.load("zeyo-app://localhost/index.html");
  EXPECT_EQ(vk.run("return [typeof window.__ZEYO_BRIDGE__, typeof (window.webkit && "
                   "window.webkit.messageHandlers.zeyo)]"),
            (json{{"ok", {"undefined", "undefined"}}}));
}

TEST_F(BridgeView, PickerBarHasEventsOnly) {
  Page main(web_, *bridge, "main");
  Page bar(web_, *bridge, "media-picker");
  main.load("zeyo-app://localhost/index.html");
  bar.load("zeyo-app://localhost/index.html");

  EXPECT_EQ(bar.run("return window.__ZEYO_BRIDGE__.invoke('app_version')")["error"],
            "Command app_version not allowed by ACL");
  main.run(
      "window.got = []; window.__ZEYO_BRIDGE__.listen('media-picked', (p) => window.got.push(p));"
      "await new Promise((r) => setTimeout(r, 50));");
  EXPECT_EQ(
      bar.run("return window.__ZEYO_BRIDGE__.emit('media-picked', {url: 'https://vk.test/v', title: 'Фильм'},"
              " 'main')"),
      (json{{"ok", nullptr}}));
  EXPECT_TRUE(spin_until([&] { return main.run("return window.got.length")["ok"] == 1; }));
  EXPECT_EQ(main.run("return window.got[0]"),
            (json{{"ok", {{"url", "https://vk.test/v"}, {"title", "Фильм"}}}}));
}

TEST_F(BridgeView, ExternalLinkRule) {
  ASSERT_TRUE(g_str_has_prefix(g_get_user_data_dir(), g_get_tmp_dir()))
      << "tests must run with a throw-away XDG home";
  const std::string& log = log_;
  std::remove(log.c_str());
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");

  struct Case {
    std::string id, modifiers;
    bool cancelled;
  } cases[] = {
      {"blank", "", true},               // target=_blank https → system browser
      {"plain", "ctrlKey: true", true},  // Ctrl on a same-window link
      {"plain", "shiftKey: true", true},
      {"inner", "", true},  // the nearest anchor around the clicked span (mailto)
      {"blank", "altKey: true", false},
      {"blank", "metaKey: true", false},
      {"blank", "button: 1", false},  // not the primary button
      {"plain", "", false},           // an ordinary link stays in the page's hands
      {"local", "", false},           // not a web, mail or phone address
  };
  for (const auto& c : cases) {
    const auto r =
        main.run("const el = document.getElementById('" + c.id +
                 "');"
                 "const e = new MouseEvent('click', {bubbles: true, cancelable: true, composed: true, " +
                 c.modifiers +
                 "});"
                 // Keep the ordinary links from leaving the page in this table.
                 "const stop = (ev) => { if (!ev.defaultPrevented) ev.preventDefault(); };"
                 "window.addEventListener('click', stop); el.dispatchEvent(e); "
                 "window.removeEventListener('click', stop);"
                 "return window.seen[window.seen.length - 1];");
    EXPECT_EQ(r, (json{{"ok", c.cancelled}})) << c.id << " " << c.modifiers;
  }
  // Each address goes to its own process, so they may arrive in any order.
  const auto opened = [&] {
    std::vector<std::string> lines;
    std::istringstream in(read_file(log));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::vector<std::string> expected = {"https://example.test/new", "https://example.test/plain",
                                             "https://example.test/plain", "mailto:help@example.test"};
  EXPECT_TRUE(spin_until([&] { return opened() == expected; })) << read_file(log);
  EXPECT_STREQ(webkit_web_view_get_uri(main.view), "zeyo-app://localhost/index.html")
      << "the page stays where it was";

  // With Alt held an ordinary link behaves like one: the page moves on.
  main.run(
      "document.getElementById('same').dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: "
      "true,"
      " altKey: true}))");
  EXPECT_TRUE(spin_until(
      [&] { return std::string(webkit_web_view_get_uri(main.view)) == "zeyo-app://localhost/other.html"; }));
}

TEST_F(BridgeView, AppPagesGetTheMicrophone) {
  Page main(web_, *bridge, "main");
  WebKitSettings* settings = webkit_web_view_get_settings(main.view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_mock_capture_devices(settings, TRUE);  // Xvfb has no sound card
  main.load("zeyo-app://localhost/index.html");
  EXPECT_EQ(main.run("const s = await navigator.mediaDevices.getUserMedia({audio: true});"
                     "const kinds = s.getTracks().map((t) => t.kind); s.getTracks().forEach((t) => t.stop());"
                     "return kinds"),
            (json{{"ok", {"audio"}}}));
  main.load("zeyo-elsewhere://remote/page.html");
  EXPECT_TRUE(main.run("return await navigator.mediaDevices.getUserMedia({audio: true})").contains("error"))
      << "only the application's own pages get it";
}

TEST_F(BridgeView, BadgeCountGoesOutAsALauncherEntrySignal) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  std::vector<std::string> seen;
  const guint sub = g_dbus_connection_signal_subscribe(
      bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
         gpointer data) {
        gchar* text = g_variant_print(params, FALSE);
        static_cast<std::vector<std::string>*>(data)->push_back(text);
        g_free(text);
      },
      &seen, nullptr);
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_set_badge_count', {count: 7})"),
            (json{{"ok", nullptr}}));
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_set_badge_count', {count: null})"),
            (json{{"ok", nullptr}}));
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_set_badge_count', {count: -1})")["error"],
            "invalid args `count` for command `window_set_badge_count`: expected a whole number ≥ 0");
  EXPECT_TRUE(spin_until([&] { return seen.size() >= 2; }));
  EXPECT_EQ(
      seen,
      (std::vector<std::string>{
          "('application://ru.tarnwell.zeyo.desktop', {'count': <int64 7>, 'count-visible': <true>})",
          "('application://ru.tarnwell.zeyo.desktop', {'count': <int64 0>, 'count-visible': <false>})"}));
  g_dbus_connection_signal_unsubscribe(bus, sub);
  g_object_unref(bus);
}

TEST_F(BridgeView, RevealItemOpensItsFolder) {
  const std::string folder = std::string(g_get_user_data_dir()) + "/reveal";
  const std::string file = folder + "/clip.webm";
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(file) << "x";
  std::remove(log_.c_str());
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  struct Case {
    std::string path;
    json expected;
  } cases[] = {
      {file, {{"ok", nullptr}}},
      {"relative/clip.webm",
       {{"error", "invalid args `path` for command `opener_reveal_item`: expected an absolute path"},
        {"isError", true}}},
      {folder + "/missing.webm",
       {{"error", "No such file or folder: " + folder + "/missing.webm"}, {"isError", true}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('opener_reveal_item', {path: " +
                       json(c.path).dump() + "})"),
              c.expected)
        << c.path;
  // No file manager on the test bus: the folder opens in the default program instead.
  EXPECT_TRUE(spin_until([&] { return read_file(log_) == folder + "\n"; })) << read_file(log_);
}

// A notification server of our own, on a private session bus: it records every Notify it is sent.
class NotificationServer {
 public:
  NotificationServer() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    const std::string display = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
    g_test_dbus_up(bus_);                        // the shell's session bus from here on
    g_setenv("DISPLAY", display.c_str(), TRUE);  // GTestDBus clears it; the web process needs it
    conn_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  ~NotificationServer() {
    if (owner_) g_bus_unown_name(owner_);
    if (object_) g_dbus_connection_unregister_object(conn_, object_);
    g_object_unref(conn_);
    g_test_dbus_stop(bus_);
    g_object_unref(bus_);
  }

  void serve() {
    static const char* xml =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method></interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
           GDBusMethodInvocation* call, gpointer self) {
          if (g_strcmp0(g_dbus_method_invocation_get_method_name(call), "GetCapabilities") == 0) {
            const gchar* caps[] = {"body", "body-markup", nullptr};
            return g_dbus_method_invocation_return_value(call, g_variant_new("(^as)", caps));
          }
          const gchar *app, *icon, *title, *body;
          guint32 replaces;
          gint32 timeout;
          GVariant* hints;
          GVariantIter* actions;
          g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &title, &body, &actions,
                        &hints, &timeout);
          const gchar* entry = nullptr;
          g_variant_lookup(hints, "desktop-entry", "&s", &entry);
          static_cast<NotificationServer*>(self)->got.push_back({{"app", app},
                                                                 {"icon", icon},
                                                                 {"title", title},
                                                                 {"body", body},
                                                                 {"entry", entry ? entry : ""}});
          g_variant_iter_free(actions);
          g_variant_unref(hints);
          g_dbus_method_invocation_return_value(call, g_variant_new("(u)", 7u));
        },
        nullptr,
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(conn_, "/org/freedesktop/Notifications", info->interfaces[0],
                                                &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    owner_ = g_bus_own_name_on_connection(
        conn_, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) {
          static_cast<NotificationServer*>(self)->owned = true;
        },
        nullptr, this, nullptr);
    EXPECT_TRUE(spin_until([&] { return owned; }));
  }

  std::vector<json> got;
  bool owned = false;

 private:
  GTestDBus* bus_ = nullptr;
  GDBusConnection* conn_ = nullptr;
  guint object_ = 0, owner_ = 0;
};

TEST_F(BridgeView, NotificationsReachTheDesktopsNotificationServer) {
  NotificationServer server;
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");

  // Nobody serves notifications yet: the page's object reports an error instead of throwing.
  const auto failed = main.run(
      "const n = new Notification('Кинолад', {body: 'Новое сообщение'});"
      "const outcome = await new Promise((r) => { n.onerror = () => r('error'); n.onshow = () => r('show'); "
      "});"
      "let text = ''; try { await window.__ZEYO_BRIDGE__.invoke('notification_notify', {title: 'x'}); }"
      " catch (e) { text = e.message; }"
      "return [outcome, text.startsWith('Could not show the notification: ')]");
  EXPECT_EQ(failed, (json{{"ok", {"error", true}}}));
  EXPECT_TRUE(server.got.empty());

  server.serve();
  const auto shown = main.run(
      "const asked = await Notification.requestPermission();"
      "const cyclic = {}; cyclic.self = cyclic;"
      "const n = new Notification('Кинолад', {body: 'Аня: <b>привет</b> 👋 & <img src=x>', data: cyclic});"
      "const outcome = await new Promise((r) => { n.onerror = () => r('error'); n.onshow = () => r('show'); "
      "});"
      "return [asked, Notification.permission, n.title, n.body, outcome]");
  EXPECT_EQ(shown,
            (json{{"ok", {"granted", "granted", "Кинолад", "Аня: <b>привет</b> 👋 & <img src=x>", "show"}}}));
  ASSERT_EQ(server.got.size(), 1u);
  EXPECT_EQ(server.got[0], (json{{"app", "Zeyo"},
                                 {"icon", ""},
                                 {"title", "Кинолад"},
                                 {"body", "Аня: &lt;b&gt;привет&lt;/b&gt; 👋 &amp; &lt;img src=x&gt;"},
                                 {"entry", "ru.tarnwell.zeyo"}}));
}

TEST_F(BridgeView, WindowOperationsAnswerForTheSendersWindow) {
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  GtkWindow* window = GTK_WINDOW(main.window);
  const int scale = gtk_widget_get_scale_factor(main.window);
  struct Case {
    std::string call;
    json expected;
  } cases[] = {
      {"invoke('window_title')", {{"ok", "Кинолад"}}},
      {"invoke('window_is_visible')", {{"ok", true}}},
      {"invoke('window_is_minimized')", {{"ok", false}}},
      {"invoke('window_is_maximized')", {{"ok", false}}},
      {"invoke('window_inner_size')", {{"ok", {{"width", 640 * scale}, {"height", 480 * scale}}}}},
      {"invoke('window_theme').then((t) => ['light', 'dark'].includes(t))", {{"ok", true}}},
      {"invoke('app_name')", {{"ok", "Zeyo"}}},
      {"invoke('window_request_attention', {level: 'loud'})",
       {{"error",
         "invalid args `level` for command `window_request_attention`: expected \"informational\", "
         "\"critical\" or null"},
        {"isError", true}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__." + c.call), c.expected) << c.call;

  // A bare X server focuses whatever lies under the pointer, so move it off the window and let the focus
  // events land; attention is asked for only while the window is not focused.
  GdkDisplay* display = gtk_widget_get_display(main.window);
  gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                  gdk_display_get_default_screen(display), 0, 0);
  gdk_display_sync(display);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  const bool active = gtk_window_is_active(window);
  EXPECT_EQ(
      main.run("return window.__ZEYO_BRIDGE__.invoke('window_request_attention', {level: 'informational'})"),
      (json{{"ok", nullptr}}));
  EXPECT_EQ(gtk_window_get_urgency_hint(window), !active);
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_request_attention', {level: null})"),
            (json{{"ok", nullptr}}));
  EXPECT_FALSE(gtk_window_get_urgency_hint(window));
}
