#pragma once
// The words of a DOS program's command tail (PSP:80h), for the test tools run in DOSBox.
#include <cstdint>

namespace quirn::dostest {

// Copies the `index`-th blank-separated word (0 = first) into `out` with a null; false when
// there are fewer words.
bool TailWord(int index, char* out, uint16_t size);
// The rest of the tail from the `index`-th word on, as it stands.
bool TailFrom(int index, char* out, uint16_t size);

}  // namespace quirn::dostest
