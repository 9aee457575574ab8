// The exit statuses the tools share: 0 when the work is done, 2 for a command
// line that cannot be used. Each tool adds its own failure status (1).
#pragma once

namespace kelvane_tools {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

}  // namespace kelvane_tools
