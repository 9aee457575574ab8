/*
 * Parses a Windows PE file held in memory. ReadPeImage loads the whole file into a Reader, whose
 * every read checks bounds first, and then calls it in a fixed order. ReadHeaders fills the
 * PeImage fields and the section table, and it returns the import and resource directory
 * addresses. ReadImports and ReadResources both map virtual addresses to file offsets through that
 * section table, so they must run after ReadHeaders. The first failing read writes one message to
 * *error and ends the chain.
 */
#include "tests/windows/pe_image.h"

#include <fstream>
#include <iterator>

namespace windows_test {

namespace {

// In a resource entry, this bit marks the id as an offset to a name, or the target as a
// subdirectory rather than a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// Indexes into the optional header's data directory array, where each entry is 8 bytes: an address
// and then a size.
constexpr int kImportDirectory = 1;
constexpr int kResourceDirectory = 2;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kImportDescriptorSize = 20;
constexpr size_t kResourceDirectorySize = 16;
constexpr size_t kResourceEntrySize = 8;
constexpr size_t kResourceDataEntrySize = 16;

// Holds only what mapping a virtual address to a file offset needs: where the section starts in
// memory and where its raw data lies in the file.
struct Section {
  uint32_t virtualAddress = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
};

class Reader {
 public:
  Reader(std::vector<uint8_t> bytes, std::string* error) : bytes_(std::move(bytes)), error_(error) {}

  // Always returns false, so that callers can write `return Fail(...)`.
  bool Fail(const std::string& why) {
    *error_ = why;
    return false;
  }

