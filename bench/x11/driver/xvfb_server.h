// A private Xvfb for the benchmark: it picks a free display number itself
// (-displayfd), so no display of the user's is ever touched.
#pragma once

#include <sys/types.h>

#include <string>

namespace xbench {

class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  // Starts `executable` with one screen of `screen` ("WxHxD") and waits until
  // it is ready for clients. Its messages go to /dev/null unless `verbose`.
  bool Start(const std::string& executable, const std::string& screen, bool verbose, std::string* error);
  void Stop();

  const std::string& DisplayName() const { return displayName_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string displayName_;
};

}  // namespace xbench
