// The display that shows nothing: frames and tones go nowhere and no host event comes in.
#include "platform/host/display.hpp"

namespace quirn::host {

namespace {
class HeadlessDisplay final : public Display {
 public:
  std::string Name() const override { return "headless"; }
  void Present(const Frame&, const TextScanout&) override {}
  bool WantsFrame() const override { return false; }
  void Poll(HostInput&) override {}
  void Tone(double) override {}
};
}  // namespace

std::unique_ptr<Display> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

}  // namespace quirn::host
