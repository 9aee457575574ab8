// Shared by the resource tests: the source tree's files and the
// linked resource table.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/resource_table.h"

namespace resources_test {

// A file of the source tree: under $KELVANE_SOURCE_DIR when set (to check
// another copy of the tree), else under the tree this test was configured from.
inline std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("KELVANE_SOURCE_DIR");
  return std::string(root != nullptr && *root != '\0' ? root : KELVANE_CONFIGURED_SOURCE_DIR) + "/" + relative;
}

inline bool ReadFile(const std::string& path, std::vector<uint8_t>* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

inline bool SameName(LPCSTR a, LPCSTR b) {
  if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
  return std::strcmp(a, b) == 0;
}

// The entry of the linked table with this type, name and language, or null.
inline const ModuleResource* FindResource(LPCSTR type, LPCSTR name, WORD language) {
  for (size_t i = 0; i < kModuleResourceCount; ++i) {
    const ModuleResource& r = kModuleResources[i];
    if (SameName(r.type, type) && SameName(r.name, name) && r.language == language) return &r;
  }
  return nullptr;
}

constexpr WORD kSpanishModern = 3082;

}  // namespace resources_test
