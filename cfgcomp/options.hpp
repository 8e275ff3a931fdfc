#pragma once
// The option objects: one per section name of the configuration text. Each reads its own value
// with the reader and stores it at its target. They form the singly linked OptionList, newest
// first, and are disposed of through Done once the text has been read.
#include <cstdint>
#include <forward_list>

#include "cfgcomp/char_set.hpp"
#include "cfgcomp/config_reader.hpp"
#include "common/short_string.hpp"

namespace quirn::cfgcomp {

class ConfigRecord;

class Option {
 public:
  Option(const Option&) = delete;
  Option& operator=(const Option&) = delete;

  virtual void Parse(ConfigReader& reader) = 0;
  // Disposes of the object.
  virtual void Done() { delete this; }

  ShortString Name;  // upper-cased
  Option* Next;
  uint8_t* Target;

 protected:
  Option(const ShortString& name, uint8_t* target, Option* next);
  virtual ~Option() = default;
};

class BoolOption : public Option {
 public:
  BoolOption(const ShortString& name, uint8_t* target, Option* next) : Option(name, target, next) {}
  void Parse(ConfigReader& reader) override;
};

class NumberOption : public Option {
 public:
  NumberOption(const ShortString& name, uint8_t* target, uint8_t width, Option* next)
      : Option(name, target, next), Width(width) {}
  void Parse(ConfigReader& reader) override;

  uint8_t Width;  // bytes stored, low byte first
};

class NumberListOption : public Option {
 public:
  NumberListOption(const ShortString& name, uint8_t* target, uint8_t count, Option* next)
      : Option(name, target, next), Count(count) {}
  void Parse(ConfigReader& reader) override;

  uint8_t Count;  // one byte stored per value
};

class ChoiceOption : public Option {
 public:
  ChoiceOption(const ShortString& name, uint8_t* target, const ShortString* choices, uint8_t width,
               Option* next)
      : Option(name, target, next), Choices(choices), Width(width) {}
  void Parse(ConfigReader& reader) override;

  const ShortString* Choices;
  uint8_t Width;
};

class StringOption : public Option {
 public:
  StringOption(const ShortString& name, uint8_t* target, const CharSet& terminators, uint8_t max_len,
               bool up_case, Option* next)
      : Option(name, target, next), MaxLen(max_len), UpCase(up_case), Terminators(terminators) {}
  void Parse(ConfigReader& reader) override;

  uint8_t MaxLen;  // 1: a single character without length byte; else a field of MaxLen bytes
  bool UpCase;
  CharSet Terminators;

 protected:
  ShortString ReadString(ConfigReader& reader) const;
};

// Values kept as a list, the value read last at its head.
using StringList = std::forward_list<ShortString>;

class StringListOption : public StringOption {
 public:
  StringListOption(const ShortString& name, StringList* list_head, const CharSet& terminators,
                   uint8_t max_len, bool up_case, bool owns_list, Option* next);
  void Parse(ConfigReader& reader) override;
  void Done() override;

  bool OwnsList;

 private:
  StringList* ListHead;
};

// A screen size ("80X25", "L50", "C90") or a mode number ("#3") into the record's video fields.
class VideoModeOption : public NumberOption {
 public:
  VideoModeOption(const ShortString& name, ConfigRecord& record, Option* next);
  void Parse(ConfigReader& reader) override;

 private:
  void SetLines(ConfigReader& reader, const ShortString& text);
  void SetColumns(ConfigReader& reader, const ShortString& text);

  ConfigRecord& record_;
};

// Ending the list: every object disposed of in list order.
void DisposeOptions(Option*& option_list);

// The object of that (upper-cased) name, or nullptr.
Option* FindOption(Option* option_list, const ShortString& name);

}  // namespace quirn::cfgcomp
