/*
 * Converts between the binary standard dialog template and DialogTemplate, and between UTF-8 and
 * UTF-16. ParseDialogTemplate walks one Reader through the header, menu, class, caption, optional
 * font and items, with each read starting where the last one stopped. ReadName and ReadString
 * convert the strings with Utf16ToUtf8. EncodeDialogTemplate drives a Writer through the same
 * order, converting back with Utf8ToUtf16 and zero-padding before each item, so both sides align
 * at the same offsets.
 */
#include "platform/formats/dialog_template.h"

#include <cstring>
#include <limits>

namespace layer {

namespace {

// A name whose first word is this is an ordinal; the Writer keeps text names from starting with
// it.
constexpr WORD kOrdinalMarker = 0xFFFF;
constexpr char16_t kReplacement = 0xFFFD;
// 4 + 4 + 2 + 4 × 2 = 18 bytes.
constexpr size_t kHeaderBytes = 18;  // style, exStyle, cdit, x, y, cx, cy
// 4 + 4 + 4 × 2 + 2 = 18 bytes, the least room an item takes.
constexpr size_t kItemHeaderBytes = 18;  // style, exStyle, x, y, cx, cy, id

// A little-endian reader that never reads past the end of its buffer: every
// read reports whether it succeeded, and the first failure names what was cut.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t offset() const { return offset_; }
  // Always returns false so callers can return it directly, e.g. 'dialog template truncated in its
  // header at byte 0'.
  bool Fail(std::string* error, const std::string& what) const {
    if (error) *error = what + " at byte " + std::to_string(offset_);
    return false;
  }

