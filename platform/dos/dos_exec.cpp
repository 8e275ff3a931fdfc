// EXEC (4B00h) of host programs: the child gets DOS memory like a DOS program, its image is
// loaded there, and it runs as a host process with the handles its PSP table gives it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_handles.hpp"
#include "platform/dos/dos_kernel.hpp"
#include "platform/dos/dos_path.hpp"
#include "platform/dos/environment_block.hpp"
#include "platform/dos/host_process.hpp"
#include "platform/machine.hpp"

namespace quirn::dos {

namespace {

// Loads as much of the file as the block holds behind the PSP, as DOS loads an image.
uint16_t LoadImage(Memory& mem, const std::string& host, uint16_t psp, uint16_t paragraphs) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  uint32_t linear = (uint32_t{psp} << 4) + 0x100;
  uint32_t room = uint32_t{paragraphs} * 16 - 0x100;
  uint8_t buf[32768];
  while (room > 0) {
    const ssize_t n = ::read(fd, buf, std::min<uint32_t>(room, sizeof buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    mem.WriteLinear(linear, std::span<const uint8_t>(buf, static_cast<size_t>(n)));
    linear += static_cast<uint32_t>(n);
    room -= static_cast<uint32_t>(n);
  }
  ::close(fd);
  return kOk;
}

std::string McbName(const std::string& dos_path) {
  std::string name = dos_path.substr(dos_path.find_last_of("\\:") + 1);
  return UpperAscii(name.substr(0, name.find('.')).substr(0, 8));
}

}  // namespace

uint16_t DosKernel::Exec(const ExecRequest& req) {
  std::string host;
  if (const uint16_t err = m_.dos.HostPath(req.program, host)) return err;
  return ExecHost(host, req);
}

uint16_t DosKernel::ExecHost(const std::string& host, const ExecRequest& req) {
  Memory& mem = m_.memory;
  DosServices& dos = m_.dos;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (::access(host.c_str(), X_OK) != 0) return kBadFormat;
  std::string full;
  if (req.program.empty() || dos.FullPath(req.program, full) != kOk) full = dos.DosNameOfHost(host);

  // The environment first, then the largest block for the program, as DOS places them.
  const uint16_t parent = current_psp_;
  const uint16_t source_env = req.environment ? req.environment : mem.Read16(FarPtr{parent, Psp::kEnvironment});
  const std::vector<std::string> strings =
      source_env ? ReadEnvironmentStrings(mem, source_env) : std::vector<std::string>();
  const std::string env_bytes = EnvironmentBlockBytes(strings, full);
  const auto env_paragraphs = static_cast<uint16_t>((env_bytes.size() + 15) / 16);
  uint16_t env_seg = 0, largest = 0;
  if (blocks_.Allocate(env_paragraphs, McbChain::kDosOwner, env_seg, largest)) return kInsufficientMemory;
  uint16_t psp = 0, paragraphs = 0;
  if (blocks_.AllocateLargest(McbChain::kDosOwner, psp, paragraphs) || paragraphs < Psp::kParagraphs + 1) {
    blocks_.Free(env_seg);
    if (psp) blocks_.Free(psp);
    return kInsufficientMemory;
  }
  McbChain::WriteMcb(mem, static_cast<uint16_t>(env_seg - 1), static_cast<char>(mem.Read8(FarPtr{static_cast<uint16_t>(env_seg - 1), 0})), psp, env_paragraphs);
  McbChain::WriteMcb(mem, static_cast<uint16_t>(psp - 1), static_cast<char>(mem.Read8(FarPtr{static_cast<uint16_t>(psp - 1), 0})), psp, paragraphs);
  McbChain::WriteName(mem, static_cast<uint16_t>(psp - 1), McbName(full));
  mem.WriteLinear(uint32_t{env_seg} << 4,
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(env_bytes.data()), env_bytes.size()));

  BuildPsp(psp, static_cast<uint16_t>(psp + paragraphs), env_seg, parent, req.tail);
  const FarPtr child{psp, 0};
  if (req.fcb1 != FarPtr{}) {
    std::array<uint8_t, 16> fcb{};
    mem.ReadBlock(req.fcb1, fcb);
    mem.WriteBlock(child + Psp::kFcb1, fcb);
  }
  if (req.fcb2 != FarPtr{}) {
    std::array<uint8_t, 16> fcb{};
    mem.ReadBlock(req.fcb2, fcb);
    mem.WriteBlock(child + Psp::kFcb2, fcb);
  }
  // The child's table names the caller's open files, as DOS copies it.
  const std::vector<DosServices::Inherited> inherited = dos.InheritedHandles(20);
  const FarPtr parent_table = FarPtr::FromPacked(mem.Read32(FarPtr{parent, Psp::kHandlePointer}));
  for (const auto& h : inherited) mem.Write8(child + static_cast<uint16_t>(Psp::kHandleTable + h.handle), mem.Read8(parent_table + h.handle));
  if (const uint16_t err = LoadImage(mem, host, psp, paragraphs)) {
    blocks_.FreeOwnedBy(psp);
    return err;
  }

  HostChild c;
  c.program = host;
  c.args = SplitCommandTail(req.tail);
  c.env = HostEnvironment(dos, strings);
  if (dos.HostPath(std::string(1, static_cast<char>('A' + dos.CurrentDrive())) + ":.", c.cwd) != kOk) c.cwd = "/";
  for (const auto& h : inherited) c.fds.emplace_back(h.handle, h.fd);
  // The child gets the terminal back as the user had it, with the screen as the caller left it.
  m_.ReleaseDisplay();
  const HostExit end = RunHostChild(c);
  if (end.ending_signal && !ending_signal_) ending_signal_ = end.ending_signal;

  const bool resident = m_.settings.Get("CHILD_RESIDENT").value_or("0") == "1";
  if (end.error) {
    blocks_.FreeOwnedBy(psp);
    return end.error == ENOEXEC || end.error == EACCES ? uint16_t{kBadFormat} : FromErrno(end.error);
  }
  if (!resident) blocks_.FreeOwnedBy(psp);
  if (end.signaled)
    SetReturnCode(Termination::kCtrlC, 0);
  else
    SetReturnCode(resident ? Termination::kResident : Termination::kNormal, static_cast<uint8_t>(end.code));
  return kOk;
}

}  // namespace quirn::dos
