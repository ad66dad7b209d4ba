#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/ClassInfo.h"

class KezBase;

// The engine's index of named resources (textures and their frames, sounds,
// music, fonts). Keys are exact (case matters): plain names, and "%s:%d" for the
// frames of a texture. The index owns nothing: the resources belong to the object
// tree and outlive it.
class ResourceManager : public RuntimeObject {
  KEZ_DECLARE_CLASS(ResourceManager)

 public:
  ResourceManager();
  ~ResourceManager() override;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Registers a resource under a new key; a key already registered is fatal.
  void addResource(const std::string& key, KezBase* resource);
  // The resource under `key`. A missing key is fatal when `required`, else null.
  KezBase* find(const std::string& key, bool required = true) const;

  // Asked for a key that is not registered before `find` gives up; returns
  // whether it registered something. Unset in the game, which loads every
  // resource up front; a harness that loads resources only when first asked
  // for sets it.
  std::function<bool(const std::string& key)> loadOnDemand;

  std::unordered_map<KezBase*, std::string> resourceKeys;
  std::unordered_map<std::string, KezBase*> resources;
  int32_t count = 0;

 private:
  mutable bool loadingOnDemand = false;
};
