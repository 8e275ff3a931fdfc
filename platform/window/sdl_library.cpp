// Here the SDL names are the library's own functions, fetched by name.
#define QUIRN_SDL_LOADER
#include "platform/window/sdl_library.hpp"

#include <dlfcn.h>

#include <cstring>

namespace quirn::host {

SdlFunctions sdl;

namespace {

bool Load(const std::string& library, std::string& error) {
  // Kept loaded for the life of the process: SDL's threads (audio, D-Bus) may outlive a window.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = library + " cannot be loaded" + (why ? std::string(" (") + why + ")" : std::string());
    return false;
  }
  // The names in the order of the pointers in SdlFunctions, which holds nothing else.
  static constexpr const char* kNames[] = {
#define QUIRN_SDL_NAME(name) #name,
      QUIRN_SDL_FUNCTIONS(QUIRN_SDL_NAME)
#undef QUIRN_SDL_NAME
  };
  constexpr size_t kCount = sizeof kNames / sizeof kNames[0];
  static_assert(sizeof(SdlFunctions) == kCount * sizeof(void (*)()));
  void* found[kCount];
  for (size_t i = 0; i < kCount; ++i) {
    found[i] = ::dlsym(handle, kNames[i]);
    if (!found[i]) {
      error = library + " lacks " + kNames[i];
      ::dlclose(handle);
      return false;
    }
  }
  std::memcpy(&sdl, found, sizeof sdl);
  return true;
}

}  // namespace

bool LoadSdl(const std::string& library, std::string& error) {
  static bool loaded = false;
  if (!loaded) loaded = Load(library, error);
  return loaded;
}

}  // namespace quirn::host
