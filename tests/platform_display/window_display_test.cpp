#include "platform/window/window_display.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_host_input.hpp"
#include "platform/machine.hpp"
#include "platform/host/wheel_keys.hpp"
#include "virtual_x.hpp"

namespace quirn::host {
namespace {

constexpr const char* kTitle = "window display test";

struct WindowTest : ::testing::Test {
  static inline std::unique_ptr<test::VirtualX> x;
  static void SetUpTestSuite() {
    if (!test::VirtualX::Available()) return;
    x = std::make_unique<test::VirtualX>();
    ::setenv("DISPLAY", x->display().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  static void TearDownTestSuite() { x.reset(); }

  std::unique_ptr<test::XUser> user;
  std::unique_ptr<Display> d;
  test::RecordingInput in;
  unsigned long w = 0;
  test::WindowPlace place;

  void SetUp() override {
    if (!test::VirtualX::Available()) GTEST_SKIP() << "no Xvfb to give the window a screen";
    ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
    user = std::make_unique<test::XUser>(x->display());
    ASSERT_TRUE(user->connected());
    d = MakeWindowDisplay(kTitle);
    ASSERT_TRUE(d);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!w && std::chrono::steady_clock::now() < give_up) {
      d->Poll(in);
      user->Sync();
      w = user->FindWindow(kTitle);
    }
    ASSERT_NE(w, 0u) << "no window titled " << kTitle;
    place = user->Place(w);
  }

  std::string PollUntil(const std::string& want) { return test::PollUntil(*d, in, want); }
  void Tap(const std::string& key) {
    user->Key(key, true);
    user->Key(key, false);
  }
};

Frame Halves(uint32_t left, uint32_t right) {
  Frame f;
  f.width = 720;
  f.height = 400;
  f.pixels.resize(720 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) f.pixels[static_cast<size_t>(y * 720 + x)] = x < 360 ? left : right;
  return f;
}

TextScanout Text80x25() {
  TextScanout t;
  t.columns = 80;
  t.rows = 25;
  t.cells.resize(80 * 25);
  return t;
}

TEST_F(WindowTest, PresentedFramesAreShownScaledInTheWindow) {
  EXPECT_EQ(d->Name(), "window");
  EXPECT_TRUE(d->WantsFrame());
  EXPECT_EQ(place.width * 3, place.height * 4) << "the picture of a VGA monitor, 4:3";
  for (const auto& [l, r] : {std::pair{0xAA0000u, 0x0000AAu}, std::pair{0x55FF55u, 0xFFFF55u}}) {
    uint32_t left = 0, right = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      d->Present(Halves(l, r), Text80x25());
      ::usleep(10000);
      d->Poll(in);
      user->Sync();
      left = user->PixelAt(w, place.width / 4, place.height / 2);
      right = user->PixelAt(w, place.width * 3 / 4, place.height / 2);
    } while ((left != l || right != r) && std::chrono::steady_clock::now() < give_up);
    EXPECT_EQ(left, l);
    EXPECT_EQ(right, r);
  }
}

// Scaled to the window's height, lines keep their colours and the line where two colours meet
// shows a mix of both (the linear scaling the window does itself on a renderer that draws on
// the processor, as SDL's does on a graphics processor).
TEST_F(WindowTest, LinesAreScaledLinearlyToThePicturesHeight) {
  Frame f = Halves(0, 0);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) f.pixels[static_cast<size_t>(y * 720 + x)] = y < 200 ? 0xFF0000u : 0x0000FFu;
  auto& window = static_cast<WindowDisplay&>(*d);
  const SDL_Rect r = window.PictureRect();
  uint32_t top = 0, bottom = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    d->Present(f, Text80x25());
    ::usleep(10000);
    d->Poll(in);
    user->Sync();
    top = user->PixelAt(w, r.x + r.w / 2, r.y + r.h / 4);
    bottom = user->PixelAt(w, r.x + r.w / 2, r.y + r.h * 3 / 4);
  } while ((top != 0xFF0000u || bottom != 0x0000FFu) && std::chrono::steady_clock::now() < give_up);
  EXPECT_EQ(top, 0xFF0000u);
  EXPECT_EQ(bottom, 0x0000FFu);
  int mixed = 0;
  for (int y = r.y + r.h / 2 - 3; y <= r.y + r.h / 2 + 3; ++y) {
    const uint32_t p = user->PixelAt(w, r.x + r.w / 2, y);
    const uint32_t red = p >> 16, blue = p & 0xFF;
    EXPECT_NEAR(static_cast<int>(red + blue), 255, 1) << "line " << y << " " << std::hex << p;  // a blend
    EXPECT_EQ(p & 0x00FF00u, 0u) << "no green";
    if (red != 0 && red != 255) ++mixed;
  }
  EXPECT_GE(mixed, 1) << "the meeting lines are blended";
}

