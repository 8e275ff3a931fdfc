/*
 * Tests the terminal display and the console key source against a pseudo-terminal, with the test
 * as the user at the master side. Typed bytes go in through Type and come back as recorded key and
 * mouse events; what the display writes is fed to a VtModel, whose cells and modes are then
 * compared. Shown hands over only the output since its last call, so a bare call discards what
 * came before. Many tests also compare the terminal mode with the one saved before anything was
 * opened, to see that it is given back.
 */
#include "platform/host/terminal_display.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "fake_host_input.hpp"
#include "platform/host/cp437.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "vt_model.hpp"

namespace quirn::host {
namespace {

// A pseudo-terminal: the display opens the slave side, the test is the user at the master.
struct Pty : ::testing::Test {
  test::PseudoTerminal pty;
  std::string slave = pty.SlavePath();
  // Saved while the fixture is built, before a test opens a display, and declared after pty
  // because it reads from it.
  termios initial = pty.Mode();
  void SetUp() override {
    // The full 80x25 screen fits this size, so no note about a small terminal gets in the way;
    // tests of other sizes set their own.
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(::ioctl(pty.Master(), TIOCSWINSZ, &ws), 0);
    ::setenv("COLORTERM", "truecolor", 1);
  }
  termios Mode() const { return pty.Mode(); }
  bool SameMode(const termios& a, const termios& b) const {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN];
  }
  // What the display has written so far.
  std::string Shown() { return pty.ShownSoFar(); }
  void Type(const std::string& bytes) { pty.Type(bytes); }
  std::string PollFor(Display& d, const std::string& want) {
    test::RecordingInput in;
    return test::PollUntil(d, in, want);
  }
};

TextScanout SmallScreen() {
  TextScanout t;
  t.columns = 80;
  t.rows = 25;
  t.cells.resize(80 * 25);
  // A grey ramp makes colours easy to predict: attribute 0x1F is foreground 15, 0xFFFFFF, on
  // background 1, 0x111111.
  for (int i = 0; i < 16; ++i) t.colours[i] = static_cast<uint32_t>(i * 0x111111);
  t.cells[0] = TextCell{0xC9, 0x1F};
  t.cells[1] = TextCell{'Q', 0x1F};
  return t;
}

TEST_F(Pty, TakesTheTerminalAndGivesItBackWhenDestroyed) {
  {
    // The display lives only in this block, so its destructor has run when the mode is compared
    // below.
    auto d = MakeTerminalDisplay(slave);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Name(), "terminal");
    const termios raw = Mode();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
    test::VtModel vt(80, 25);
    vt.Apply(Shown());
    EXPECT_TRUE(vt.alternate_screen());
    EXPECT_TRUE(vt.ModeSet("1006"));
    EXPECT_FALSE(vt.ModeSet("25"));
  }
  EXPECT_TRUE(SameMode(Mode(), initial));
  // The first model took the opening output, so this new one sees only what was written while the
  // display was destroyed.
  test::VtModel vt(80, 25);
  vt.Apply(Shown());
  EXPECT_FALSE(vt.alternate_screen());
  EXPECT_FALSE(vt.ModeSet("1000"));
  EXPECT_TRUE(vt.ModeSet("25"));
}

TEST_F(Pty, ReleaseGivesTheTerminalBackAndTheNextPresentTakesItAgain) {
  auto d = MakeTerminalDisplay(slave);
  ASSERT_TRUE(d);
  // One model follows the whole test, so the alternate screen it reports is the result of taking,
  // releasing and taking again.
  test::VtModel vt(80, 25);
  d->Present(Frame{}, SmallScreen());
  d->Release();
  vt.Apply(Shown());
  EXPECT_FALSE(vt.alternate_screen());
  EXPECT_TRUE(SameMode(Mode(), initial));
  d->Present(Frame{}, SmallScreen());
  vt.Apply(Shown());
  EXPECT_TRUE(vt.alternate_screen());
  EXPECT_EQ(vt.At(0, 0).ch, Cp437ToUnicode(0xC9)) << "drawn afresh";
  EXPECT_EQ(vt.At(0, 1).bg, 0x111111u);
}

