#pragma once
// The build step that makes SELFSHOW's program file: the host executable's image followed by
// the viewer module, stored as the complete executable it is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quirn::attach {

// The module's length as its tail gives it, or nullopt with the reason in `error`: it must be
// an executable whose image ends in the "QOVS" overlay-information block, followed by a
// file-information record of zeros, the table area behind that, and nothing after the area.
std::optional<uint32_t> CheckModule(const std::vector<uint8_t>& module, std::string& error);

// The image of `host` with `module` behind it; nullopt with the reason in `error`.
std::optional<std::vector<uint8_t>> Attach(const std::vector<uint8_t>& host,
                                           const std::vector<uint8_t>& module, std::string& error);

// attach-module HOST MODULE OUT: writes OUT with the host file's mode bits. Exit code 0 or 1.
int AttachMain(const std::vector<std::string>& args);

}  // namespace quirn::attach
