/*
 * Wraps the WebKitGTK calls that attach page-side features to a view's content manager. These are
 * document-start scripts that can be limited to one origin, message handlers that answer the
 * page's promises, and scripts run without reading a result. The message handler is boxed on the
 * heap and freed by the signal's destroy notify, which ties its lifetime to the content manager.
 */
#include "platform/linux/web_view_host.h"

#include <memory>

namespace zeyo::linux_platform {

void add_document_start_script(WebKitUserContentManager* content, const std::string& source,
                               std::string_view only_origin) {
  const std::string pattern = std::string(only_origin) + "/*";
  const gchar* allow[] = {pattern.c_str(), nullptr};
  struct ScriptUnref {
    void operator()(WebKitUserScript* s) const { webkit_user_script_unref(s); }
  };
  // The unique_ptr drops this function's reference once the content manager holds the script.
  const std::unique_ptr<WebKitUserScript, ScriptUnref> script(webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      only_origin.empty() ? nullptr : allow, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

namespace {

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
  (*static_cast<MessageWithReply*>(data))(value, reply);
  return TRUE;  // we answer (now or later)
}

}  // namespace

void add_message_handler_with_reply(WebKitUserContentManager* content, const std::string& name,
                                    MessageWithReply handler) {
  // The signal must be connected before the handler is registered, or early messages get no answer.
  auto* boxed = new MessageWithReply(std::move(handler));
  // The detailed signal name makes this handler fire only for messages posted under this name.
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect_data(
      content, signal.c_str(), G_CALLBACK(on_message_with_reply), boxed,
      [](gpointer data, GClosure*) { delete static_cast<MessageWithReply*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
}

void run_script(WebKitWebView* view, std::string_view script) {
  // The length is passed explicitly, so the string_view need not end in a null.
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zeyo::linux_platform
