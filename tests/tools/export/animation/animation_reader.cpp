/*
 * Decodes GIF and WebP bytes into a ReadAnimation, with ReadAnimationFile reading a path and
 * choosing the decoder by its ending. ReadGif feeds giflib from memory, slurps every image, then
 * composites each one over a running canvas and honours its disposal mode before drawing the next.
 * ReadWebp takes frame geometry, durations and the loop count from the demuxer, then replays the
 * same frames through the animation decoder to get full RGB canvases, and fails if the two
 * disagree in frame count. Every failure returns a result built by Failed, with ok left false.
 */
#include "tests/tools/export/animation/animation_reader.h"

#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct MemoryInput {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

// giflib's read callback: copies up to length bytes from the current offset and returns how many
// it copied, so near the end it hands back a short count.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  // at never passes the vector's size because n is clamped here, so the subtraction cannot wrap.
  const size_t n = std::min(static_cast<size_t>(length), input->bytes->size() - input->at);
  std::memcpy(out, input->bytes->data() + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

// The NETSCAPE2.0 application extension: a sub-block 1, then the loop count.
int LoopCount(const SavedImage& image) {
  for (int i = 0; i < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = image.ExtensionBlocks[i];
    // Only an 11-byte application block reading NETSCAPE2.0 that has a block after it is
    // considered.
    if (block.Function != APPLICATION_EXT_FUNC_CODE || block.ByteCount != 11 ||
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) != 0 || i + 1 >= image.ExtensionBlockCount) {
      continue;
    }
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 && data.Bytes[0] == 1) {
      // The count is little-endian after the sub-block id 1: bytes {1, 0x2C, 0x01} give 300, and
      // {1, 0, 0} gives 0.
      return data.Bytes[1] | (data.Bytes[2] << 8);
    }
  }
  // No such block: -1.
  return -1;
}

ReadAnimation Failed(const std::string& error) {
  ReadAnimation result;
  result.error = error;
  return result;
}

}  // namespace

ReadAnimation ReadGif(const std::vector<uint8_t>& file) {
  MemoryInput input{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
  if (gif == nullptr) return Failed(std::string("DGifOpen: ") + GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) {
    const std::string message = std::string("DGifSlurp: ") + GifErrorString(gif->Error);
    DGifCloseFile(gif, nullptr);
    return Failed(message);
  }
  ReadAnimation result;
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  if (gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      // Packed as 0xRRGGBB, so red 255, green 128, blue 0 gives 0xFF8000.
      result.palette.push_back((uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue);
    }
  }
  // The loop count is looked for only among the first image's extension blocks.
  if (gif->ImageCount > 0) result.loopCount = LoopCount(gif->SavedImages[0]);

  // Composited as a viewer does, with the background colour as the start.
  const size_t w = static_cast<size_t>(result.width);
  std::vector<uint8_t> canvas(w * static_cast<size_t>(result.height) * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& desc = image.ImageDesc;
    // Preset to no transparent index and zero delay, which stand when the image has no graphics
    // control block.
    GraphicsControlBlock control = {};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    // A local colour map takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    // Rejects frames that would write outside the canvas, which keeps the indexing below inside
    // the vector.
    if (map == nullptr || desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > result.width ||
        desc.Top + desc.Height > result.height) {
      DGifCloseFile(gif, nullptr);
      return Failed("frame " + std::to_string(i) + " has no colours or lies outside the screen");
    }
    // A snapshot for DISPOSE_PREVIOUS, taken before this frame is drawn.
    const std::vector<uint8_t> before = canvas;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        // Transparent indices and indices past the map leave the canvas pixel as it was.
        if (index == control.TransparentColor || index >= map->ColorCount) continue;
        uint8_t* pixel = &canvas[((static_cast<size_t>(desc.Top + y)) * w + static_cast<size_t>(desc.Left + x)) * 3];
        pixel[0] = map->Colors[index].Red;
        pixel[1] = map->Colors[index].Green;
        pixel[2] = map->Colors[index].Blue;
      }
    }
    ReadFrame frame;
    // Each frame records the whole composited canvas, not just its own rectangle.
    frame.rgb = canvas;
    // GIF delays are in hundredths of a second: 5 gives 50 ms.
    frame.durationMs = control.DelayTime * 10;
    frame.x = desc.Left;
    frame.y = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.transparentIndex = control.TransparentColor;
    result.frames.push_back(std::move(frame));
    // What the next frame is drawn over.
    if (control.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < desc.Height; ++y) {
        // Background disposal clears the rectangle to black, the same value the canvas starts
        // with, not to a background colour index.
        std::fill_n(&canvas[((static_cast<size_t>(desc.Top + y)) * w + static_cast<size_t>(desc.Left)) * 3],
                    static_cast<size_t>(desc.Width) * 3, uint8_t{0});
      }
    }
  }
  DGifCloseFile(gif, nullptr);
  result.ok = true;
  return result;
}

