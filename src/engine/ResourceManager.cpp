/*
 * Indexes resources by key in two maps that addResource fills together. find looks a key up and,
 * once per outer call, may ask the optional loader for a missing key. Nothing is owned or freed
 * here.
 */
#include "engine/ResourceManager.h"

#include "engine/Kez.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(ResourceManager, "ResourceManager", ResourceManager);

ResourceManager::ResourceManager() {
  KEZ_LOG("Starting...");
  KEZ_LOG("Started.");
}

ResourceManager::~ResourceManager() { KEZ_LOG("Destroying %d resources.", count); }

void ResourceManager::addResource(const std::string& key, KezBase* resource) {
  if (resources.count(key))
    ErrorManager::assertFailed("!map.Lookup(key,(void*&)result)", KEZ_METHOD, KEZ_FILE, __LINE__);
  resources[key] = resource;
  resourceKeys[resource] = key;
  count++;
}

KezBase* ResourceManager::find(const std::string& key, bool required) const {
  auto it = resources.find(key);
  if (it != resources.end()) return it->second;
  // The flag stops a loader that calls find itself from starting another load inside this one.
  if (loadOnDemand && !loadingOnDemand) {
    loadingOnDemand = true;
    const bool loaded = loadOnDemand(key);
    loadingOnDemand = false;
    if (loaded && (it = resources.find(key)) != resources.end()) return it->second;
  }
  if (required) KEZ_ERROR(Kez::format("Could not find resource '%s'.", key.c_str()));
  return nullptr;
}
