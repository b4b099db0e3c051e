/*
 * Both public calls run one blocking libcurl GET through transfer and differ only in where the
 * bytes go: http_get appends them to a vector, and http_download writes them to a file it creates
 * with owner-only permissions. A Transfer record is shared by the two libcurl callbacks. on_data
 * checks the status on the first chunk, enforces the byte cap and feeds the sink, while
 * on_progress enforces the stop token and the total and stall time limits. Whichever callback ends
 * the transfer writes its reason into limit_hit, and transfer reports that reason ahead of
 * libcurl's own error code.
 */
#include "updates/fetch.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "lib/build_config.h"

namespace zeyo::updates {
namespace {

using Clock = std::chrono::steady_clock;

// Per-transfer state that reaches on_data and on_progress through libcurl's user pointer; it lives
// on transfer's stack for the whole curl_easy_perform call.
struct Transfer {
  const FetchProgress* progress;
  const FetchLimits* limits;
  CURL* curl;
  std::function<bool(const char*, std::size_t)> sink;
  std::uint64_t received = 0;
  // Set once the first body chunk with a 2xx status is accepted; before that no byte counts toward
  // received.
  bool started = false;
  // last_data starts at construction, so the stall limit also covers connecting and the wait for
  // the first byte.
  Clock::time_point began = Clock::now(), last_data = Clock::now();
  std::string limit_hit;  // why a limit ended the transfer
};

std::string seconds(std::chrono::seconds s) { return std::to_string(s.count()) + " s"; }

std::string too_large(std::uint64_t max) {
  return "Download request failed: the file is larger than the " + std::to_string(max) + " bytes expected";
}

std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  // Returning fewer bytes than offered makes libcurl end with CURLE_WRITE_ERROR; transfer tells a
  // stop apart by checking the stop token again.
  if (t->progress->stop.stop_requested()) return 0;
  if (!t->started) {
    // Error bodies are not the file: stop at once and report the status.
    long code = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
    // limit_hit stays empty here, so transfer skips the CURLE_WRITE_ERROR for a status of 300 or
    // more and reports the status code instead.
    if (code < 200 || code > 299) return 0;
    t->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A declared length above the cap ends the transfer before anything is written. For example,
    // max_bytes 1048576 and a Content-Length of 2000000 stop here. An unknown length (-1) or zero
    // passes and is caught by the running count below.
    if (t->limits->max_bytes && length > 0 && static_cast<std::uint64_t>(length) > t->limits->max_bytes) {
      t->limit_hit = too_large(t->limits->max_bytes);
      return 0;
    }
    // started receives the declared length, or nullopt when the server sent none.
    if (t->progress->started)
      t->progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  t->received += len;
  // The count is checked before the sink, so the chunk that crosses the cap is never written.
  if (t->limits->max_bytes && t->received > t->limits->max_bytes) {
    t->limit_hit = too_large(t->limits->max_bytes);
    return 0;
  }
  // A false sink result is reported as a write failure, not as a stop.
  if (!t->sink(data, len)) {
    t->limit_hit = "Download request failed: the file could not be written";
    return 0;
  }
  // Only accepted data resets the stall clock.
  t->last_data = Clock::now();
  if (t->progress->chunk) t->progress->chunk(len);
  return len;
}

// libcurl calls this at least once a second even while nothing arrives, so a stop request and the time
// limits are seen while connecting or waiting too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK.
  if (t->progress->stop.stop_requested()) return 1;
  const auto now = Clock::now();
  // A zero duration disables each limit.
  if (t->limits->total.count() > 0 && now - t->began > t->limits->total) {
    t->limit_hit = "Download request failed: the download did not finish within " + seconds(t->limits->total);
    return 1;
  }
  if (t->limits->stall.count() > 0 && now - t->last_data > t->limits->stall) {
    t->limit_hit = "Download request failed: nothing arrived for " + seconds(t->limits->stall);
    return 1;
  }
  return 0;
}

// Runs one GET and folds libcurl's result, the callbacks' reasons and the HTTP status into one
// Status. received is set to the counted body bytes whether or not the transfer succeeds.
Status transfer(const std::string& url, const std::string& accept, const FetchLimits& limits,
                const FetchProgress& progress, std::function<bool(const char*, std::size_t)> sink,
                std::uint64_t& received) {
  if (progress.stop.stop_requested()) return error(std::string(kStopped));
  // The function-local static runs curl_global_init once, on the first call, and C++ makes that
  // initialization thread-safe. A failure is remembered for every later call.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) return error("The network library did not start");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return error("The network library did not start");
  // The sink is moved into t, while progress and limits are held by pointer. They are the caller's
  // references and outlive curl_easy_perform.
  Transfer t{&progress, &limits, curl.get(), std::move(sink)};
  const std::string agent = "zeyo-desktop/" + std::string(build_config().version);
  const std::string accept_header = "Accept: " + accept;
  curl_slist* headers = curl_slist_append(nullptr, accept_header.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_guard(headers, curl_slist_free_all);
  // libcurl fills this buffer only on failure; starting it empty lets the error text fall back to
  // curl_easy_strerror.
  char message[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  // Only web addresses: a feed must not make us read local files or talk other protocols.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed for up to five hops, each limited to http or https by the line above.
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
  // With FAILONERROR off, on_data sees error statuses itself, so the status code is reported
  // rather than a libcurl message.
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 0L);
  // NOSIGNAL stops libcurl from using signals for its timeouts, which matters on a worker thread.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &t);
  // Without NOPROGRESS set to 0, libcurl never calls on_progress.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  long status = 0;
  const CURLcode rc = curl_easy_perform(curl.get());
  received = t.received;
  // A callback's reason wins over rc, which would only say that a write or a callback aborted.
  if (!t.limit_hit.empty()) return error(t.limit_hit);
  // Either callback may have ended the transfer on a stop request.
  if (rc == CURLE_ABORTED_BY_CALLBACK || (rc == CURLE_WRITE_ERROR && progress.stop.stop_requested()))
    return error(std::string(kStopped));
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // A CURLE_WRITE_ERROR with a status of 300 or more comes from on_data refusing an error body, so
  // it falls through to the status report below.
  if (rc != CURLE_OK && !(status >= 300 && rc == CURLE_WRITE_ERROR))
    return error(std::string("Download request failed: ") + (*message ? message : curl_easy_strerror(rc)));
  if (status < 200 || status > 299)
    return error("Download request failed with status: " + std::to_string(status));
  // An empty 2xx body never reaches on_data, so started is still called here, with 0 as the
  // length.
  if (progress.started && !t.started) progress.started(t.received);
  return Status::success();
}

}  // namespace

// Keeps the whole body in memory. This suits the small feed, whose default cap is kFeedMaxBytes.
Result<std::vector<unsigned char>> http_get(const std::string& url, const std::string& accept,
                                            const FetchProgress& progress, const FetchLimits& limits) {
  std::vector<unsigned char> body;
  std::uint64_t received = 0;
  auto done = transfer(
      url, accept, limits, progress,
      [&body](const char* data, std::size_t len) {
        body.insert(body.end(), data, data + len);
        return true;
      },
      received);
  if (!done) return error(done.error());
  return body;
}

Status http_download(const std::string& url, const std::string& accept, const std::filesystem::path& path,
                     const FetchLimits& limits, const FetchProgress& progress) {
  // O_TRUNC reuses an existing file, and mode 0600 makes a new file readable and writable by its
  // owner only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return error("Could not write the update to " + path.string());
  std::uint64_t received = 0;
  auto done = transfer(
      url, accept, limits, progress,
      [fd](const char* data, std::size_t len) {
        while (len > 0) {
          const ssize_t n = ::write(fd, data, len);
          // A zero or failed write returns false, which on_data turns into a write-error reason.
          if (n <= 0) return false;
          data += n;
          len -= static_cast<std::size_t>(n);
        }
        return true;
      },
      received);
  // The close result is checked too: a failed close fails a download that otherwise succeeded.
  const bool closed = ::close(fd) == 0;
  if (done && !closed) done = error("Could not write the update to " + path.string());
  // On any failure the partial file is removed, and errors from the removal are ignored.
  if (!done) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  return done;
}

}  // namespace zeyo::updates