TEST_F(WindowTest, KeysArriveAsMakeAndBreakCodes) {
  // No window manager: the window under the pointer has the keys.
  user->PointerTo(place.x + place.width / 4, place.y + place.height / 2);
  Tap("a");
  EXPECT_EQ(PollUntil("9E"), "1E 9E");
  Tap("Up");
  Tap("Control_R");
  Tap("KP_Enter");
  EXPECT_EQ(PollUntil("E0 9C"), "E0 48 E0 C8 E0 1D E0 9D E0 1C E0 9C");
  // Alt+Enter toggles full screen and is not the program's Enter.
  user->Key("Alt_L", true);
  Tap("Return");
  user->Key("Alt_L", false);
  const std::string alt = PollUntil("B8");
  EXPECT_EQ(alt.substr(0, 5), "38 B8") << alt;  // motion may follow: the window changed size
  EXPECT_EQ(alt.find("1C"), std::string::npos) << alt;
}

// A key pressed and let go at once (synthetic input) stays down for a few frames, or a program
// that looks at its keys once a frame would miss it: its break comes in a later poll.
TEST_F(WindowTest, TapIsHeldDownPastTheFrame) {
  user->PointerTo(place.x + place.width / 3, place.y + place.height / 3);
  Tap("Escape");
  user->Sync();
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.find("01") == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    d->Poll(in);
    got += in.Take() + " ";
    ::usleep(500);
  }
  EXPECT_NE(got.find("01"), std::string::npos) << got;
  EXPECT_EQ(got.find("81"), std::string::npos) << "the break came with the make: " << got;
  EXPECT_NE(PollUntil("81").find("81"), std::string::npos);
}

// `events` with each run of motions summed into one: the pointer's way to a place (and where it
// was before the window opened) may take any number of steps.
std::string MergedMotion(const std::string& events) {
  std::istringstream in(events);
  std::string out, word;
  int dx = 0, dy = 0;
  bool moving = false;
  auto flush = [&] {
    if (moving) out += (out.empty() ? "" : " ") + std::string("motion ") + std::to_string(dx) + "," + std::to_string(dy);
    moving = false;
    dx = dy = 0;
  };
  while (in >> word) {
    if (word == "motion") {
      int x = 0, y = 0;
      char comma = 0;
      in >> x >> comma >> y;
      dx += x;
      dy += y;
      moving = true;
      continue;
    }
    flush();
    out += (out.empty() ? "" : " ") + word;
  }
  flush();
  return out;
}

// What arrives within `millis` of polling.
std::string PollFor(Display& d, test::RecordingInput& in, int millis) {
  std::string all;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
  while (std::chrono::steady_clock::now() < end) {
    d.Poll(in);
    const std::string got = in.Take();
    if (!got.empty()) all += (all.empty() ? "" : " ") + got;
    ::usleep(500);
  }
  return all;
}

// The user at the virtual X server through xdotool, as a test by hand would do it.
bool Xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

