/*
 * Reads the command line of the animation command into an AnimationRequest. The options are
 * collected first as raw strings, each allowed once, in the form --name value or --name=value.
 * They are then checked in a fixed order: out, from, to, the range between them, every, screen. A
 * malformed command line is reported with the usage list through ReportUsageError. A bad value
 * gets one line through ValueError. Both return kExitUsage.
 */
#include "tools/export_animation_arguments.h"

#include <cstdio>

#include "orbit/orbit.h"

namespace {

constexpr int kFirstFrame = 1;
// kTableSize is the number of table entries; frames start at 1, so the last frame number is one
// less.
constexpr int kLastFrame = kTableSize - 1;
// The largest step that still takes two frames: starting at kFirstFrame, a step of kMaxEvery lands
// exactly on kLastFrame.
constexpr int kMaxEvery = kLastFrame - kFirstFrame;
constexpr int kMinScreenSide = 64;
constexpr int kMaxScreenSide = 4096;

// A plain decimal number without sign, at most six digits.
bool ParseNumber(const std::string& text, int* value) {
  // At most six digits keeps the value under 1000000, far from int overflow; an empty text, a sign
  // or a space is rejected, and "007" reads as 7.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

int ValueError(const std::string& message) {
  std::fprintf(stderr, "kelvane-export: %s\n", message.c_str());
  return kExitUsage;
}

int ParseFrame(const char* option, const std::string& text, int* frame) {
  // ParseNumber has already stored the number when it is out of range, so `*frame` can hold a
  // rejected value on error.
  if (ParseNumber(text, frame) && *frame >= kFirstFrame && *frame <= kLastFrame) return kExitOk;
  return ValueError("bad frame number '" + text + "' for " + option + ": frames are " +
                    std::to_string(kFirstFrame) + " to " + std::to_string(kLastFrame));
}

int ParseEvery(const std::string& text, int* every) {
  if (ParseNumber(text, every) && *every >= 1 && *every <= kMaxEvery) return kExitOk;
  return ValueError("bad step '" + text + "' for --every: 1 to " + std::to_string(kMaxEvery));
}

int ParseScreen(const std::string& text, AnimationRequest* request) {
  // Splits at the first lowercase 'x': "1280x1024" gives 1280 and 1024, while "1280X1024" or
  // "x1024" fails.
  const size_t x = text.find('x');
  int width = 0, height = 0;
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), &width) ||
      !ParseNumber(text.substr(x + 1), &height) || width < kMinScreenSide || height < kMinScreenSide ||
      width > kMaxScreenSide || height > kMaxScreenSide) {
    return ValueError("bad screen size '" + text + "' for --screen: WxH, each side " +
                      std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) + " pixels");
  }
  request->screenWidth = width;
  request->screenHeight = height;
  return kExitOk;
}

int ParseOut(const std::string& text, AnimationRequest* request) {
  // The format comes from the file's name alone; on failure the path is left unset.
  if (!animation::FormatForPath(text, &request->format)) {
    return ValueError("bad file name '" + text + "' for --out: it must end in .gif or .webp");
  }
  request->path = text;
  return kExitOk;
}

// --name value or --name=value.
bool TakeOption(const ExportArguments& arguments, size_t* i, const char* name, std::string* value,
                bool* missingValue) {
  const std::string& argument = arguments[*i];
  const std::string prefix = std::string(name) + "=";
  // The --name=value form: "--out=" is accepted with an empty value, which ParseOut then rejects.
  if (argument.compare(0, prefix.size(), prefix) == 0) {
    *value = argument.substr(prefix.size());
    return true;
  }
  // The separate form: the next argument is taken as the value even when it starts with '-', so
  // "--out --from" sets out to "--from".
  if (argument != name) return false;
  if (*i + 1 >= arguments.size()) {
    *missingValue = true;
    return true;
  }
  *value = arguments[++*i];
  return true;
}

}  // namespace

int ParseAnimationArguments(const ExportArguments& arguments, AnimationRequest* request) {
  std::string out, from, to, every, screen;
  bool haveOut = false, haveFrom = false, haveTo = false, haveEvery = false, haveScreen = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    struct Option {
      const char* name;
      std::string* value;
      bool* seen;
    } options[] = {{"--out", &out, &haveOut},
                   {"--from", &from, &haveFrom},
                   {"--to", &to, &haveTo},
                   {"--every", &every, &haveEvery},
                   {"--screen", &screen, &haveScreen}};
    // Set only when one of the option names matched; a missing value and a repeated option stop
    // the parse at once.
    bool matched = false;
    for (Option& option : options) {
      bool missingValue = false;
      if (!TakeOption(arguments, &i, option.name, option.value, &missingValue)) continue;
      if (missingValue) return ReportUsageError(std::string("option '") + option.name + "' needs a value");
      if (*option.seen) return ReportUsageError(std::string("option '") + option.name + "' given twice");
      *option.seen = true;
      matched = true;
      break;
    }
    if (matched) continue;
    const std::string& argument = arguments[i];
    // Anything starting with '-' that matched no option, including a lone "-", is an unknown
    // option; anything else is a stray argument.
    if (!argument.empty() && argument[0] == '-') {
      return ReportUsageError("unknown option '" + argument + "' for 'animation'");
    }
    return ReportUsageError("unexpected argument '" + argument + "' for 'animation'");
  }
  // Checked after the whole loop, so an unknown option is reported before a missing --out.
  if (!haveOut) return ReportUsageError("'animation' needs --out FILE");
  if (const int status = ParseOut(out, request); status != kExitOk) return status;
  if (haveFrom) {
    if (const int status = ParseFrame("--from", from, &request->from); status != kExitOk) return status;
  }
  if (haveTo) {
    if (const int status = ParseFrame("--to", to, &request->to); status != kExitOk) return status;
  }
  // Uses the defaults for whichever side was not given: "--to 10" alone passes with from 1, while
  // "--from 20 --to 10" fails.
  if (request->from > request->to) {
    return ValueError("bad range: --from " + std::to_string(request->from) + " comes after --to " +
                      std::to_string(request->to));
  }
  if (haveEvery) {
    if (const int status = ParseEvery(every, &request->every); status != kExitOk) return status;
  }
  if (haveScreen) {
    if (const int status = ParseScreen(screen, request); status != kExitOk) return status;
  }
  return kExitOk;
}
