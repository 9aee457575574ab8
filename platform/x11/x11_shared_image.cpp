// Large pictures (offscreen GL frames) go to the server through memory
// shared with it (MIT-SHM) where it offers that, saving a copy through the
// connection every frame; otherwise, and for small pictures, as plain images.
#include <sys/ipc.h>
#include <sys/shm.h>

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

XImage* X11Backend::ImageFor(int width, int height, bool* shared) {
  *shared = false;
  if (hasShm_ && static_cast<long>(width) * height >= kSharedFromPixels) {
    if (shared_.image != nullptr && (shared_.image->width < width || shared_.image->height < height)) {
      DropSharedImage();
    }
    if (shared_.image == nullptr) {
      XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                                      &shared_.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
      const int id = image != nullptr ? shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) *
                                                                static_cast<size_t>(image->height),
                                               IPC_CREAT | 0600)
                                      : -1;
      void* address = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
      bool attached = false;
      if (address != reinterpret_cast<void*>(-1)) {
        shared_.segment.shmid = id;
        shared_.segment.shmaddr = image->data = static_cast<char*>(address);
        shared_.segment.readOnly = False;
        // A server on another machine cannot attach: then plain puts from now on.
        TrapErrors(true);
        attached = XShmAttach(display_, &shared_.segment) && (XSync(display_, False), TrappedErrors() == 0);
        TrapErrors(false);
      }
      if (id >= 0) shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
      if (!attached) {
        if (address != reinterpret_cast<void*>(-1)) shmdt(address);
        if (image != nullptr) {
          image->data = nullptr;
          XDestroyImage(image);
        }
        shared_ = SharedImage{};
        hasShm_ = false;
        return PlainImage(display_, visual_, depth_, width, height);
      }
      shared_.image = image;
    }
    // The previous put must be finished before the memory is written again.
    if (shared_.inUse) XSync(display_, False);
    shared_.inUse = false;
    *shared = true;
    return shared_.image;
  }
  return PlainImage(display_, visual_, depth_, width, height);
}

}  // namespace x11