TEST_F(Pty, MissingOrNonTerminalPathOpensNothing) {
  EXPECT_FALSE(MakeTerminalDisplay("/nonexistent/tty"));
  // This path opens, unlike the one above, but is no terminal, and that alone has to be enough to
  // refuse it.
  EXPECT_FALSE(MakeTerminalDisplay("/dev/null"));
  EXPECT_FALSE(MakeConsoleKeySource("/dev/null"));
}

TEST_F(Pty, PresentDrawsTheCellsWithTheirColours) {
  auto d = MakeTerminalDisplay(slave);
  ASSERT_TRUE(d);
  TextScanout t = SmallScreen();
  d->Present(Frame{}, t);
  test::VtModel vt(80, 25);
  vt.Apply(Shown());
  EXPECT_EQ(vt.At(0, 0).ch, U'\u2554');
  EXPECT_EQ(vt.At(0, 1).ch, U'Q');
  EXPECT_EQ(vt.At(0, 1).fg, 0xFFFFFFu);
  t.cells[2] = TextCell{'R', 0x1F};
  d->Present(Frame{}, t);
  // Clears the count left by the first frame. It has to come after that frame was applied and
  // before the second is, so that the 1 below proves only the changed cell was sent.
  vt.TakeGlyphCount();
  vt.Apply(Shown());
  EXPECT_EQ(vt.TakeGlyphCount(), 1);
  EXPECT_EQ(vt.At(0, 2).ch, U'R');
}

// In pseudo-terminals smaller than the screen (80x24, the usual default, and 60x20) the status
// row is on the terminal's last row, first with the note of the size the terminal should have,
// then, three seconds on, itself; a resize draws again at the next frame.
TEST_F(Pty, SmallTerminalsShowTheStatusRowOnTheirLastRow) {
  TextScanout t = SmallScreen();
  const std::string status = "Status line of the screen";
  // Cells are stored row by row, 80 to a row, so 24 * 80 is the start of the last of the 25 rows.
  for (size_t c = 0; c < status.size(); ++c) t.cells[24 * 80 + c] = TextCell{static_cast<uint8_t>(status[c]), 0x70};
  t.cells[23 * 80] = TextCell{'x', 0x07};  // a row the small terminals cut
  auto d = MakeTerminalDisplay(slave);
  ASSERT_TRUE(d);
  d->Present(Frame{}, t);
  Shown();
  for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{60, 20}}) {
    SCOPED_TRACE(testing::Message() << columns << "x" << rows);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(pty.Master(), TIOCSWINSZ, &ws), 0);
    // An empty model of the new size is enough, because the first frame after a resize draws
    // everything again.
    test::VtModel vt(columns, rows);
    d->Present(Frame{}, t);
    vt.Apply(Shown());
    auto row_text = [&](int r, size_t n) {
      std::u32string s;
      for (size_t c = 0; c < n; ++c) s += vt.At(r, static_cast<int>(c)).ch;
      return s;
    };
    const std::string note = "terminal " + std::to_string(columns) + "x" + std::to_string(rows) +
                             " is smaller than the 80x25 screen";
    EXPECT_EQ(row_text(rows - 1, note.size()), std::u32string(note.begin(), note.end()));
    EXPECT_EQ(vt.At(0, 1).ch, U'Q');
    for (int r = 0; r < rows; ++r) EXPECT_NE(vt.At(r, 0).ch, U'x') << r;
    const auto note_shown = std::chrono::steady_clock::now();
    // The same screen is presented for 3.1 seconds, just past the note's three, so that there are
    // frames in which the status row can replace the note.
    while (std::chrono::steady_clock::now() - note_shown < std::chrono::milliseconds(3100)) {
      ::usleep(20000);
      d->Present(Frame{}, t);
    }
    vt.Apply(Shown());
    EXPECT_EQ(row_text(rows - 1, status.size()), std::u32string(status.begin(), status.end()));
  }
}

