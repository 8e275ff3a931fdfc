/*
 * Turns held keys into changes of ViewerState: column offset, wrap width, motion, speed and
 * settings. Handlers poll Held, and Action clears a key in the table that the keyboard interrupt
 * fills, so code later in the same pass no longer finds it. Little is drawn here: most handlers
 * raise redraw flags, call Relayout or set motion fields for later steps. Order matters where one
 * handler feeds the next, as when the dynamic wrap width is worked out from an offset changed
 * earlier in the pass.
 */
#include "viewmod/key_actions.hpp"

#include <algorithm>

#include "viewmod/keyboard_handler.hpp"
#include "viewmod/line_ring.hpp"
#include "viewmod/message_window.hpp"
#include "viewmod/motion.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/screen_setup.hpp"
#include "viewmod/service_calls.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {

constexpr uint8_t kScanDown = 0x50, kScanUp = 0x48, kScanSpace = 0x39, kScanPgDn = 0x51, kScanPgUp = 0x49,
                  kScanHome = 0x47, kScanEnd = 0x4F, kScanLeft = 0x4B, kScanRight = 0x4D, kScanW = 0x11,
                  kScanF = 0x21, kScanR = 0x13, kScanM = 0x32, kScanDel = 0x53, kScanS = 0x1F, kScanL = 0x26,
                  kScanP = 0x19, kScanC = 0x2E, kScanK = 0x25, kScanT = 0x14, kScanA = 0x1E, kScanOne = 0x02,
                  kScanZero = 0x0B;
// Alternatives for one action: SpeedKeys reacts to any of them and takes them all.
constexpr uint8_t kFasterKeys[] = {0x0D, 0x1B, 0x4E};
constexpr uint8_t kSlowerKeys[] = {0x0C, 0x35, 0x4A};
constexpr uint8_t kMaxDivider = 98;

void Status(Machine& m, ViewerState& s, std::string_view text) {
  ShowMessage(m, s, text, kStatusMessage, s.settings.MsgDelay);
}

// After this the key counts as up until its next make code, which a held key sends at the
// typematic rate. Taking a key that is not down changes nothing in the table.
void Action(ViewerState& s, uint8_t code) {
  TakeKey(s, code);
  s.key_read.key_action = true;
}

bool Plain(const ViewerState& s) { return !AltHeld(s) && !CtrlHeld(s) && !ShiftHeld(s); }

void RedrawAll(ViewerState& s) {
  s.redraw.text = true;
  s.redraw.status = true;
}

// The limits are tested before the step, so the 16-bit offset cannot wrap round. Offsets below 0
// are reached only with ScrollLock off.
void MoveColumn(ViewerState& s, bool right) {
  const int16_t h = s.view.hoffset;
  const bool may = right ? h < 32767 : (h > 0 || (!s.settings.ScrollLock && h > -32768));
  if (!may) return;
  s.view.hoffset = static_cast<int16_t>(s.view.hoffset + (right ? 1 : -1));
  RedrawAll(s);
}

// Moves by half a screen but stops at column 0 on the way left. With half_width 40, offset 50 goes
// to 10, then 0, then -40 if ScrollLock is off. The sums are done in int, so they can be clamped
// before the cast.
void CtrlHorizontal(ViewerState& s, bool right) {
  const int half = s.layout.half_width;
  int off = s.view.hoffset;
  if (right) {
    off = std::min(off + half, 32767);
  } else if (off >= half) {
    off -= half;
  } else if (off > 0) {
    off = 0;
  } else if (!s.settings.ScrollLock) {
    off = std::max(off - half, -32768);
  }
  if (off != s.view.hoffset) {
    s.view.hoffset = static_cast<int16_t>(off);
    RedrawAll(s);
  }
}

