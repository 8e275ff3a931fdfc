#pragma once
// The viewer module's state: what its routines share, written by the start-up, the display, the
// keys and the interrupt routines. One per run; the routines take it by reference.
// Names in CamelCase are the viewer's documented variables and settings; snake_case are ours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/far_bytes.hpp"
#include "common/fixed_string.hpp"
#include "common/vga_palette.hpp"
#include "platform/far_ptr.hpp"
#include "txtpack/line_reader/long_string.hpp"
#include "txtpack/line_reader/memory_reader.hpp"
#include "txtpack/line_reader/read_line.hpp"
#include "viewmod/module_settings.hpp"

namespace quirn::viewmod {

inline constexpr uint16_t kNoWrap = txtpack::ReadLineSettings::kNoLimit;  // 65533

// One display line of the ring: its text (null below the end of the text), where it starts,
// where the next line starts, and its line number.
struct LineRecord {
  txtpack::LongString text;
  int32_t pos = 0;
  int32_t next = 0;
  int32_t line = 1;
  bool ended_by_line_end = false;
  bool HasText() const { return !text.IsNull(); }
};

// The ring's records in place: the display's rows (up to 100) plus two.
inline constexpr size_t kMaxRingRecords = 102;
class LineRing {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  LineRecord& operator[](size_t i) { return records_[i]; }
  const LineRecord& operator[](size_t i) const { return records_[i]; }
  // Records beyond `n` give their lines back.
  void resize(size_t n) {
    if (n > kMaxRingRecords) n = kMaxRingRecords;
    for (size_t i = n; i < count_; ++i) records_[i] = LineRecord{};
    count_ = n;
  }

