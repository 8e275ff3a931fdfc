#pragma once
// SDL2 loaded at run time. The back end's sources include this header instead of linking SDL:
// after it, a call of an SDL function listed here goes through the pointer that LoadSdl
// fetched from the library.
//
// To use another SDL function: add it to QUIRN_SDL_FUNCTIONS and add its #define below. One
// forgotten shows as an undefined reference to the SDL function when the window layer links.
#include <SDL2/SDL.h>

#include <string>

#define QUIRN_SDL_FUNCTIONS(X)   \
  X(SDL_CloseAudioDevice)        \
  X(SDL_CreateRenderer)          \
  X(SDL_CreateTexture)           \
  X(SDL_CreateWindow)            \
  X(SDL_DestroyRenderer)         \
  X(SDL_DestroyTexture)          \
  X(SDL_DestroyWindow)           \
  X(SDL_GetError)                \
  X(SDL_GetRendererInfo)         \
  X(SDL_GetRendererOutputSize)   \
  X(SDL_GetTicks)                \
  X(SDL_GetWindowFlags)          \
  X(SDL_GetWindowSize)           \
  X(SDL_GL_GetProcAddress)       \
  X(SDL_InitSubSystem)           \
  X(SDL_LockTexture)             \
  X(SDL_LogSetOutputFunction)    \
  X(SDL_OpenAudioDevice)         \
  X(SDL_PauseAudioDevice)        \
  X(SDL_PollEvent)               \
  X(SDL_Quit)                    \
  X(SDL_QuitSubSystem)           \
  X(SDL_RenderClear)             \
  X(SDL_RenderCopy)              \
  X(SDL_RenderPresent)           \
  X(SDL_SetHint)                 \
  X(SDL_SetRelativeMouseMode)    \
  X(SDL_SetRenderDrawColor)      \
  X(SDL_SetWindowFullscreen)     \
  X(SDL_SetWindowTitle)          \
  X(SDL_UnlockTexture)           \
  X(SDL_UpdateTexture)           \
  X(SDL_WasInit)

namespace quirn::host {

// One pointer per function, of the function's own type.
struct SdlFunctions {
#define QUIRN_SDL_POINTER(name) decltype(&::name) name = nullptr;
  QUIRN_SDL_FUNCTIONS(QUIRN_SDL_POINTER)
#undef QUIRN_SDL_POINTER
};

// Filled by LoadSdl; the calls below go through it.
extern SdlFunctions sdl;

// Loads SDL from `library` (a file name as dlopen takes it); once loaded it stays, and later
// calls change nothing. False with `error` naming the library when it or one of the functions
// is missing.
bool LoadSdl(const std::string& library, std::string& error);

}  // namespace quirn::host

// The loader itself names the functions as they are (QUIRN_SDL_LOADER).
#ifndef QUIRN_SDL_LOADER
#define SDL_CloseAudioDevice (::quirn::host::sdl.SDL_CloseAudioDevice)
#define SDL_CreateRenderer (::quirn::host::sdl.SDL_CreateRenderer)
#define SDL_CreateTexture (::quirn::host::sdl.SDL_CreateTexture)
#define SDL_CreateWindow (::quirn::host::sdl.SDL_CreateWindow)
#define SDL_DestroyRenderer (::quirn::host::sdl.SDL_DestroyRenderer)
#define SDL_DestroyTexture (::quirn::host::sdl.SDL_DestroyTexture)
#define SDL_DestroyWindow (::quirn::host::sdl.SDL_DestroyWindow)
#define SDL_GetError (::quirn::host::sdl.SDL_GetError)
#define SDL_GetRendererInfo (::quirn::host::sdl.SDL_GetRendererInfo)
#define SDL_GetRendererOutputSize (::quirn::host::sdl.SDL_GetRendererOutputSize)
#define SDL_GetTicks (::quirn::host::sdl.SDL_GetTicks)
#define SDL_GetWindowFlags (::quirn::host::sdl.SDL_GetWindowFlags)
#define SDL_GetWindowSize (::quirn::host::sdl.SDL_GetWindowSize)
#define SDL_GL_GetProcAddress (::quirn::host::sdl.SDL_GL_GetProcAddress)
#define SDL_InitSubSystem (::quirn::host::sdl.SDL_InitSubSystem)
#define SDL_LockTexture (::quirn::host::sdl.SDL_LockTexture)
#define SDL_LogSetOutputFunction (::quirn::host::sdl.SDL_LogSetOutputFunction)
#define SDL_OpenAudioDevice (::quirn::host::sdl.SDL_OpenAudioDevice)
#define SDL_PauseAudioDevice (::quirn::host::sdl.SDL_PauseAudioDevice)
#define SDL_PollEvent (::quirn::host::sdl.SDL_PollEvent)
#define SDL_Quit (::quirn::host::sdl.SDL_Quit)
#define SDL_QuitSubSystem (::quirn::host::sdl.SDL_QuitSubSystem)
#define SDL_RenderClear (::quirn::host::sdl.SDL_RenderClear)
#define SDL_RenderCopy (::quirn::host::sdl.SDL_RenderCopy)
#define SDL_RenderPresent (::quirn::host::sdl.SDL_RenderPresent)
#define SDL_SetHint (::quirn::host::sdl.SDL_SetHint)
#define SDL_SetRelativeMouseMode (::quirn::host::sdl.SDL_SetRelativeMouseMode)
#define SDL_SetRenderDrawColor (::quirn::host::sdl.SDL_SetRenderDrawColor)
#define SDL_SetWindowFullscreen (::quirn::host::sdl.SDL_SetWindowFullscreen)
#define SDL_SetWindowTitle (::quirn::host::sdl.SDL_SetWindowTitle)
#define SDL_UnlockTexture (::quirn::host::sdl.SDL_UnlockTexture)
#define SDL_UpdateTexture (::quirn::host::sdl.SDL_UpdateTexture)
#define SDL_WasInit (::quirn::host::sdl.SDL_WasInit)
#endif
