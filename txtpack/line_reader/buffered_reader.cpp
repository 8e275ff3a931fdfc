/*
 * Serves a file's bytes from a window of BufSize bytes and refills it when reading runs off its
 * end. Seek sets Index to Pos - Start + 1 while the target lies in the window; past the window it
 * only sets the mark BufSize + 1, and the next ReadChar loads from Pos through FillBuffer. Done or
 * the destructor gives the window back, and whichever comes second finds Opened false.
 */
#include "txtpack/line_reader/buffered_reader.hpp"

#include "platform/machine.hpp"

namespace quirn::txtpack {

namespace {
constexpr uint16_t kReadError = 100;
constexpr uint16_t kOutOfMemory = 203;
// The heap keeps this much free beside the window.
constexpr uint32_t kHeapReserve = 100;
}  // namespace

BufferedReader::BufferedReader(Machine& m, const ShortString& FileName, uint16_t BufSize_,
                               uint8_t* ExtBuffer, int32_t StartPos, bool HaltOnError_)
    : TextReader(m.runtime), File(m), m_(m) {
  BufSize = BufSize_;
  HaltOnError = HaltOnError_;
  Runtime& rt = m.runtime;
  ErrorCode = 0;
  Opened = false;

  // Reset opens with the runtime's shared file_mode, so the old value goes back before the result
  // is checked and the early return cannot leave it changed.
  const uint8_t saved_mode = rt.file_mode;
  rt.file_mode = 0;
  File.Assign(FileName.Str());
  File.Reset();
  rt.file_mode = saved_mode;
  if (const uint16_t code = rt.IOResult(); code != 0) {
    Error(code);
    return;
  }

  if (ExtBuffer) {
    Buffer = FarBytes(ExtBuffer);
  } else {
    const uint32_t largest = rt.heap().MaxAvail();
    // With BufSize 4096 and 1000 bytes available the window shrinks to 900; with 101 or fewer
    // construction fails.
    if (largest < BufSize + kHeapReserve) {
      if (largest <= kHeapReserve + 1) {
        File.Close();
        rt.IOResult();
        Error(kOutOfMemory);
        return;
      }
      BufSize = static_cast<uint16_t>(largest - kHeapReserve);
    }
    Buffer = FarBytes(rt.GetMem(BufSize));
  }

  Opened = true;
  Size = static_cast<int32_t>(File.FileSize());
  rt.CheckIO();
  ExternalBuffer = ExtBuffer != nullptr;
  BackDivisor = 2;
  Pos = StartPos;
  FillBuffer();
  Index = 1;
}

BufferedReader::~BufferedReader() {
  if (!Opened) return;
  ReleaseWindow();
  // BinaryFile's destructor closes the file without looking at the result.
}

void BufferedReader::ReleaseWindow() {
  // BufSize must still be the size given to GetMem, which may be smaller than the caller asked
  // for.
  if (!ExternalBuffer && !Buffer.IsNull()) m_.runtime.FreeMem(Buffer.Near(), BufSize);
  Buffer = FarBytes();
  Opened = false;
}

void BufferedReader::FillBuffer() {
  Runtime& rt = m_.runtime;
  File.Seek(static_cast<uint32_t>(Pos));
  rt.CheckIO();
  Start = Pos;
  uint32_t done = 0;
  File.BlockRead(Buffer.Near(), BufSize, &done);
  if (rt.IOResult() != 0) {
    done = 0;
    Error(kReadError);
  }
  Count = static_cast<uint16_t>(done);
  LastBlock = Count < BufSize;
  AtEnd = Pos >= Size;
}

void BufferedReader::ReadChar(uint8_t& C) {
  if (Index == BufSize + 1) {
    FillBuffer();
    Index = 1;
  }
  TakeFromWindow(C);
}

void BufferedReader::Seek(int32_t NewPos) {
  Runtime& rt = m_.runtime;
  AtEnd = NewPos >= Size;
  // A target equal to window_end is still taken: with Start 1000 and BufSize 512, 1512 gives Index
  // 513, the refill mark.
  const int64_t window_end = int64_t{Start} + BufSize;
  if (NewPos >= Start && NewPos <= window_end) {
    Pos = NewPos;
    Index = NewPos - Start + 1;
    return;
  }
  if (NewPos > window_end) {
    File.Seek(static_cast<uint32_t>(NewPos));
    Pos = NewPos;
    Index = BufSize + 1;
    if (const uint16_t code = rt.IOResult(); code != 0) Error(code);
    return;
  }
  // Before the window: re-read it with the target about BufSize / BackDivisor bytes in.
  const int32_t h = BufSize / (BackDivisor == 0 ? 1 : BackDivisor);
  // With BufSize 1000 and BackDivisor 2, h is 500: a seek to 5000 reads from 4501 and leaves Index
  // at 500.
  File.Seek(NewPos > h ? static_cast<uint32_t>(NewPos - h + 1) : 0);
  Pos = NewPos;
  if (const uint16_t code = rt.IOResult(); code != 0) {
    Error(code);
    return;
  }
  Start = static_cast<int32_t>(File.FilePos());
  uint32_t done = 0;
  File.BlockRead(Buffer.Near(), BufSize, &done);
  if (const uint16_t code = rt.IOResult(); code != 0) {
    done = 0;
    Error(code);
  }
  Count = static_cast<uint16_t>(done);
  LastBlock = Count < BufSize;
  Index = Pos - Start + 1;
}

void BufferedReader::Done() {
  if (!Opened) return;
  ReleaseWindow();
  File.Close();
  m_.runtime.CheckIO();
}

}  // namespace quirn::txtpack
