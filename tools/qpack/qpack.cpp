#include "tools/qpack/qpack.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host/replacement_file.hpp"
#include "tools/qpack/self_viewing.hpp"
#include "tools/qpack/stream_files.hpp"

namespace quirn::qpack {

namespace {

constexpr const char* kUsageText =
    "usage: qpack c IN OUT         compress file IN into the stream OUT\n"
    "       qpack d IN OUT         decompress the stream IN into OUT\n"
    "       qpack x FILE.EXE [OUT] [--utf8]\n"
    "                              extract the text of a self-viewing executable\n"
    "                              (to standard output without OUT; with --utf8\n"
    "                              the code page 437 text in UTF-8)\n"
    "       qpack --help\n"
    "A file name of - stands for standard input or output.\n";

constexpr const char* kHelpText =
    "qpack: the codec of self-viewing texts.\n"
    "The stream is an LZ77 dictionary of 4,095 bytes with matches of 3 to 67 bytes, coded\n"
    "with an adaptive Huffman code; it carries its own end marker and no header.\n"
    "\n";

constexpr const char* kExitCodes =
    "\nexit codes: 0 done, 1 bad command line, 2 file error, 3 damaged stream or not a\n"
    "self-viewing executable\n";

// An open input or output file, or standard input or output for "-". An output that is a
// regular file (or none yet) is written as a replacement, which takes the name only when the
// output is complete; a device, FIFO or terminal is written in place and never removed.
class File {
 public:
  File(const std::string& name, bool write) {
    if (name == "-") {
      file_ = write ? stdout : stdin;
      return;
    }
    if (!write) {
      file_ = std::fopen(name.c_str(), "rb");
    } else {
      // A descriptor's name (/dev/stdout, /dev/fd/N) leads to the descriptor's file, which may
      // have no name any more: written in place, behind what it holds, as writing to the
      // descriptor would write it.
      const bool descriptor = host::ReplacementFile::ThroughDescriptor(name);
      const int fd = host::ReplacementFile::Replaces(name) && !descriptor
                         ? replacement_.Begin(name, 0666)
                         : ::open(name.c_str(), O_WRONLY | O_CLOEXEC | (descriptor ? O_APPEND : 0));
      if (fd >= 0) {
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
          ::close(fd);
          replacement_.Discard();
        }
      }
    }
    owned_ = file_ != nullptr;
  }
  ~File() { Discard(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  explicit operator bool() const { return file_ != nullptr; }
  std::FILE* get() const { return file_; }
  // Closes the file; a complete output takes its name now.
  bool Close() {
    if (!owned_) return true;
    owned_ = false;
    const bool closed = std::fclose(file_) == 0;
    if (!replacement_.Active()) return closed;
    if (!closed) {
      replacement_.Discard();
      return false;
    }
    return replacement_.Commit(-1) == 0;
  }
  // Closes an output that must not stay behind: what it replaces stays as it was.
  void Discard() {
    if (owned_) std::fclose(file_);
    owned_ = false;
    replacement_.Discard();
  }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  host::ReplacementFile replacement_;
};

int Fail(std::FILE* err, int code, const std::string& message) {
  const std::string line = "qpack: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return code;
}

// Whether both names lead to one regular file or folder. Devices, FIFOs and sockets are never
// the same file here: reading one while writing another of them is what they are for.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == "-" || b == "-") return false;
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  const auto plain = [](const struct stat& s) { return S_ISREG(s.st_mode) || S_ISDIR(s.st_mode); };
  return plain(sa) && plain(sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Runs `codec` from IN to OUT; when anything fails, OUT stays as it was before.
template <typename Codec>
int Convert(const std::string& in_name, const std::string& out_name, std::FILE* err,
            Codec codec) {
  if (SameFile(in_name, out_name)) {
    return Fail(err, kUsage, "input and output are the same file: " + out_name);
  }
  File in(in_name, false);
  if (!in) return Fail(err, kFileError, "cannot open " + in_name);
  File out(out_name, true);
  if (!out) return Fail(err, kFileError, "cannot create " + out_name);
  const CodecOutcome outcome = codec(in.get(), out.get());
  if (outcome.exit_code != 0) {
    out.Discard();
    return Fail(err, outcome.exit_code, outcome.message + ": " + (outcome.output_failed ? out_name : in_name));
  }
  if (!out.Close()) {
    out.Discard();
    return Fail(err, kFileError, "write error: " + out_name);
  }
  return kOk;
}

int Extract(const std::string& exe_name, const std::string& out_name, bool to_utf8, std::FILE* err) {
  if (SameFile(exe_name, out_name)) {
    return Fail(err, kUsage, "input and output are the same file: " + out_name);
  }
  File exe(exe_name, false);
  if (!exe) return Fail(err, kFileError, "cannot open " + exe_name);
  std::string error;
  const std::optional<TextLocation> location = LocateText(exe.get(), error);
  if (!location) return Fail(err, kBadData, error + ": " + exe_name);
  if (std::fseek(exe.get(), static_cast<long>(location->text_offset), SEEK_SET) != 0) {
    return Fail(err, kFileError, "cannot read " + exe_name);
  }
  // The text is checked whole before anything is written.
  File out(out_name, true);
  if (!out) return Fail(err, kFileError, "cannot create " + out_name);
  const CodecOutcome outcome = DecompressFile(exe.get(), out.get(), location->text_size, to_utf8);
  if (outcome.exit_code != 0) {
    out.Discard();
    return Fail(err, outcome.exit_code, outcome.message + ": " + (outcome.output_failed ? out_name : exe_name));
  }
  if (!out.Close()) {
    out.Discard();
    return Fail(err, kFileError, "write error: " + out_name);
  }
  return kOk;
}

}  // namespace

int QpackMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kHelpText, out);
    std::fputs(kUsageText, out);
    std::fputs(kExitCodes, out);
    // A full or closed standard output is a write that failed, as for --version.
    return std::fflush(out) == 0 && !std::ferror(out) ? kOk : kFileError;
  }
  const std::string command = args.empty() ? "" : args[0];
  if (command == "c" && args.size() == 3) {
    return Convert(args[1], args[2], err, CompressFile);
  }
  if (command == "d" && args.size() == 3) {
    return Convert(args[1], args[2], err,
                   [](std::FILE* in, std::FILE* o) { return DecompressFile(in, o); });
  }
  if (command == "x") {
    std::vector<std::string> names;
    bool to_utf8 = false;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--utf8")
        to_utf8 = true;
      else
        names.push_back(args[i]);
    }
    if (names.size() == 1 || names.size() == 2)
      return Extract(names[0], names.size() == 2 ? names[1] : "-", to_utf8, err);
  }
  std::fputs(kUsageText, err);
  return kUsage;
}

}  // namespace quirn::qpack
