/*
 * Builds the program's parameter text from the switcher's own parameters. AppendCallerParams picks
 * those marked in PassedParams and copies them as they are or, when a memory prefix is set, puts
 * in the text that FetchMemoryParam reads at the address given behind the prefix. AppendCut keeps
 * each addition within the length limit.
 */
#include "switch/caller_params.hpp"

#include "common/string_helpers.hpp"
#include "platform/memory.hpp"
#include "switch/switch_numbers.hpp"

namespace quirn::switcher {

ShortString FetchMemoryParam(const Memory& memory, const MenuChoice& c, const ShortString& param) {
  ShortString result;
  const size_t skip = c.MemParamPrefix.Length();
  const auto number = ParseNumber(param.View().substr(skip < param.Length() ? skip : param.Length()));
  if (!number) return result;
  const FarPtr base = FarPtr::FromPacked(static_cast<uint32_t>(*number));
  // With an offset of 250, at most the five bytes at 250 to 254 are read.
  for (auto i = static_cast<uint16_t>(c.MemParamOffset); i < 255; ++i) {
    const uint8_t b = memory.Read8(base + i);
    if (b == 0) break;
    result.Append(static_cast<char>(b));
  }
  return result;
}

namespace {
void AppendCut(ShortString& text, std::string_view s) {
  // With 120 of 128 characters used, a text of ten loses its last two.
  const size_t room = text.Length() < kParameterTextMax ? kParameterTextMax - text.Length() : 0;
  text.Append(s.substr(0, room));
}
}  // namespace

void AppendCallerParams(const Memory& memory, MenuChoice& c, const std::vector<std::string>& params) {
  for (size_t i = 1; i <= params.size(); ++i) {
    const size_t number = i % 256;
    if (number >= c.PassedParams.size() || !c.PassedParams.test(number)) continue;
    const ShortString param(params[i - 1]);
    if (c.MemParamPrefix.Empty()) {
      AppendCut(c.ParameterText, param);
    } else {
      const ShortString head(param.View().substr(0, c.MemParamPrefix.Length()));
      // A parameter without the prefix adds no text, but its blank still follows.
      if (UpperCaseCopy(head) == c.MemParamPrefix) AppendCut(c.ParameterText, FetchMemoryParam(memory, c, param));
    }
    AppendCut(c.ParameterText, " ");
  }
}

}  // namespace quirn::switcher