  // Never computes offset + count, so it cannot overflow. For example, with a size of 10, offset 8
  // and count 4: 4 > 10 - 8, so the check fails.
  bool Has(size_t offset, size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  // Little-endian: the byte at `offset` is the low byte.
  bool U16(size_t offset, uint16_t* value) {
    if (!Has(offset, 2)) return Fail("truncated at byte " + std::to_string(offset));
    *value = static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    return true;
  }

  bool U32(size_t offset, uint32_t* value) {
    if (!Has(offset, 4)) return Fail("truncated at byte " + std::to_string(offset));
    *value = static_cast<uint32_t>(bytes_[offset]) | static_cast<uint32_t>(bytes_[offset + 1]) << 8 |
             static_cast<uint32_t>(bytes_[offset + 2]) << 16 | static_cast<uint32_t>(bytes_[offset + 3]) << 24;
    return true;
  }

  // The file offset of `count` bytes at a virtual address, all inside one
  // section's data in the file.
  bool RvaToOffset(uint32_t rva, size_t count, size_t* offset) {
    // The first section whose raw data holds the whole range wins. A range that straddles two
    // sections is refused, and so is one that lies only past a section's raw data.
    for (const Section& s : sections_) {
      if (rva < s.virtualAddress) continue;
      const size_t into = rva - s.virtualAddress;
      // Because `into < rawSize` is tested first, `s.rawSize - into` cannot wrap.
      if (into >= s.rawSize || count > s.rawSize - into) continue;
      *offset = static_cast<size_t>(s.rawOffset) + into;
      // A section header can claim raw data past the end of the file, so the mapped range is
      // checked against the bytes as well.
      if (!Has(*offset, count)) return Fail("section data beyond the end of the file");
      return true;
    }
    return Fail("address 0x" + Hex(rva) + " is in no section's data");
  }

  // A NUL-terminated ASCII string at a virtual address.
  bool CString(uint32_t rva, std::string* text) {
    size_t offset = 0;
    // Only the first byte is mapped through a section. The scan then runs up to the end of the
    // file, not the end of the section.
    if (!RvaToOffset(rva, 1, &offset)) return false;
    text->clear();
    for (; offset < bytes_.size(); ++offset) {
      if (bytes_[offset] == 0) return true;
      text->push_back(static_cast<char>(bytes_[offset]));
    }
    return Fail("unterminated string");
  }

  bool ReadHeaders(PeImage* image, uint32_t* importRva, uint32_t* resourceRva, uint32_t* resourceSize) {
    if (!Has(0, 2) || bytes_[0] != 'M' || bytes_[1] != 'Z') return Fail("no MZ header");
    uint32_t peOffset = 0;
    // The PE header's file offset is stored at 0x3C in the MZ header.
    if (!U32(0x3C, &peOffset)) return false;
    if (!Has(peOffset, 4) || bytes_[peOffset] != 'P' || bytes_[peOffset + 1] != 'E' ||
        bytes_[peOffset + 2] != 0 || bytes_[peOffset + 3] != 0) {
      return Fail("no PE signature");
    }
    // The COFF file header follows the 4-byte signature: the machine at 0, the section count at 2,
    // the optional header's size at 16 and the characteristics at 18.
    const size_t fileHeader = peOffset + 4;
    uint16_t sectionCount = 0, optionalSize = 0;
    if (!U16(fileHeader, &image->machine) || !U16(fileHeader + 2, &sectionCount) ||
        !U16(fileHeader + 16, &optionalSize) || !U16(fileHeader + 18, &image->characteristics)) {
      return false;
    }
    const size_t optional = fileHeader + 20;
    // The subsystem sits at 68 in both layouts. Only the fields after it move.
    if (!U16(optional, &image->optionalMagic) || !U16(optional + 68, &image->subsystem)) return false;
    // The directory count is at 92 for PE32 and at 108 otherwise, because PE32+ has a 64-bit image
    // base and wider stack and heap sizes. Any magic other than PE32 is read with the PE32+
    // layout.
    const size_t directoryCountAt = optional + (image->optionalMagic == kMagicPe32 ? 92 : 108);
    uint32_t directoryCount = 0;
    if (!U32(directoryCountAt, &directoryCount)) return false;
    const size_t directories = directoryCountAt + 4;
    // Directories at or past the count are left at zero, which the later steps take as absent.
    // With a count of 2, the imports are read and the resources are not.
    if (directoryCount > kImportDirectory) {
      if (!U32(directories + 8 * kImportDirectory, importRva)) return false;
    }
    if (directoryCount > kResourceDirectory) {
      if (!U32(directories + 8 * kResourceDirectory, resourceRva) ||
          !U32(directories + 8 * kResourceDirectory + 4, resourceSize)) {
        return false;
      }
    }
    // The section table starts after the optional header's declared size, whatever the directory
    // count says.
    const size_t sectionTable = optional + optionalSize;
    for (size_t i = 0; i < sectionCount; ++i) {
      const size_t at = sectionTable + i * kSectionHeaderSize;
      Section s;
      if (!U32(at + 12, &s.virtualAddress) || !U32(at + 16, &s.rawSize) || !U32(at + 20, &s.rawOffset)) {
        return false;
      }
      sections_.push_back(s);
    }
    return true;
  }

  bool ReadImports(uint32_t importRva, std::vector<std::string>* dlls) {
    if (importRva == 0) return true;
    // Each descriptor is 20 bytes, with the name's address at 12 and the first thunk at 16. The
    // cap of 1000 names stops a list that never reaches its null descriptor.
    for (uint32_t rva = importRva;; rva += kImportDescriptorSize) {
      size_t at = 0;
      uint32_t nameRva = 0, firstThunk = 0;
      if (!RvaToOffset(rva, kImportDescriptorSize, &at) || !U32(at + 12, &nameRva) ||
          !U32(at + 16, &firstThunk)) {
        return false;
      }
      if (nameRva == 0 && firstThunk == 0) return true;  // the closing null descriptor
      std::string name;
      if (!CString(nameRva, &name)) return false;
      dlls->push_back(name);
      if (dlls->size() > 1000) return Fail("import directory does not end");
    }
  }

  // The resource tree: types, then names, then languages, each level a
  // directory of entries; offsets are from the start of the tree.
  bool ReadResources(uint32_t resourceRva, uint32_t resourceSize, std::vector<PeResource>* resources) {
    if (resourceRva == 0) return true;
    // The whole tree must lie in one section's data. treeStart_ and treeSize_ then bound every
    // TreeOffset call during the walk.
    if (!RvaToOffset(resourceRva, resourceSize, &treeStart_)) return false;
    treeSize_ = resourceSize;
    PeResource path;
    return ReadDirectory(0, 0, &path, resources);
  }

 private:
  // Always gives 8 lower-case digits, zero-padded: 0x1000 gives "00001000".
  static std::string Hex(uint32_t value) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
    return text;
  }

  // Checks an offset relative to the tree against the declared tree size, in the same
  // overflow-free way as Has.
  bool TreeOffset(uint32_t offset, size_t count, size_t* at) {
    if (offset > treeSize_ || count > treeSize_ - offset) return Fail("resource tree entry out of bounds");
    *at = treeStart_ + offset;
    return true;
  }

