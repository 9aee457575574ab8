#include "resources/rcgen/rc_tokens.h"

#include <map>

#include "resources/rcgen/rc_files.h"

namespace rcgen {
namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxExpansionDepth = 32;

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the well-formed UTF-8 sequence at s[i] (shortest form, no
// surrogates, at most U+10FFFF), or 0.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t length = 0;
  uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) { length = 2; cp = c & 0x1Fu; }
  else if (c >= 0xE0 && c <= 0xEF) { length = 3; cp = c & 0x0Fu; }
  else if (c >= 0xF0 && c <= 0xF4) { length = 4; cp = c & 0x07u; }
  else return 0;
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3Fu);
  }
  if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return length;
}

class Preprocessor {
 public:
  explicit Preprocessor(std::vector<Token>* out) : out_(out) {}

  bool RunFile(const std::string& path, int depth, std::string* error) {
    std::string text, why;
    if (!ReadWholeFile(path, &text, &why)) return Fail(error, "cannot read " + path + ": " + why);
    return RunText(text, path, DirectoryOf(path), depth, error);
  }

  bool RunText(const std::string& text, const std::string& name, const std::string& dir, int depth,
               std::string* error) {
    File file{text, name, dir, 0, 1, true};
    const size_t conditionsAtStart = conditions_.size();
    for (;;) {
      if (!SkipBlanks(&file, false, error)) return false;
      if (file.pos >= file.text.size()) break;
      if (file.text[file.pos] == '#' && file.atLineStart) {
        ++file.pos;
        if (!Directive(&file, depth, error)) return false;
        continue;
      }
      file.atLineStart = false;
      if (!Active()) {  // skipped lines need not even be valid tokens
        while (!AtLineEnd(file)) ++file.pos;
        continue;
      }
      Token token;
      if (!Lex(&file, &token, error)) return false;
      if (!Emit(token, 0, error)) return false;
    }
    if (conditions_.size() != conditionsAtStart) return Fail(error, name + ": #ifdef or #ifndef without #endif");
    return true;
  }

 private:
  struct File {
    const std::string& text;
    std::string name, dir;
    size_t pos;
    int line;
    bool atLineStart;
  };
  struct Condition {
    bool active;       // this branch's lines are used
    bool outerActive;  // the enclosing lines are used
    bool seenElse;
  };

  static bool Fail(std::string* error, const std::string& message) {
    *error = message;
    return false;
  }
  static bool FailAt(const File& file, std::string* error, const std::string& message) {
    return Fail(error, file.name + ":" + std::to_string(file.line) + ": " + message);
  }

  bool Active() const { return conditions_.empty() || conditions_.back().active; }

  // Skips blanks and comments. Inside a directive it stops at the end of the line.
  bool SkipBlanks(File* file, bool inDirective, std::string* error) {
    const std::string& t = file->text;
    while (file->pos < t.size()) {
      const char c = t[file->pos];
      if (c == '\n') {
        if (inDirective) return true;
        ++file->line;
        file->atLineStart = true;
        ++file->pos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++file->pos;
      } else if (c == '/' && file->pos + 1 < t.size() && t[file->pos + 1] == '/') {
        while (file->pos < t.size() && t[file->pos] != '\n') ++file->pos;
      } else if (c == '/' && file->pos + 1 < t.size() && t[file->pos + 1] == '*') {
        const size_t end = t.find("*/", file->pos + 2);
        if (end == std::string::npos) return FailAt(*file, error, "comment without its closing */");
        for (size_t i = file->pos; i < end; ++i) {
          if (t[i] == '\n') ++file->line;
        }
        file->pos = end + 2;
      } else {
        return true;
      }
    }
    return true;
  }

  bool AtLineEnd(const File& file) const { return file.pos >= file.text.size() || file.text[file.pos] == '\n'; }

  bool Lex(File* file, Token* token, std::string* error) {
    const std::string& t = file->text;
    token->where = file->name + ":" + std::to_string(file->line);
    token->dir = file->dir;
    const char c = t[file->pos];
    if (IsNameStart(c)) {
      const size_t start = file->pos;
      while (file->pos < t.size() && IsNameChar(t[file->pos])) ++file->pos;
      token->kind = TokenKind::kName;
      token->text = t.substr(start, file->pos - start);
      return true;
    }
    if (IsDigit(c)) return LexNumber(file, token, error);
    if (c == '"') return LexString(file, token, error);
    if (std::string(",|()-+~{}").find(c) != std::string::npos) {
      token->kind = TokenKind::kPunct;
      token->text = std::string(1, c);
      ++file->pos;
      return true;
    }
    if (static_cast<unsigned char>(c) >= 0x80) return FailAt(*file, error, "non-ASCII character outside a string");
    return FailAt(*file, error, std::string("unexpected character '") + c + "'");
  }

