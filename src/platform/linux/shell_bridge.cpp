/*
 * Connects WebKitGTK views to the command dispatcher and the event router. attach gives each view
 * whose window has a bridge a record and a router entry. It injects the bridge script, which
 * carries the dispatcher key in its config, plus two more page scripts for the app origin, and
 * installs a message handler that passes page requests to the dispatcher and answers them through
 * a PendingReply. Signal handlers send off-origin top-level pages and new windows to the external
 * opener, reset router state when a load commits, and grant media permissions to app-origin pages.
 * A view leaves through detach, or through the weak-reference callback if it is destroyed first.
 */
#include "platform/linux/shell_bridge.h"

#include <cstring>
#include <iostream>

#include "lib/bridge/builtins.h"
#include "lib/bridge/commands.h"
#include "lib/bridge/key.h"
#include "lib/bridge/permissions.h"
#include "lib/external_links.h"
#include "lib/identity.h"
#include "platform/linux/gobject_ptr.h"
#include "zeyo/page_scripts.h"

namespace zeyo::linux_platform {

using zeyo::bridge::Answer;
using zeyo::bridge::Json;
using zeyo::bridge::Sender;

namespace {

// Name of the script message handler; the same name goes to the page in the config, so the
// injected script posts to this handler.
constexpr const char* kHandler = "zeyo";

// "scheme://host[:port]" of an absolute address; empty when it has none.
std::string origin_of(const char* uri) {
  if (!uri) return {};
  // A relative or unparsable address gives null or no host, and so an empty origin.
  const GUriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  if (!parsed || !g_uri_get_host(parsed.get())) return {};
  std::string out = std::string(g_uri_get_scheme(parsed.get())) + "://" + g_uri_get_host(parsed.get());
  if (g_uri_get_port(parsed.get()) != -1) out += ":" + std::to_string(g_uri_get_port(parsed.get()));
  return out;
}

std::string event_script(const std::string& event, const Json& payload) {
  // The event name goes through Json, so quotes in it stay inside a string literal; the payload is
  // dumped with ASCII escaping and invalid UTF-8 replaced, which keeps the script text valid.
  return "window.dispatchEvent(new CustomEvent('zeyo:event',{detail:{event:" + Json(event).dump() +
         ",payload:" + payload.dump(-1, ' ', true, Json::error_handler_t::replace) + "}}));";
}

// A page's request held until its command answers; a request that never gets an answer (the shell is
// going away) still lets go of the page's reply.
class PendingReply {
 public:
  PendingReply(JSCValue* message, WebKitScriptMessageReply* reply)
      : js_(retain(jsc_value_get_context(message))), reply_(webkit_script_message_reply_ref(reply)) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(Answer a) {
    // A failed Answer becomes a rejected page request that carries the error text.
    if (!a) return webkit_script_message_reply_return_error_message(reply_, a.error().c_str());
    std::string json = a->dump(-1, ' ', false, Json::error_handler_t::replace);
    // The answer's strings and the JSON text are wiped once the JavaScript value exists, so no
    // plain copy stays in this process's memory.
    zeyo::bridge::wipe_strings(*a);
    const auto value = adopt(jsc_value_new_from_json(js_.get(), json.c_str()));
    zeyo::secure::wipe(json);
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  GObjectPtr<JSCContext> js_;
  WebKitScriptMessageReply* reply_;
};

}  // namespace

// A missing secrets backend defaults to SecretStore, and a missing close-to-tray flag throws. The
// SecureWorker is created on the constructing thread, so its answers return on that thread's main
// context. The command tables are filled only after every member they refer to exists.
ShellBridge::ShellBridge(Options options)
    : options_(std::move(options)),
      dispatcher_(zeyo::bridge::make_bridge_key()),
      windows_(
          options_.find_window,
          [this](int id) -> WebKitWebView* {
            // Windows reach a view through its router id; a detached or destroyed view gives null.
            View* v = view_by_id(id);
            return v ? v->context.view : nullptr;
          },
          options_.drawing),
      taskbar_(options_.find_window),
      notifier_({options_.app_name, std::string(identity::kAppId), options_.notification_icon}) {
  if (!options_.secrets) options_.secrets = std::make_shared<SecretStore>();
  if (!options_.close_to_tray) throw std::logic_error("ShellBridge needs the close-to-tray flag");
  secure_ = std::make_unique<SecureWorker>(options_.secrets);
  zeyo::bridge::add_shell_commands(dispatcher_, *options_.close_to_tray, secure_->runner());
  zeyo::bridge::add_event_operations(dispatcher_, router_);
  zeyo::bridge::add_builtin_commands(dispatcher_, {
                                                      .app_name = options_.app_name,
                                                      .app_version = options_.app_version,
                                                      .windows = windows_,
                                                      .taskbar = taskbar_,
                                                      .notifier = notifier_,
                                                      .opener = opener_,
                                                      .autostart = options_.autostart,
                                                      .relauncher = &relauncher_,
                                                      .executable = options_.executable,
                                                      .launch_args = options_.launch_args,
                                                      .deep_link_current = options_.deep_link_current,
                                                      .quit = options_.quit,
                                                  });
}

ShellBridge::~ShellBridge() {
  for (auto& [view, v] : views_) {
    // Both the signal handlers and the weak reference are removed, so a view that outlives the
    // bridge never calls back into a destroyed object.
    g_signal_handlers_disconnect_by_data(view, this);
    g_object_weak_unref(G_OBJECT(view), on_view_gone, this);
  }
}

// A view destroyed without detach (its window torn down first) must not leave a dangling record.
void ShellBridge::on_view_gone(gpointer self, GObject* gone) {
  auto* bridge = static_cast<ShellBridge*>(self);
  // Only the pointer value is used for the lookup, because the object is already being finalized.
  auto it = bridge->views_.find(reinterpret_cast<WebKitWebView*>(gone));
  if (it == bridge->views_.end()) return;
  bridge->router_.remove_view(it->second->id);
  bridge->views_.erase(it);
}

ShellBridge::View* ShellBridge::view_by_id(int id) {
  // Linear scan, because the map is keyed by view pointer, not by id.
  for (auto& [view, v] : views_)
    if (v->id == id) return v.get();
  return nullptr;
}

void ShellBridge::attach(const ViewContext& ctx) {
  // A window without a bridge gets nothing: no scripts, no handler, no record.
  if (!zeyo::bridge::window_has_bridge(ctx.window_label)) return;
  // A content manager shared by two views would answer both under the first one's labels.
  if (g_object_get_data(G_OBJECT(ctx.content), "zeyo-bridge")) {
    std::cerr << "zeyo-desktop: view " << ctx.view_label << " shares a content manager; it gets no bridge\n";
    return;
  }
  // Marks the content manager as taken, so a second view that shares it is refused by the check
  // above.
  g_object_set_data(G_OBJECT(ctx.content), "zeyo-bridge", this);
  auto v = std::make_unique<View>();
  v->context = ctx;
  WebKitWebView* view = ctx.view;
  // The router callback checks the view's address when an event is delivered, not when the view is
  // attached.
  v->id =
      router_.add_view(ctx.window_label, ctx.view_label, [this, view](const std::string& e, const Json& p) {
        // Only a document of the app origin may see events; the view might show something else right now.
        if (origin_of(webkit_web_view_get_uri(view)) == options_.app_origin)
          run_script(view, event_script(e, p));
      });

  const Json config = {{"key", dispatcher_.key()},
                       {"serviceOrigin", options_.service_origin},
                       {"windowLabel", ctx.window_label},
                       {"appOrigin", options_.app_origin},
                       {"handler", kHandler},
                       {"system", "linux"}};
  std::string bridge(page_scripts::bridge_js);
  const std::string token = "(ZEYO_CONFIG)";
  std::string config_text = config.dump();
  // rfind finds the last "(ZEYO_CONFIG)" in the script, and the parenthesised config JSON takes
  // its place.
  bridge.replace(bridge.rfind(token), token.size(), "(" + config_text + ")");
  zeyo::secure::wipe(config_text);
  // Only the app origin's documents get the scripts (and the key inside), never another origin's.
  add_document_start_script(ctx.content, bridge, options_.app_origin);
  zeyo::secure::wipe(bridge);  // the key lives on only inside the dispatcher and the page
  // These two scripts carry no key and are limited to the same origin.
  for (std::string_view s : {page_scripts::external_links_js, page_scripts::notification_js})
    add_document_start_script(ctx.content, std::string(s), options_.app_origin);

  // Each request is tagged with the labels and router id captured here, not with anything the page
  // claims about itself.
  const Sender sender{ctx.window_label, ctx.view_label, v->id};
  add_message_handler_with_reply(
      ctx.content, kHandler, [this, sender](JSCValue* message, WebKitScriptMessageReply* reply) {
        const GCharPtr raw(jsc_value_to_json(message, 0));
        // A message that cannot be turned into JSON is dispatched as empty text.
        std::string text = raw ? raw.get() : "";
        // The GLib copy of the raw JSON is wiped before it is freed; only text goes on to the
        // dispatcher.
        if (raw) zeyo::secure::wipe(raw.get(), strlen(raw.get()));
        // Shared ownership keeps the reply alive however late the answer comes; if the callback is
        // dropped unanswered, the destructor still releases the reply.
        auto pending = std::make_shared<PendingReply>(message, reply);
        dispatcher_.dispatch(sender, text, [pending](Answer a) { pending->answer(std::move(a)); });
      });

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), this);
  // The weak reference covers a view that is destroyed without detach.
  g_object_weak_ref(G_OBJECT(view), on_view_gone, this);
  views_[view] = std::move(v);
}

