#include "resources/rcgen/rc_script.h"

#include <cctype>
#include <cstdint>

#include "resources/rcgen/rc_constants.h"
#include "resources/rcgen/rc_files.h"

namespace rcgen {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, Script* out, std::string* error)
      : tokens_(tokens), out_(out), error_(error) {}

  bool Run() {
    while (!AtEnd()) {
      if (IsName("LANGUAGE")) {
        if (!Language()) return false;
        continue;
      }
      const Token& first = Peek();
      ResourceName name;
      if (!Name(&name)) return false;
      if (AtEnd()) return Fail(first, "resource " + Describe(first) + " without a type");
      if (IsName("ICON")) {
        if (!Icon(name, first)) return false;
      } else if (IsName("DIALOG")) {
        if (!Dialog(name, first)) return false;
      } else {
        return Fail(Peek(), "unsupported resource type " + Describe(Peek()));
      }
    }
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= tokens_.size(); }
  const Token& Peek() const { return AtEnd() ? tokens_.back() : tokens_[pos_]; }
  bool IsName(const char* keyword) const {
    return !AtEnd() && tokens_[pos_].kind == TokenKind::kName && tokens_[pos_].text == keyword;
  }
  bool IsPunct(const char* punct) const {
    return !AtEnd() && tokens_[pos_].kind == TokenKind::kPunct && tokens_[pos_].text == punct;
  }

  static std::string Describe(const Token& token) {
    return token.kind == TokenKind::kString ? "\"" + token.text + "\"" : "'" + token.text + "'";
  }

  bool Fail(const Token& token, const std::string& message) {
    *error_ = token.where + ": " + message;
    return false;
  }
  bool FailHere(const std::string& message) {
    if (AtEnd()) {
      *error_ = (tokens_.empty() ? std::string("script") : tokens_.back().where) + ": " + message + " at the end";
      return false;
    }
    return Fail(Peek(), message + ", found " + Describe(Peek()));
  }

  bool Expect(const char* punct, const char* what) {
    if (!IsPunct(punct)) return FailHere(std::string("expected '") + punct + "' " + what);
    ++pos_;
    return true;
  }

  // A term of a numeric expression: a number, a system constant, a
  // parenthesised expression, or - or ~ in front of a term.
  bool Unary(int64_t* value) {
    if (AtEnd()) return FailHere("expected a number");
    const Token& token = tokens_[pos_];
    if (token.kind == TokenKind::kNumber) {
      ++pos_;
      *value = token.number;
      return true;
    }
    if (token.kind == TokenKind::kName) {
      uint32_t constant = 0;
      if (token.text == "NOT") return Fail(token, "NOT is only allowed in a style");
      if (!LookUpSystemConstant(token.text, &constant)) return Fail(token, "unknown name '" + token.text + "'");
      ++pos_;
      *value = constant;
      return true;
    }
    if (IsPunct("-") || IsPunct("~")) {
      const bool negate = IsPunct("-");
      ++pos_;
      int64_t inner = 0;
      if (!Unary(&inner)) return false;
      *value = negate ? -inner : static_cast<int64_t>(~static_cast<uint32_t>(inner));
      return true;
    }
    if (IsPunct("(")) {
      ++pos_;
      if (!Expression(value)) return false;
      return Expect(")", "to close the parenthesis");
    }
    return FailHere("expected a number");
  }

  // Terms joined by |, + or -.
  bool Expression(int64_t* value) {
    if (!Unary(value)) return false;
    while (IsPunct("|") || IsPunct("+") || IsPunct("-")) {
      const std::string op = tokens_[pos_++].text;
      int64_t rhs = 0;
      if (!Unary(&rhs)) return false;
      if (op == "|") *value = static_cast<int64_t>(static_cast<uint32_t>(*value) | static_cast<uint32_t>(rhs));
      else if (op == "+") *value += rhs;
      else *value -= rhs;
    }
    return true;
  }

  bool Number(int64_t low, int64_t high, const char* what, int64_t* value) {
    const Token& at = Peek();
    if (!Expression(value)) return false;
    if (*value < low || *value > high) return Fail(at, std::string(what) + " out of range");
    return true;
  }

  bool Short(const char* what, short* value) {
    int64_t v = 0;
    if (!Number(-32768, 32767, what, &v)) return false;
    *value = static_cast<short>(v);
    return true;
  }

  // A style: terms joined by |, each of which may be NOT term. Starting from
  // `initial`, each term is ORed in, each NOT term cleared, left to right.
  bool Style(DWORD initial, DWORD* style) {
    DWORD value = initial;
    for (;;) {
      const bool clear = IsName("NOT");
      if (clear) ++pos_;
      const Token& at = Peek();
      int64_t term = 0;
      if (!Unary(&term)) return false;
      if (term < INT32_MIN || term > UINT32_MAX) return Fail(at, "style out of range");
      if (clear) value &= ~static_cast<DWORD>(term);
      else value |= static_cast<DWORD>(term);
      if (!IsPunct("|")) break;
      ++pos_;
    }
    *style = value;
    return true;
  }

  bool String(const char* what, std::string* text) {
    if (AtEnd() || Peek().kind != TokenKind::kString) return FailHere(std::string("expected ") + what);
    *text = tokens_[pos_++].text;
    return true;
  }

  bool Name(ResourceName* name) {
    const Token& token = Peek();
    if (token.kind == TokenKind::kNumber) {
      ++pos_;
      if (token.number < 1 || token.number > 0xFFFF) return Fail(token, "resource number out of range 1 to 65535");
      name->isOrdinal = true;
      name->ordinal = static_cast<WORD>(token.number);
      return true;
    }
    if (token.kind == TokenKind::kName || token.kind == TokenKind::kString) {
      if (token.text.empty()) return Fail(token, "empty resource name");
      ++pos_;
      name->text = Upper(token.text);
      return true;
    }
    return Fail(token, "expected a resource name, found " + Describe(token));
  }

  bool Language() {
    ++pos_;
    int64_t primary = 0, sub = 0;
    if (!Number(0, 0x3FF, "primary language", &primary) || !Expect(",", "between the language and the sublanguage") ||
        !Number(0, 0x3F, "sublanguage", &sub)) {
      return false;
    }
    language_ = static_cast<WORD>((sub << 10) | primary);
    haveLanguage_ = true;
    return true;
  }

  bool CheckLanguage(const Token& statement) {
    if (!haveLanguage_) return Fail(statement, "resource before any LANGUAGE statement");
    return true;
  }

  bool Icon(const ResourceName& name, const Token& statement) {
    ++pos_;
    IconStatement icon;
    icon.name = name;
    icon.language = language_;
    icon.where = statement.where;
    const Token& fileToken = Peek();
    if (!String("the icon's file name", &icon.path)) return false;
    icon.path = JoinPath(fileToken.dir, icon.path);
    if (!CheckLanguage(statement)) return false;
    out_->icons.push_back(icon);
    return true;
  }

  bool Dialog(const ResourceName& name, const Token& statement) {
    ++pos_;
    if (!CheckLanguage(statement)) return false;
    DialogStatement result;
    result.name = name;
    result.language = language_;
    layer::DialogTemplate& dialog = result.dialog;
    if (!Short("x", &dialog.x) || !Expect(",", "after x") || !Short("y", &dialog.y) || !Expect(",", "after y") ||
        !Short("width", &dialog.cx) || !Expect(",", "after the width") || !Short("height", &dialog.cy)) {
      return false;
    }
    bool haveStyle = false, haveCaption = false, haveFont = false;
    DWORD style = 0;
    for (;;) {
      if (IsName("STYLE")) {
        ++pos_;
        if (!Style(0, &style)) return false;
        haveStyle = true;
      } else if (IsName("EXSTYLE")) {
        ++pos_;
        if (!Style(0, &dialog.exStyle)) return false;
      } else if (IsName("CAPTION")) {
        ++pos_;
        if (!String("the caption text", &dialog.caption)) return false;
        haveCaption = true;
      } else if (IsName("FONT")) {
        ++pos_;
        int64_t points = 0;
        if (!Number(0, 0xFFFF, "point size", &points) || !Expect(",", "after the point size") ||
            !String("the typeface name", &dialog.typeface)) {
          return false;
        }
        dialog.pointSize = static_cast<WORD>(points);
        haveFont = true;
      } else {
        break;
      }
    }
    dialog.style = haveStyle ? style : (WS_POPUP | WS_BORDER | WS_SYSMENU);
    if (haveCaption) dialog.style |= WS_CAPTION;
    if (haveFont) dialog.style |= DS_SETFONT;

    const bool braces = IsPunct("{");
    if (!braces && !IsName("BEGIN")) return FailHere("expected BEGIN or a dialog option");
    ++pos_;
    for (;;) {
      if (braces ? IsPunct("}") : IsName("END")) {
        ++pos_;
        break;
      }
      if (!IsName("CONTROL")) return FailHere(braces ? "expected CONTROL or '}'" : "expected CONTROL or END");
      ++pos_;
      layer::DialogItemTemplate item;
      if (!Control(&item)) return false;
      dialog.items.push_back(item);
    }
    if (dialog.items.size() > 0xFFFF) return Fail(statement, "too many controls");
    out_->dialogs.push_back(result);
    return true;
  }

  // CONTROL text, id, class, style, x, y, width, height [, extended-style]
  bool Control(layer::DialogItemTemplate* item) {
    if (!AtEnd() && Peek().kind == TokenKind::kString) {
      item->title.text = tokens_[pos_++].text;
    } else {
      int64_t ordinal = 0;
      if (!Number(0, 0xFFFF, "resource number", &ordinal)) return false;
      item->title.isOrdinal = true;
      item->title.ordinal = static_cast<WORD>(ordinal);
    }
    int64_t id = 0;
    std::string windowClass;
    if (!Expect(",", "after the control text") || !Number(-32768, 65535, "control id", &id) ||
        !Expect(",", "after the control id") || !String("the control's class name", &windowClass) ||
        !Expect(",", "after the class name") || !Style(WS_CHILD | WS_VISIBLE, &item->style) ||
        !Expect(",", "after the style") || !Short("x", &item->x) || !Expect(",", "after x") ||
        !Short("y", &item->y) || !Expect(",", "after y") || !Short("width", &item->cx) ||
        !Expect(",", "after the width") || !Short("height", &item->cy)) {
      return false;
    }
    if (IsPunct(",")) {
      ++pos_;
      if (!Style(0, &item->exStyle)) return false;
    }
    item->id = static_cast<WORD>(id & 0xFFFF);
    SetClass(windowClass, &item->windowClass);
    return true;
  }

  // The class as windres stores it: the name, upper-cased, never an ordinal.
  static void SetClass(const std::string& name, layer::TemplateName* out) {
    out->isOrdinal = false;
    out->text = Upper(name);
  }

  const std::vector<Token>& tokens_;
  Script* out_;
  std::string* error_;
  size_t pos_ = 0;
  WORD language_ = 0;
  bool haveLanguage_ = false;
};

}  // namespace

bool ParseScript(const std::vector<Token>& tokens, Script* out, std::string* error) {
  *out = Script();
  Parser parser(tokens, out, error);
  if (parser.Run()) return true;
  *error = ShowControls(*error);
  return false;
}

bool ReadScriptFile(const std::string& path, Script* out, std::string* error) {
  std::vector<Token> tokens;
  if (!TokenizeScriptFile(path, &tokens, error)) return false;
  return ParseScript(tokens, out, error);
}

}  // namespace rcgen
