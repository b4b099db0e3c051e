/*
 * Keeps credentials in the Secret Service through libsecret and runs keyring jobs on one
 * background thread. Each of read, write and erase first asks check_unlocked whether the default
 * collection can be reached and is unlocked. It then looks up, stores or clears the item that
 * matches the schema's application and key attributes, and turns any GError into a StoreReport
 * through from_error. SecureWorker queues Job objects on a single-thread pool, and work runs each
 * job against the backend. It then passes the Job to the creating thread's main context, where the
 * callback gets the answer and the Job is deleted, wiping any answer it still holds.
 */
#include "platform/linux/secret_store.h"

#include <libsecret/secret.h>

#include <optional>

#include "lib/identity.h"
#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {
namespace {

namespace zs = zeyo::secure;

const SecretSchema* schema() {
  // Both statics are built once, on the first call; the schema holds name.c_str(), so name must
  // live as long as the schema, which a function-level static guarantees.
  static const std::string name = std::string(identity::kAppId) + ".Credential";
  // The attribute list ends with an entry whose name is null; the two named attributes are what
  // every lookup, store and clear below matches on.
  static const SecretSchema s = {name.c_str(),
                                 SECRET_SCHEMA_NONE,
                                 {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &s;
}

// The secret's bytes are wiped before the value goes.
struct SecretValueWipe {
  void operator()(SecretValue* value) const {
    if (!value) return;
    gsize size = 0;
    const gchar* data = secret_value_get(value, &size);
    // secret_value_get returns a const pointer into the value's own buffer; the cast lets wipe
    // overwrite it in place before the unref may free it.
    zs::wipe(const_cast<gchar*>(data), size);
    secret_value_unref(value);
  }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueWipe>;

// An unreachable service or a locked keyring is "no access"; the rest is a failure of the store.
zs::StoreReport from_error(const GErrorPtr& e) {
  // G_DBUS_ERROR and G_IO_ERROR cover a service that cannot be reached; among libsecret's own
  // errors only SECRET_ERROR_IS_LOCKED counts as no access, so any other code is a failure.
  const bool no_access = e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR ||
                         (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED);
  return {no_access ? zs::StoreReport::Kind::no_access : zs::StoreReport::Kind::failure, e->message};
}

// A locked collection answers lookups with nothing at all; say so instead of "not stored".
zs::StoreReport check_unlocked() {
  GErrorPtr err;
  // Without a service the check stops here, and the collection lookup never runs.
  const GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, out(err)));
  if (!service) return from_error(err);
  const GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, out(err)));
  if (err) return from_error(err);
  if (!collection) return {};  // no default keyring yet: nothing stored, a write will create it
  if (secret_collection_get_locked(collection.get()))
    return {zs::StoreReport::Kind::no_access, "the keyring is locked"};
  return {};
}

}  // namespace

zs::StoreReport SecretStore::read(const zs::Identity& id, std::string& value_out) {
  // Every operation checks the lock first, so a locked keyring is reported as no_access rather
  // than as not_found.
  if (auto o = check_unlocked(); o.kind != zs::StoreReport::Kind::ok) return o;
  GErrorPtr err;
  // The item is matched with id.service as "application" and id.user as "key"; SecretValuePtr
  // wipes libsecret's bytes when value goes out of scope, after they have been copied out.
  const SecretValuePtr value(secret_password_lookup_binary_sync(
      schema(), nullptr, out(err), "application", id.service.c_str(), "key", id.user.c_str(), nullptr));
  if (err) return from_error(err);
  // No error and no value means no item matched those attributes.
  if (!value) return {zs::StoreReport::Kind::not_found, {}};
  gsize size = 0;
  const gchar* data = secret_value_get(value.get(), &size);
  // Copies exactly size bytes, so a secret that contains zero bytes survives whole.
  value_out.assign(data, size);
  return {};
}

zs::StoreReport SecretStore::write(const zs::Identity& id, std::string_view value) {
  if (auto o = check_unlocked(); o.kind != zs::StoreReport::Kind::ok) return o;
  // The value is given with its length, not as a C string; the wrapper wipes and releases the
  // SecretValue when write returns.
  const SecretValuePtr secret(secret_value_new(value.data(), gssize(value.size()), "text/plain"));
  GErrorPtr err;
  // The item goes into the default collection, with id.target as its label and the same two
  // attributes that read and erase match on.
  secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, id.target.c_str(), secret.get(),
                                    nullptr, out(err), "application", id.service.c_str(), "key",
                                    id.user.c_str(), nullptr);
  if (err) return from_error(err);
  return {};
}

zs::StoreReport SecretStore::erase(const zs::Identity& id) {
  if (auto o = check_unlocked(); o.kind != zs::StoreReport::Kind::ok) return o;
  GErrorPtr err;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, out(err), "application",
                                                      id.service.c_str(), "key", id.user.c_str(), nullptr);
  if (err) return from_error(err);
  // Clearing returns FALSE without an error when nothing matched, and that case is reported as
  // not_found.
  return removed ? zs::StoreReport{} : zs::StoreReport{zs::StoreReport::Kind::not_found, {}};
}

namespace {

// One queued request: the job, the callback to run on the main context, and the answer carried
// between the two threads; the destructor wipes whatever answer is still held.
struct Job {
  zeyo::bridge::SecureJob job;
  std::function<void(zs::MaybeSecret)> done;
  std::optional<zs::MaybeSecret> answer;
  ~Job() {
    if (answer) zs::wipe(*answer);
  }
};

}  // namespace

SecureWorker::SecureWorker(std::shared_ptr<zs::Backend> backend)
    : backend_(std::move(backend)), context_(g_main_context_ref_thread_default()) {
  // A pool of at most one thread that is not exclusive runs jobs one at a time in push order; each
  // work call receives this worker as its user data.
  pool_ = g_thread_pool_new(&SecureWorker::work, this, 1, FALSE, nullptr);
}

SecureWorker::~SecureWorker() {
  // immediate=FALSE with wait=TRUE lets every queued job finish before the pool is freed, so no
  // work call outlives the backend or context it uses.
  g_thread_pool_free(pool_, FALSE, TRUE);
  g_main_context_unref(context_);
}

void SecureWorker::run(zeyo::bridge::SecureJob job, std::function<void(zs::MaybeSecret)> done) {
  // The pool takes the heap Job; the destroy notify given in work deletes it after the answer has
  // been delivered.
  g_thread_pool_push(pool_, new Job{std::move(job), std::move(done), std::nullopt}, nullptr);
}

void SecureWorker::work(gpointer data, gpointer self_ptr) {
  auto* job = static_cast<Job*>(data);
  auto* self = static_cast<SecureWorker*>(self_ptr);
  // Runs on the pool thread and blocks on the backend for as long as the keyring takes.
  job->answer = job->job(*self->backend_);
  // The callback runs on the worker's creation context: at once if the calling thread already owns
  // it, otherwise from that context's loop. The destroy notify then deletes the Job, and its
  // destructor wipes the moved-from answer.
  g_main_context_invoke_full(
      self->context_, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        auto* j = static_cast<Job*>(p);
        j->done(std::move(*j->answer));
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer p) { delete static_cast<Job*>(p); });
}

}  // namespace zeyo::linux_platform
