#pragma once
// DOS as the programs reach it through INT 21h: the register interface over the typed
// services, and the process side of DOS that lives in the 1 MiB space (memory control
// blocks, PSPs, environment blocks, the disk transfer address, EXEC and return codes).
//
// Low memory as this DOS lays it out:
//   0070:0000  DOS data; the list of lists at 0070:0026, the first MCB's segment in the word
//              before it
//   0080:0000  block device header handed to the critical-error routine
//   0800:0000  the first MCB; the chain reaches the top of conventional memory at A000h
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/dos/dos_services.hpp"
#include "platform/dos/mcb_chain.hpp"
#include "platform/interrupts.hpp"

namespace quirn {
class Machine;
}

namespace quirn::dos {

// Fields of a PSP.
struct Psp {
  static constexpr uint16_t kInt20 = 0x00;
  static constexpr uint16_t kTopOfMemory = 0x02;
  static constexpr uint16_t kParent = 0x16;
  static constexpr uint16_t kHandleTable = 0x18;  // 20 entries
  static constexpr uint16_t kEnvironment = 0x2C;
  static constexpr uint16_t kHandleCount = 0x32;
  static constexpr uint16_t kHandlePointer = 0x34;  // offset, then segment at 36h
  static constexpr uint16_t kFcb1 = 0x5C;
  static constexpr uint16_t kFcb2 = 0x6C;
  static constexpr uint16_t kCommandTail = 0x80;  // length, characters, CR
  static constexpr uint16_t kParagraphs = 0x10;
};

// How the last child ended (function 4Dh).
enum class Termination : uint8_t { kNormal = 0, kCtrlC = 1, kCriticalError = 2, kResident = 3 };

// The DOS EXEC call: the program's DOS path, its command tail (without length byte and CR),
// the environment segment (0 = a copy of the caller's) and the two FCBs to put in its PSP.
struct ExecRequest {
  std::string program;
  std::string tail;
  uint16_t environment = 0;
  FarPtr fcb1{};
  FarPtr fcb2{};
};

class DosKernel {
 public:
  static constexpr uint16_t kDataSegment = 0x0070;
  static constexpr uint16_t kListOfLists = 0x0026;
  static constexpr uint16_t kDeviceHeaderSegment = 0x0080;
  static constexpr uint16_t kFirstMcb = 0x0800;
  static constexpr uint16_t kTopOfMemory = 0xA000;

  explicit DosKernel(Machine& m);
  ~DosKernel();
  DosKernel(const DosKernel&) = delete;
  DosKernel& operator=(const DosKernel&) = delete;

  McbChain& blocks() { return blocks_; }
  uint16_t current_psp() const { return current_psp_; }
  // Makes `psp` the running program: its handle table becomes the one handles are found in.
  void SetCurrentPsp(uint16_t psp);
  FarPtr dta() const { return dta_; }
  void set_dta(FarPtr p) { dta_ = p; }

  // Fills in a PSP for a block that ends at `top`; the handle table is all free (FFh).
  void BuildPsp(uint16_t psp, uint16_t top, uint16_t environment, uint16_t parent, const std::string& tail);

  // 4B00h. The DOS error code (2, 3, 5, 8, 11, ...) or 0 once the child has ended; how it
  // ended is then kept for ReturnCode.
  uint16_t Exec(const ExecRequest& request);
  // The same for a host program named by its host path (a shell, say, that no drive shows).
  uint16_t ExecHost(const std::string& host_path, const ExecRequest& request);
  // 4Dh: termination type in the high byte, exit code in the low byte; read once.
  uint16_t ReturnCode();
  // The host signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) sent to this process while a child ran;
  // it was passed on to the child, and the program is to end with 128 + its number as soon as
  // it is whole again. 0 for none.
  int EndingSignal() const { return ending_signal_; }
  void SetReturnCode(Termination type, uint8_t code) { return_code_ = static_cast<uint16_t>((static_cast<uint8_t>(type) << 8) | code); }

  // Runs a DOS call that may find a drive not ready (21): asks the critical-error routine
  // (INT 24h) and honours its answer: retry runs the call again, fail gives 83, ignore gives
  // the call's own error, abort ends the program (exit code 2, termination type 2).
  template <typename Call>
  uint16_t Guarded(const std::string& path, bool writing, Call call) {
    for (int tries = 0;; ++tries) {
      const uint16_t err = call();
      if (err != kDriveNotReady || tries >= kMaxRetries) return err;
      const uint8_t answer = CriticalError(DriveOf(path), writing);
      if (answer == kRetry) continue;
      if (answer == kIgnore) return err;
      if (answer == kAbort) Abort();
      return kFailOnInt24;
    }
  }

  // INT 21h with the register conventions: AH the function, carry and AX the error.
  void Int21(Registers& r);
  // What the INT 21h vector runs: Int21 where the program's services give it
  // (machine_services.hpp). Without, every function answers 1 (invalid function): the viewer
  // module reaches DOS through its run-time library alone.
  using Int21Routine = void (*)(DosKernel& kernel, Registers& r);
  void SetInt21Routine(Int21Routine routine) { int21_routine_ = routine; }

  // The find state of a disk transfer area (4Eh/4Fh).
  FindData& FindStateAt(FarPtr dta) { return finds_[dta.Linear()]; }

 private:
  static constexpr int kMaxRetries = 16;
  static constexpr uint8_t kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3;

  uint8_t DriveOf(const std::string& path) const;
  uint8_t CriticalError(uint8_t drive, bool writing);
  [[noreturn]] void Abort();

  Machine& m_;
  Int21Routine int21_routine_ = nullptr;
  McbChain blocks_;
  uint16_t current_psp_ = 0;
  FarPtr dta_{};
  uint16_t return_code_ = 0;
  int ending_signal_ = 0;
  std::map<uint32_t, FindData> finds_;
  std::unique_ptr<JobFileTable> psp_table_;
};

}  // namespace quirn::dos
