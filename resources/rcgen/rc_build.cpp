#include "resources/rcgen/rc_build.h"

#include <algorithm>
#include <sstream>
#include <tuple>

#include "platform/formats/dialog_template.h"
#include "platform/formats/icon_image.h"
#include "resources/rcgen/rc_files.h"

namespace rcgen {
namespace {

bool SameName(const ResourceName& a, const ResourceName& b) {
  return a.isOrdinal == b.isOrdinal && (a.isOrdinal ? a.ordinal == b.ordinal : a.text == b.text);
}

// A name for messages: "32512" or "COLORSCRDLG3".
std::string Show(const ResourceName& name) { return name.isOrdinal ? std::to_string(name.ordinal) : name.text; }

// The text of a C++ string literal: quotes and backslashes escaped, control
// characters as three-digit octal escapes (a hex escape would run on into
// a following hex digit), so the literal stays on its line.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string TypeExpression(WORD type) {
  switch (type) {
    case kTypeIcon: return "RT_ICON";
    case kTypeDialog: return "RT_DIALOG";
    case kTypeGroupIcon: return "RT_GROUP_ICON";
    default: return "MAKEINTRESOURCEA(" + std::to_string(type) + ")";
  }
}

std::string NameExpression(const ResourceName& name) {
  return name.isOrdinal ? "MAKEINTRESOURCEA(" + std::to_string(name.ordinal) + ")" : "\"" + Escape(name.text) + "\"";
}

bool BuildAll(const Script& script, std::vector<BuiltResource>* out, std::string* error) {
  out->clear();
  WORD nextImageId = 1;
  for (const IconStatement& icon : script.icons) {
    std::string contents, unreadable;
    if (!ReadWholeFile(icon.path, &contents, &unreadable)) {
      *error = icon.where + ": cannot read the icon file " + icon.path + ": " + unreadable;
      return false;
    }
    const std::vector<uint8_t> file(contents.begin(), contents.end());
    std::vector<uint8_t> directory;
    std::vector<std::vector<uint8_t>> images;
    std::string why;
    if (!layer::SplitIcoFile(file.data(), file.size(), nextImageId, &directory, &images, &why)) {
      *error = icon.where + ": " + icon.path + ": " + why;
      return false;
    }
    if (nextImageId + images.size() > 0x10000) {
      *error = icon.where + ": too many icon images";
      return false;
    }
    for (std::vector<uint8_t>& image : images) {
      BuiltResource r;
      r.type = kTypeIcon;
      r.name.isOrdinal = true;
      r.name.ordinal = nextImageId++;
      r.language = icon.language;
      r.data = std::move(image);
      out->push_back(std::move(r));
    }
    BuiltResource group;
    group.type = kTypeGroupIcon;
    group.name = icon.name;
    group.language = icon.language;
    group.data = std::move(directory);
    out->push_back(std::move(group));
  }
  for (const DialogStatement& dialog : script.dialogs) {
    BuiltResource r;
    r.type = kTypeDialog;
    r.name = dialog.name;
    r.language = dialog.language;
    r.data = layer::EncodeDialogTemplate(dialog.dialog);
    out->push_back(std::move(r));
  }

  auto key = [](const BuiltResource& r) {
    return std::make_tuple(r.type, r.name.isOrdinal, r.name.isOrdinal ? std::string() : r.name.text, r.name.ordinal,
                           r.language);
  };
  std::stable_sort(out->begin(), out->end(),
                   [&](const BuiltResource& a, const BuiltResource& b) { return key(a) < key(b); });
  for (size_t i = 1; i < out->size(); ++i) {
    const BuiltResource& a = (*out)[i - 1];
    const BuiltResource& b = (*out)[i];
    if (a.type == b.type && a.language == b.language && SameName(a.name, b.name)) {
      *error = "two resources of type " + std::to_string(a.type) + " named " + Show(a.name) + " in one language";
      return false;
    }
  }
  return true;
}

}  // namespace

bool BuildResources(const Script& script, std::vector<BuiltResource>* out, std::string* error) {
  if (BuildAll(script, out, error)) return true;
  *error = ShowControls(*error);
  return false;
}

std::string EmitResourceTable(const std::vector<BuiltResource>& resources, const std::string& sourceName) {
  std::ostringstream s;
  s << "// Generated from " << sourceName << " by kelvane-rcgen. Do not edit: change the script.\n"
    << "#include \"platform/resource_table.h\"\n\n"
    << "namespace {\n\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const BuiltResource& r = resources[i];
    s << "// " << TypeExpression(r.type) << " " << ShowControls(Show(r.name)) << ", language " << r.language << "\n"
      << "alignas(4) const unsigned char kData" << i << "[" << std::max<size_t>(r.data.size(), 1) << "] = {";
    for (size_t k = 0; k < r.data.size(); ++k) {
      s << (k % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(r.data[k]) << ",";
    }
    s << "\n};\n\n";
  }
  s << "}  // namespace\n\n"
    << "const ModuleResource kModuleResources[] = {\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    const BuiltResource& r = resources[i];
    s << "    {" << TypeExpression(r.type) << ", " << NameExpression(r.name) << ", " << r.language << ", kData" << i
      << ", " << r.data.size() << "},\n";
  }
  if (resources.empty()) s << "    {nullptr, nullptr, 0, nullptr, 0},\n";
  s << "};\n\n"
    << "const size_t kModuleResourceCount = " << resources.size() << ";\n";
  return s.str();
}

}  // namespace rcgen
