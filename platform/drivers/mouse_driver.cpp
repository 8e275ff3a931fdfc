/*
 * Answers INT 33h, the mouse interface of DOS programs, from one record, state_, that host input
 * and the program both change. Host motion and button changes wait in a queue; DeliverEvent takes
 * one per call, updates position, mickeys and button counts, redraws the cursor after motion and
 * calls the program's event routine if its mask asks for it. Service reads and sets the same state
 * for the program. The cursor is a changed character cell in text memory, so the cell beneath is
 * saved when it is drawn and put back before it moves.
 */
#include "platform/drivers/mouse_driver.hpp"

#include <algorithm>
#include <cstring>

#include "platform/bios/bios_data_area.hpp"
#include "platform/machine.hpp"

namespace quirn {

namespace {
constexpr uint16_t kTextSegment = 0xB800;
constexpr size_t kMaxQueuedEvents = 256;
constexpr uint16_t kMoved = 0x01;

// Press and release of button 0 are bits 1 and 2 (02h, 04h), of button 1 08h and 10h, of button 2
// 20h and 40h; bit 0 is motion.
uint16_t PressCondition(int button) { return static_cast<uint16_t>(1u << (1 + 2 * button)); }
uint16_t ReleaseCondition(int button) { return static_cast<uint16_t>(1u << (2 + 2 * button)); }
}  // namespace

MouseDriver::MouseDriver(Machine& m, int buttons) : m_(m), buttons_(buttons) {}

void MouseDriver::Install() {
  if (!present()) {
    m_.memory.SetVector(0x33, m_.callbacks.Register(nullptr));
    return;
  }
  m_.memory.SetVector(0x33, m_.callbacks.Register([this](Machine&, Registers& r) { Service(r); }));
  Reset();
}

void MouseDriver::Queue(Event e) {
  if (!present()) return;
  // Motion that the program has not taken yet merges, so a busy host cannot flood the queue.
  if (!events_.empty() && e.kind != Event::kButton && events_.back().kind == e.kind) {
    // A position replaces the waiting one, while distances add up: (3,0) and (2,1) become (5,1).
    // Only the newest event is compared, so motion never merges across a click and the click keeps
    // its place.
    Event& last = events_.back();
    if (e.kind == Event::kTo) {
      last = e;
    } else {
      last.a += e.a;
      last.b += e.b;
    }
    return;
  }
  if (events_.size() < kMaxQueuedEvents) events_.push_back(e);
}

// With 80 columns and 25 rows the upper limits become 639 and 199 and the pointer starts at
// 320,100. The program's event routine and mask fall back to their defaults too, but events still
// queued stay.
void MouseDriver::Reset() {
  EraseCursor();
  const int columns = std::max<int>(1, m_.memory.Read16(bda::At(bda::kColumns)));
  const int rows = m_.memory.Read8(bda::At(bda::kRowsMinusOne)) + 1;
  state_ = State{};
  read_since_reset_ = false;
  state_.max_x = static_cast<int16_t>(columns * 8 - 1);
  state_.max_y = static_cast<int16_t>(rows * 8 - 1);
  state_.x = static_cast<int16_t>((state_.max_x + 1) / 2);
  state_.y = static_cast<int16_t>((state_.max_y + 1) / 2);
}

void MouseDriver::Clip() {
  state_.x = std::clamp(state_.x, state_.min_x, state_.max_x);
  state_.y = std::clamp(state_.y, state_.min_y, state_.max_y);
}

// With a ratio of 16, 3 mickeys give 24 / 16 = 1 pixel and leave 8; the next 3 give (8 + 24) / 16
// = 2 pixels and leave 0. Mickeys count on even when the pointer is stuck at a limit; the result
// tells only whether the position changed.
bool MouseDriver::MoveByMickeys(int mx, int my) {
  state_.mickeys_x = static_cast<int16_t>(state_.mickeys_x + mx);
  state_.mickeys_y = static_cast<int16_t>(state_.mickeys_y + my);
  last_mickeys_x_ = static_cast<int16_t>(mx);
  last_mickeys_y_ = static_cast<int16_t>(my);
  // Pixels = mickeys x 8 / ratio; the remainder waits for the next motion.
  const int sx = state_.remainder_x + mx * 8, sy = state_.remainder_y + my * 8;
  const int ratio_x = std::max<int>(1, state_.ratio_x), ratio_y = std::max<int>(1, state_.ratio_y);
  const int16_t old_x = state_.x, old_y = state_.y;
  state_.x = static_cast<int16_t>(std::clamp(state_.x + sx / ratio_x, -32768, 32767));
  state_.y = static_cast<int16_t>(std::clamp(state_.y + sy / ratio_y, -32768, 32767));
  state_.remainder_x = static_cast<int16_t>(sx % ratio_x);
  state_.remainder_y = static_cast<int16_t>(sy % ratio_y);
  Clip();
  return state_.x != old_x || state_.y != old_y;
}

void MouseDriver::DeliverEvent() {
  if (events_.empty()) return;
  const Event e = events_.front();
  events_.pop_front();
  uint16_t conditions = 0;
  switch (e.kind) {
    case Event::kTo: {
      // A host position is turned back into mickeys for programs that read only motion: 10 pixels
      // at a ratio of 16 count as 20. This needs the old position, so it comes before the
      // assignment below.
      const int mx = (e.a - state_.x) * state_.ratio_x / 8, my = (e.b - state_.y) * state_.ratio_y / 8;
      const int16_t old_x = state_.x, old_y = state_.y;
      state_.mickeys_x = static_cast<int16_t>(state_.mickeys_x + mx);
      state_.mickeys_y = static_cast<int16_t>(state_.mickeys_y + my);
      last_mickeys_x_ = static_cast<int16_t>(mx);
      last_mickeys_y_ = static_cast<int16_t>(my);
      state_.x = static_cast<int16_t>(std::clamp(e.a, -32768, 32767));
      state_.y = static_cast<int16_t>(std::clamp(e.b, -32768, 32767));
      Clip();
      if (state_.x != old_x || state_.y != old_y) conditions |= kMoved;
      break;
    }
    case Event::kBy:
      if (MoveByMickeys(e.a, e.b)) conditions |= kMoved;
      break;
    case Event::kButton: {
      if (e.a < 0 || e.a >= buttons_) return;
      const auto bit = static_cast<uint16_t>(1u << e.a);
      const bool down = e.b != 0;
      // A report that repeats the known state is dropped, so the counts hold real changes only.
      if (down == ((state_.buttons & bit) != 0)) return;
      state_.buttons = static_cast<uint16_t>(down ? state_.buttons | bit : state_.buttons & ~bit);
      ButtonCount& c = down ? state_.presses[e.a] : state_.releases[e.a];
      ++c.count;
      c.x = state_.x;
      c.y = state_.y;
      conditions |= down ? PressCondition(e.a) : ReleaseCondition(e.a);
      break;
    }
  }
  if (conditions & kMoved) DrawCursor();
  const uint16_t call = conditions & state_.event_mask;
  if (call == 0 || state_.event_routine == 0) return;
  Registers r;
  r.ax = call;
  r.bx = state_.buttons;
  r.cx = static_cast<uint16_t>(state_.x);
  r.dx = static_cast<uint16_t>(state_.y);
  r.si = static_cast<uint16_t>(last_mickeys_x_);
  r.di = static_cast<uint16_t>(last_mickeys_y_);
  // The event is off the queue and state_ is up to date before the program's code runs. For a
  // button event SI and DI still hold the mickeys of the last motion.
  m_.CallHandler(FarPtr::FromPacked(state_.event_routine), r);
}

// A cell is 8 by 8 mouse units: x = 325, y = 100 on 80 columns is column 40, row 12, at byte (12 *
// 80 + 40) * 2 = 2000 of the page. The clamps matter because functions 07h and 08h may set limits
// beyond the screen.
FarPtr MouseDriver::CursorCell() const {
  const int columns = std::max<int>(1, m_.memory.Read16(bda::At(bda::kColumns)));
  const int rows = m_.memory.Read8(bda::At(bda::kRowsMinusOne)) + 1;
  const int column = std::clamp(state_.x / 8, 0, columns - 1);
  const int row = std::clamp(state_.y / 8, 0, rows - 1);
  const uint16_t page = m_.memory.Read16(bda::At(bda::kPageOffset));
  return FarPtr{kTextSegment, static_cast<uint16_t>(page + (row * columns + column) * 2)};
}

void MouseDriver::EraseCursor() {
  if (!drawn_) return;
  // As the standard driver does, the saved cell goes back whatever was written there since.
  m_.memory.Write16(drawn_at_, under_cursor_);
  drawn_ = false;
}

void MouseDriver::DrawCursor() {
  // Without this the cell saved below could be the cursor's own, and erasing would leave its mark
  // on the screen.
  EraseCursor();
  if (state_.visible != 0) return;
  drawn_at_ = CursorCell();
  under_cursor_ = m_.memory.Read16(drawn_at_);
  // With the masks 77FFh and 7700h the cell 0741h becomes 7041h: the same letter with its colours
  // swapped.
  m_.memory.Write16(drawn_at_, static_cast<uint16_t>((under_cursor_ & state_.screen_mask) ^ state_.cursor_mask));
  drawn_ = true;
}

void MouseDriver::Service(Registers& r) {
  if (r.ax == 0x03 || r.ax == 0x05 || r.ax == 0x06 || r.ax == 0x0B) read_since_reset_ = true;
  switch (r.ax) {
    case 0x00:
    case 0x21:
      Reset();
      r.ax = 0xFFFF;
      r.bx = static_cast<uint16_t>(buttons_);
      break;
    case 0x01:
      // Hide and show calls nest: two hides need two shows. The count stops at 0, so surplus shows
      // do not cancel a later hide.
      if (state_.visible < 0 && ++state_.visible == 0) DrawCursor();
      break;
    case 0x02:
      if (state_.visible == 0) EraseCursor();
      --state_.visible;
      break;
    case 0x03:
      r.bx = state_.buttons;
      r.cx = static_cast<uint16_t>(state_.x);
      r.dx = static_cast<uint16_t>(state_.y);
      break;
    case 0x04:
      state_.x = static_cast<int16_t>(r.cx);
      state_.y = static_cast<int16_t>(r.dx);
      Clip();
      DrawCursor();
      break;
    case 0x05:
    case 0x06: {
      const bool presses = r.ax == 0x05;
      const uint16_t button = r.bx;
      r.ax = state_.buttons;
      if (button > 2) {
        r.bx = r.cx = r.dx = 0;
        break;
      }
      ButtonCount& c = presses ? state_.presses[button] : state_.releases[button];
      r.bx = c.count;
      r.cx = static_cast<uint16_t>(c.x);
      r.dx = static_cast<uint16_t>(c.y);
      // Reading restarts the count, but the place of the last press or release stays.
      c.count = 0;
      break;
    }
    case 0x07:
    case 0x08: {
      auto lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
      // Clip needs the lower limit first, since std::clamp is undefined when the limits are
      // reversed.
      if (lo > hi) std::swap(lo, hi);
      if (r.ax == 0x07) {
        state_.min_x = lo;
        state_.max_x = hi;
      } else {
        state_.min_y = lo;
        state_.max_y = hi;
      }
      Clip();
      DrawCursor();
      break;
    }
    case 0x0A:
      if (r.bx == 0) {
        state_.screen_mask = r.cx;
        state_.cursor_mask = r.dx;
        DrawCursor();
      }
      break;
    case 0x0B:
      r.cx = static_cast<uint16_t>(state_.mickeys_x);
      r.dx = static_cast<uint16_t>(state_.mickeys_y);
      state_.mickeys_x = state_.mickeys_y = 0;
      break;
    case 0x0C:
      state_.event_mask = r.cx;
      state_.event_routine = FarPtr{r.es, r.dx}.Packed();
      break;
    case 0x0F:
      // MoveByMickeys divides by the ratio, so 0 and values negative as signed words become 1.
      state_.ratio_x = static_cast<int16_t>(std::max<int>(1, static_cast<int16_t>(r.cx)));
      state_.ratio_y = static_cast<int16_t>(std::max<int>(1, static_cast<int16_t>(r.dx)));
      break;
    case 0x14: {
      const uint16_t old_mask = state_.event_mask;
      const FarPtr old = FarPtr::FromPacked(state_.event_routine);
      state_.event_mask = r.cx;
      state_.event_routine = FarPtr{r.es, r.dx}.Packed();
      r.cx = old_mask;
      r.es = old.seg;
      r.dx = old.off;
      break;
    }
    case 0x15:
      r.bx = sizeof(State);
      break;
    case 0x16: {
      uint8_t bytes[sizeof(State)];
      std::memcpy(bytes, &state_, sizeof bytes);
      m_.memory.WriteBlock(FarPtr{r.es, r.dx}, bytes);
      break;
    }
    case 0x17: {
      uint8_t bytes[sizeof(State)];
      m_.memory.ReadBlock(FarPtr{r.es, r.dx}, bytes);
      // The cell goes back before the state is replaced; the cursor is then drawn by the restored
      // position, masks and hide count.
      EraseCursor();
      std::memcpy(&state_, bytes, sizeof bytes);
      DrawCursor();
      break;
    }
    default:
      break;
  }
}

}  // namespace quirn
