#include "selfshow/selfshow.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "common/overlay_block.hpp"
#include "common/same_file.hpp"
#include "common/string_helpers.hpp"
#include "common/utf8_text.hpp"
#include "platform/machine.hpp"
#include "selfshow/compressor/compress_parallel.hpp"
#include "selfshow/compressor/compress_text.hpp"
#include "selfshow/compressor/tree_search.hpp"

namespace quirn::selfshow {

namespace {

constexpr uint8_t kReadOnly = 0;
constexpr int32_t kMaxInputSize = 65535;

constexpr std::string_view kBanner = "\nSELFSHOW V1.0\xE1  (c) Quirn tools, self-viewing text builder\r\n";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kOk = "Ok.\r\n";

void Say(SelfShow& s, std::string_view text) { s.console->Write(text); }

[[noreturn]] void FailWith(SelfShow& s, std::string_view message) {
  Say(s, message);
  Say(s, "\x07\r\n");
  s.m.runtime.Halt(1);
}

void WriteUsage(SelfShow& s) {
  const ShortString own = ShortString(s.m.runtime.ParamStr(0));
  const std::string_view own_name = own.View().substr(ProgramDirectory(own).Length());
  Say(s, "commandline: ");
  Say(s, own_name);
  Say(s,
      " <textfile> [<destination.EXE>]\n\r"
      " - Makes a textfile self-executable, based on a small Quirn-version.\n\r"
      "   (Fileviewer with softscrolling.) The actual text will be compressed, but\n\r"
      "   it's original size MUST be lower than 64KB!\r\n");
}

// Waits for Y or N, ignoring every other key; no key left to read counts as N.
char AskYesNo(SelfShow& s) {
  for (;;) {
    const int key = s.console->ReadKey();
    if (key < 0) return 'N';
    const char c = UpperCaseCopy(ShortString(std::string(1, static_cast<char>(key)))).At(1);
    if (c == 'Y' || c == 'N') return c;
  }
}

// The compressor's routines; the user data it hands them is the program's state.
uint16_t ReadInput(void* user_data, uint8_t* buffer, uint16_t* count) {
  auto& s = *static_cast<SelfShow*>(user_data);
  if (s.Converted) {
    const size_t n = std::min<size_t>(*count, s.Converted->size() - s.ConvertedRead);
    std::memcpy(buffer, s.Converted->data() + s.ConvertedRead, n);
    s.ConvertedRead += n;
    *count = static_cast<uint16_t>(n);
    return 0;
  }
  uint32_t got = 0;
  s.Input.BlockRead(buffer, *count, &got);
  *count = static_cast<uint16_t>(got);
  return s.m.runtime.IOResult() == 0 ? 0 : 1;
}

uint16_t WriteOutput(void* user_data, const uint8_t* buffer, uint16_t count) {
  auto& s = *static_cast<SelfShow*>(user_data);
  uint32_t put = 0;
  s.Dest.BlockWrite(buffer, count, &put);
  return s.m.runtime.IOResult() == 0 && put == count ? 0 : 2;
}

// The destination must be the file named, and not a file the copy reads from: that would be
// overwritten while read.
void RefuseOwnFiles(SelfShow& s, const std::vector<std::string>& args) {
  if ((args.size() > 1 && args[1].size() > ShortString::kMaxLength) || (args.size() == 1 && s.DestName.Empty()))
    FailWith(s, "ERROR: Destination name longer than 255 characters!");
  const std::string dest = "ERROR: Destination '" + s.DestName.Str() + "'";
  if (NamesOneFile(s.m, s.DestName, s.InputName)) FailWith(s, dest + " is the inputfile itself!");
  if (NamesOneFile(s.m, s.DestName, ShortString(s.m.runtime.ParamStr(0))))
    FailWith(s, dest + " is SELFSHOW's own file!");
}

// The input as it stands, when it can be read whole and holds at most `limit` bytes.
std::optional<std::string> ReadWholeInput(SelfShow& s, uint32_t limit) {
  Runtime& rt = s.m.runtime;
  s.Input.Reset(kReadOnly);
  const uint32_t size = s.Input.FileSize();
  std::optional<std::string> text;
  if (rt.PendingIOResult() == 0 && size <= limit) {
    text.emplace(size, '\0');
    s.Input.BlockRead(text->data(), size);
  }
  s.Input.Close();
  if (rt.IOResult() != 0) text.reset();
  return text;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The viewer shows code page 437: a UTF-8 text would show its characters beyond ASCII as
// two or three strange ones each.
void WarnOfUtf8(SelfShow& s) {
  const auto text = ReadWholeInput(s, static_cast<uint32_t>(kMaxInputSize));
  if (text && IsUtf8BeyondAscii(Bytes(*text)))
    Say(s, "-WARNING: Inputfile is UTF-8 text; the viewer shows codepage 437. (Use /U to convert it.)\r\n");
}

// /U: the text to compress is the input in code page 437. A character takes at most 4 bytes in
// UTF-8, so a larger input cannot come within the size limit and stays as it is for the check.
void ConvertInput(SelfShow& s) {
  Say(s, "-Converting UTF-8 to codepage 437...");
  const auto text = ReadWholeInput(s, 4u * kMaxInputSize);
  if (!text) return Say(s, "skipped.\r\n");
  if (!IsUtf8BeyondAscii(Bytes(*text))) return Say(s, "nothing to convert.\r\n");
  Cp437Text converted = Utf8ToCp437(Bytes(*text));
  s.Converted = std::move(converted.bytes);
  Say(s, "Ok. (" + std::to_string(converted.replaced) + " characters replaced)\r\n");
}

// Drops the new destination; the name keeps what it held before the run, or stays free. The
// destination takes its name only when it is closed complete.
void DeleteDestination(SelfShow& s) {
  Runtime& rt = s.m.runtime;
  rt.IOResult();
  if (!s.Dest.IsOpen()) return;  // a close that failed has dropped it already
  s.m.dos.Delete(s.DestName.Str());
  s.Dest.Close();
  rt.IOResult();
}

}  // namespace

SelfShow::~SelfShow() {
  if (WorkArea) m.runtime.FreeMem(WorkArea, CompressWorkSize());
}

int SelfShowMain(Machine& m, const std::vector<std::string>& args) {
  Runtime& rt = m.runtime;
  SelfShow s(m);
  s.console = DirectConsole::OpenOrStandardStreams(m.tty_path);

  // Banner and command line; /U, anywhere, asks for the conversion from UTF-8.
  Say(s, kBanner);
  std::vector<std::string> names;
  for (const std::string& a : args) {
    if (a == "/U" || a == "/u")
      s.ConvertUtf8 = true;
    else
      names.push_back(a);
  }
  if (names.empty() || names.size() > 2) {
    WriteUsage(s);
    return 1;
  }

  // The input exists. A name is held in 255 characters; a longer one would be cut to the name
  // of another file, so it is refused instead.
  s.InputName = UpperCaseCopy(ShortString(names[0]));
  Say(s, "-Searching inputfile...");
  if (names[0].size() > ShortString::kMaxLength) FailWith(s, "Inputfile name longer than 255 characters!");
  s.Input.Assign(s.InputName.Str());
  s.Input.Reset(kReadOnly);
  s.Input.Close();
  if (rt.IOResult() != 0) FailWith(s, "Inputfile not found!");
  Say(s, "-'" + s.InputName.Str() + "' found.\r\n");

  if (s.ConvertUtf8) ConvertInput(s);

  // Its size.
  Say(s, "-Checking inputsize...");
  s.Input.Reset(kReadOnly);
  s.InputSize = static_cast<int32_t>(s.Input.FileSize());
  s.Input.Close();
  if (rt.IOResult() != 0) s.InputSize = -1;
  if (s.Converted) s.InputSize = static_cast<int32_t>(s.Converted->size());
  if (s.InputSize == -1 || s.InputSize > kMaxInputSize)
    FailWith(s, "Inputfile too big!\n\r(Must be smaller than 64KB. Try TABSQZ.EXE to make it smaller.)");
  Say(s, kOk);
  if (!s.ConvertUtf8) WarnOfUtf8(s);

  // The destination's name.
  s.DestName = names.size() == 1 ? DestinationFor(s.InputName) : UpperCaseCopy(ShortString(names[1]));

  // The own executable's header.
  Say(s, "-Checking EXE-Header...");
  s.OwnFile.Assign(rt.ParamStr(0));
  s.OwnFile.Reset(kReadOnly);
  if (rt.IOResult() != 0 || ReadExeHeader(m, s.OwnFile, s.OwnImageSize)) FailWith(s, "EXE-Header corrupted!");
  Say(s, kOk);

  // The module behind the own image.
  s.OwnFile.Seek(static_cast<uint32_t>(s.OwnImageSize));
  Say(s, "-Checking ViewerModule...");
  if (rt.IOResult() != 0 || !CheckViewerModule(s)) FailWith(s, "QuirnM corrupted!");
  Say(s, kOk);

  // An existing destination is overwritten only when the user agrees.
  RefuseOwnFiles(s, names);
  s.Dest.Assign(s.DestName.Str());
  s.Dest.Reset(kReadOnly);
  if (rt.IOResult() == 0) {
    s.Dest.Close();
    rt.IOResult();
    Say(s, "WARNING: Destination '" + s.DestName.Str() + "' already exists! Overwrite? [YN]");
    const char answer = AskYesNo(s);
    Say(s, std::string(1, answer));
    Say(s, kCrLf);
    if (answer == 'N') return 1;
  }

  // The module copy. A destination that could not be created fails the copy.
  s.Dest.Rewrite();
  if (s.Dest.IsOpen()) m.dos.MakeExecutable(s.Dest.handle());  // it is a program now
  s.OwnFile.Seek(static_cast<uint32_t>(s.OwnImageSize));
  Say(s, "-Copying viewer...");
  // The destination stays open until it is complete: a run that stops before leaves nothing.
  if (!CopyBlock(m, s.OwnFile, s.Dest, s.TableStart + s.TableSize)) FailWith(s, "Error!");
  Say(s, kOk);

  // The compressed text behind it.
  Say(s, "-Compressing inputfile...");
  s.WorkArea = rt.GetMem(CompressWorkSize());
  s.Input.Reset(kReadOnly);
  s.TextSize = static_cast<uint16_t>(s.Converted ? s.Converted->size() : s.Input.FileSize());
  s.Dest.Seek(s.Dest.FileSize());
  const unsigned threads = SearchThreads(s.m.settings.GetNumber("THREADS", 0));
  if (CompressTextParallel(&s, ReadInput, WriteOutput, s.WorkArea, threads) != 0) {
    DeleteDestination(s);
    FailWith(s, "Error!");
  }
  Say(s, kOk);
  s.Input.Close();
  rt.IOResult();

  // Where the text is and how long it is.
  Say(s, "-Writing file-information...");
  const auto info = FileInformationBytes(FileInformation{s.TextOffset, s.TextSize});
  s.Dest.Seek(static_cast<uint32_t>(s.ModuleImageSize) + kOverlayBlockSize);
  s.Dest.BlockWrite(info.data(), 4);
  s.Dest.BlockWrite(info.data() + 4, 2);
  s.Dest.Close();
  if (rt.IOResult() != 0) {
    DeleteDestination(s);
    FailWith(s, "Error!");
  }
  Say(s, kOk);
  Say(s, "Done.\r\n");
  rt.FreeMem(s.WorkArea, CompressWorkSize());
  s.WorkArea = nullptr;
  return 0;
}

}  // namespace quirn::selfshow
