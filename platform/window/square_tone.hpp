#pragma once
// The PC speaker's square wave through the host's audio, when there is an audio device.
#include <SDL2/SDL_audio.h>

#include <atomic>

namespace quirn::host {

class SquareTone {
 public:
  SquareTone() = default;
  ~SquareTone();
  SquareTone(const SquareTone&) = delete;
  SquareTone& operator=(const SquareTone&) = delete;

  // 0 is silence. The device is opened at the first tone; without one the speaker stays silent.
  void Set(double hz);

 private:
  static void Fill(void* self, Uint8* stream, int len);
  bool Open();
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
  bool playing_ = false;
  int rate_ = 0;
  std::atomic<double> hz_{0};
  double phase_ = 0;  // of the current period, 0..1; the audio thread's own
};

}  // namespace quirn::host