// Returns whether WrapWidth changed.
bool ShiftWrapKeys(ViewerState& s) {
  const uint16_t half = s.layout.half_width;
  const uint16_t before = s.view.WrapWidth;
  const bool ctrl = CtrlHeld(s);
  if (Held(s, kScanRight)) {
    Action(s, kScanRight);
    // Room is tested before adding, so the width ends at kNoWrap instead of overflowing.
    if (ctrl)
      s.view.WrapWidth = kNoWrap - half > s.view.WrapWidth ? static_cast<uint16_t>(s.view.WrapWidth + half) : kNoWrap;
    else if (s.view.WrapWidth < kNoWrap)
      ++s.view.WrapWidth;
  }
  if (Held(s, kScanLeft)) {
    Action(s, kScanLeft);
    // With half_width 40, width 42 becomes 2, while 41 or less becomes 1; the width does not reach
    // 0.
    if (ctrl)
      s.view.WrapWidth = half + 1 < s.view.WrapWidth ? static_cast<uint16_t>(s.view.WrapWidth - half) : 1;
    else if (s.view.WrapWidth > 1)
      --s.view.WrapWidth;
  }
  // Compares values rather than key presses, so a key held at its limit causes no new layout or
  // message.
  return s.view.WrapWidth != before;
}

void ShowWrap(Machine& m, ViewerState& s) {
  Relayout(s);
  Status(m, s, WrapMessage(s));
}

void WKey(Machine& m, ViewerState& s) {
  if (!Held(s, kScanW) || ShiftHeld(s)) return;
  Action(s, kScanW);
  if (s.view.RawDisplay) return;
  const uint16_t cols = s.layout.columns;
  const bool wrapping = Wrapping(s);
  if (CtrlHeld(s)) {
    // Switching on sets only the flag, because FollowDynamicWrap runs right after WKey and works
    // out the width. Switching off has to put a fixed width back here.
    s.view.DynamicWrap = !s.view.DynamicWrap;
    if (!s.view.DynamicWrap) {
      s.view.WrapWidth = cols;
      Relayout(s);
    }
    Status(m, s, s.view.DynamicWrap ? "Dynamic-Wrap ON" : "Dynamic-Wrap OFF");
    return;
  }
  // W and Alt+W share three states: off, word wrap and plain wrap. Alt+W switches between off and
  // plain wrap, W between off and word wrap. Pressed in the other's wrapping state, each changes
  // only word_wrap and keeps the width.
  if (AltHeld(s)) {
    if (!wrapping) {
      s.view.WrapWidth = cols;
      s.view.word_wrap = false;
    } else if (!s.view.word_wrap) {
      s.view.WrapWidth = kNoWrap;
    } else {
      s.view.word_wrap = false;
    }
  } else if (wrapping && s.view.word_wrap) {
    s.view.WrapWidth = kNoWrap;
  } else {
    if (!wrapping) s.view.WrapWidth = cols;
    s.view.word_wrap = true;
  }
  ShowWrap(m, s);
}

void FollowDynamicWrap(ViewerState& s) {
  if (!s.view.DynamicWrap) return;
  const int cols = s.layout.columns;
  // Width is columns plus offset, held between 1 and kNoWrap: with 80 columns, offset -20 gives 60
  // and -80 or less gives 1.
  const int width = s.view.hoffset > -cols ? std::min(cols + s.view.hoffset, int{kNoWrap}) : 1;
  // This runs on every pass, so an unchanged width must return before the Relayout.
  if (width == s.view.WrapWidth) return;
  s.view.WrapWidth = static_cast<uint16_t>(width);
  Relayout(s);
}

// With AutoStop the key is not taken, so VerticalKeys can notice its release and brake. Without
// it, a first press takes the key and aims at speed; a repeat that finds v already in the key's
// direction aims at top_speed. The opposite key aims at 0 first, and needs a further make code to
// set off the other way.
void DownOrUp(Machine& m, ViewerState& s, bool down) {
  Motion& mo = s.motion;
  const uint8_t key = down ? kScanDown : kScanUp;
  const int sign = down ? 1 : -1;
  const int16_t start = StartSize(mo);
  if (s.settings.AutoStop) {
    mo.glide = false;
    mo.t = static_cast<int8_t>(sign * mo.speed);
    mo.a = static_cast<int16_t>(sign * start);
    return;
  }
  if (mo.v == 0) {
    TakeKey(s, key);
    mo.glide = false;
    mo.t = static_cast<int8_t>(sign * mo.speed);
    mo.a = static_cast<int16_t>(sign * start);
  } else if ((mo.v > 0) == down) {
    // This branch leaves the key in the table and so runs again on each pass; without the flag,
    // the second run would overwrite the saved divider with 0.
    if (!mo.restore_pending) {
      mo.set_aside_divider = mo.divider;
      mo.divider = 0;
      mo.restore_pending = true;
    }
    mo.glide = false;
    mo.t = static_cast<int8_t>(sign * mo.top_speed);
    mo.a = static_cast<int16_t>(sign * start);
  } else {
    TakeKey(s, key);
    SetMousePosition(m, s, s.mouse.x, s.mouse_use.YMid);
    mo.glide = false;
    mo.t = 0;
    mo.a = static_cast<int16_t>(sign * start);
  }
}

