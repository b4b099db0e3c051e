/*
 * Creates web views for site pages that share the window system's web context but use a content
 * manager the caller supplies, and first points that context's data manager at a development proxy
 * when one is given.
 */
#include "platform/linux/site_view.h"

namespace zeyo::linux_platform {
namespace {

void apply_dev_proxy(WebKitWebsiteDataManager* data, const std::string& proxy) {
  // The data manager is tagged on first use, so later views skip the setup; an empty proxy changes
  // nothing.
  if (proxy.empty() || !data || g_object_get_data(G_OBJECT(data), "zeyo-dev-proxy")) return;
  // Loopback addresses bypass the proxy.
  const gchar* direct[] = {"localhost", "127.0.0.1", "::1", nullptr};
  struct ProxyFree {
    void operator()(WebKitNetworkProxySettings* p) const { webkit_network_proxy_settings_free(p); }
  };
  const std::unique_ptr<WebKitNetworkProxySettings, ProxyFree> settings(
      webkit_network_proxy_settings_new(proxy.c_str(), direct));
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings.get());
  g_object_set_data(G_OBJECT(data), "zeyo-dev-proxy", GINT_TO_POINTER(1));
}

}  // namespace

WebKitWebView* new_site_view(LinuxWindowSystem& windows, WebKitUserContentManager* content,
                             const std::string& dev_proxy) {
  apply_dev_proxy(windows.data_manager(), dev_proxy);
  // The web context supplies the shared profile and cookies; the content manager is the caller's
  // own.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", windows.web_context(),
                                      "user-content-manager", content, nullptr));
}

}  // namespace zeyo::linux_platform
