// The bridge in a real WebKitGTK view under Xvfb: injected scripts, the key, origins, the link rule.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "linux/gtk_test_util.h"
#include "linux/notification_server.h"
#include "platform/linux/shell_bridge.h"

using nlohmann::json;
using zeyo::linux_platform::adopt;
using zeyo::linux_platform::GErrorPtr;
using zeyo::linux_platform::ShellBridge;
using zeyo::linux_platform::ViewContext;
using zeyo::linux_platform::gtk_test::page_eval;
using zeyo::linux_platform::gtk_test::spin_until;

namespace {

// Pages under this origin are the app's own; the "zeyo-elsewhere" pages stand for foreign
// documents.
constexpr const char* kAppOrigin = "zeyo-app://localhost";

// Pages of the app origin and of a foreign one, served from memory.
const std::map<std::string, std::string>& pages() {
  // Built once on first call and kept for the program's life. Keys are full URIs exactly as WebKit
  // reports them. index.html records, for every click reaching window, whether it was already
  // cancelled; frame.html tries the message handler and reports the result to its parent.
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
  // An address missing from the table is answered with a not-found error instead of a page.
  auto it = pages().find(webkit_uri_scheme_request_get_uri(request));
  if (it == pages().end()) {
    const GErrorPtr err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page"));
    return webkit_uri_scheme_request_finish_error(request, err.get());
  }
  // The stream reads the map's bytes in place with no destroy function; the static map outlives
  // every request.
  const auto in =
      adopt(g_memory_input_stream_new_from_data(it->second.data(), gssize(it->second.size()), nullptr));
  webkit_uri_scheme_request_finish(request, in.get(), gint64(it->second.size()), "text/html");
}

// Windows by label, as the shell's window system would find them.
std::map<std::string, GtkWindow*>& windows() {
  // Shared by every Page and by the bridge's find_window option: a Page adds its window here and
  // removes it again on destruction.
  static std::map<std::string, GtkWindow*> w;
  return w;
}

// One window with one view, its own content manager, the bridge attached as the shell does.
struct Page {
  GtkWidget* window;
  WebKitWebView* view;
  // A default member initialiser, so it runs before the constructor body and `content.get()` is
  // valid when the view is built.
  zeyo::linux_platform::GObjectPtr<WebKitUserContentManager> content =
      adopt(webkit_user_content_manager_new());
  ViewContext context;
  ShellBridge& bridge_;

  Page(WebKitWebContext* web, ShellBridge& bridge, const std::string& label) : bridge_(bridge) {
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager",
                                        content.get(), nullptr));
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    gtk_window_set_title(GTK_WINDOW(window), "Кинолад");
    // Window and view share one label, which the bridge's rights and event targets go by.
    context = ViewContext{label, label, view, content.get()};
    windows()[label] = GTK_WINDOW(window);
    // Attached last, once the view, content manager and window registration all exist.
    bridge.attach(context);
  }
  Page(const Page&) = delete;
  // Reverses the constructor: unregister, detach from the bridge, then destroy the window and its
  // view.
  ~Page() {
    windows().erase(context.window_label);
    bridge_.detach(context);
    gtk_widget_destroy(window);
  }

  // Blocks by spinning the main loop until load-changed reports FINISHED.
  void load(const std::string& uri) {
    bool finished = false;
    const gulong id =
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                           if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
                         }),
                         &finished);
    webkit_web_view_load_uri(view, uri.c_str());
    // EXPECT rather than ASSERT: a load that never finishes is reported and the test carries on.
    EXPECT_TRUE(spin_until([&] { return finished; })) << uri;
    // Disconnected before returning, because the handler writes through a pointer to the local
    // `finished`.
    g_signal_handler_disconnect(view, id);
  }

  // Runs an async function body in the page; answers {"ok": value} or {"error": message, "isError": …}.
  json run(const std::string& body) {
    return json::parse(
        page_eval(view, "try { return {ok: await (async () => {" + body +
                            "})() ?? null}; } catch (e) { return {error: String(e && e.message),"
                            " isError: e instanceof Error}; }"),
        nullptr, false);
  }
};

