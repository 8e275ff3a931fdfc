// Here the SDL names are the library's own functions, fetched by name.
#define QUIRN_SDL_LOADER
#include "platform/window/sdl_library.hpp"

#include <dlfcn.h>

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
  SdlFunctions loaded;
  bool complete = true;
#define QUIRN_SDL_FETCH(name)                                                   \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(::dlsym(handle, #name)); \
  if (!loaded.name && complete) {                                               \
    error = library + " lacks " #name;                                          \
    complete = false;                                                           \
  }
  QUIRN_SDL_FUNCTIONS(QUIRN_SDL_FETCH)
#undef QUIRN_SDL_FETCH
  if (!complete) {
    ::dlclose(handle);
    return false;
  }
  sdl = loaded;
  return true;
}

}  // namespace

bool LoadSdl(const std::string& library, std::string& error) {
  static bool loaded = false;
  if (!loaded) loaded = Load(library, error);
  return loaded;
}

}  // namespace quirn::host
