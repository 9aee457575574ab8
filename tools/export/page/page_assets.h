// The page's script and styles, compiled in from page.js and page.css.
#pragma once

namespace page {

extern const char kPageScript[];
extern const char kPageStyles[];

}  // namespace page
