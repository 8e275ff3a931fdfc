/*
 * Writes messages into the text buffer and advances their window and colour pulse frame by frame.
 * ShowMessage stores the text and a wanted height; MessageFrameStep makes that the target, moves
 * the current height towards it, counts the time down and steps the pulse. CloseMessage only asks
 * for height 0, so the pulse runs on until the window has shrunk away, and restore_colour is set
 * then.
 */
#include "viewmod/message_window.hpp"

#include <algorithm>

#include "viewmod/pc.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {

// Colour parts are kept in 1/256 of a DAC unit, so that small increments are not lost to rounding.
constexpr int32_t kPartMax = 63 * 256;
constexpr size_t kMaxLineChars = 80;

struct PulseKind {
  uint8_t first[3], second[3];
  int32_t steps, slow_down;
};
constexpr PulseKind kPulses[3] = {
    {{0, 63, 0}, {0, 0, 63}, 18, 20},
    {{0, 0, 0}, {63, 0, 0}, 10, 5},
    {{63, 63, 0}, {0, 0, 40}, 40, 10},
};

}  // namespace

void StartPulseParts(MessageState& msg, uint8_t kind) {
  const PulseKind& k = kPulses[kind > 2 ? 0 : kind];
  for (int i = 0; i < 3; ++i) {
    msg.first[i] = k.first[i] * 256;
    msg.second[i] = k.second[i] * 256;
    msg.value[i] = msg.first[i];
    // For kind 0, green goes from 16128 to 0 in 18 steps, which gives -896 as the first increment.
    msg.start_increment[i] = (msg.second[i] - msg.first[i]) / k.steps;
    msg.increment[i] = msg.start_increment[i];
  }
  msg.slow_down = k.slow_down;
  msg.pulse_kind = kind;
}

void PulseStep(MessageState& msg) {
  for (int i = 0; i < 3; ++i) {
    int32_t& v = msg.value[i];
    int32_t& inc = msg.increment[i];
    const int32_t lo = std::min(msg.first[i], msg.second[i]);
    const int32_t hi = std::max(msg.first[i], msg.second[i]);
    v = std::clamp(v + inc, 0, kPartMax);
    // Every first colour in the table is 0 or 63, so the clamp to the full range makes a returning
    // part land exactly on it. Restarting the increment there keeps each cycle alike.
    if (v == msg.first[i]) inc = msg.start_increment[i];
    v = std::clamp(v, lo, hi);
    if ((inc > 0 && v >= hi) || (inc < 0 && v <= lo)) inc = -inc;
    // The change always pulls towards the first colour: green in kind 0 moves by -896, then -876,
    // then -856, turns at 0 and gains speed on its way back.
    if (msg.second[i] > msg.first[i])
      inc -= msg.slow_down;
    else
      inc += msg.slow_down;
  }
}

void ShowMessage(Machine& m, ViewerState& s, std::string_view text, uint8_t kind, uint16_t duration) {
  MessageState& msg = s.msg;
  // The text may be the last message itself: keep a copy while the state takes the new one.
  const MessageText shown = text;
  size_t lines = 0;
  const uint16_t cols = s.layout.columns;
  for (size_t start = 0; lines < kMaxMessageLines; ++lines) {
    size_t end = start;
    while (end < shown.size() && shown[end] != '\r') ++end;
    const std::string_view line(shown.data() + start, end - start);
    uint8_t row[kMaxColumns * 2];
    // The row is filled to the full width, so that blanks cover what an earlier message left
    // there.
    for (uint16_t c = 0; c < cols; ++c) {
      row[2u * c] = c < std::min(line.size(), kMaxLineChars) ? static_cast<uint8_t>(line[c]) : ' ';
      row[2u * c + 1] = s.settings.MsgAttr;
    }
    pc::WriteBlock(m, FarPtr{kTextSegment, static_cast<uint16_t>((lines + 1) * cols * 2u)}, row,
                   static_cast<uint16_t>(cols * 2u));
    if (end >= shown.size()) {
      ++lines;
      break;
    }
    start = end + 1;
  }
  msg.text = shown;
  msg.kind = kind;
  msg.remaining = duration;
  msg.timed = duration != 0;
  msg.shown = true;
  msg.shown_this_pass = true;
  msg.last_text = shown;
  msg.last_kind = kind;
  msg.have_last = true;
  msg.wanted_height = static_cast<uint16_t>(lines * s.layout.char_height);
  // A message of the same kind lets the running pulse go on without a jump. The DAC entry is read
  // only when no pulse runs, since during one it holds a pulse colour and not the colour to
  // restore.
  if (!msg.pulse || msg.pulse_kind != kind) {
    if (!msg.pulse) {
      msg.pulse_dac = s.layout.dac_index_of[s.settings.MsgAttr & 0x0F];
      ReadDacEntry(m, msg.pulse_dac, msg.saved_colour.red, msg.saved_colour.green, msg.saved_colour.blue);
    }
    StartPulseParts(msg, kind);
    msg.pulse = true;
  }
}

void CloseMessage(ViewerState& s) {
  s.msg.shown = false;
  s.msg.timed = false;
  s.msg.wanted_height = 0;
}

void RecallMessage(Machine& m, ViewerState& s, uint16_t duration) {
  if (s.msg.have_last) ShowMessage(m, s, s.msg.last_text, s.msg.last_kind, duration);
}

bool WindowMoving(const ViewerState& s) {
  return s.msg.current_height != s.msg.target_height || s.msg.wanted_height != s.msg.target_height;
}

void MessageFrameStep(ViewerState& s, bool key_closes) {
  MessageState& msg = s.msg;
  if (msg.pulse) PulseStep(msg);
  if (msg.wanted_height != msg.target_height) {
    msg.target_height = msg.wanted_height;
    const int diff = int{msg.target_height} - msg.current_height;
    // Worked out once per new target: from 0 to 32 with WinSpeedDiv 8 the window moves 4 scan
    // lines a frame. A quotient of 0 becomes 1 or -1, or the window would never arrive.
    int step = diff / s.settings.WinSpeedDiv;
    if (step == 0 && diff != 0) step = diff > 0 ? 1 : -1;
    msg.height_step = static_cast<int16_t>(step);
  }
  if (msg.current_height != msg.target_height) {
    int h = msg.current_height + msg.height_step;
    if ((msg.height_step > 0 && h >= msg.target_height) || (msg.height_step < 0 && h <= msg.target_height))
      h = msg.target_height;
    msg.current_height = static_cast<uint16_t>(h);
    msg.height_moved = true;
  }
  if (msg.shown && msg.timed) {
    if (msg.remaining > 0) --msg.remaining;
    // A key closes a timed message only once its window stands still, and not in the pass that
    // showed it, so the key that brought it up does not dismiss it.
    if (msg.remaining == 0 || (key_closes && !msg.shown_this_pass && !WindowMoving(s))) CloseMessage(s);
  }
  if (msg.pulse && !msg.shown && msg.current_height == 0 && msg.target_height == 0 && msg.wanted_height == 0) {
    msg.pulse = false;
    msg.restore_colour = true;
  }
}

uint16_t LineCompareValue(const ViewerState& s) {
  // With 400 scan lines, 16-line characters and a height of 32 this gives 351. A negative result
  // is raised to 0, as it would wrap to a large value in 16 bits.
  const int v = s.layout.scan_lines - s.layout.char_height - 1 - s.msg.current_height;
  return static_cast<uint16_t>(std::max(v, 0));
}

}  // namespace quirn::viewmod
