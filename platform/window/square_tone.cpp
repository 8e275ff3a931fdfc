/*
 * Plays a square wave from an SDL audio callback. Set hands the pitch to Fill through an atomic,
 * since SDL runs Fill on its own thread; the device opens at the first tone and is paused during
 * silence.
 */
#include "platform/window/square_tone.hpp"

#include "platform/window/sdl_library.hpp"

#include <cmath>

namespace quirn::host {

namespace {
constexpr int16_t kLevel = 6000;  // well below full scale: the speaker is a small one
}

SquareTone::~SquareTone() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL_Quit waits until no subsystem is left, since a window may still be using video.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

bool SquareTone::Open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;  // about 12 ms: a tone starts and stops close to when the program says
  want.callback = &SquareTone::Fill;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = have.freq;
  return true;
}

void SquareTone::Set(double hz) {
  if (hz <= 0 && !playing_) return;
  if (!Open()) return;
  // Stored before the device is unpaused, so the first samples have the new pitch.
  hz_.store(hz > 0 ? hz : 0);
  const bool play = hz > 0;
  if (play != playing_) SDL_PauseAudioDevice(device_, play ? 0 : 1);
  playing_ = play;
}

void SquareTone::Fill(void* self, Uint8* stream, int len) {
  auto& t = *static_cast<SquareTone*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int n = len / static_cast<int>(sizeof(int16_t));
  const double hz = t.hz_.load();
  // Periods per sample: 441 Hz at 44100 is 0.01, about 50 samples high and 50 low.
  const double step = hz / t.rate_;
  for (int i = 0; i < n; ++i) {
    out[i] = hz > 0 ? (t.phase_ < 0.5 ? kLevel : static_cast<int16_t>(-kLevel)) : 0;
    t.phase_ += step;
    t.phase_ -= std::floor(t.phase_);
  }
}

}  // namespace quirn::host