  bool LexNumber(File* file, Token* token, std::string* error) {
    const std::string& t = file->text;
    uint64_t value = 0;
    int base = 10;
    if (t[file->pos] == '0' && file->pos + 1 < t.size() && (t[file->pos + 1] == 'x' || t[file->pos + 1] == 'X')) {
      base = 16;
      file->pos += 2;
    }
    size_t digits = 0;
    for (; file->pos < t.size(); ++file->pos, ++digits) {
      const char c = t[file->pos];
      int digit;
      if (IsDigit(c)) digit = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else break;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
      if (value > 0xFFFFFFFFull) return FailAt(*file, error, "number too large for 32 bits");
    }
    if (digits == 0) return FailAt(*file, error, "hexadecimal number without digits");
    while (file->pos < t.size() && (t[file->pos] == 'L' || t[file->pos] == 'l' || t[file->pos] == 'U' ||
                                    t[file->pos] == 'u')) {
      ++file->pos;
    }
    if (file->pos < t.size() && IsNameChar(t[file->pos])) return FailAt(*file, error, "malformed number");
    token->kind = TokenKind::kNumber;
    token->number = static_cast<uint32_t>(value);
    token->text = std::to_string(value);
    return true;
  }

  bool LexString(File* file, Token* token, std::string* error) {
    const std::string& t = file->text;
    std::string value;
    ++file->pos;  // the opening quote
    for (;;) {
      if (file->pos >= t.size() || t[file->pos] == '\n') return FailAt(*file, error, "string without its closing quote");
      const char c = t[file->pos];
      if (c == '"') {
        if (file->pos + 1 < t.size() && t[file->pos + 1] == '"') {  // "" is a quote
          value += '"';
          file->pos += 2;
          continue;
        }
        ++file->pos;
        break;
      }
      if (c == '\\') {
        const char e = file->pos + 1 < t.size() ? t[file->pos + 1] : '\0';
        switch (e) {
          case '\\': value += '\\'; break;
          case '"': value += '"'; break;
          case 'n': value += '\n'; break;
          case 'r': value += '\r'; break;
          case 't': value += '\t'; break;
          default: return FailAt(*file, error, "unsupported escape in a string");
        }
        file->pos += 2;
        continue;
      }
      if (static_cast<unsigned char>(c) >= 0x80) {
        if (!utf8_) return FailAt(*file, error, "non-ASCII text needs #pragma code_page(65001) before it");
        const size_t length = Utf8SequenceLength(t, file->pos);
        if (length == 0) return FailAt(*file, error, "malformed UTF-8 in a string");
        value.append(t, file->pos, length);
        file->pos += length;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return FailAt(*file, error, "control character in a string");
      value += c;
      ++file->pos;
    }
    token->kind = TokenKind::kString;
    token->text = value;
    return true;
  }

  // Appends a token to the output, expanding macros.
  bool Emit(const Token& token, int depth, std::string* error) {
    if (token.kind == TokenKind::kName) {
      const auto macro = macros_.find(token.text);
      if (macro != macros_.end()) {
        if (depth >= kMaxExpansionDepth) return Fail(error, token.where + ": macro " + token.text + " expands into itself");
        for (Token expanded : macro->second) {
          expanded.where = token.where;
          expanded.dir = token.dir;
          if (!Emit(expanded, depth + 1, error)) return false;
        }
        return true;
      }
    }
    out_->push_back(token);
    return true;
  }

  // The rest of a directive's line, as tokens.
  bool LineTokens(File* file, std::vector<Token>* tokens, std::string* error) {
    for (;;) {
      if (!SkipBlanks(file, true, error)) return false;
      if (AtLineEnd(*file)) return true;
      Token token;
      if (!Lex(file, &token, error)) return false;
      tokens->push_back(token);
    }
  }

  bool Directive(File* file, int depth, std::string* error) {
    if (!SkipBlanks(file, true, error)) return false;
    std::string name;
    while (file->pos < file->text.size() && IsNameChar(file->text[file->pos])) name += file->text[file->pos++];

    // Conditionals are followed even inside skipped lines, to keep the nesting.
    if (name == "ifdef" || name == "ifndef") {
      std::vector<Token> args;
      if (!LineTokens(file, &args, error)) return false;
      if (args.size() != 1 || args[0].kind != TokenKind::kName) return FailAt(*file, error, "#" + name + " needs one name");
      const bool defined = macros_.count(args[0].text) != 0;
      const bool outer = Active();
      conditions_.push_back({outer && (defined == (name == "ifdef")), outer, false});
      return true;
    }
    if (name == "else" || name == "endif") {
      std::vector<Token> args;
      if (!LineTokens(file, &args, error)) return false;
      if (conditions_.empty()) return FailAt(*file, error, "#" + name + " without #ifdef or #ifndef");
      if (name == "endif") {
        conditions_.pop_back();
        return true;
      }
      Condition& condition = conditions_.back();
      if (condition.seenElse) return FailAt(*file, error, "second #else");
      condition.seenElse = true;
      condition.active = condition.outerActive && !condition.active;
      return true;
    }
    if (!Active()) {
      while (!AtLineEnd(*file)) ++file->pos;
      return true;
    }

    if (name == "include") {
      if (!SkipBlanks(file, true, error)) return false;
      const char open = file->pos < file->text.size() ? file->text[file->pos] : '\0';
      if (open != '"' && open != '<') return FailAt(*file, error, "#include needs \"file\" or <file>");
      const size_t end = file->text.find(open == '"' ? '"' : '>', file->pos + 1);
      const size_t lineEnd = file->text.find('\n', file->pos);
      if (end == std::string::npos || (lineEnd != std::string::npos && end > lineEnd)) {
        return FailAt(*file, error, "#include without its closing delimiter");
      }
      const std::string included = file->text.substr(file->pos + 1, end - file->pos - 1);
      file->pos = end + 1;
      std::vector<Token> rest;
      if (!LineTokens(file, &rest, error)) return false;
      if (!rest.empty()) return FailAt(*file, error, "unexpected text after #include");
      if (open == '<') return true;  // a system header: its constants are built in
      if (depth >= kMaxIncludeDepth) return FailAt(*file, error, "#include nested too deeply");
      const std::string at = file->name + ":" + std::to_string(file->line);
      std::string nested;
      if (!RunFile(JoinPath(file->dir, included), depth + 1, &nested)) {
        return Fail(error, nested.rfind("cannot read ", 0) == 0 ? at + ": " + nested : nested);
      }
      return true;
    }
    if (name == "define") {
      if (!SkipBlanks(file, true, error)) return false;
      std::string macro;
      while (file->pos < file->text.size() && IsNameChar(file->text[file->pos])) macro += file->text[file->pos++];
      if (macro.empty() || !IsNameStart(macro[0])) return FailAt(*file, error, "#define needs a name");
      if (file->pos < file->text.size() && file->text[file->pos] == '(') {
        return FailAt(*file, error, "macros with parameters are not supported");
      }
      std::vector<Token> body;
      if (!LineTokens(file, &body, error)) return false;
      macros_[macro] = body;
      return true;
    }
    if (name == "undef") {
      std::vector<Token> args;
      if (!LineTokens(file, &args, error)) return false;
      if (args.size() != 1 || args[0].kind != TokenKind::kName) return FailAt(*file, error, "#undef needs one name");
      macros_.erase(args[0].text);
      return true;
    }
    if (name == "pragma") {
      std::vector<Token> args;
      if (!LineTokens(file, &args, error)) return false;
      if (args.size() == 4 && args[0].text == "code_page" && args[1].text == "(" &&
          args[2].kind == TokenKind::kNumber && args[3].text == ")") {
        if (args[2].number != 65001) return FailAt(*file, error, "only #pragma code_page(65001) (UTF-8) is supported");
        utf8_ = true;
        return true;
      }
      return FailAt(*file, error, "unsupported #pragma");
    }
    return FailAt(*file, error, "unsupported directive #" + name);
  }

  std::vector<Token>* out_;
  std::map<std::string, std::vector<Token>> macros_;
  std::vector<Condition> conditions_;
  bool utf8_ = false;
};

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || (!name.empty() && name[0] == '/')) return name;
  return dir + "/" + name;
}

bool TokenizeScriptFile(const std::string& path, std::vector<Token>* out, std::string* error) {
  out->clear();
  Preprocessor preprocessor(out);
  if (preprocessor.RunFile(path, 0, error)) return true;
  *error = ShowControls(*error);
  return false;
}

bool TokenizeScriptText(const std::string& text, const std::string& displayName, const std::string& dir,
                        std::vector<Token>* out, std::string* error) {
  out->clear();
  Preprocessor preprocessor(out);
  if (preprocessor.RunText(text, displayName, dir, 0, error)) return true;
  *error = ShowControls(*error);
  return false;
}

}  // namespace rcgen