  bool Word(WORD* value) {
    // offset_ never passes size_, so the remainder cannot wrap, and a failed read moves nothing.
    if (size_ - offset_ < 2) return false;
    *value = static_cast<WORD>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return true;
  }
  bool Dword(DWORD* value) {
    WORD lo = 0, hi = 0;
    // The four bytes are checked as a whole, so the two Word calls cannot fail; the low word comes
    // first, so bytes 01 00 FF FF read as 0xFFFF0001.
    if (size_ - offset_ < 4) return false;
    Word(&lo);
    Word(&hi);
    *value = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
    return true;
  }
  bool Short(short* value) {
    WORD raw = 0;
    // The word is read as two's complement: 0xFFFE gives -2, so coordinates may be negative.
    if (!Word(&raw)) return false;
    *value = static_cast<short>(static_cast<int16_t>(raw));
    return true;
  }
  bool Bytes(size_t count, std::vector<uint8_t>* out) {
    // A count of 0 succeeds and empties *out.
    if (size_ - offset_ < count) return false;
    out->assign(data_ + offset_, data_ + offset_ + count);
    offset_ += count;
    return true;
  }
  // Skips to the next multiple of four from the start of the template.
  bool AlignDword() {
    // Example: offset 22 rounds to 24, and 24 stays; padding that would pass the end fails without
    // moving.
    size_t aligned = (offset_ + 3) & ~static_cast<size_t>(3);
    if (aligned > size_) return false;
    offset_ = aligned;
    return true;
  }
  // A NUL-terminated UTF-16 string; `first` is its already-read first unit.
  bool StringFrom(WORD first, std::u16string* out) {
    out->clear();
    WORD unit = first;
    // A first unit of 0 gives an empty string; a string that reaches the end before its 0 fails.
    while (unit != 0) {
      out->push_back(static_cast<char16_t>(unit));
      if (!Word(&unit)) return false;
    }
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

// Menu, class and item title: 0x0000 none, 0xFFFF + ordinal, or a string.
bool ReadName(Reader* reader, const char* what, TemplateName* out, std::string* error) {
  *out = TemplateName();
  WORD first = 0;
  if (!reader->Word(&first)) return reader->Fail(error, std::string("dialog template truncated in ") + what);
  // A first word of 0 yields empty text through StringFrom, so 'none' and an empty name read the
  // same.
  if (first == kOrdinalMarker) {
    out->isOrdinal = true;
    if (!reader->Word(&out->ordinal))
      return reader->Fail(error, std::string("dialog template truncated in the ordinal of ") + what);
    return true;
  }
  std::u16string text;
  if (!reader->StringFrom(first, &text))
    return reader->Fail(error, std::string("dialog template: unterminated string in ") + what);
  if (!Utf16ToUtf8(text, &out->text))
    return reader->Fail(error, std::string("dialog template: invalid UTF-16 in ") + what);
  return true;
}

bool ReadString(Reader* reader, const char* what, std::string* out, std::string* error) {
  WORD first = 0;
  std::u16string text;
  // Unlike ReadName, 0xFFFF is kept here as a text unit.
  if (!reader->Word(&first) || !reader->StringFrom(first, &text))
    return reader->Fail(error, std::string("dialog template: unterminated string in ") + what);
  if (!Utf16ToUtf8(text, out)) return reader->Fail(error, std::string("dialog template: invalid UTF-16 in ") + what);
  return true;
}

bool ReadItem(Reader* reader, DialogItemTemplate* item, std::string* error) {
  // Each item starts on a DWORD boundary counted from the template start; here the id follows cy,
  // unlike the header, where the count comes after exStyle.
  if (!reader->AlignDword() || !reader->Dword(&item->style) || !reader->Dword(&item->exStyle) ||
      !reader->Short(&item->x) || !reader->Short(&item->y) || !reader->Short(&item->cx) ||
      !reader->Short(&item->cy) || !reader->Word(&item->id))
    return reader->Fail(error, "dialog template truncated in a control's header");
  if (!ReadName(reader, "a control's class", &item->windowClass, error)) return false;
  if (!ReadName(reader, "a control's title", &item->title, error)) return false;
  WORD extra = 0;
  // The size counts bytes, is 0 for none and is used unrounded; the next item's AlignDword skips
  // any padding.
  if (!reader->Word(&extra)) return reader->Fail(error, "dialog template truncated before a control's creation data");
  if (!reader->Bytes(extra, &item->creationData))
    return reader->Fail(error, "dialog template truncated in a control's creation data");
  return true;
}

// Never fails, so EncodeDialogTemplate checks the WORD limits before its first write.
class Writer {
 public:
  void Word(WORD value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  }
  void Dword(DWORD value) {
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
  }
  void Short(short value) { Word(static_cast<WORD>(value)); }
  // Padding counts from the first byte written, the same origin Reader::AlignDword uses.
  void AlignDword() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  }
  // Text up to its first NUL, as the parser reads it back.
  void String(const std::string& utf8) { Units(Utf8ToUtf16(utf8)); }
  // In a name a leading U+FFFF would read back as the ordinal marker, so it
  // is written as U+FFFD.
  void Name(const TemplateName& name) {
    if (name.isOrdinal) {
      Word(kOrdinalMarker);
      Word(name.ordinal);
      return;
    }
    std::u16string text = Utf8ToUtf16(name.text);
    if (!text.empty() && text[0] == static_cast<char16_t>(kOrdinalMarker)) text[0] = kReplacement;
    Units(text);
  }

  std::vector<uint8_t> bytes;

 private:
  // Cutting at the first NUL keeps the terminator the only 0: 'ab\0c' is written as a, b, 0. Empty
  // text is a single 0, which a name reads back as none.
  void Units(std::u16string text) {
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    for (char16_t unit : text) Word(static_cast<WORD>(unit));
    Word(0);
  }
};

// Appends the UTF-8 form of one code point.
void AppendUtf8(char32_t cp, std::string* out) {
  // Example: U+00E9 gives C3 A9 and U+20AC gives E2 82 AC; callers pass at most U+10FFFF.
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    char32_t cp = 0;
    size_t length = 0;
    char32_t minimum = 0;
    // A continuation byte, or a lead from 0xF8 up, leaves length 0, which counts as invalid below.
    if (lead < 0x80) {
      cp = lead, length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, length = 2, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, length = 3, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, length = 4, minimum = 0x10000;
    }
    // A sequence cut off by the end is invalid; its lead and each leftover continuation byte get
    // their own U+FFFD, so a final E2 82 gives two.
    bool valid = length != 0 && n - i >= length;
    for (size_t k = 1; valid && k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and encoded surrogates are refused: C0 80 decodes to 0,
    // below 0x80, and gives two U+FFFD.
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (!valid) {
      // One replacement per bad lead byte; resynchronise on the next byte.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Example: U+1F600 - 0x10000 = 0xF600, giving 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return out;
}

bool Utf16ToUtf8(const std::u16string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // A high surrogate needs a low one right after it, and a lone low one fails; on false, *out
    // keeps what was converted so far.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      char32_t low = text[++i];
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    } else {
      AppendUtf8(unit, out);
    }
  }
  return true;
}

bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out, std::string* error) {
  // Null data passes only with size 0, which then fails the header check.
  if (!out || (!data && size != 0)) {
    if (error) *error = "dialog template: no data";
    return false;
  }
  *out = DialogTemplate();
  Reader reader(data, size);
  WORD count = 0;
  // With 18 bytes assured, the header reads below need no checks.
  if (size < kHeaderBytes) return reader.Fail(error, "dialog template truncated in its header");
  reader.Dword(&out->style);
  // An extended template starts with version 1 and the signature 0xFFFF,
  // which read as a style is 0xFFFF0001: no standard template looks like that.
  if (out->style == 0xFFFF0001u) {
    if (error) *error = "extended dialog templates are not supported";
    return false;
  }
  reader.Dword(&out->exStyle);
  reader.Word(&count);
  reader.Short(&out->x);
  reader.Short(&out->y);
  reader.Short(&out->cx);
  reader.Short(&out->cy);

  if (!ReadName(&reader, "the menu", &out->menu, error)) return false;
  if (!ReadName(&reader, "the dialog class", &out->windowClass, error)) return false;
  if (!ReadString(&reader, "the caption", &out->caption, error)) return false;
  // Without DS_SETFONT the font fields are absent and keep their defaults.
  if (out->style & DS_SETFONT) {
    if (!reader.Word(&out->pointSize)) return reader.Fail(error, "dialog template truncated in the font size");
    if (!ReadString(&reader, "the typeface", &out->typeface, error)) return false;
  }
  // Each item takes at least its header, so a count the data cannot hold is
  // rejected before anything is reserved for it.
  if (static_cast<size_t>(count) * kItemHeaderBytes > size - reader.offset())
    return reader.Fail(error, "dialog template truncated: fewer controls than its count of " + std::to_string(count));
  // All items exist before reading starts; after a failure the remaining ones stay default.
  out->items.resize(count);
  for (DialogItemTemplate& item : out->items)
    if (!ReadItem(&reader, &item, error)) return false;
  return true;
}

std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog) {
  constexpr size_t kMaxCount = std::numeric_limits<WORD>::max();
  // Counts and creation-data sizes are one WORD each, so 65536 would be written as 0.
  if (dialog.items.size() > kMaxCount) return {};
  for (const DialogItemTemplate& item : dialog.items)
    if (item.creationData.size() > kMaxCount) return {};

  Writer writer;
  writer.Dword(dialog.style);
  writer.Dword(dialog.exStyle);
  writer.Word(static_cast<WORD>(dialog.items.size()));
  writer.Short(dialog.x);
  writer.Short(dialog.y);
  writer.Short(dialog.cx);
  writer.Short(dialog.cy);
  writer.Name(dialog.menu);
  writer.Name(dialog.windowClass);
  writer.String(dialog.caption);
  if (dialog.style & DS_SETFONT) {
    writer.Word(dialog.pointSize);
    writer.String(dialog.typeface);
  }
  for (const DialogItemTemplate& item : dialog.items) {
    writer.AlignDword();
    writer.Dword(item.style);
    writer.Dword(item.exStyle);
    writer.Short(item.x);
    writer.Short(item.y);
    writer.Short(item.cx);
    writer.Short(item.cy);
    writer.Word(item.id);
    writer.Name(item.windowClass);
    writer.Name(item.title);
    writer.Word(static_cast<WORD>(item.creationData.size()));
    // The creation data is copied raw after its size word; the next item's AlignDword supplies any
    // padding.
    writer.bytes.insert(writer.bytes.end(), item.creationData.begin(), item.creationData.end());
  }
  return writer.bytes;
}

}  // namespace layer
