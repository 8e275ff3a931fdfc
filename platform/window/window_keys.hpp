#pragma once
// The host keyboard's keys, as SDL names them by place, as the make and break codes of the
// 101/102-key PC keyboard.
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <vector>

namespace quirn::host {

// Appends the codes the PC keyboard sends when the key goes down or up; nothing for a key it
// does not have.
void AppendWindowKey(SDL_Scancode key, bool down, std::vector<uint8_t>& out);

}  // namespace quirn::host
