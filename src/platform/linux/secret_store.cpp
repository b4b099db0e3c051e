#include "platform/linux/secret_store.h"

#include <libsecret/secret.h>

namespace zeyo::linux_platform {
namespace {

namespace zs = zeyo::secure;

const SecretSchema* schema() {
  static const SecretSchema s = {"ru.tarnwell.zeyo.Credential",
                                 SECRET_SCHEMA_NONE,
                                 {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &s;
}

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// An unreachable service or a locked keyring is "no access"; the rest is a failure of the store.
zs::Outcome from_error(const GError* e) {
  const bool no_access = e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR ||
                         (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED);
  return {no_access ? zs::Outcome::Kind::no_access : zs::Outcome::Kind::failure, e->message};
}

// A locked collection answers lookups with nothing at all; say so instead of "not stored".
zs::Outcome check_unlocked() {
  GError* raw = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
  ErrorPtr err(raw);
  if (!service) return from_error(err.get());
  raw = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &raw);
  err.reset(raw);
  g_object_unref(service);
  if (err) return from_error(err.get());
  if (!collection) return {};  // no default keyring yet: nothing stored, a write will create it
  const bool locked = secret_collection_get_locked(collection);
  g_object_unref(collection);
  if (locked) return {zs::Outcome::Kind::no_access, "the keyring is locked"};
  return {};
}

void wipe_and_unref(SecretValue* value) {
  gsize size = 0;
  const gchar* data = secret_value_get(value, &size);
  zs::wipe(const_cast<gchar*>(data), size);
  secret_value_unref(value);
}

}  // namespace

zs::Outcome SecretStore::read(const zs::Identity& id, std::string& value_out) {
  if (auto o = check_unlocked(); o.kind != zs::Outcome::Kind::ok) return o;
  GError* raw = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(
      schema(), nullptr, &raw, "application", id.service.c_str(), "key", id.user.c_str(), nullptr);
  ErrorPtr err(raw);
  if (err) return from_error(err.get());
  if (!value) return {zs::Outcome::Kind::not_found, {}};
  gsize size = 0;
  const gchar* data = secret_value_get(value, &size);
  value_out.assign(data, size);
  wipe_and_unref(value);
  return {};
}

zs::Outcome SecretStore::write(const zs::Identity& id, std::string_view value) {
  if (auto o = check_unlocked(); o.kind != zs::Outcome::Kind::ok) return o;
  SecretValue* secret = secret_value_new(value.data(), gssize(value.size()), "text/plain");
  GError* raw = nullptr;
  secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, id.target.c_str(), secret, nullptr,
                                    &raw, "application", id.service.c_str(), "key", id.user.c_str(), nullptr);
  ErrorPtr err(raw);
  wipe_and_unref(secret);
  if (err) return from_error(err.get());
  return {};
}

zs::Outcome SecretStore::erase(const zs::Identity& id) {
  if (auto o = check_unlocked(); o.kind != zs::Outcome::Kind::ok) return o;
  GError* raw = nullptr;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, &raw, "application",
                                                      id.service.c_str(), "key", id.user.c_str(), nullptr);
  ErrorPtr err(raw);
  if (err) return from_error(err.get());
  return removed ? zs::Outcome{} : zs::Outcome{zs::Outcome::Kind::not_found, {}};
}

namespace {

struct Job {
  zeyo::bridge::SecureJob job;
  std::function<void(zs::Answer)> done;
  zs::Answer answer;
};

}  // namespace

SecureWorker::SecureWorker(std::shared_ptr<zs::Backend> backend)
    : backend_(std::move(backend)), context_(g_main_context_ref_thread_default()) {
  pool_ = g_thread_pool_new(&SecureWorker::work, this, 1, FALSE, nullptr);
}

SecureWorker::~SecureWorker() {
  g_thread_pool_free(pool_, FALSE, TRUE);
  g_main_context_unref(context_);
}

void SecureWorker::run(zeyo::bridge::SecureJob job, std::function<void(zs::Answer)> done) {
  g_thread_pool_push(pool_, new Job{std::move(job), std::move(done), {}}, nullptr);
}

void SecureWorker::work(gpointer data, gpointer self_ptr) {
  auto* job = static_cast<Job*>(data);
  auto* self = static_cast<SecureWorker*>(self_ptr);
  job->answer = job->job(*self->backend_);
  g_main_context_invoke_full(
      self->context_, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        auto* j = static_cast<Job*>(p);
        j->done(std::move(j->answer));
        return G_SOURCE_REMOVE;
      },
      job,
      [](gpointer p) {
        auto* j = static_cast<Job*>(p);
        if (j->answer.value) zs::wipe(*j->answer.value);
        delete j;
      });
}

}  // namespace zeyo::linux_platform
