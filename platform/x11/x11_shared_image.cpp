// Large pictures (offscreen GL frames, and large parts of the layer-drawn
// windows) go to the server through memory shared with it (MIT-SHM) where it
// offers that, saving a copy through the connection every frame; otherwise,
// and for small pictures, as plain images.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <xcb/shm.h>  // the requests' minor codes

#include <algorithm>
#include <cstdlib>

#include "platform/x11/x11_backend.h"

namespace x11 {

namespace {

constexpr long kSharedFromPixels = 64 * 1024;  // below this a plain put is as cheap

XImage* PlainImage(Display* display, Visual* visual, int depth, int width, int height) {
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return nullptr;
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height)));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

}  // namespace

void X11Backend::DropSharedImage() {
  if (shared_.image == nullptr) return;
  XSync(display_, False);  // the server is done with it
  XShmDetach(display_, &shared_.segment);
  XDestroyImage(shared_.image);
  shmdt(shared_.segment.shmaddr);
  shared_ = SharedImage{};
}

bool X11Backend::MakeSharedImage(int width, int height) {
  // Never smaller than the one it replaces: pictures that alternate between
  // wide and tall share one segment instead of attaching one at each put.
  if (shared_.image != nullptr) {
    width = std::max(width, shared_.image->width);
    height = std::max(height, shared_.image->height);
    DropSharedImage();
  }
  XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                                  &shared_.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) return true;  // no image of this size now: plain puts, SHM stays on
  const int id = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height),
                        IPC_CREAT | 0600);
  void* address = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (id >= 0 && address != reinterpret_cast<void*>(-1)) {
    shared_.segment.shmid = id;
    shared_.segment.shmaddr = image->data = static_cast<char*>(address);
    shared_.segment.readOnly = False;
  }
  bool refused = false;
  if (image->data != nullptr) {
    // The server attaches the segment only where it can reach it: not from
    // another machine or another IPC namespace, nor as a user whom the
    // segment's mode keeps out. Whatever the cause, an error of the attach
    // itself (or Xlib not sending it) is the refusal; the trap waits for
    // every earlier request's answer first, so no other error is taken for
    // it. A segment we could not make here is no refusal: plain puts for
    // this picture, and shared memory is tried again for the next.
    TrapErrors(true);
    const bool sent = XShmAttach(display_, &shared_.segment) != False;
    XSync(display_, False);
    refused = !sent || TrappedErrors(shmOpcode_, XCB_SHM_ATTACH) > 0;
    TrapErrors(false);
    if (!refused) shared_.image = image;
  }
  if (id >= 0) shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
  if (shared_.image == nullptr) {
    if (address != reinterpret_cast<void*>(-1)) shmdt(address);
    image->data = nullptr;
    XDestroyImage(image);
    shared_ = SharedImage{};
  }
  return !refused;
}

XImage* X11Backend::ImageFor(int width, int height, bool* shared) {
  *shared = false;
  if (hasShm_ && static_cast<long>(width) * height >= kSharedFromPixels) {
    if (shared_.image == nullptr || shared_.image->width < width || shared_.image->height < height) {
      if (!MakeSharedImage(width, height)) hasShm_ = false;  // from now on plain puts
    }
    if (shared_.image != nullptr) {
      // The previous put must be finished before the memory is written again.
      if (shared_.inUse) XSync(display_, False);
      shared_.inUse = false;
      *shared = true;
      return shared_.image;
    }
  }
  return PlainImage(display_, visual_, depth_, width, height);
}

}  // namespace x11