// The pointer reaches the mouse driver only once a click has captured it: passing over the
// window moves nothing, the capturing click is not the program's, then motion arrives as a
// mouse's (8 mickeys per 8 driver pixels across, 16 down; the picture is 640 x 200 of them) and
// the buttons with it. Ctrl+F10 gives the pointer back (its F10 is not the program's), and so
// does the window losing the focus. The title says which.
TEST_F(WindowTest, AClickCapturesThePointerAndCtrlF10ReleasesIt) {
  if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool to play the user";
  auto& window = static_cast<WindowDisplay&>(*d);
  const std::string middle = std::to_string(place.x + place.width / 2) + " " + std::to_string(place.y + place.height / 2);
  ASSERT_TRUE(Xdotool("mousemove " + middle));
  for (const char* to : {"mousemove_relative 100 60", "mousemove_relative -- -300 120", "mousemove_relative 10 10"})
    ASSERT_TRUE(Xdotool(to));
  EXPECT_EQ(PollFor(*d, in, 200), "") << "a pointer passing over the window moves nothing";
  EXPECT_EQ(user->Title(w), std::string(kTitle) + " - click to capture the mouse");

  ASSERT_TRUE(Xdotool("click 1"));
  EXPECT_EQ(PollFor(*d, in, 200), "") << "the capturing click is not the program's";
  EXPECT_TRUE(window.Captured());
  EXPECT_EQ(user->Title(w), std::string(kTitle) + " - Ctrl+F10 releases the mouse");

  const SDL_Rect r = window.PictureRect();
  ASSERT_TRUE(Xdotool("mousemove_relative 90 0"));
  ASSERT_TRUE(Xdotool("mousemove_relative 0 54"));
  EXPECT_EQ(MergedMotion(PollFor(*d, in, 200)),
            "motion " + std::to_string(90 * 640 / r.w) + "," + std::to_string(54 * 400 / r.h));
  ASSERT_TRUE(Xdotool("click 3"));
  EXPECT_EQ(PollUntil("button 1 up"), "button 1 down button 1 up");

  ASSERT_TRUE(Xdotool("key ctrl+F10"));
  EXPECT_EQ(PollFor(*d, in, 200), "1D 9D") << "Ctrl is the program's, F10 not";
  EXPECT_FALSE(window.Captured());
  EXPECT_EQ(user->Title(w), std::string(kTitle) + " - click to capture the mouse");
  ASSERT_TRUE(Xdotool("mousemove_relative -- -40 -40"));
  ASSERT_TRUE(Xdotool("click 1"));
  EXPECT_EQ(PollFor(*d, in, 200), "") << "captured again, by the click";
  ASSERT_TRUE(window.Captured());

  // A button held when the window loses the focus is let go.
  ASSERT_TRUE(Xdotool("mousedown 1"));
  EXPECT_EQ(PollUntil("button 0 down"), "button 0 down");
  user->FocusElsewhere();
  EXPECT_EQ(PollUntil("button 0 up"), "button 0 up");
  EXPECT_FALSE(window.Captured());
  ASSERT_TRUE(Xdotool("mouseup 1"));
  EXPECT_EQ(PollFor(*d, in, 100), "");
}

// A program that does not follow the mouse (it never reads the driver) keeps the pointer free:
// a click captures nothing and the title gives no hint.
TEST_F(WindowTest, AProgramThatDoesNotFollowTheMouseIsNotCaptured) {
  if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool to play the user";
  test::RecordingInput no_mouse;
  no_mouse.mouse_followed = false;
  user->PointerTo(place.x + place.width / 2, place.y + place.height / 2);
  ASSERT_TRUE(Xdotool("click 1"));
  EXPECT_EQ(PollFor(*d, no_mouse, 200), "");
  EXPECT_FALSE(static_cast<WindowDisplay&>(*d).Captured());
  EXPECT_EQ(user->Title(w), kTitle);
}

// A notch of the wheel is a tap of Up (away from the user) or Down, held for a tenth of a
// second, captured or not.
TEST_F(WindowTest, WheelNotchesAreTapsOfUpAndDown) {
  if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool to play the user";
  user->PointerTo(place.x + place.width / 2, place.y + place.height / 2);
  ASSERT_TRUE(Xdotool("click 5"));
  const auto pressed = std::chrono::steady_clock::now();
  EXPECT_EQ(PollUntil("E0 50"), "E0 50");
  EXPECT_EQ(PollUntil("E0 D0"), "E0 D0");
  // The hold is counted on a clock of whole milliseconds, so it may end up to one short.
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(kWheelTapMillis - 1));
  ASSERT_TRUE(Xdotool("click --repeat 2 --delay 1 4"));
  EXPECT_EQ(PollUntil("E0 C8 E0 48 E0 C8"), "E0 48 E0 C8 E0 48 E0 C8");
}

