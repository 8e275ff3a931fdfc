#pragma once
// Compiles a configuration text held in memory with every option of the program registered.
#include <cstring>
#include <string>

#include "cfgcomp/config_reader.hpp"
#include "cfgcomp/parse_config_text.hpp"
#include "cfgcomp/quirncfg.hpp"
#include "cfgcomp/text_input.hpp"

namespace quirn::cfgcomp::test {

// Hands the text out in pieces of `chunk` bytes, so line ends fall across refills.
inline TextInput::Fill MemoryFill(const std::string& text, size_t& pos) {
  return [&text, &pos](uint8_t* buf, uint32_t count) {
    const size_t n = std::min<size_t>(count, text.size() - pos);
    std::memcpy(buf, text.data() + pos, n);
    pos += n;
    return static_cast<uint32_t>(n);
  };
}

class TextRun {
 public:
  explicit TextRun(std::string text, uint32_t chunk = 7)
      : text_(std::move(text)), input_(MemoryFill(text_, pos_), chunk), reader_(input_) {
    RegisterOptions(config);
    ParseSections(reader_, config.OptionList);
    DisposeOptions(config.OptionList);
  }
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  const ConfigReader& reader() const { return reader_; }
  uint8_t Byte(size_t offset) const { return config.record.Get8(offset); }
  uint16_t Word(size_t offset) const { return config.record.Get16(offset); }
  std::string Bytes(size_t offset, size_t n) const {
    return std::string(reinterpret_cast<const char*>(config.record.Bytes().data() + offset), n);
  }

  Configuration config;

 private:
  std::string text_;
  size_t pos_ = 0;
  TextInput input_;
  ConfigReader reader_;
};

}  // namespace quirn::cfgcomp::test
