// A keyring in memory for the secure-storage flows: items by target, a count of every call, and a
// scripted answer for all of them when `force` is set.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "lib/secure_storage.h"

namespace zeyo::fakes {

struct MemoryBackend : secure::Backend {
  std::map<std::string, std::string> items;
  int calls = 0;
  secure::StoreReport next{};
  bool force = false;

  secure::StoreReport read(const secure::Identity& id, std::string& out) override {
    ++calls;
    if (force) return next;
    auto it = items.find(id.target);
    if (it == items.end()) return {secure::StoreReport::Kind::not_found, {}};
    out = it->second;
    return {};
  }
  secure::StoreReport write(const secure::Identity& id, std::string_view v) override {
    ++calls;
    if (force) return next;
    items[id.target] = std::string(v);
    return {};
  }
  secure::StoreReport erase(const secure::Identity& id) override {
    ++calls;
    if (force) return next;
    return items.erase(id.target) ? secure::StoreReport{}
                                  : secure::StoreReport{secure::StoreReport::Kind::not_found, {}};
  }
};

}  // namespace zeyo::fakes
