// The executable's resources (its kModuleResources table), looked up as the
// platform looks them up: type and name by number, or by name without regard
// to case; among languages the neutral one first, then the user's, then
// English, then whatever there is. Icons and the stock cursor.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/core.h"
#include "platform/resource_table.h"

namespace layer {

namespace {

const uintptr_t kModuleBase = 0x400000;  // the instance handle of the executable
const WORD kUserLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
const int kPrimaryLanguageMask = 0x3FF;

// A name as given to a lookup: an ordinal, a "#123" string, or a name.
struct Key {
  bool ordinal;
  WORD number;
  std::string upper;
};

// Integer resources give their low word as an ordinal. A string "#" followed only by decimal
// digits in 0..65535 is also an ordinal, so "#12" and MAKEINTRESOURCE(12) match. Anything else,
// such as "#", "#12a" or "#-5", becomes a name compared in upper case, so "#12a" is kept as
// "#12A".
Key KeyOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return Key{true, static_cast<WORD>(reinterpret_cast<uintptr_t>(name)), ""};
  if (name[0] == '#') {
    char* end = nullptr;
    long value = std::strtol(name + 1, &end, 10);
    if (end != name + 1 && *end == '\0' && value >= 0 && value <= 0xFFFF)
      return Key{true, static_cast<WORD>(value), ""};
  }
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return Key{false, 0, upper};
}

// A null stored type or name never matches. Ordinals never match names, even when the name is
// written with digits.
bool SameKey(const Key& key, LPCSTR stored) {
  if (stored == nullptr) return false;
  Key other = KeyOf(stored);
  if (key.ordinal != other.ordinal) return false;
  return key.ordinal ? key.number == other.number : key.upper == other.upper;
}

// Lower is better: 0 for the neutral language, 1 for the user's exact language, 2 for the same
// primary language (the low ten bits), 3 for any English, 4 for the rest.
int LanguageRank(WORD language) {
  if (language == 0) return 0;
  if (language == kUserLanguage) return 1;
  if ((language & kPrimaryLanguageMask) == (kUserLanguage & kPrimaryLanguageMask)) return 2;
  if ((language & kPrimaryLanguageMask) == LANG_ENGLISH) return 3;
  return 4;
}

// A 32 x 32 picture of a window, for the stock application icon.
IconImage StockApplicationImage() {
  // Pixels outside the square 2..29 stay zero, so they are fully transparent. The square gets a
  // one-pixel border, a caption band in rows 3 to 7, and a white body.
  IconImage image;
  image.width = image.height = 32;
  image.bitsPerPixel = 32;
  image.argb.assign(32 * 32, 0);
  for (int y = 2; y < 30; ++y) {
    for (int x = 2; x < 30; ++x) {
      const bool border = x == 2 || x == 29 || y == 2 || y == 29;
      const bool caption = y < 8;
      image.argb[static_cast<size_t>(y * 32 + x)] = border ? 0xFF000000u : caption ? 0xFF000080u : 0xFFFFFFFFu;
    }
  }
  return image;
}

// The core's icon table takes ownership, keyed by the handle value. The caller gets only the
// handle, which FindIcon turns back into the Icon.
HICON NewIcon(IconImage image, bool cursor) {
  auto icon = std::make_unique<Icon>();
  icon->handle = reinterpret_cast<HICON>(NewHandleValue());
  icon->image = std::move(image);
  icon->cursor = cursor;
  HICON handle = icon->handle;
  TheCore().icons[reinterpret_cast<uintptr_t>(handle)] = std::move(icon);
  return handle;
}

}  // namespace

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(kModuleBase); }

bool FindModuleResource(HINSTANCE instance, LPCSTR type, LPCSTR name, const uint8_t** data, size_t* size) {
  // Only this executable's own instance has resources. On any failure the output pointers are left
  // as they were.
  if (instance != ModuleInstance() || type == nullptr || name == nullptr) return false;
  const Key typeKey = KeyOf(type);
  const Key nameKey = KeyOf(name);
  const ModuleResource* best = nullptr;
  int bestRank = 0;
  for (size_t i = 0; i < kModuleResourceCount; ++i) {
    const ModuleResource& r = kModuleResources[i];
    if (!SameKey(typeKey, r.type) || !SameKey(nameKey, r.name)) continue;
    const int rank = LanguageRank(r.language);
    // The strict comparison keeps the first entry in table order when two entries have the same
    // rank.
    if (best == nullptr || rank < bestRank) {
      best = &r;
      bestRank = rank;
    }
  }
  if (best == nullptr) return false;
  *data = best->data;
  *size = best->size;
  return true;
}

HICON StockIcon() {
  // The first stock non-cursor icon in the table is reused, so every request for a system icon
  // shares one handle.
  for (auto& entry : TheCore().icons) {
    if (entry.second->stock && !entry.second->cursor) return entry.second->handle;
  }
  HICON handle = NewIcon(StockApplicationImage(), false);
  FindIcon(handle)->stock = true;
  return handle;
}

HICON LoadIconResource(HINSTANCE instance, LPCSTR name, int size) {
  const uint8_t* data = nullptr;
  size_t length = 0;
  // A group icon lists the images available. The chosen entry's id is then looked up as an RT_ICON
  // ordinal. Each successful call makes a new handle.
  if (!FindModuleResource(instance, RT_GROUP_ICON, name, &data, &length)) return nullptr;
  std::vector<GroupIconEntry> entries;
  if (!ParseGroupIcon(data, length, &entries, nullptr)) return nullptr;
  const int pick = PickGroupIconEntry(entries, size, TheBackend().ScreenDepth());
  if (pick < 0) return nullptr;
  if (!FindModuleResource(instance, RT_ICON, MAKEINTRESOURCEA(entries[static_cast<size_t>(pick)].id), &data,
                          &length))
    return nullptr;
  IconImage image;
  if (!DecodeIconImage(data, length, &image, nullptr)) return nullptr;
  return NewIcon(std::move(image), false);
}

}  // namespace layer

using namespace layer;

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  // Only the executable itself can be named, by passing null. Any module name gives null.
  return moduleName == nullptr ? ModuleInstance() : nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return nullptr;
  TheBackend();
  if (instance == nullptr) {
    // The system's stock icons are numbered from 32512 (IDI_APPLICATION) on.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // All seven system icon ids share the single stock picture.
    return id >= 32512 && id <= 32518 ? StockIcon() : nullptr;
  }
  return LoadIconResource(instance, name, GetSystemMetrics(SM_CXICON));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Only the stock arrow can be loaded. It is an icon entry with an empty image and the cursor
  // flag set, made once and shared afterwards.
  if (instance != nullptr || name != IDC_ARROW) return nullptr;  // only the stock arrow
  TheBackend();
  for (auto& entry : TheCore().icons) {
    if (entry.second->stock && entry.second->cursor) return entry.second->handle;
  }
  HCURSOR handle = NewIcon(IconImage{}, true);
  FindIcon(handle)->stock = true;
  return handle;
}