// A stand-in "default browser" registered for web, mail and phone addresses: it writes what it was given.
std::string install_test_browser() {
  // Works under the XDG data and config directories: a shell script appends its first argument to
  // opened.log, a desktop entry offers it for http, https, mailto and directories, and
  // mimeapps.list makes it the default for each.
  const std::string root = g_get_user_data_dir();
  const std::string log = root + "/opened.log";
  const std::string script = root + "/test-browser.sh";
  g_mkdir_with_parents((root + "/applications").c_str(), 0700);
  g_mkdir_with_parents(g_get_user_config_dir(), 0700);
  // printf '%s\n' writes one address per line, which the tests split on.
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
  // Starts with no log, so only addresses opened after this point are read.
  std::remove(log.c_str());
  return log;
}

// Missing files read as an empty string, so polling before the log exists just keeps waiting.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class BridgeView : public ::testing::Test {
 protected:
  // Runs once per suite; the web context and the test browser are shared by every test and page.
  static void SetUpTestSuite() {
    // Installed before anything asks GIO for default programs, so its index sees it.
    log_ = install_test_browser();
    web_ = webkit_web_context_new();
    // Both schemes are served from the same table.
    for (const char* scheme : {"zeyo-app", "zeyo-elsewhere"})
      webkit_web_context_register_uri_scheme(web_, scheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_);
    // Only the app's scheme is marked secure and CORS-enabled; the foreign scheme keeps the
    // defaults.
    webkit_security_manager_register_uri_scheme_as_secure(security, "zeyo-app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "zeyo-app");
  }

  // A new bridge for each test, bound to that test's own fixture state.
  void SetUp() override {
    ShellBridge::Options o;
    o.app_origin = kAppOrigin;
    o.service_origin = "http://127.0.0.1:8787";
    o.app_name = "Zeyo";
    o.app_version = "0.1.51";
    // The bridge gets a pointer to the fixture's flag, so set_close_to_tray's effect can be read
    // back directly.
    o.close_to_tray = &close_to_tray;
    o.find_window = [](const std::string& label) -> GtkWindow* {
      auto it = windows().find(label);
      return it == windows().end() ? nullptr : it->second;
    };
    // Always answers this one link, which the deep_link_get_current case expects back.
    o.deep_link_current = [] { return std::optional<std::vector<std::string>>({"zeyo://join?code=ABC123"}); };
    bridge = std::make_unique<ShellBridge>(std::move(o));
  }

  static inline WebKitWebContext* web_ = nullptr;
  static inline std::string log_;
  // Starts true so a test can see the command turn it off.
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
  // Argument checks and texts are the portable table's (unit.BridgeBuiltins); here the page reaches it.
  struct Case {
    std::string call;
    json expected;
  } cases[] = {
      {"invoke('app_version')", {{"ok", "0.1.51"}}},
      {"invoke('deep_link_get_current')", {{"ok", {"zeyo://join?code=ABC123"}}}},
      {"invoke('no_such')", {{"error", "Command no_such not found"}, {"isError", true}}},
      {"invoke('set_close_to_tray', {enabled: false})", {{"ok", nullptr}}},
      {"invoke('webview_set_zoom', {value: 1.25})", {{"ok", nullptr}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__." + c.call), c.expected) << c.call;
  // The set_close_to_tray case above is what turned this off.
  EXPECT_FALSE(close_to_tray.load());
  // The webview_set_zoom case must reach the real view's zoom level.
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(main.view), 1.25);

  // Secrets go through the real keyring and come back intact.
  const auto round_trip = main.run(
      "const b = window.__ZEYO_BRIDGE__;"
      "await b.invoke('secure_set', {key: 'zeyo_view_test', value: 'Ключ 🔑'});"
      "const got = await b.invoke('secure_get', {key: 'zeyo_view_test'});"
      "await b.invoke('secure_delete', {key: 'zeyo_view_test'});"
      "return [got, await b.invoke('secure_get', {key: 'zeyo_view_test'})];");
  // After secure_delete, a second secure_get answers null instead of failing, and the non-ASCII
  // value survives the round trip.
  EXPECT_EQ(round_trip, (json{{"ok", {"Ключ 🔑", nullptr}}}));
}

TEST_F(BridgeView, RequestsWithoutTheKeyAreRefused) {
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  // One text for every keyless or wrongly keyed message, whatever command it asks for.
  const std::string refused = "Request refused: missing or wrong bridge key";
  for (const char* msg :
       {"{cmd: 'app_version', args: {}}", "{key: 'AAAAAAAAAAAAAAAAAAAA', cmd: 'app_version'}",
        "{key: null, cmd: 'secure_get', args: {key: 'auth_token'}}"}) {
    // Posts straight to the WebKit handler, bypassing the bridge object's invoke, so the message
    // carries only the key written here.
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

  // The picker window may emit and listen but may not invoke commands.
  EXPECT_EQ(bar.run("return window.__ZEYO_BRIDGE__.invoke('app_version')")["error"],
            "Command app_version not allowed by ACL");
  // Waits 50 ms after listen before the bar emits, so the listener is in place first.
  main.run(
      "window.got = []; window.__ZEYO_BRIDGE__.listen('media-picked', (p) => window.got.push(p));"
      "await new Promise((r) => setTimeout(r, 50));");
  EXPECT_EQ(
      bar.run("return window.__ZEYO_BRIDGE__.emit('media-picked', {url: 'https://vk.test/v', title: 'Фильм'},"
              " 'main')"),
      (json{{"ok", nullptr}}));
  // Delivery across views is asynchronous, so the count is polled.
  EXPECT_TRUE(spin_until([&] { return main.run("return window.got.length")["ok"] == 1; }));
  EXPECT_EQ(main.run("return window.got[0]"),
            (json{{"ok", {{"url", "https://vk.test/v"}, {"title", "Фильм"}}}}));
}

// The one way shell events reach pages: a "zeyo:event" CustomEvent on window, detail {event, payload}, in
// the views that listen for that event (all of them, or those of one target window).
TEST_F(BridgeView, ShellEventsReachTheViewsThatListen) {
  // Both pages register for the deep-link event; emit returns how many views it reached.
  Page main(web_, *bridge, "main");
  Page bar(web_, *bridge, "media-picker");
  for (Page* page : {&main, &bar}) {
    page->load("zeyo-app://localhost/index.html");
    page->run(
        "window.__got = []; addEventListener('zeyo:event', e => __got.push(e.detail));"
        "await window.__ZEYO_BRIDGE__.invoke('event_listen', {event: 'deep-link://new-url'})");
  }
  const auto heard = [](Page& page) { return page.run("return __got.map(d => [d.event, d.payload])")["ok"]; };

  // Targeted at "main", so only one view counts even though both listen.
  EXPECT_EQ(bridge->emit("deep-link://new-url", json::array({"zeyo://join?code=ABC123"}), "main"), 1);
  ASSERT_TRUE(spin_until([&] { return heard(main).size() == 1; }));
  EXPECT_EQ(heard(main), json::parse(R"([["deep-link://new-url",["zeyo://join?code=ABC123"]]])"));
  EXPECT_EQ(heard(bar), json::array());

  // No view listens for this event, so it reaches zero views.
  EXPECT_EQ(bridge->emit("zeyo-hidden-to-tray", nullptr), 0);  // nobody listens
  // A link from another process may carry bytes that are not UTF-8: they arrive replaced, not lost.
  EXPECT_EQ(bridge->emit("deep-link://new-url", json::array({std::string("zeyo://join?code=\xff")})), 2);
  ASSERT_TRUE(spin_until([&] { return heard(bar).size() == 1; }));
  EXPECT_EQ(heard(bar), json::parse(R"([["deep-link://new-url",["zeyo://join?code=\ufffd"]]])"));
  // Main now has two entries: the targeted link and the untargeted one.
  EXPECT_EQ(heard(main).size(), 2u);
}

TEST_F(BridgeView, ExternalLinkRule) {
  // The test rewrites default-program settings, so it refuses to run unless the XDG data directory
  // lies under the temporary directory.
  ASSERT_TRUE(g_str_has_prefix(g_get_user_data_dir(), g_get_tmp_dir()))
      << "tests must run with a throw-away XDG home";
  const std::string& log = log_;
  std::remove(log.c_str());
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");

  // `cancelled` is what the page's own listener saw: true when the shell took the click and sent
  // the address to the default browser.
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
  // The four cancelled cases opened blank, plain twice (Ctrl, Shift) and the mailto link; sorted,
  // this is the order they appear in.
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
  // With mock capture the app page gets exactly one audio track; the tracks are stopped so the
  // device is released.
  EXPECT_EQ(main.run("const s = await navigator.mediaDevices.getUserMedia({audio: true});"
                     "const kinds = s.getTracks().map((t) => t.kind); s.getTracks().forEach((t) => t.stop());"
                     "return kinds"),
            (json{{"ok", {"audio"}}}));
  // The same request from the foreign scheme must fail.
  main.load("zeyo-elsewhere://remote/page.html");
  EXPECT_TRUE(main.run("return await navigator.mediaDevices.getUserMedia({audio: true})").contains("error"))
      << "only the application's own pages get it";
}

TEST_F(BridgeView, BadgeCountGoesOutAsALauncherEntrySignal) {
  // Watches the session bus for launcher-entry Update signals from any sender, recording each
  // one's parameters as printed GVariant text.
  const auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  ASSERT_NE(bus, nullptr);
  std::vector<std::string> seen;
  const guint sub = g_dbus_connection_signal_subscribe(
      bus.get(), nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
         gpointer data) {
        const zeyo::linux_platform::GCharPtr text(g_variant_print(params, FALSE));
        static_cast<std::vector<std::string>*>(data)->push_back(text.get());
      },
      &seen, nullptr);
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_set_badge_count', {count: 7})"),
            (json{{"ok", nullptr}}));
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_set_badge_count', {count: null})"),
            (json{{"ok", nullptr}}));
  // Signals arrive asynchronously; waits until both have been seen.
  EXPECT_TRUE(spin_until([&] { return seen.size() >= 2; }));
  // A null count goes out as count 0 with count-visible false rather than as a missing count.
  EXPECT_EQ(
      seen,
      (std::vector<std::string>{
          "('application://ru.tarnwell.zeyo.desktop', {'count': <int64 7>, 'count-visible': <true>})",
          "('application://ru.tarnwell.zeyo.desktop', {'count': <int64 0>, 'count-visible': <false>})"}));
  g_dbus_connection_signal_unsubscribe(bus.get(), sub);
}

TEST_F(BridgeView, RevealItemOpensItsFolder) {
  const std::string folder = std::string(g_get_user_data_dir()) + "/reveal";
  const std::string file = folder + "/clip.webm";
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(file) << "x";
  // Clears the shared log so only this reveal's address is read.
  std::remove(log_.c_str());
  Page main(web_, *bridge, "main");
  main.load("zeyo-app://localhost/index.html");
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('opener_reveal_item', {path: " +
                     json(file).dump() + "})"),
            (json{{"ok", nullptr}}));
  // No file manager on the test bus: the folder opens in the default program instead.
  EXPECT_TRUE(spin_until([&] { return read_file(log_) == folder + "\n"; })) << read_file(log_);
}

TEST_F(BridgeView, NotificationsReachTheDesktopsNotificationServer) {
  // The server exists but is not serving until serve() below, so the first notification has
  // nowhere to go.
  zeyo::linux_platform::gtk_test::NotificationServer server;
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
  // The page's Notification fires onerror rather than throwing, and the command's rejection
  // carries the fixed prefix.
  EXPECT_EQ(failed, (json{{"ok", {"error", true}}}));
  EXPECT_TRUE(server.got.empty());

  server.serve();
  // The cyclic data object checks that data which cannot become JSON does not stop the
  // notification.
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
  // The body reaches the server HTML-escaped: "<" becomes "&lt;" and "&" becomes "&amp;", while
  // the page still reads its text unchanged.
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
  };
  for (const auto& c : cases)
    EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__." + c.call), c.expected) << c.call;

  // A bare X server focuses whatever lies under the pointer, so move it off the window and let the focus
  // events land; attention is asked for only while the window is not focused.
  GdkDisplay* display = gtk_widget_get_display(main.window);
  // Moves the pointer to the screen's top-left corner, off the window.
  gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                  gdk_display_get_default_screen(display), 0, 0);
  gdk_display_sync(display);
  // Non-blocking iterations until nothing is pending, so every focus event queued by the warp has
  // been handled.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  const bool active = gtk_window_is_active(window);
  EXPECT_EQ(
      main.run("return window.__ZEYO_BRIDGE__.invoke('window_request_attention', {level: 'informational'})"),
      (json{{"ok", nullptr}}));
  // The urgency hint is set only when the window was not active at the time of the request.
  EXPECT_EQ(gtk_window_get_urgency_hint(window), !active);
  EXPECT_EQ(main.run("return window.__ZEYO_BRIDGE__.invoke('window_request_attention', {level: null})"),
            (json{{"ok", nullptr}}));
  // A null level clears the hint whatever the focus.
  EXPECT_FALSE(gtk_window_get_urgency_hint(window));
}
