// The named constants a resource script may use without defining them: the
// window, dialog and control styles and the language ids that the system
// header provides to the resource compiler.
#pragma once

#include <cstdint>
#include <string>

namespace rcgen {

// Looks up `name` (case-sensitive, as in C). Returns false when unknown.
bool LookUpSystemConstant(const std::string& name, uint32_t* value);

}  // namespace rcgen
