// INT 21h: the register interface of DOS over the typed services.
#include <algorithm>
#include <string>

#include "platform/dos/dos_kernel.hpp"
#include "platform/dos/fcb_parse.hpp"
#include "platform/machine.hpp"
#include "platform/memory_strings.hpp"

namespace quirn::dos {

namespace {

constexpr size_t kMaxPath = 255;

// Bytes of a transfer between a handle and DS:DX, which may cross segment boundaries.
std::span<uint8_t> Staging(std::vector<uint8_t>& buf, uint16_t count) {
  // The span holds exactly `count` bytes, which is how Read and Write learn the length; it points
  // into `buf`, so the caller's vector must outlive it and keep its size.
  buf.assign(count, 0);
  return buf;
}

// The sum has 32 bits and does not wrap: 1234h:0010h gives 12350h, and FFFFh:FFFFh gives 10FFEFh,
// just above 1 MiB.
uint32_t LinearOf(FarPtr p) { return (uint32_t{p.seg} << 4) + p.off; }

// The find-first record of the disk transfer area: 21 reserved bytes, attribute at 15h,
// time 16h, date 18h, size 1Ah, the name at 1Eh (13 bytes, zero-terminated).
void WriteFound(Memory& mem, FarPtr dta, const FindData& f) {
  mem.Write8(dta + 0x15, f.attr);
  mem.Write16(dta + 0x16, f.time);
  mem.Write16(dta + 0x18, f.date);
  mem.Write32(dta + 0x1A, f.size);
  // Clearing all 13 bytes removes the rest of a longer name found before; the cut to 12 characters
  // leaves room for the final zero.
  mem.Fill(dta + 0x1E, 13, 0);
  WriteAsciiz(mem, dta + 0x1E, f.name.substr(0, 12));
}

}  // namespace

// Cases that end in `return` leave the carry flag as it was; those that end in `break` go through
// finish, which sets or clears it. A case that can fail puts its result in AX only on success, so
// AX still holds the function number while the service runs.
void DosKernel::Int21(Registers& r) {
  Memory& mem = m_.memory;
  DosServices& dos = m_.dos;
  const FarPtr ds_dx{r.ds, r.dx};
  uint16_t err = kOk;
  // A result in AX (handles, counts, segments) or an error code in AX with carry.
  auto finish = [&](uint16_t e) {
    r.carry = e != kOk;
    if (e != kOk) r.ax = e;
  };

  switch (r.ah()) {
    case 0x0E: {  // select drive
      dos.SetCurrentDrive(static_cast<uint8_t>(r.dx & 0xFF));
      r.set_al(26);
      return;
    }
    case 0x19:
      r.set_al(dos.CurrentDrive());
      return;
    case 0x1A:
      // Only the address is kept: 4Eh and 4Fh write their records there and find their search by
      // it.
      dta_ = ds_dx;
      return;
    case 0x25:
      mem.SetVector(r.al(), ds_dx);
      return;
    case 0x29: {
      FarPtr text{r.ds, r.si};
      r.set_al(ParseFileNameIntoFcb(mem, dos, text, FarPtr{r.es, r.di}, r.al()));
      r.si = text.off;
      return;
    }
    case 0x2F:
      r.es = dta_.seg;
      r.bx = dta_.off;
      return;
    case 0x30:
      r.set_al(m_.settings.DosMajor());
      r.set_ah(m_.settings.DosMinor());
      r.bx = 0xFF00;  // OEM FFh, no serial number
      r.cx = 0;
      return;
    case 0x35: {
      const FarPtr v = mem.Vector(r.al());
      r.es = v.seg;
      r.bx = v.off;
      return;
    }
    case 0x3B: {
      const std::string path = ReadAsciiz(mem, ds_dx, kMaxPath);
      // The second argument of Guarded is true for the calls that create or delete a file or set
      // its attributes, and false for the others here, opening with 3Dh included.
      err = Guarded(path, false, [&] { return dos.ChangeDirectory(path); });
      break;
    }
    case 0x3C:
    case 0x5B: {
      const std::string path = ReadAsciiz(mem, ds_dx, kMaxPath);
      Handle h = 0;
      const auto attr = static_cast<uint8_t>(r.cx);
      err = Guarded(path, true, [&] {
        return r.ah() == 0x3C ? dos.Create(path, attr, h) : dos.CreateNew(path, attr, h);
      });
      if (!err) r.ax = h;
      break;
    }
    case 0x3D: {
      const std::string path = ReadAsciiz(mem, ds_dx, kMaxPath);
      Handle h = 0;
      err = Guarded(path, false, [&] { return dos.Open(path, static_cast<Access>(r.al()), h); });
      if (!err) r.ax = h;
      break;
    }
    case 0x3E:
      err = dos.Close(r.bx);
      break;
    case 0x3F: {
      std::vector<uint8_t> buf;
      uint32_t done = 0;
      err = dos.Read(r.bx, Staging(buf, r.cx), done);
      if (!err) {
        // Only the bytes really read go to the program: with CX = 512 and 100 bytes read, 100 are
        // written, AX is 100 and the memory behind them stays as it was.
        mem.WriteLinear(LinearOf(ds_dx), std::span<const uint8_t>(buf).first(done));
        r.ax = static_cast<uint16_t>(done);
      }
      break;
    }
    case 0x40: {
      std::vector<uint8_t> buf;
      mem.ReadLinear(LinearOf(ds_dx), Staging(buf, r.cx));
      uint32_t done = 0;
      err = dos.Write(r.bx, buf, done);
      if (!err) r.ax = static_cast<uint16_t>(done);
      break;
    }
    case 0x41: {
      const std::string path = ReadAsciiz(mem, ds_dx, kMaxPath);
      err = Guarded(path, true, [&] { return dos.Delete(path); });
      break;
    }
    case 0x42: {
      uint32_t pos = 0;
      // CX:DX is one signed distance: CX = FFFFh with DX = FFF6h means 10 bytes back. The new
      // position returns split the same way, in DX:AX.
      const auto offset = static_cast<int32_t>((uint32_t{r.cx} << 16) | r.dx);
      err = dos.Seek(r.bx, offset, static_cast<SeekFrom>(r.al()), pos);
      if (!err) {
        r.ax = static_cast<uint16_t>(pos);
        r.dx = static_cast<uint16_t>(pos >> 16);
      }
      break;
    }
    case 0x43: {
      const std::string path = ReadAsciiz(mem, ds_dx, kMaxPath);
      if (r.al() == 0) {
        uint8_t attr = 0;
        err = Guarded(path, false, [&] { return dos.GetAttributes(path, attr); });
        if (!err) r.cx = attr;
      } else if (r.al() == 1) {
        err = Guarded(path, true, [&] { return dos.SetAttributes(path, static_cast<uint8_t>(r.cx)); });
      } else {
        err = kInvalidFunction;
      }
      break;
    }
    case 0x44: {
      bool remote = false;
      switch (r.al()) {
        case 0x00:
          err = dos.DeviceInformation(r.bx, r.dx);
          break;
        case 0x09: {
          const uint8_t bl = static_cast<uint8_t>(r.bx);
          // BL counts from 1 = A:, with 0 for the current drive, while the service counts from 0:
          // 3 (C:) becomes 2.
          err = dos.DriveIsRemote(static_cast<uint8_t>(bl == 0 ? dos.CurrentDrive() : bl - 1), remote);
          if (!err) r.dx = remote ? 0x1000 : 0x0000;
          break;
        }
        case 0x0A:
          err = dos.HandleIsRemote(r.bx, remote);
          if (!err) r.dx = remote ? 0x8000 : 0x0000;
          break;
        default:
          err = kInvalidFunction;
      }
      break;
    }
    case 0x45: {
      Handle h = 0;
      err = dos.Duplicate(r.bx, h);
      if (!err) r.ax = h;
      break;
    }
    case 0x46:
      err = dos.ForceDuplicate(r.bx, r.cx);
      break;
    case 0x47: {
      std::string dir;
      err = dos.CurrentDirectory(static_cast<uint8_t>(r.dx & 0xFF), dir);
      // 63 characters and the final zero fill the 64-byte buffer that callers of this function
      // provide.
      if (!err) WriteAsciiz(mem, FarPtr{r.ds, r.si}, dir.substr(0, 63));
      break;
    }
    case 0x48: {
      uint16_t seg = 0, largest = 0;
      err = blocks_.Allocate(r.bx, current_psp_, seg, largest);
      if (!err) r.ax = seg;
      // Programs ask for FFFFh paragraphs just to learn the largest block, so BX carries it back
      // on a shortage; with other errors BX stays as it was.
      if (err == kInsufficientMemory) r.bx = largest;
      break;
    }
    case 0x49:
      err = blocks_.Free(r.es);
      break;
    case 0x4A: {
      uint16_t largest = 0;
      err = blocks_.Resize(r.es, r.bx, largest);
      if (err == kInsufficientMemory) r.bx = largest;
      break;
    }
    case 0x4B: {
      if (r.al() != 0x00) {
        err = kInvalidFunction;
        break;
      }
      const FarPtr block{r.es, r.bx};
      const FarPtr tail = FarPtr::FromPacked(mem.Read32(block + 2));
      ExecRequest req;
      req.program = ReadAsciiz(mem, ds_dx, kMaxPath);
      // The tail starts with its length byte, so the text begins at offset 1. A PSP has 128 bytes
      // for it: the length, up to 126 characters and the closing carriage return.
      const uint8_t len = std::min<uint8_t>(mem.Read8(tail), 126);
      for (uint16_t i = 0; i < len; ++i) req.tail += static_cast<char>(mem.Read8(tail + static_cast<uint16_t>(1 + i)));
      req.environment = mem.Read16(block);
      req.fcb1 = FarPtr::FromPacked(mem.Read32(block + 6));
      req.fcb2 = FarPtr::FromPacked(mem.Read32(block + 10));
      err = Guarded(req.program, false, [&] { return Exec(req); });
      break;
    }
    case 0x4C:
      SetReturnCode(Termination::kNormal, r.al());
      m_.runtime.Halt(r.al());
    case 0x4D:
      r.ax = ReturnCode();
      break;
    case 0x4E: {
      const std::string pattern = ReadAsciiz(mem, ds_dx, kMaxPath);
      FindData& f = FindStateAt(dta_);
      err = Guarded(pattern, false, [&] { return dos.FindFirst(pattern, static_cast<uint8_t>(r.cx), f); });
      if (!err) WriteFound(mem, dta_, f);
      break;
    }
    case 0x4F: {
      // The search lives in finds_ under the linear address of the transfer area, not in the
      // record's reserved bytes. A program that moves the area to an address without a search gets
      // kNoMoreFiles, even if it copied the record there.
      const auto it = finds_.find(dta_.Linear());
      err = it == finds_.end() ? uint16_t{kNoMoreFiles} : dos.FindNext(it->second);
      if (!err) WriteFound(mem, dta_, it->second);
      break;
    }
    case 0x50:
      SetCurrentPsp(r.bx);
      return;
    case 0x51:
    case 0x62:
      r.bx = current_psp_;
      return;
    case 0x52:
      r.es = kDataSegment;
      r.bx = kListOfLists;
      return;
    case 0x5A: {
      const std::string dir = ReadAsciiz(mem, ds_dx, kMaxPath);
      std::string full;
      Handle h = 0;
      err = Guarded(dir, true, [&] { return dos.CreateUnique(dir, static_cast<uint8_t>(r.cx), full, h); });
      if (!err) {
        // DS:DX is input and output: the full path overwrites the folder given, so the program's
        // buffer needs room for the added name.
        WriteAsciiz(mem, ds_dx, full);
        r.ax = h;
      }
      break;
    }
    default:
      err = kInvalidFunction;
  }
  finish(err);
}

}  // namespace quirn::dos
