/*
 * Turns host errno values into DOS error codes through one switch. Several host errors share a DOS
 * code, so the errno cannot be recovered from the result.
 */
#include "platform/dos/dos_errors.hpp"

#include <cerrno>

namespace quirn::dos {

uint16_t FromErrno(int err) {
  switch (err) {
    // Zero gives success, so pass errno only after a call that failed.
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
    case EBUSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kInsufficientMemory;
    case EXDEV:
      return kNotSameDevice;
    case ESPIPE:
    case EOVERFLOW:
      return kSeekError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EEXIST:
      return kFileExists;
    default:
      return kGeneralFailure;
  }
}

}  // namespace quirn::dos
