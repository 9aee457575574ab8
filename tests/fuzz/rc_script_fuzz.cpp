// Fuzz target: the resource-script reader and the resource build.
//
// The input is a script as the build reads it, with its #include "..." and
// ICON files found beside the program's own script (so the fuzzer starts from
// the real script and the real icon). Whatever it says, reading it must end
// with resources or a one-line reason naming where; the resources built must
// be what the layer loads back (every dialog parses and stores to the same
// bytes, every icon directory parses with its images present), and the
// generated table must be well-formed source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/formats/dialog_template.h"
#include "platform/formats/icon_image.h"
#include "resources/rcgen/rc_build.h"
#include "resources/rcgen/rc_script.h"
#include "resources/rcgen/rc_tokens.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

bool OneLine(const std::string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), IsControl);
}

// The generated C++ source: no control character but line ends, and every
// string literal closed on the line it opens (a // comment line may hold
// anything printable).
bool LiteralsStayOnTheirLines(const std::string& source) {
  bool inLiteral = false, inComment = false;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') {
      if (inLiteral) return false;
      inComment = false;
      continue;
    }
    if (IsControl(c)) return false;
    if (inComment) continue;
    if (inLiteral && c == '\\') {
      ++i;
    } else if (c == '"') {
      inLiteral = !inLiteral;
    } else if (!inLiteral && c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      inComment = true;
    }
  }
  return !inLiteral;
}

void CheckBuilt(const std::vector<rcgen::BuiltResource>& resources) {
  size_t iconImages = 0;
  for (const rcgen::BuiltResource& r : resources) {
    if (r.type == rcgen::kTypeIcon) ++iconImages;
  }
  for (const rcgen::BuiltResource& r : resources) {
    std::string error;
    if (r.type == rcgen::kTypeDialog) {
      layer::DialogTemplate dialog;
      FuzzCheck(layer::ParseDialogTemplate(r.data.data(), r.data.size(), &dialog, &error),
                "a built dialog template loads");
      FuzzCheck(layer::EncodeDialogTemplate(dialog) == r.data, "a built dialog template stores to its own bytes");
    } else if (r.type == rcgen::kTypeGroupIcon) {
      std::vector<layer::GroupIconEntry> entries;
      FuzzCheck(layer::ParseGroupIcon(r.data.data(), r.data.size(), &entries, &error), "a built icon group loads");
      FuzzCheck(!entries.empty() && entries.size() <= iconImages, "a built icon group names built images");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<rcgen::Token> tokens;
  rcgen::Script script;
  std::vector<rcgen::BuiltResource> resources;
  std::string error;
  if (!rcgen::TokenizeScriptText(text, "fuzz.rc", KELVANE_FUZZ_SCRIPT_DIR, &tokens, &error) ||
      !rcgen::ParseScript(tokens, &script, &error) || !rcgen::BuildResources(script, &resources, &error)) {
    FuzzCheck(OneLine(error), "a refused script comes with a one-line reason");
    return 0;
  }
  CheckBuilt(resources);
  FuzzCheck(LiteralsStayOnTheirLines(rcgen::EmitResourceTable(resources, "fuzz.rc")),
            "the generated table keeps every literal on its line");
  return 0;
}