void PositionBarKey(Machine&, ViewerState& s) {
  if (s.layout.posbar_on) {
    s.layout.posbar_on = false;
  } else {
    s.layout.posbar_on = true;
    s.layout.posbar_len = s.settings.PosBarLen == 0 ? 65535 : s.settings.PosBarLen;
  }
  s.redraw.status = true;
}

// ShowOfs follows RawDisplay in both directions. Raw display needs a wrap width, so one is set if
// wrapping was off, and it stays set after raw display ends.
void RawDisplayKey(Machine&, ViewerState& s) {
  s.view.RawDisplay = !s.view.RawDisplay;
  s.settings.ShowOfs = s.view.RawDisplay;
  if (s.view.RawDisplay && !Wrapping(s)) s.view.WrapWidth = s.layout.columns;
  Relayout(s);
}

// The Alt keys, in the order a pass looks at them. Most turn a setting on or off and show a
// message saying so (none: the status line shows it); `before` and `after` run around the change.
struct AltToggle {
  uint8_t key;
  void (*before)(Machine&, ViewerState&);
  uint8_t ModuleSettings::*setting;  // none: the key is an action of its own
  std::string_view on, off;
  void (*after)(Machine&, ViewerState&);
};
// HideMouseCell must come before the change, while MouseCursor still has its old value.
// WorkOutSpeed comes after, so that it runs with the new AutoStop.
constexpr AltToggle kAltToggles[] = {
    {kScanS, nullptr, &ModuleSettings::Sound, "Sound ON", "Sound OFF", nullptr},
    {kScanL, nullptr, &ModuleSettings::ShowOfs, {}, {}, [](Machine&, ViewerState& s) { s.redraw.status = true; }},
    {kScanP, nullptr, nullptr, {}, {}, PositionBarKey},
    {kScanC, HideMouseCell, &ModuleSettings::MouseCursor, {}, {}, nullptr},
    {kScanK, nullptr, &ModuleSettings::CallOldKbHandler, "Old keyboard handler ENABLED.",
     "Old keyboard handler DISABLED.", nullptr},
    {kScanT, nullptr, nullptr, {}, {}, RawDisplayKey},
    {kScanA, nullptr, &ModuleSettings::AutoStop, "Autostop: ON", "Autostop: OFF",
     [](Machine&, ViewerState& s) { WorkOutSpeed(s); }},
};

}  // namespace

// Width 80 with word wrap gives "Wrap-width: 80 (WordWrap ON)".
MessageText WrapMessage(const ViewerState& s) {
  if (!Wrapping(s)) return "Wrap OFF";
  char number[16];
  MessageText t = "Wrap-width: ";
  t += FormatDecimal(number, s.view.WrapWidth);
  t += s.view.word_wrap ? " (WordWrap ON)" : " (WordWrap OFF)";
  return t;
}

void ScrollLockKey(Machine& m, ViewerState& s) {
  if (!Held(s, kScanScrollLock)) return;
  Action(s, kScanScrollLock);
  // A held key repeats its make code; only the first one toggles.
  if (s.keys.code_before_last == kScanScrollLock) return;
  s.settings.ScrollLock = !s.settings.ScrollLock;
  SetKeyboardLamps(m, s);
}

