#include "resources/rcgen/rc_constants.h"

#include <cstddef>

#include "platform/win32.h"

namespace rcgen {
namespace {

struct NamedConstant {
  const char* name;
  uint32_t value;
};

// Values come straight from platform/win32.h, so the generated template
// carries exactly the numbers the layer (and the program) compare against.
#define KELVANE_RC_CONSTANT(name) {#name, static_cast<uint32_t>(name)}
const NamedConstant kSystemConstants[] = {
    KELVANE_RC_CONSTANT(WS_OVERLAPPED),   KELVANE_RC_CONSTANT(WS_POPUP),
    KELVANE_RC_CONSTANT(WS_CHILD),        KELVANE_RC_CONSTANT(WS_MINIMIZE),
    KELVANE_RC_CONSTANT(WS_VISIBLE),      KELVANE_RC_CONSTANT(WS_DISABLED),
    KELVANE_RC_CONSTANT(WS_CLIPSIBLINGS), KELVANE_RC_CONSTANT(WS_CLIPCHILDREN),
    KELVANE_RC_CONSTANT(WS_MAXIMIZE),     KELVANE_RC_CONSTANT(WS_CAPTION),
    KELVANE_RC_CONSTANT(WS_BORDER),       KELVANE_RC_CONSTANT(WS_DLGFRAME),
    KELVANE_RC_CONSTANT(WS_SYSMENU),      KELVANE_RC_CONSTANT(WS_THICKFRAME),
    KELVANE_RC_CONSTANT(WS_GROUP),        KELVANE_RC_CONSTANT(WS_TABSTOP),
    KELVANE_RC_CONSTANT(WS_MINIMIZEBOX),  KELVANE_RC_CONSTANT(WS_MAXIMIZEBOX),
    KELVANE_RC_CONSTANT(DS_ABSALIGN),     KELVANE_RC_CONSTANT(DS_SYSMODAL),
    KELVANE_RC_CONSTANT(DS_SETFONT),      KELVANE_RC_CONSTANT(DS_MODALFRAME),
    KELVANE_RC_CONSTANT(BS_PUSHBUTTON),   KELVANE_RC_CONSTANT(BS_DEFPUSHBUTTON),
    KELVANE_RC_CONSTANT(SS_LEFT),         KELVANE_RC_CONSTANT(SS_ICON),
    KELVANE_RC_CONSTANT(SS_SUNKEN),       KELVANE_RC_CONSTANT(LANG_NEUTRAL),
    KELVANE_RC_CONSTANT(LANG_ENGLISH),    KELVANE_RC_CONSTANT(LANG_SPANISH),
    KELVANE_RC_CONSTANT(SUBLANG_NEUTRAL), KELVANE_RC_CONSTANT(SUBLANG_DEFAULT),
    KELVANE_RC_CONSTANT(SUBLANG_SPANISH_MODERN),
};
#undef KELVANE_RC_CONSTANT

}  // namespace

bool LookUpSystemConstant(const std::string& name, uint32_t* value) {
  for (const NamedConstant& constant : kSystemConstants) {
    if (name == constant.name) {
      *value = constant.value;
      return true;
    }
  }
  return false;
}

}  // namespace rcgen