// Frames are put on the screen only when their picture changes: the same frame again, of the
// same version or of a new one, presents nothing.
TEST_F(WindowTest, AFrameIsPresentedOnlyWhenItsPictureChanges) {
  auto& window = static_cast<WindowDisplay&>(*d);
  Frame f = Halves(0x112233, 0x445566);
  f.version = 1;
  auto present = [&](const Frame& frame) {
    const uint64_t before = window.PresentCount();
    d->Present(frame, Text80x25());
    ::usleep(6000);  // past the shortest time between two draws
    d->Poll(in);
    return window.PresentCount() - before;
  };
  EXPECT_EQ(present(f), 1u);
  EXPECT_EQ(present(f), 0u) << "the same version";
  f.version = 2;
  EXPECT_EQ(present(f), 0u) << "a new version of the same picture";
  f.pixels[400 * 720 - 1] = 0xFFFFFF;
  f.version = 3;
  EXPECT_EQ(present(f), 1u);
  EXPECT_EQ(present(f), 0u);
  f.version = 0;  // uncounted frames are compared
  f.pixels[0] = 0xFFFFFF;
  EXPECT_EQ(present(f), 1u);
  EXPECT_EQ(present(f), 0u);
}

// The machine with the window at rest puts no picture on the screen after the first; a cell
// written puts one more there (the presents counted at the window's renderer).
TEST_F(WindowTest, AMachineAtRestPresentsNothingUntilTheScreenChanges) {
  d.reset();  // the machine opens a window of its own
  MachineOptions o;
  o.settings.Set("CLOCK", "virtual");
  o.full_screen = true;
  StringOutputSink out;
  o.console = &out;
  WindowDisplay* window = nullptr;
  o.display = [&window] {
    auto w = WindowDisplay::Open("machine window test");
    window = w.get();
    return std::unique_ptr<Display>(std::move(w));
  };
  Machine m(std::move(o));
  ASSERT_TRUE(m.Start());
  ASSERT_TRUE(window);
  m.OutWord(0x3D4, 0x200A);  // the cursor off: nothing blinks
  auto presents_over = [&](uint64_t micros) {
    const uint64_t before = window->PresentCount();
    // Real milliseconds pass too, so that no draw waits behind the shortest time between two.
    for (uint64_t t = 0; t < micros; t += 10000) {
      m.WaitMicros(10000);
      ::usleep(1000);
    }
    return window->PresentCount() - before;
  };
  presents_over(300000);  // the window shown and exposed
  EXPECT_EQ(presents_over(1000000), 0u) << "70 frames of a screen at rest";
  m.memory.Write8(FarPtr{0xB800, 0}, 'Q');
  EXPECT_EQ(presents_over(200000), 1u);
  EXPECT_EQ(presents_over(500000), 0u);
}

TEST_F(WindowTest, ClosingTheWindowIsAskedOfTheProgram) {
  user->AskToClose(w);
  EXPECT_NE(PollUntil("close").find("close"), std::string::npos);
}

// Sets the environment variables for the scope of the object (nullptr: unset) and puts them
// back; the same with the standard error, whose writes meanwhile are kept.
class QuietProbe {
 public:
  QuietProbe(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      const char* had = std::getenv(name);
      saved_.emplace_back(name, had ? std::optional<std::string>(had) : std::nullopt);
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    std::fflush(stderr);
    kept_ = std::tmpfile();
    saved_stderr_ = ::dup(2);
    ::dup2(::fileno(kept_), 2);
  }
  ~QuietProbe() {
    Restore();
    std::fclose(kept_);
  }
  // What was written to the standard error so far.
  std::string Written() {
    Restore();
    std::string s;
    std::rewind(kept_);
    for (int c; (c = std::fgetc(kept_)) != EOF;) s += static_cast<char>(c);
    return s;
  }

 private:
  void Restore() {
    if (saved_stderr_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_stderr_, 2);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
    for (const auto& [name, value] : saved_) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::FILE* kept_ = nullptr;
  int saved_stderr_ = -1;
};

// Without a graphical session the probe opens nothing and says nothing on the user's terminal.
TEST(WindowDisplayWithoutScreen, OpensNothingAndStaysSilent) {
  for (const char* display : {static_cast<const char*>(nullptr), ":9999"}) {
    SCOPED_TRACE(display ? display : "no DISPLAY");
    QuietProbe probe{{"DISPLAY", display}, {"WAYLAND_DISPLAY", nullptr}, {"XDG_RUNTIME_DIR", nullptr},
                     {"SDL_VIDEODRIVER", nullptr}};
    EXPECT_FALSE(MakeWindowDisplay(kTitle));
    EXPECT_EQ(probe.Written(), "");
  }
}

}  // namespace
}  // namespace quirn::host
