#pragma once
// The DOS environment block: "NAME=value" strings, each ending in a zero byte, a zero byte
// after the last, then the word 0001h and the program's full path, zero-terminated.
//
// A program started from the host gets the host environment, with PATH in DOS form (host
// folders of ":"-separated PATH named through the drives, joined by ";"), or the text of the
// setting QUIRN_DOS_PATH unchanged; COMSPEC names the command processor when the host has
// none. A child started by EXEC gets the strings back, with PATH in host form again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "platform/settings.hpp"

namespace quirn::dos {

class DosServices;

constexpr size_t kMaxEnvironmentBytes = 32768;

// The strings of the host environment `host_env` as the block holds them (without the
// program path part).
std::vector<std::string> DosEnvironment(const DosServices& dos, const Settings& settings,
                                        const std::vector<std::string>& host_env, const std::string& command_com);
// The block's bytes; strings that would make it larger than 32 KiB are left out.
std::string EnvironmentBlockBytes(const std::vector<std::string>& strings, const std::string& program_path);
// The strings of the block at `segment`, up to the empty string that ends them.
std::vector<std::string> ReadEnvironmentStrings(const Memory& mem, uint16_t segment);
// The strings a host process receives: PATH in host form.
std::vector<std::string> HostEnvironment(const DosServices& dos, const std::vector<std::string>& strings);

// The non-empty items of a list such as PATH.
std::vector<std::string> SplitList(const std::string& list, char separator);
// ";"-separated DOS folders as ":"-separated host folders, and back.
std::string HostPathList(const DosServices& dos, const std::string& dos_list);
std::string DosPathList(const DosServices& dos, const std::string& host_list);

}  // namespace quirn::dos
