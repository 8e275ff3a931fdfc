/*
 * Runs untyped file operations through one DOS handle and turns their error codes into the
 * run-time's I/O result. Reset or Rewrite must succeed before the handle is used, and Close ends
 * that use. In between, operations pass through Ready, so the first failure stands until the
 * result is cleared.
 */
#include "platform/runtime/binary_file.hpp"

#include "platform/machine.hpp"

namespace quirn {

namespace {
constexpr uint16_t kReadError = 100;
constexpr uint16_t kWriteError = 101;
constexpr uint16_t kFileNotOpen = 103;
}  // namespace

// Abandon works even while a result is pending, when Close would return early and leave the handle
// open.
BinaryFile::~BinaryFile() {
  if (open_) m_.dos.Abandon(handle_);
}

void BinaryFile::Fail(uint16_t code) { m_.runtime.SetIOResult(code, name_); }

bool BinaryFile::Ready() {
  // Tested first, so that an earlier error is not replaced by 103.
  if (m_.runtime.PendingIOResult() != 0) return false;
  if (!open_) {
    Fail(kFileNotOpen);
    return false;
  }
  return true;
}

void BinaryFile::Reset() {
  if (m_.runtime.PendingIOResult() != 0) return;
  if (open_) Close();
  // Only the low three bits choose the access: 42h opens with access 2.
  const auto access = static_cast<dos::Access>(m_.runtime.file_mode & 0x07);
  if (const uint16_t err = m_.dos.Open(name_, access, handle_)) return Fail(err);
  open_ = true;
}

void BinaryFile::Reset(uint8_t access_code) {
  const uint8_t saved = m_.runtime.file_mode;
  m_.runtime.file_mode = access_code;
  Reset();
  m_.runtime.file_mode = saved;
}

void BinaryFile::Rewrite() {
  if (m_.runtime.PendingIOResult() != 0) return;
  if (open_) Close();
  if (const uint16_t err = m_.dos.Create(name_, 0, handle_)) return Fail(err);
  open_ = true;
}

void BinaryFile::BlockRead(void* buf, uint32_t count, uint32_t* done) {
  // Zeroed before the checks, so a failed call never leaves an old count with the caller.
  if (done) *done = 0;
  if (!Ready()) return;
  uint32_t got = 0;
  if (const uint16_t err = m_.dos.Read(handle_, std::span<uint8_t>(static_cast<uint8_t*>(buf), count), got))
    return Fail(err);
  // With 200 bytes left and 512 asked for, `done` gets 200; a null `done` records error 100.
  if (done)
    *done = got;
  else if (got < count)
    Fail(kReadError);
}

void BinaryFile::BlockWrite(const void* buf, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!Ready()) return;
  if (count == 0) return;  // a zero-byte DOS write would truncate
  uint32_t put = 0;
  if (const uint16_t err =
          m_.dos.Write(handle_, std::span<const uint8_t>(static_cast<const uint8_t*>(buf), count), put))
    return Fail(err);
  if (done)
    *done = put;
  else if (put < count)
    Fail(kWriteError);
}

void BinaryFile::Seek(uint32_t pos) {
  if (!Ready()) return;
  uint32_t now = 0;
  if (const uint16_t err = m_.dos.Seek(handle_, static_cast<int32_t>(pos), dos::SeekFrom::kStart, now)) Fail(err);
}

uint32_t BinaryFile::FilePos() {
  if (!Ready()) return 0;
  uint32_t now = 0;
  if (const uint16_t err = m_.dos.Seek(handle_, 0, dos::SeekFrom::kCurrent, now)) Fail(err);
  return now;
}

uint32_t BinaryFile::FileSize() {
  if (!Ready()) return 0;
  uint32_t here = 0, end = 0, back = 0;
  // The size is the position reached by seeking to the end; the last seek restores the caller's
  // place.
  uint16_t err = m_.dos.Seek(handle_, 0, dos::SeekFrom::kCurrent, here);
  if (!err) err = m_.dos.Seek(handle_, 0, dos::SeekFrom::kEnd, end);
  if (!err) err = m_.dos.Seek(handle_, static_cast<int32_t>(here), dos::SeekFrom::kStart, back);
  if (err) Fail(err);
  return end;
}

bool BinaryFile::Eof() {
  // On a closed file or a pending result both calls give 0, so this answers true and read loops
  // end.
  const uint32_t pos = FilePos();
  return pos >= FileSize();
}

void BinaryFile::Truncate() {
  if (!Ready()) return;
  uint32_t done = 0;
  if (const uint16_t err = m_.dos.Write(handle_, {}, done)) Fail(err);
}

void BinaryFile::Close() {
  if (!Ready()) return;
  // Cleared first, so that after a failed close the destructor does not abandon the handle too.
  open_ = false;
  if (const uint16_t err = m_.dos.Close(handle_)) Fail(err);
}

}  // namespace quirn
