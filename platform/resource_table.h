// The resources of the running executable, as the layer looks them up.
//
// On Windows the resource compiler links these into the module. Here every
// executable that links the layer links exactly one definition of the table
// below: the program's own (generated from resources/) or a test's.
// Entries are laid out as the resource compiler lays them out: a dialog
// template as RT_DIALOG bytes; an icon as one RT_GROUP_ICON directory whose
// entries name RT_ICON resources holding the images.
#pragma once

#include "platform/win32.h"

struct ModuleResource {
  LPCSTR type;      // MAKEINTRESOURCEA(number) or a name
  LPCSTR name;      // MAKEINTRESOURCEA(id) or an upper-case name
  WORD language;    // e.g. MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN) = 3082
  const unsigned char* data;
  size_t size;
};

extern const ModuleResource kModuleResources[];
extern const size_t kModuleResourceCount;
