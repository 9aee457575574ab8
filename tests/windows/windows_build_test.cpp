// The Windows build as the cross build made it: 32-bit executables of the
// right kind that import only system DLLs, and the program's resources as the
// resource compiler stored them, byte for byte the table that the Linux build
// generates from the same script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "platform/formats/icon_image.h"
#include "platform/resource_table.h"
#include "tests/windows/pe_image.h"

namespace {

using windows_test::PeImage;
using windows_test::PeResource;
using windows_test::ResourceId;

constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kSpanishModern = 3082;
constexpr uint16_t kIconId = 32512;

PeImage ReadOrFail(const char* path) {
  PeImage image;
  std::string error;
  EXPECT_TRUE(windows_test::ReadPeImage(path, &image, &error))
      << path << ": " << error << " (is the Windows build built? cmake --build build-win)";
  return image;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// mingw-w64 links msvcrt.dll by default; a toolchain built for the universal
// C runtime links ucrtbase.dll or its api-ms-win-crt-* forwarders instead.
bool IsCRuntime(const std::string& upper) {
  return upper == "MSVCRT.DLL" || upper == "UCRTBASE.DLL" || upper.rfind("API-MS-WIN-CRT-", 0) == 0;
}

const std::set<std::string> kWindowSystemDlls = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "OPENGL32.DLL",
                                                 "GLU32.DLL"};

ResourceId IdOf(LPCSTR typeOrName) {
  ResourceId id;
  id.isNumber = IS_INTRESOURCE(typeOrName);
  if (id.isNumber) {
    id.number = LOWORD(typeOrName);
  } else {
    id.name = typeOrName;
  }
  return id;
}

bool SameId(const ResourceId& a, const ResourceId& b) {
  return a.isNumber == b.isNumber && (a.isNumber ? a.number == b.number : a.name == b.name);
}

const PeResource* Find(const PeImage& image, const ResourceId& type, const ResourceId& name, uint16_t language) {
  for (const PeResource& r : image.resources) {
    if (SameId(r.type, type) && SameId(r.name, name) && r.language == language) return &r;
  }
  return nullptr;
}

ResourceId Number(uint16_t n) { return IdOf(MAKEINTRESOURCEA(n)); }

struct ExecutableCase {
  const char* path;
  uint16_t subsystem;
};

const ExecutableCase kExecutables[] = {
    {KELVANE_WINDOWS_PROGRAM, windows_test::kSubsystemGui},
    {KELVANE_WINDOWS_EXPORT, windows_test::kSubsystemConsole},
};

TEST(WindowsExecutables, AreThirtyTwoBitProgramsOfTheirKind) {
  for (const ExecutableCase& c : kExecutables) {
    SCOPED_TRACE(c.path);
    const PeImage image = ReadOrFail(c.path);
    EXPECT_EQ(image.machine, windows_test::kMachineI386);
    EXPECT_EQ(image.optionalMagic, windows_test::kMagicPe32);
    EXPECT_EQ(image.subsystem, c.subsystem);
    EXPECT_NE(image.characteristics & windows_test::kExecutableImage, 0);
    EXPECT_NE(image.characteristics & windows_test::kMachine32Bit, 0);
    EXPECT_EQ(image.characteristics & windows_test::kDll, 0);
  }
}

// The C++ runtime and libgcc are linked in: nothing but the system's DLLs is
// needed to run either executable.
TEST(WindowsExecutables, ImportOnlySystemDlls) {
  for (const ExecutableCase& c : kExecutables) {
    SCOPED_TRACE(c.path);
    const PeImage image = ReadOrFail(c.path);
    int cRuntimes = 0;
    for (const std::string& dll : image.importedDlls) {
      const std::string upper = Upper(dll);
      if (IsCRuntime(upper)) {
        ++cRuntimes;
      } else {
        EXPECT_EQ(kWindowSystemDlls.count(upper), 1u) << "imports " << dll;
      }
    }
    EXPECT_GT(cRuntimes, 0) << "no C runtime among the imports";
  }
  // The program itself runs on the system's window system, GDI, OpenGL and GLU.
  const PeImage program = ReadOrFail(KELVANE_WINDOWS_PROGRAM);
  std::set<std::string> imported;
  for (const std::string& dll : program.importedDlls) imported.insert(Upper(dll));
  for (const std::string& dll : kWindowSystemDlls) EXPECT_EQ(imported.count(dll), 1u) << dll << " not imported";
}

// Every entry of the Linux build's table is in the executable under the same
// type, name and language with the same bytes, and the executable has no
// other resources.
TEST(WindowsProgramResources, AreTheLinuxTableByteForByte) {
  const PeImage image = ReadOrFail(KELVANE_WINDOWS_PROGRAM);
  for (size_t i = 0; i < kModuleResourceCount; ++i) {
    const ModuleResource& linked = kModuleResources[i];
    const ResourceId type = IdOf(linked.type), name = IdOf(linked.name);
    SCOPED_TRACE("type " + type.ToString() + ", name " + name.ToString() + ", language " +
                 std::to_string(linked.language));
    const PeResource* stored = Find(image, type, name, linked.language);
    ASSERT_NE(stored, nullptr) << "not in the executable";
    ASSERT_EQ(stored->data.size(), linked.size);
    const auto differ = std::mismatch(stored->data.begin(), stored->data.end(), linked.data);
    EXPECT_TRUE(differ.first == stored->data.end())
        << "first difference at byte " << (differ.first - stored->data.begin()) << ": the resource compiler stored "
        << int{*differ.first} << ", the table has " << int{*differ.second};
  }
  for (const PeResource& r : image.resources) {
    EXPECT_NE(std::find_if(kModuleResources, kModuleResources + kModuleResourceCount,
                           [&](const ModuleResource& m) {
                             return SameId(IdOf(m.type), r.type) && SameId(IdOf(m.name), r.name) &&
                                    m.language == r.language;
                           }),
              kModuleResources + kModuleResourceCount)
        << "the executable also holds type " << r.type.ToString() << ", name " << r.name.ToString()
        << ", language " << r.language;
  }
}

// What the program looks up: the panel's template under its upper-case name,
// and the icon 32512 with its two 32 x 32 images, all in Spanish (Spain).
TEST(WindowsProgramResources, HoldThePanelAndTheIconWithItsImages) {
  const PeImage image = ReadOrFail(KELVANE_WINDOWS_PROGRAM);
  ResourceId panel;
  panel.isNumber = false;
  panel.name = "COLORSCRDLG3";
  EXPECT_NE(Find(image, Number(kRtDialog), panel, kSpanishModern), nullptr);

  const PeResource* group = Find(image, Number(kRtGroupIcon), Number(kIconId), kSpanishModern);
  ASSERT_NE(group, nullptr);
  std::vector<layer::GroupIconEntry> entries;
  std::string error;
  ASSERT_TRUE(layer::ParseGroupIcon(group->data.data(), group->data.size(), &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  for (const layer::GroupIconEntry& entry : entries) {
    SCOPED_TRACE("icon image " + std::to_string(entry.id));
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    const PeResource* picture = Find(image, Number(kRtIcon), Number(entry.id), kSpanishModern);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->data.size(), entry.bytesInRes);
    layer::IconImage decoded;
    ASSERT_TRUE(layer::DecodeIconImage(picture->data.data(), picture->data.size(), &decoded, &error)) << error;
    EXPECT_EQ(decoded.width, 32);
    EXPECT_EQ(decoded.height, 32);
    EXPECT_EQ(decoded.bitsPerPixel, entry.bitCount);
  }
}

}  // namespace
