/*
 * Writes a packed 8-bit RGB buffer to a file as a PNG through libpng, inside an OutputFile so that
 * a failed write leaves nothing under the path. WriteRgbPng checks the size, points one row
 * pointer at each scan line and opens the output, then WriteRows drives libpng. libpng errors
 * arrive in OnPngError, which records the message and errno in the caller's PngFailure and
 * longjmps back to the setjmp in WriteRows. On failure the file is discarded, and the errno text,
 * when one was seen, is preferred over libpng's message.
 */
#include "tools/export/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/export/output_file.h"

namespace kelvane_export {

namespace {

// libpng reports an error by calling this and never expects it to return:
// keep the message and jump back to WriteRows.
struct PngFailure {
  // Fixed size, so filling it needs no allocation while libpng is failing; a longer message is cut
  // to 199 characters.
  char message[200] = "";
  int savedErrno = 0;
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  // errno is taken at the moment of the error, before libpng's cleanup can change it.
  failure->savedErrno = errno;
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  // Does not return: control resumes at the setjmp in WriteRows with a nonzero value.
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the write.
void OnPngWarning(png_structp, png_const_charp) {}

// The libpng calls proper. Everything with a destructor lives in the caller:
// a longjmp out of libpng lands here with nothing to unwind.
bool WriteRows(std::FILE* file, int width, int height, png_bytep* rows, PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  // Reached a second time, returning nonzero, after OnPngError jumps back; the structures are
  // freed here because the normal path below never finishes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string* error, const std::string& report) {
  // Bytes per scan line: a width of 10 gives 30, so row y starts at byte 30 * y.
  const size_t stride = static_cast<size_t>(width) * 3;
  if (width <= 0 || height <= 0 || rgb.size() != stride * static_cast<size_t>(height)) {
    *error = "cannot write '" + path + "': the picture has no pixels";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb.data() + stride * static_cast<size_t>(y));
  }

  OutputFile out(path);
  if (!out.Open(error)) return false;
  PngFailure failure;
  // Cleared so that a nonzero savedErrno can only come from something that failed during this
  // write.
  errno = 0;
  if (!WriteRows(out.file(), width, height, rows.data(), &failure)) {
    out.Discard();
    // A system error such as a full disk reads better than libpng's generic message, so it wins
    // when present.
    const std::string reason = failure.savedErrno != 0 ? std::strerror(failure.savedErrno) : failure.message;
    *error = "cannot write '" + path + "': " + reason;
    return false;
  }
  // Only now does the picture appear under `path`; Commit can still fail and fill `error`.
  return out.Commit(error, report);
}

}  // namespace kelvane_export