TEST_F(Pty, KeysAndMouseReportsTypedAtTheTerminalArrive) {
  auto d = MakeTerminalDisplay(slave);
  ASSERT_TRUE(d);
  Type("\x1b[A");
  EXPECT_EQ(PollFor(*d, "E0 C8"), "E0 48 E0 C8");
  d->Present(Frame{}, SmallScreen());
  // In these reports 35 is motion without a button and 0 is a press, here at column 3, row 2.
  Type("\x1b[<35;30;12M\x1b[<0;3;2M");
  EXPECT_EQ(PollFor(*d, "button 0 down"), "button 0 down") << "passing over and pressing move nothing";
  // The drag goes from column 3, row 2 to column 5, row 3: 2 columns of 8 and 1 row of 16 make the
  // motion 16,16. The closing small m marks a release.
  Type("\x1b[<32;5;3M\x1b[<0;5;3m");
  EXPECT_EQ(PollFor(*d, "button 0 up"), "motion 16,16 button 0 up") << "the drag does";
  Type("\x1b[<65;5;3M\x1b[<64;5;3M");
  EXPECT_EQ(PollFor(*d, "E0 C8"), "E0 50 E0 D0 E0 48 E0 C8") << "the wheel taps Down, then Up";
  Type("\x1b");
  EXPECT_EQ(PollFor(*d, "81"), "01 81") << "Esc alone, after the wait for more";
}

TEST_F(Pty, TerminalThatAnswersTheKittyQueryReportsReleases) {
  auto d = MakeTerminalDisplay(slave);
  ASSERT_TRUE(d);
  test::VtModel vt(80, 25);
  EXPECT_NE(Shown().find("\x1b[?u"), std::string::npos) << "asked";
  Type("\x1b[?0u");
  test::RecordingInput in;
  d->Poll(in);
  // The answer is acted on during a Poll and the push has to travel back through the pty, so this
  // waits for it, for about a second at least before giving up.
  for (int i = 0; i < 1000 && vt.kitty_pushed() == 0; ++i) {
    ::usleep(1000);
    d->Poll(in);
    vt.Apply(Shown());
  }
  EXPECT_EQ(vt.kitty_pushed(), 1);
  // 106 is the letter j; without an event type the report is a press, and the :3 in the later one
  // marks the release.
  Type("\x1b[106u");
  EXPECT_EQ(PollFor(*d, "24"), "24");
  // Longer than a tap is held where releases are made up: nothing comes without the terminal.
  for (int i = 0; i < 250; ++i) {
    d->Poll(in);
    ::usleep(1000);
  }
  EXPECT_EQ(in.Take(), "");
  Type("\x1b[106;1:3u");
  EXPECT_EQ(PollFor(*d, "A4"), "A4") << "released when the terminal says, not before";
  d.reset();
  vt.Apply(Shown());
  EXPECT_EQ(vt.kitty_pushed(), 0) << "popped when given back";
  EXPECT_FALSE(vt.alternate_screen());
}

// A child opens the display on the pty and is ended by a signal: the terminal is given back.
TEST_F(Pty, TerminalIsGivenBackWhenASignalEndsTheProcess) {
  std::vector<int> signals{SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT};
#ifndef __SANITIZE_ADDRESS__
  signals.push_back(SIGSEGV);  // the address sanitizer reports faults itself and exits
#endif
  for (const int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    Shown();
    // The child writes to ready once it holds the terminal, so the signal cannot come too early.
    // It then waits on go, which the parent writes only for the fault case; the other signals end
    // it while it waits.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);  // the default actions of some of them dump core
      auto d = MakeTerminalDisplay(slave);
      // The codes 3, 4 and 5 tell where a child went astray: exit code 3 shows as status 768 in
      // the message below. _exit keeps the child from running the parent's test cleanup.
      if (!d) _exit(3);
      d->Present(Frame{}, SmallScreen());
      char c = 0;
      if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(4);
      if (sig == SIGSEGV) {
        // Volatile keeps the compiler from dropping the store through the null pointer.
        volatile int* nowhere = nullptr;
        *nowhere = 1;  // a real fault: the handler returns to it, and it faults again
      }
      ::pause();
      _exit(5);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(Mode().c_lflag & ECHO, 0u) << "the child has the terminal";
    if (sig == SIGSEGV)
      ASSERT_EQ(::write(go[1], "g", 1), 1);
    else
      ::kill(child, sig);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig) << "raised again with its default action";
    EXPECT_TRUE(SameMode(Mode(), initial));
    test::VtModel vt(80, 25);
    vt.Apply(Shown());
    EXPECT_FALSE(vt.alternate_screen());
    EXPECT_TRUE(vt.ModeSet("25"));
  }
}

