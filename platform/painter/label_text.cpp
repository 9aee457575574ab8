#include "platform/painter/label_text.h"

#include "platform/formats/code_page.h"

namespace painter {

std::string LabelText(const std::string& ansi, bool mnemonics) {
  if (!mnemonics) return layer::Utf8FromAnsi(ansi);
  std::string shown;
  shown.reserve(ansi.size());
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '&') {
      if (i + 1 == ansi.size()) break;  // a trailing '&' marks nothing
      ++i;  // the '&' goes; the character after it stays, even a second '&'
    }
    shown.push_back(ansi[i]);
  }
  return layer::Utf8FromAnsi(shown);
}

}  // namespace painter
