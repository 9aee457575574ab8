// The resource script's preprocessor and tokenizer.
//
// Supports what our script and its header use, and rejects anything else
// with a message naming the file and line:
//   #include "file" (relative to the including file) and #include <...>
//     (a system header: its constants are built in, see rc_constants.h);
//   #define NAME tokens (object-like macros) and #undef;
//   #ifdef, #ifndef, #else, #endif;
//   #pragma code_page(65001): strings after it are UTF-8. Without it the
//     script must be ASCII, since the code page would otherwise be the
//     compiling machine's.
// Comments are // and /* */. Strings are "..." with "" or \" for a quote and
// the escapes \\ \n \r \t.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rcgen {

enum class TokenKind { kName, kNumber, kString, kPunct };

struct Token {
  TokenKind kind = TokenKind::kPunct;
  std::string text;     // a name, a string's UTF-8 contents, or the punctuation
  uint32_t number = 0;  // the value of a number
  std::string where;    // "file:line", for messages
  std::string dir;      // directory of the file the token came from ("" = current)
};

// Preprocesses the script at `path` (and what it includes) into tokens, with
// macros expanded. On failure returns false with a one-line message.
bool TokenizeScriptFile(const std::string& path, std::vector<Token>* out, std::string* error);

// The same for a script held in memory; `displayName` names it in messages
// and `dir` is where its #include "..." files are found.
bool TokenizeScriptText(const std::string& text, const std::string& displayName, const std::string& dir,
                        std::vector<Token>* out, std::string* error);

// The directory part of a path ("" when there is none), and a path joined to it.
std::string DirectoryOf(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace rcgen