TEST_F(Pty, ConsoleKeySourceChangesTheModeOnlyOncePolledAndGivesItBack) {
  auto d = MakeConsoleKeySource(slave);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Name(), "console");
  EXPECT_TRUE(SameMode(Mode(), initial)) << "not before a key is wanted";
  test::RecordingInput none;
  d->Poll(none);  // keys typed before it would be echoed by the terminal's own mode
  Type("x");
  EXPECT_EQ(PollFor(*d, "AD"), "2D AD");
  EXPECT_EQ(Mode().c_lflag & (ECHO | ICANON), 0u);
  // Release does not end the source: the next Poll takes the mode again, and the Page Down typed
  // after it arrives as before.
  d->Release();
  EXPECT_TRUE(SameMode(Mode(), initial));
  d->Poll(none);
  Type("\x1b[6~");
  EXPECT_EQ(PollFor(*d, "E0 D1"), "E0 51 E0 D1");
  d.reset();
  EXPECT_TRUE(SameMode(Mode(), initial));
  EXPECT_EQ(Shown(), "") << "nothing drawn";
}

TEST_F(Pty, ConsoleKeySourceClearsTheTerminalWhenTheScreenIsCleared) {
  auto d = MakeConsoleKeySource(slave);
  ASSERT_TRUE(d);
  TextScanout t = SmallScreen();
  for (TextCell& c : t.cells) c = TextCell{0x20, 0x07};  // blank from the mode set on
  // 80 * 25 cells of 2 bytes make 4000, one full write of the screen. A clear is recognised by
  // this counter having moved while all cells are blank; neither alone is enough.
  t.buffer_writes = 4000;
  d->Present(Frame{}, t);
  d->Present(Frame{}, t);
  EXPECT_EQ(Shown(), "") << "a screen that was blank already";
  t.buffer_writes += 4000;  // blanks written over it: cleared
  d->Present(Frame{}, t);
  EXPECT_EQ(Shown(), "\x1b[H\x1b[2J");
  d->Present(Frame{}, t);
  EXPECT_EQ(Shown(), "") << "once";
  t.cells[5] = TextCell{'x', 0x07};
  t.buffer_writes += 2;
  d->Present(Frame{}, t);
  EXPECT_EQ(Shown(), "") << "written, but not blank";
  t.cells[5] = TextCell{0x20, 0x07};
  t.buffer_writes += 2;
  d->Present(Frame{}, t);
  EXPECT_EQ(Shown(), "\x1b[H\x1b[2J") << "again";
}

TEST_F(Pty, SpeakerRingsTheBellOnceWhenItStarts) {
  auto d = MakeTerminalDisplay(slave);
  ASSERT_TRUE(d);
  // Discards the output of opening the display, so that only the bells are compared.
  Shown();
  d->Tone(880);
  d->Tone(880);
  d->Tone(0);
  // The bell rings on going from silence to sound: the first 880 rings, the second does not, 0
  // ends the sound, and 440 rings again, two in all.
  d->Tone(440);
  EXPECT_EQ(Shown(), "\a\a");
}

}  // namespace
}  // namespace quirn::host
