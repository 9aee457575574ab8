// Reads what the tests check in a Windows executable (PE32 / PE32+): the
// machine, the kind of program, the DLLs it imports and its resources. Every
// read is bounds-checked; a malformed file gives an error, never a crash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windows_test {

// A resource's type or name: a number, or a name as stored (upper case).
struct ResourceId {
  bool isNumber = true;
  uint16_t number = 0;
  std::string name;  // ASCII names only are kept as they are; others fail the read

  std::string ToString() const;
};

struct PeResource {
  ResourceId type;
  ResourceId name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

struct PeImage {
  uint16_t machine = 0;          // 0x14C: i386
  uint16_t characteristics = 0;  // file header flags
  uint16_t optionalMagic = 0;    // 0x10B: PE32, 0x20B: PE32+
  uint16_t subsystem = 0;        // 2: GUI, 3: console
  std::vector<std::string> importedDlls;  // as stored, in directory order
  std::vector<PeResource> resources;      // in directory order
};

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kSubsystemGui = 2;
constexpr uint16_t kSubsystemConsole = 3;
constexpr uint16_t kExecutableImage = 0x0002;
constexpr uint16_t kMachine32Bit = 0x0100;
constexpr uint16_t kDll = 0x2000;

// Reads the file's headers, import directory and resource tree into *image.
bool ReadPeImage(const std::string& path, PeImage* image, std::string* error);

}  // namespace windows_test