ReadAnimation ReadWebp(const std::vector<uint8_t>& file) {
  WebPData data = {file.data(), file.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (demux == nullptr) return Failed("WebPDemux: not a WebP file");
  ReadAnimation result;
  result.width = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
  result.height = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
  // Without the animation flag the loop count stays -1.
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0) {
    result.loopCount = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_LOOP_COUNT));
  }
  WebPIterator iterator;
  // Demuxer frame numbers start at 1.
  if (WebPDemuxGetFrame(demux, 1, &iterator)) {
    do {
      ReadFrame frame;
      frame.durationMs = iterator.duration;
      frame.x = iterator.x_offset;
      frame.y = iterator.y_offset;
      frame.width = iterator.width;
      frame.height = iterator.height;
      WebPBitstreamFeatures features;
      frame.lossless = WebPGetFeatures(iterator.fragment.bytes, iterator.fragment.size, &features) == VP8_STATUS_OK &&
                       features.format == 2;
      result.frames.push_back(std::move(frame));
    } while (WebPDemuxNextFrame(&iterator));
    WebPDemuxReleaseIterator(&iterator);
  }
  // data still points into file, so it can be passed to the decoder after the demuxer is deleted.
  WebPDemuxDelete(demux);

  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return Failed("WebPAnimDecoderNew failed");
  const size_t pixels = static_cast<size_t>(result.width) * static_cast<size_t>(result.height);
  // Decodes exactly as many frames as the demuxer listed, each a full canvas in RGBA.
  for (ReadFrame& frame : result.frames) {
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
      WebPAnimDecoderDelete(decoder);
      return Failed("WebPAnimDecoderGetNext failed");
    }
    frame.rgb.resize(pixels * 3);
    for (size_t p = 0; p < pixels; ++p) {
      // Alpha is dropped when copying, so any pixel that is not fully opaque is rejected rather
      // than losing information.
      if (rgba[p * 4 + 3] != 255) {
        WebPAnimDecoderDelete(decoder);
        return Failed("a pixel that is not opaque");
      }
      std::memcpy(&frame.rgb[p * 3], &rgba[p * 4], 3);
    }
  }
  // A decoder with frames left means the two counts disagree.
  const bool more = WebPAnimDecoderHasMoreFrames(decoder) != 0;
  WebPAnimDecoderDelete(decoder);
  if (more) return Failed("the decoder has more frames than the demuxer");
  result.ok = true;
  return result;
}

ReadAnimation ReadAnimationFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failed("cannot open " + path);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a case-sensitive ".webp" ending picks WebP: "a.gif", "a.WEBP" and names shorter than five
  // characters are read as GIF.
  const std::string ending = path.size() >= 5 ? path.substr(path.size() - 5) : path;
  return ending == ".webp" ? ReadWebp(bytes) : ReadGif(bytes);
}