void HorizontalAndWrapKeys(Machine& m, ViewerState& s) {
  // Read once, because Action clears the table entries while the tests further down still need to
  // know what was held.
  const bool left = Held(s, kScanLeft), right = Held(s, kScanRight);
  if ((left || right) && !ShiftHeld(s) && !AltHeld(s)) {
    if (CtrlHeld(s)) {
      for (const bool to_right : {true, false}) {
        if (!(to_right ? right : left)) continue;
        Action(s, to_right ? kScanRight : kScanLeft);
        CtrlHorizontal(s, to_right);
      }
    } else {
      // The keys are not taken here. The first pass steps at once, then nothing moves for two BIOS
      // ticks, about a tenth of a second, so a tap gives one column. Noted at tick 1000, every
      // pass from 1002 on steps again.
      const uint32_t now = BiosTicks(m);
      bool step = false;
      if (!s.key_read.horizontal_noted) {
        s.key_read.horizontal_noted = true;
        s.key_read.horizontal_tick = now;
        step = true;
      } else if (now >= s.key_read.horizontal_tick + 2) {
        step = true;
      }
      if (step) {
        if (right) MoveColumn(s, true);
        if (left) MoveColumn(s, false);
      }
    }
  }
  if (!left && !right) s.key_read.horizontal_noted = false;
  if ((left || right) && ShiftHeld(s) && ShiftWrapKeys(s)) {
    ShowWrap(m, s);
  }
  WKey(m, s);
  // Comes last to pick up this pass's offset and W key; while DynamicWrap is on, it also overrides
  // a width set with the Shift keys.
  FollowDynamicWrap(s);
}

void VerticalKeys(Machine& m, ViewerState& s) {
  Motion& mo = s.motion;
  const bool down = Held(s, kScanDown), up = Held(s, kScanUp);
  if (down && !s.view.at_end) DownOrUp(m, s, true);
  if (up && !s.view.at_start) DownOrUp(m, s, false);
  if (!down && !up && !mo.glide) {
    if (s.settings.AutoStop) {
      // Runs on each pass after the release until v is 0.
      if (mo.v != 0) Brake(mo);
    } else if (mo.t != 0 && mo.t != (mo.t > 0 ? mo.speed : -mo.speed)) {
      // The arrow has been let go, so t falls back from top_speed to the set speed with its sign
      // kept, and the text goes on rolling.
      mo.t = static_cast<int8_t>(mo.t > 0 ? mo.speed : -mo.speed);
      mo.a = static_cast<int16_t>(mo.v > 0 ? -8 * mo.g : 8 * mo.g);
    }
    if (Held(s, kScanSpace) && mo.v != 0) Brake(mo);
  }

  for (const bool page_down : {true, false}) {
    const uint8_t key = page_down ? kScanPgDn : kScanPgUp;
    if (!Held(s, key)) continue;
    // Taken even at the end or start of the text, where the key does nothing more.
    Action(s, key);
    if (page_down ? s.view.at_end : s.view.at_start) continue;
    if (CtrlHeld(s) || s.settings.PageAccel == 0) {
      page_down ? PageDown(s) : PageUp(s);
    } else {
      StartPageGlide(s, !page_down);
    }
  }

  if (Held(s, kScanHome)) {
    Action(s, kScanHome);
    // Home first goes to the start and keeps the column; pressed again there, it resets the
    // column. Ctrl+Home resets only the column, wherever the text stands.
    if (CtrlHeld(s) || s.view.at_start) {
      s.view.hoffset = 0;
      RedrawAll(s);
    } else {
      ToStart(s);
    }
    StopMotion(mo);
    // Must be tested before the offset is cleared. RunFrame writes the row scan only when this
    // flag is set.
    if (s.layout.pixel_offset != 0) s.layout.preset_changed = true;
    s.layout.pixel_offset = 0;
  }
  if (Held(s, kScanEnd)) {
    Action(s, kScanEnd);
    if (!s.view.at_end) ToEnd(s);
    StopMotion(mo);
    if (s.layout.pixel_offset != 0) s.layout.preset_changed = true;
    s.layout.pixel_offset = 0;
  }
}

