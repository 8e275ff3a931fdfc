#pragma once
// DOS error codes as INT 21h returns them in AX with carry set.
#include <cstdint>

namespace quirn::dos {

enum Error : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kArenaTrashed = 7,  // memory control blocks destroyed
  kInsufficientMemory = 8,
  kInvalidBlock = 9,  // not the segment of a memory block
  kBadFormat = 11,    // not a program that can be run
  kInvalidAccessCode = 12,
  kInvalidData = 13,
  kInvalidDrive = 15,
  kCurrentDirectory = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtect = 19,
  kDriveNotReady = 21,
  kSeekError = 25,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kDiskFull = 39,  // reported by DOS as a short write; kept for the host's ENOSPC
  kFileExists = 80,
  kFailOnInt24 = 83,  // the critical-error routine answered "fail"
};

// Maps a host errno to the DOS code a program would see:
//
//   ENOENT                              2  file not found (a missing directory on the way is
//                                          found by the path lookup itself and gives 3)
//   ENOTDIR ENAMETOOLONG ELOOP          3  path not found
//   EMFILE ENFILE                       4  too many open files
//   EACCES EPERM EROFS EISDIR ETXTBSY   5  access denied (a directory opened as a file too)
//   ENOTEMPTY EBUSY                     5
//   EBADF                               6  invalid handle
//   ENOMEM                              8  insufficient memory
//   EXDEV                              17  not the same device
//   ESPIPE EOVERFLOW                   25  seek error
//   ENOSPC EDQUOT EFBIG                39  disk full
//   EEXIST                             80  file exists
//   anything else                      31  general failure
uint16_t FromErrno(int err);

}  // namespace quirn::dos