void ShellBridge::detach(const ViewContext& ctx) {
  auto it = views_.find(ctx.view);
  if (it == views_.end()) return;
  // Undoes attach for the record, the router entry, the signals and the weak reference.
  router_.remove_view(it->second->id);
  g_signal_handlers_disconnect_by_data(ctx.view, this);
  g_object_weak_unref(G_OBJECT(ctx.view), on_view_gone, this);
  views_.erase(it);
}

int ShellBridge::emit(const std::string& event, const Json& payload,
                      const std::optional<std::string>& target) {
  return router_.emit(event, payload, target);
}

void ShellBridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* bridge = static_cast<ShellBridge*>(self);
  // Only a committed load resets the view, so the router state starts over for the document that
  // replaced the old one.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (auto it = bridge->views_.find(view); it != bridge->views_.end())
    bridge->router_.reset_view(it->second->id);
}

// Voice needs the microphone: the application's own pages get it (and device names) without a prompt;
// WebKit would otherwise deny every request. Anything else keeps WebKit's answer.
gboolean ShellBridge::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                            gpointer self) {
  auto* bridge = static_cast<ShellBridge*>(self);
  // Device-info requests are recognised by their GType.
  const bool media = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ||
                     G_TYPE_CHECK_INSTANCE_TYPE(request, WEBKIT_TYPE_DEVICE_INFO_PERMISSION_REQUEST);
  // Returning FALSE leaves any other request to WebKit's default handling.
  if (!media || origin_of(webkit_web_view_get_uri(view)) != bridge->options_.app_origin) return FALSE;
  webkit_permission_request_allow(request);
  return TRUE;
}

// Remote documents stay out of app views: a top-level page of another origin, or a new window for a web
// address, goes to the user's browser instead, and the app page stays where it was.
gboolean ShellBridge::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto* bridge = static_cast<ShellBridge*>(self);
  std::string uri;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // Subresources and subframes load as usual; only the top frame's main document is examined.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    const auto scheme = url_scheme(uri);
    if (!scheme || (*scheme != "http" && *scheme != "https") ||
        origin_of(uri.c_str()) == bridge->options_.app_origin)
      return FALSE;
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // An address that may_open_outside refuses keeps WebKit's default handling.
    if (!may_open_outside(uri)) return FALSE;
  } else {
    return FALSE;
  }
  // Ignoring the decision keeps the current page where it is while the address opens externally; a
  // failure to open is only logged.
  webkit_policy_decision_ignore(decision);
  open_external(uri, [](Status opened) {
    if (!opened) std::cerr << "zeyo-desktop: " << open_failure(opened.error()) << "\n";
  });
  return TRUE;
}

}  // namespace zeyo::linux_platform