void SpeedKeys(ViewerState& s) {
  Motion& mo = s.motion;
  const bool faster = std::any_of(std::begin(kFasterKeys), std::end(kFasterKeys), [&](uint8_t k) { return Held(s, k); });
  if (faster && mo.speed < s.layout.char_height) {
    for (uint8_t k : kFasterKeys) Action(s, k);
    // Speed and divider form one scale. Going faster from speed 1, divider 2 passes divider 1 and
    // 0 before speed 2; going slower raises the divider only once speed is down to 1.
    if (mo.divider != 0) {
      --mo.divider;
    } else {
      ++mo.speed;
      WorkOutSpeed(s);
    }
    s.redraw.status = true;
  }
  const bool slower = std::any_of(std::begin(kSlowerKeys), std::end(kSlowerKeys), [&](uint8_t k) { return Held(s, k); });
  if (slower) {
    for (uint8_t k : kSlowerKeys) Action(s, k);
    if (mo.speed > 1) {
      --mo.speed;
      WorkOutSpeed(s);
    } else if (mo.divider < kMaxDivider) {
      ++mo.divider;
    }
    s.redraw.status = true;
  }
  if (AltHeld(s) || ShiftHeld(s)) return;
  // The digits' scan codes are consecutive, with 0 last and counting as 10. Ctrl+3 gives speed 1
  // with divider 5, Ctrl+0 divider 19. The lowest code held wins.
  for (uint8_t code = kScanOne; code <= kScanZero; ++code) {
    if (!Held(s, code)) continue;
    const int digit = code == kScanZero ? 10 : code - 1;
    if (CtrlHeld(s)) {
      mo.speed = 1;
      mo.divider = static_cast<uint8_t>(2 * digit - 1);
    } else {
      mo.speed = static_cast<uint8_t>(digit);
      WorkOutSpeed(s);
      mo.divider = 0;
    }
    s.redraw.status = true;
    break;
  }
}

void CommandKeys(Machine& m, ViewerState& s) {
  ModuleSettings& c = s.settings;
  if (Plain(s)) {
    if (Held(s, kScanF)) {
      Action(s, kScanF);
      MessageText t = "File: \"";
      t += s.file.own_name.View();
      t += '"';
      ShowMessage(m, s, t, kStatusMessage, static_cast<uint16_t>(4 * c.MsgDelay));
    }
    if (Held(s, kScanR)) {
      Action(s, kScanR);
      SetReaderMode(s, !s.motion.ReaderMode);
      Status(m, s, s.motion.ReaderMode ? "Reader's mode: ON" : "Reader's mode: OFF");
      s.redraw.status = true;
    }
    if (Held(s, kScanM)) {
      Action(s, kScanM);
      if (!s.msg.shown)
        RecallMessage(m, s, static_cast<uint16_t>(8 * c.MsgDelay));
      else
        CloseMessage(s);
    }
    if (Held(s, kScanDel)) {
      s.key_read.key_action = true;
      s.redraw.text = true;
      Status(m, s, "Searchblock cleared!");
    }
  }
  if (AltHeld(s)) {
    for (const AltToggle& t : kAltToggles) {
      // Each entry is tested on its own, so two keys held with Alt both act in one pass.
      if (!Held(s, t.key)) continue;
      Action(s, t.key);
      if (t.before) t.before(m, s);
      if (t.setting) c.*t.setting = !(c.*t.setting);
      if (t.after) t.after(m, s);
      if (t.setting && !t.on.empty()) Status(m, s, c.*t.setting ? t.on : t.off);
    }
  }
  if (CtrlHeld(s) && Held(s, kScanR)) {
    Action(s, kScanR);
    SetupScreen(m, s, true);
    Relayout(s);
  }
  // Works with any shift keys held, as it stands outside the Plain block. It only raises a flag;
  // the rest of the pass still runs.
  if (Held(s, kScanEsc)) {
    Action(s, kScanEsc);
    s.ending.end_requested = true;
  }
  // No button ends the viewer when MsEndBttn is 0: the state with none held is the usual one.
  if (s.mouse_use.in_use && c.MsEndBttn != 0 && MouseButtons(s) == c.MsEndBttn) s.ending.end_requested = true;
}

}  // namespace quirn::viewmod
