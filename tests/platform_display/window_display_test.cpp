#include "platform/host/window_display.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "fake_host_input.hpp"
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

TEST_F(WindowTest, KeysArriveAsMakeAndBreakCodes) {
  // No window manager: the window under the pointer has the keys.
  user->PointerTo(place.x + place.width / 2, place.y + place.height / 2);
  PollUntil("at 320,100");
  in.Take();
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
  EXPECT_EQ(PollUntil("B8"), "38 B8");
}

TEST_F(WindowTest, PointerAndButtonsArriveInTheDriversCoordinates) {
  user->PointerTo(place.x + place.width * 3 / 4, place.y + place.height / 4);
  user->Button(1, true);
  user->Button(1, false);
  user->Button(3, true);
  user->Button(3, false);
  const std::string got = PollUntil("button 1 up");
  EXPECT_NE(got.find("at 480,50 button 0 down at 480,50 button 0 up at 480,50 button 1 down"), std::string::npos)
      << got;
  user->PointerTo(place.x, place.y + place.height - 1);
  EXPECT_NE(PollUntil("at 0,199").find("at 0,199"), std::string::npos);
}

TEST_F(WindowTest, ClosingTheWindowIsAskedOfTheProgram) {
  user->AskToClose(w);
  EXPECT_NE(PollUntil("close").find("close"), std::string::npos);
}

TEST(WindowDisplayWithoutScreen, OpensNothing) {
  const char* had = std::getenv("DISPLAY");
  const std::string saved = had ? had : "";
  ::setenv("DISPLAY", ":9999", 1);
  EXPECT_FALSE(MakeWindowDisplay(kTitle));
  if (had)
    ::setenv("DISPLAY", saved.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

}  // namespace
}  // namespace quirn::host