  // With the high bit clear, the id is a number that must fit 16 bits. With it set, the low 31
  // bits are the tree offset of a UTF-16 string: a 16-bit count of units followed by the units,
  // with no terminator.
  bool ReadId(uint32_t raw, ResourceId* id) {
    if ((raw & kHighBit) == 0) {
      if (raw > 0xFFFF) return Fail("resource number above 65535");
      id->isNumber = true;
      id->number = static_cast<uint16_t>(raw);
      return true;
    }
    size_t at = 0;
    uint16_t length = 0;
    if (!TreeOffset(raw & ~kHighBit, 2, &at) || !U16(at, &length)) return false;
    if (!TreeOffset((raw & ~kHighBit) + 2, size_t{length} * 2, &at)) return false;
    id->isNumber = false;
    id->name.clear();
    for (uint16_t i = 0; i < length; ++i) {
      uint16_t unit = 0;
      if (!U16(at + 2 * i, &unit)) return false;
      // Keeps only units from 1 to 0x7F, each stored as one char.
      if (unit == 0 || unit > 0x7F) return Fail("resource name that is not plain ASCII");
      id->name.push_back(static_cast<char>(unit));
    }
    return true;
  }

  // A directory has a 16-byte header, with the named count at 12 and the numbered count at 14,
  // followed by 8-byte entries. `path` carries the type and name down the levels. Levels 0 and 1
  // must point to subdirectories and level 2 to data entries, so recursion never goes deeper than
  // three calls, even when an entry points back at its own directory.
  bool ReadDirectory(uint32_t offset, int level, PeResource* path, std::vector<PeResource>* resources) {
    size_t at = 0;
    uint16_t named = 0, numbered = 0;
    if (!TreeOffset(offset, kResourceDirectorySize, &at) || !U16(at + 12, &named) || !U16(at + 14, &numbered)) {
      return false;
    }
    const size_t count = size_t{named} + numbered;
    size_t entries = 0;
    if (!TreeOffset(offset + kResourceDirectorySize, count * kResourceEntrySize, &entries)) return false;
    for (size_t i = 0; i < count; ++i) {
      uint32_t rawId = 0, target = 0;
      if (!U32(entries + i * kResourceEntrySize, &rawId) || !U32(entries + i * kResourceEntrySize + 4, &target)) {
        return false;
      }
      const bool isDirectory = (target & kHighBit) != 0;
      if (isDirectory != (level < 2)) return Fail("resource tree is not three levels deep");
      if (level == 0 && !ReadId(rawId, &path->type)) return false;
      if (level == 1 && !ReadId(rawId, &path->name)) return false;
      if (level < 2) {
        if (!ReadDirectory(target & ~kHighBit, level + 1, path, resources)) return false;
        continue;
      }
      // At level 2 the id is the language, read as a plain number. A set high bit makes it exceed
      // 0xFFFF, so it fails here.
      if (rawId > 0xFFFF) return Fail("resource language above 65535");
      path->language = static_cast<uint16_t>(rawId);
      size_t dataEntry = 0, data = 0;
      uint32_t dataRva = 0, dataSize = 0;
      // A data entry holds a virtual address at 0 and a size at 4. The address is mapped through
      // the sections, not the tree. At level 2 the target's high bit is clear, so it is used as a
      // tree offset directly.
      if (!TreeOffset(target, kResourceDataEntrySize, &dataEntry) || !U32(dataEntry, &dataRva) ||
          !U32(dataEntry + 4, &dataSize) || !RvaToOffset(dataRva, dataSize, &data)) {
        return false;
      }
      // Copies the bytes. RvaToOffset has already checked that data + dataSize lies within the
      // file.
      path->data.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(data),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
      // Pushes a copy. The type and name in `path` stay set for the sibling entries that follow.
      resources->push_back(*path);
      if (resources->size() > 10000) return Fail("too many resources");
    }
    return true;
  }

  std::vector<uint8_t> bytes_;
  std::string* error_;
  std::vector<Section> sections_;
  size_t treeStart_ = 0;
  uint32_t treeSize_ = 0;
};

}  // namespace

// A number gives "#" and its digits, as in "#14"; a name is quoted, as in "\"COLORSCRDLG3\"".
std::string ResourceId::ToString() const {
  return isNumber ? "#" + std::to_string(number) : "\"" + name + "\"";
}

bool ReadPeImage(const std::string& path, PeImage* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  // The extra parentheses keep this a vector definition rather than a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader reader(std::move(bytes), error);
  *image = PeImage{};
  uint32_t importRva = 0, resourceRva = 0, resourceSize = 0;
  // `&&` keeps the order and stops at the first failure, so the imports and resources are never
  // read without a section table.
  return reader.ReadHeaders(image, &importRva, &resourceRva, &resourceSize) &&
         reader.ReadImports(importRva, &image->importedDlls) &&
         reader.ReadResources(resourceRva, resourceSize, &image->resources);
}

}  // namespace windows_test
