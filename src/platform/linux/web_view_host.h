// The seam where page-side features (the command bridge, the link rule, notifications) attach to the
// shell's WebKitGTK views. Every app view gets its own WebKitUserContentManager, so a handler always
// knows which view a message came from and views with different rights never share one.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace zeyo::linux_platform {

struct ViewContext {
  std::string window_label;  // "main", "media-picker", ...
  std::string view_label;    // the window's label for its only view; "media-picker-bar", ... otherwise
  WebKitWebView* view;
  WebKitUserContentManager* content;  // this view's own
};

class ViewExtension {
 public:
  virtual ~ViewExtension() = default;
  // Called for every app view after it is created and before its first page loads.
  virtual void attach(const ViewContext& context) = 0;
  // Called when the view is about to be destroyed.
  virtual void detach(const ViewContext& context) { (void)context; }
};

// Adds a script that runs at document start in the top frame of every page of the view, or only of the
// pages of `only_origin` ("scheme://host") when one is given.
// The source is used in place (no copy), so a caller may wipe it afterwards.
void add_document_start_script(WebKitUserContentManager* content, const std::string& source,
                               std::string_view only_origin = {});

// The page posts with window.webkit.messageHandlers[name].postMessage(value) and gets a promise. The
// handler answers through `reply` (webkit_script_message_reply_return_value / _return_error_message), now
// or later; hold it with webkit_script_message_reply_ref to answer later. The handler lives as long as
// `content`.
using MessageWithReply = std::function<void(JSCValue* message, WebKitScriptMessageReply* reply)>;
void add_message_handler_with_reply(WebKitUserContentManager* content, const std::string& name,
                                    MessageWithReply handler);

// Runs a script in the view's top frame; the result is ignored.
void run_script(WebKitWebView* view, std::string_view script);

}  // namespace zeyo::linux_platform
