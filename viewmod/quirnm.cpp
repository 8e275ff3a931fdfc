/*
 * Runs the viewer from start-up to its exit code. StartViewer saves the video state, reads the
 * settings from the module's tail, sets up mouse and screen and loads the text behind a message
 * window; QuirnMMain then hands over to RunViewer unless start-up already gave a code. Everything
 * shares the one ViewerState, and the order of the start-up steps matters because later ones use
 * fields set by earlier ones.
 */
#include "viewmod/quirnm.hpp"

#include "platform/bios/bios_data_area.hpp"
#include "viewmod/frame_step.hpp"
#include "viewmod/keyboard_handler.hpp"
#include "viewmod/main_loop.hpp"
#include "viewmod/message_window.hpp"
#include "viewmod/module_loading.hpp"
#include "viewmod/motion.hpp"
#include "viewmod/mouse.hpp"
#include "viewmod/pc.hpp"
#include "viewmod/screen_setup.hpp"
#include "viewmod/service_calls.hpp"
#include "viewmod/shut_down.hpp"
#include "viewmod/text_display.hpp"

namespace quirn::viewmod {

namespace {

constexpr int kNoVga = 7;
constexpr int kCorrupted = 8;

// The VGA's answer to the video-state size request, and the whole state saved.
bool SaveVideoState(Machine& m, ViewerState& s) {
  Registers r;
  r.ax = 0x1C00;
  r.cx = 0x00FF;
  if (!pc::Interrupt(m, 0x10, r) || r.al() != 0x1C) return false;
  const auto paragraphs = static_cast<uint16_t>(r.bx * 4u);  // 64-byte blocks
  s.video_state_segment = pc::BufferSegment(m, paragraphs, 0);
  // Cleared because the size request has left its answers in the registers.
  r = Registers{};
  r.ax = 0x1C01;
  r.cx = 0x00FF;
  r.es = s.video_state_segment;
  r.bx = 0;
  pc::Interrupt(m, 0x10, r);
  return true;
}

void SetUpViewing(ViewerState& s) {
  const ModuleSettings& c = s.settings;
  Motion& mo = s.motion;
  mo.speed = static_cast<uint8_t>(c.Speed);
  mo.divider = s.SpeedDivider;
  if (c.WrapEnabled || c.WrapAtWords) {
    s.view.WrapWidth = s.layout.columns;
    s.view.word_wrap = c.WrapAtWords != 0;
  } else {
    s.view.WrapWidth = kNoWrap;
    s.view.word_wrap = false;
  }
  s.layout.posbar_on = c.PosBarLen != 0;
  s.layout.posbar_len = c.PosBarLen;
}

bool KeyOrButtonDown(const ViewerState& s) { return s.keys.key_is_down || MouseButtons(s) != 0; }

}  // namespace

std::optional<int> StartViewer(Machine& m, ViewerState& s) {
  ProbeMouse(m, s);
  ReadTextPalette(m, s.palette);
  if (!SaveVideoState(m, s)) {
    pc::WriteLn(m, "Error: Need VGA-card to run!\x07");
    return kNoVga;
  }
  s.layout.char_height = pc::Read16(m, bda::At(bda::kCharacterHeight));
  if (!ReadModuleTail(m, s)) {
    pc::WriteLn(m, "Error: EXE/Data corrupted!");
    return kCorrupted;
  }
  LoadModuleConfig(m, s);

  // The geometry comes first because SetUpViewing takes the wrap width from the columns.
  // InstallMouse precedes SetupScreen so that in_use is set when the ranges go to the driver.
  TakeGeometry(m, s, false);
  SetUpViewing(s);
  InstallMouse(m, s);
  FillScreen(m, s);
  SetupScreen(m, s, false);
  // Needs the speed and divider from SetUpViewing.
  WorkOutSpeed(s);

  // The window opens over a few frames; the decoding takes less than one.
  ShowMessage(m, s, "Loading/decrunching text...", kLoadingMessage, 0);
  do RunFrame(m, s);
  while (s.msg.current_height != s.msg.target_height || s.msg.target_height != s.msg.wanted_height);

  // Registered before the keyboard routine goes in and the load begins, so a stop in either still
  // runs ShutDown.
  pc::AddExitProc(m, [](Machine& mm, void* state) { ShutDown(mm, *static_cast<ViewerState*>(state)); }, &s);
  InstallKeyboardHandler(m, s);
  SetKeyboardLamps(m, s);

  if (!LoadText(m, s)) {
    ShowMessage(m, s, "Error loading/decrunching text!", kErrorMessage, 0);
    Bell(m);
    // Waits first for all keys and buttons to be up, so that one still held does not dismiss the
    // error unseen, then for a new press.
    do RunFrame(m, s);
    while (KeyOrButtonDown(s));
    do RunFrame(m, s);
    while (!KeyOrButtonDown(s));
    s.ending.normal_end = true;
    return 0;
  }

  CloseMessage(s);
  ToStart(s);
  PlaceMouseForViewing(m, s);
  return std::nullopt;
}

int QuirnMMain(Machine& m, ViewerState& s) {
  if (const auto code = StartViewer(m, s)) return *code;
  RunViewer(m, s);
  s.ending.normal_end = true;
  return 0;
}

}  // namespace quirn::viewmod
