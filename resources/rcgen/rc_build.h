// Turning parsed statements into resources laid out as the resource compiler
// lays them out, and writing them as the C++ resource table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "resources/rcgen/rc_script.h"

namespace rcgen {

constexpr WORD kTypeIcon = 3;        // RT_ICON
constexpr WORD kTypeDialog = 5;      // RT_DIALOG
constexpr WORD kTypeGroupIcon = 14;  // RT_GROUP_ICON

struct BuiltResource {
  WORD type = 0;
  ResourceName name;
  WORD language = 0;
  std::vector<uint8_t> data;
};

// Each ICON becomes one RT_GROUP_ICON under its name and one RT_ICON per image,
// numbered 1, 2, ... across the whole script in statement order; each DIALOG
// becomes an RT_DIALOG holding the standard template. The result is in the
// order of a module's resource directory: by type, then named resources by
// name before numbered ones by number, then by language.
bool BuildResources(const Script& script, std::vector<BuiltResource>* out, std::string* error);

// The C++ source of the resource table (kModuleResources and
// kModuleResourceCount, see platform/resource_table.h). `sourceName` is
// mentioned in its header comment.
std::string EmitResourceTable(const std::vector<BuiltResource>& resources, const std::string& sourceName);

}  // namespace rcgen
