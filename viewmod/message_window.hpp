#pragma once
// The message window below the status line, in the split screen: its lines sit in buffer rows 1
// on, and its height in scan lines moves towards a target by a step each frame. While a message
// is shown the DAC entry of MsgAttr's foreground pulses between the two colours of its kind.
#include <cstdint>
#include <string_view>

#include "viewmod/viewer_state.hpp"

namespace quirn {
class Machine;
}

namespace quirn::viewmod {

enum MessageKind : uint8_t { kStatusMessage = 0, kErrorMessage = 1, kLoadingMessage = 2 };
inline constexpr uint16_t kMaxMessageLines = 19;

// Shows `text` (lines split at CR) for `duration` frames, 0 meaning until closed.
void ShowMessage(Machine& m, ViewerState& s, std::string_view text, uint8_t kind, uint16_t duration);
void CloseMessage(ViewerState& s);
// The last message again, with its kind.
void RecallMessage(Machine& m, ViewerState& s, uint16_t duration);

// Frame step 1: the pulse, the window's height, the message's time. `key_closes` says that a
// further key went down or a key action took place in this pass.
void MessageFrameStep(ViewerState& s, bool key_closes);
// The line-compare value for the window's current height.
uint16_t LineCompareValue(const ViewerState& s);
bool WindowMoving(const ViewerState& s);

// The pulse on its own: set up for a kind, and one frame's step of its three parts.
void StartPulseParts(MessageState& msg, uint8_t kind);
void PulseStep(MessageState& msg);

}  // namespace quirn::viewmod
