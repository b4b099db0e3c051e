#include "updates/fetch.h"

#include <curl/curl.h>

#include <memory>

#include "lib/build_config.h"

namespace zeyo::updates {
namespace {

struct Transfer {
  const FetchProgress* progress;
  CURL* curl;
  std::vector<unsigned char> body;
  bool started = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  if (t->progress->stop.stop_requested()) return 0;
  if (!t->started) {
    // Error bodies are not the file: stop at once and report the status.
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 299) return 0;
    t->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t->progress->started)
      t->progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  t->body.insert(t->body.end(), data, data + len);
  if (t->progress->chunk) t->progress->chunk(len);
  return len;
}

// libcurl calls this about once a second even while nothing arrives, so a stop request is seen while
// connecting or waiting too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->progress->stop.stop_requested() ? 1 : 0;
}

}  // namespace

Result<std::vector<unsigned char>> http_get(const std::string& url, const std::string& accept,
                                            const FetchProgress& progress) {
  if (progress.stop.stop_requested()) return error(std::string(kStopped));
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return error("The network library did not start");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return error("The network library did not start");
  Transfer t{&progress, curl.get(), {}};
  const std::string agent = "zeyo-desktop/" + std::string(build_config().version);
  const std::string accept_header = "Accept: " + accept;
  curl_slist* headers = curl_slist_append(nullptr, accept_header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(headers, curl_slist_free_all);
  char message[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  // Only web addresses: a feed must not make us read local files or talk other protocols.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled transfer ends instead of hanging the download for ever.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  long status = 0;
  const CURLcode rc = curl_easy_perform(curl.get());
  // Either callback may have ended the transfer on a stop request.
  if (rc == CURLE_ABORTED_BY_CALLBACK || (rc == CURLE_WRITE_ERROR && progress.stop.stop_requested()))
    return error(std::string(kStopped));
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK && !(status >= 300 && rc == CURLE_WRITE_ERROR))
    return error(std::string("Download request failed: ") + (*message ? message : curl_easy_strerror(rc)));
  if (status < 200 || status > 299)
    return error("Download request failed with status: " + std::to_string(status));
  if (progress.started && !t.started) progress.started(t.body.size());
  return std::move(t.body);
}

}  // namespace zeyo::updates