 private:
  std::array<LineRecord, kMaxRingRecords> records_{};
  size_t count_ = 0;
};

// Room for every message the viewer shows, the longest being the own file's name with its frame
// ("File: ..."); a longer text would be cut.
inline constexpr size_t kMessageCapacity = 512;
using MessageText = FixedString<kMessageCapacity>;
// The own file's full name as DOS gives it.
using FileName = FixedString<256>;

// The BIOS's column count is taken up to this.
inline constexpr uint16_t kMaxColumns = 255;

// The own file and the tail behind its program image.
struct ModuleFile {
  FileName own_name;
  uint32_t TableStart = 0;
  uint16_t TableSize = 0;
  uint32_t TextOffset = 0;
  uint16_t TextSize = 0;
};

// The text in memory and the display lines the ring holds of it, as they are formed.
struct TextView {
  FarBytes TextBuffer;
  std::optional<txtpack::MemoryReader> reader;
  LineRing ring;  // rows + 2 records
  size_t head = 0;
  uint16_t WrapWidth = kNoWrap;
  bool word_wrap = true;
  bool RawDisplay = false;
  bool DynamicWrap = false;
  int16_t hoffset = 0;  // the column shown at the left edge
  bool at_start = true;
  bool at_end = false;
  // The last line start reached reading forward: the search for the last screen begins there.
  int32_t furthest_pos = 0;
  int32_t furthest_line = 1;
};

// The screen's geometry, and where the text's window sits in the text buffer's strip.
struct ScreenLayout {
  uint16_t columns = 80;
  uint16_t rows = 25;
  uint16_t char_height = 16;
  uint16_t scan_lines = 400;
  uint16_t half_width = 40;
  uint16_t last_start_row = 176;  // L: the last start row of the strip
  uint16_t start_row = 20;        // buffer row at the top of the window
  int16_t pixel_offset = 0;       // scan lines of the top row scrolled away
  bool preset_changed = false;    // the preset row scan is to be written in the next retrace
  uint16_t written_start_address = 0xFFFF;
  std::array<uint8_t, 16> dac_index_of{};
  bool posbar_on = false;
  uint16_t posbar_len = 65535;
};

// What is to be drawn again at the end of the pass.
struct RedrawRequests {
  bool text = false;
  bool status = false;
  bool was_moving = false;  // the status line shows the arrows of the last pass
};

// Written by the keyboard interrupt routine, read and taken from by the main loop.
struct KeyState {
  std::array<uint8_t, 128> table{};  // bit 0 down, bit 1 came with E0h, bit 2 with E1h
  uint8_t keys_down = 0;
  bool key_is_down = false;
  bool prefix_e0 = false;
  bool prefix_e1 = false;
  uint8_t last_code = 0;
  uint8_t code_before_last = 0;
  bool event = false;
  uint16_t make_events = 0;  // counts keys going down; tells the main loop of a further key
  bool installed = false;
  FarPtr old_vector;
  uint16_t saved_shift_state = 0;
};

// What the main loop keeps of the keys from pass to pass.
struct KeyRead {
  bool horizontal_noted = false;  // Left or Right held: their repeat follows the BIOS ticks
  uint32_t horizontal_tick = 0;
  bool key_action = false;  // a key took its action in this pass
  uint16_t seen_make_events = 0;
};

// Written by the mouse event routine.
struct MouseState {
  uint16_t x = 0, y = 0;
  uint8_t buttons = 0;  // bit 0 left, 1 right, 2 middle
  std::array<uint16_t, 3> press_x{}, press_y{}, release_x{}, release_y{};
  bool event = false;
};

// The viewer's use of the mouse driver: found and taken, what goes back at the end, the ranges
// set with the screen, the horizontal drag and the mouse cell.
struct MouseUse {
  bool present = false;
  bool in_use = false;
  uint16_t start_x = 0, start_y = 0;
  uint16_t state_segment = 0;
  uint16_t XRange = 0, YRange = 0, YMid = 0, dead_zone_top = 0;
  bool drag = false;
  int16_t drag_start = 0;
  // The mouse cell as drawn: its offset in the text buffer and the attribute it covers.
  bool cell_shown = false;
  uint16_t cell_offset = 0;
  uint8_t cell_saved = 0;
};

struct Motion {
  int8_t t = 0;       // target speed, pixel lines per frame
  int16_t v = 0;      // velocity, sixteenths of a pixel line per frame
  int16_t a = 0;      // acceleration, sixteenths per frame
  uint8_t step = 0;   // pixel lines this frame
  bool step_down = true;
  uint8_t speed = 1;
  uint8_t divider = 0;
  uint16_t g = 0;     // the keys' acceleration: speed * 16 / AccelDiv, sixteenths per frame
  uint8_t top_speed = 2;
  uint8_t set_aside_divider = 0;
  bool restore_pending = false;
  bool glide = false;
  bool glide_up = false;
  uint16_t d = 0;     // pixel lines moved since the page glide began
  uint16_t A = 0;     // d when the glide reached its speed: braking takes as long
  uint16_t frame_counter = 0;
  uint16_t pit_at_retrace = 0;  // the timer's count at the last retrace
  uint8_t m = 0;      // the mouse's step in this pass, pixel lines + 1; 0 = none
  bool m_down = true;
  // Reader's mode, and the settings it set aside.
  bool ReaderMode = false;
  uint8_t saved_autostop = 0, saved_divider = 0, saved_speed = 0;
};

struct MessageState {
  MessageText text;
  uint8_t kind = 0;
  uint16_t remaining = 0;  // frames; 0 with `timed` false means until closed
  bool timed = false;
  bool shown = false;
  MessageText last_text;
  uint8_t last_kind = 0;
  bool have_last = false;
  uint16_t wanted_height = 0;  // set by ShowMessage, taken as target by the frame
  uint16_t target_height = 0;
  uint16_t current_height = 0;
  int16_t height_step = 0;
  bool height_moved = false;
  bool shown_this_pass = false;
  // The colour pulse of MsgAttr's foreground.
  bool pulse = false;
  bool restore_colour = false;  // the saved colour goes back at the next frame
  uint8_t pulse_kind = 0;
  uint8_t pulse_dac = 0;
  PaletteEntry saved_colour;
  std::array<int32_t, 3> value{}, increment{}, first{}, second{}, start_increment{};
  int32_t slow_down = 0;
};

// Every way out ends the program through the end procedure; these say which it was.
struct Ending {
  bool emergency = false;
  bool normal_end = false;
  bool end_requested = false;
};

struct ViewerState {
  // Start-up and configuration
  ModuleSettings settings = BuiltInSettings();
  PaletteTable palette{};
  uint8_t SpeedDivider = 0;
  uint8_t ReaderSpeedDivider = 0;
  uint16_t video_state_segment = 0;

  ModuleFile file;
  TextView view;
  ScreenLayout layout;
  RedrawRequests redraw;
  MessageState msg;
  KeyState keys;
  KeyRead key_read;
  MouseState mouse;
  MouseUse mouse_use;
  Motion motion;
  Ending ending;
};

}  // namespace quirn::viewmod
