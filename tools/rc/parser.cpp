/*
 * Turns the tokens into resources by recursive descent, with a method for each construct and no
 * going back. A statement reads its ID and load options, then its own body, and Add() appends the
 * finished bytes in script order. A dialog template is first built as a tree of items, whose
 * blocks nest through Item() and Block(), and then turned into bytes as a whole. Numbers, styles
 * and IDs all go through one set of expression methods. The first error throws a ScriptError at
 * the token concerned, so no partial list is returned.
 */
#include "parser.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include <os2.h>

#include "byte_writer.h"
#include "dialog_template.h"
#include "icon_picture.h"
#include "window_class.h"

namespace rc {

namespace {

// Both limits bound the recursion, so that deeply nested input ends in an error and not in an
// exhausted stack.
constexpr int kMaxExpressionDepth = 64;
constexpr int kMaxItemDepth = 32;

// Styles each statement starts from, before its own terms apply.
constexpr uint32_t kDialogStyle = WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;
constexpr uint32_t kControlStyle = WS_TABSTOP | WS_VISIBLE;
constexpr uint32_t kTextStyle = SS_TEXT | DT_TOP | WS_GROUP | WS_VISIBLE;

// One row describes a keyword that stands for a CONTROL with a fixed class and a starting style.
struct Shorthand {
  std::string_view keyword;
  uint16_t windowClass;
  // Whether a string and a comma come before the id; a LISTBOX, for one, starts directly with its
  // id.
  bool hasText;
  uint32_t defaultStyle;
};

// The size must match the rows: too many do not compile, while too few leave rows with an empty
// keyword.
constexpr std::array<Shorthand, 19> kShorthands{{
    {"LTEXT", wc::kStatic, true, kTextStyle | DT_LEFT},
    {"RTEXT", wc::kStatic, true, kTextStyle | DT_RIGHT},
    {"CTEXT", wc::kStatic, true, kTextStyle | DT_CENTER},
    {"GROUPBOX", wc::kStatic, true, SS_GROUPBOX | WS_GROUP | WS_VISIBLE},
    {"PUSHBUTTON", wc::kButton, true, BS_PUSHBUTTON | kControlStyle},
    {"DEFPUSHBUTTON", wc::kButton, true, BS_PUSHBUTTON | BS_DEFAULT | kControlStyle},
    {"CHECKBOX", wc::kButton, true, BS_CHECKBOX | kControlStyle},
    {"AUTOCHECKBOX", wc::kButton, true, BS_AUTOCHECKBOX | kControlStyle},
    {"RADIOBUTTON", wc::kButton, true, BS_RADIOBUTTON | kControlStyle},
    {"AUTORADIOBUTTON", wc::kButton, true, BS_AUTORADIOBUTTON | kControlStyle},
    {"ENTRYFIELD", wc::kEntryField, true, ES_LEFT | kControlStyle},
    {"MLE", wc::kMle, true, MLS_BORDER | kControlStyle},
    {"COMBOBOX", wc::kComboBox, true, CBS_SIMPLE | kControlStyle},
    {"LISTBOX", wc::kListBox, false, kControlStyle},
    {"SPINBUTTON", wc::kSpinButton, false, kControlStyle},
    {"CONTAINER", wc::kContainer, false, kControlStyle},
    {"SLIDER", wc::kSlider, false, kControlStyle},
    {"VALUESET", wc::kValueSet, false, kControlStyle},
    {"NOTEBOOK", wc::kNotebook, false, kControlStyle},
}};

// These mark a missing END when they turn up inside a block, so a statement added to Statement()
// belongs here too.
constexpr std::array<std::string_view, 4> kStatementKeywords{"POINTER", "ICON", "DLGINCLUDE", "DLGTEMPLATE"};
constexpr std::array<std::string_view, 5> kLoadOptions{"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE",
                                                       "DISCARDABLE"};

// A value of an expression, kept as its 32-bit pattern; `isLong` when any number in
// it was written with an L suffix (what makes a CTLDATA value a ULONG).
struct Value {
  // After Wrap() this lies within the signed 32-bit range, so 0xFFFFFFFF is held as -1, and adding
  // or subtracting two such values cannot overflow 64 bits.
  int64_t number;
  bool isLong;
};

// Keeps the low 32 bits and reads them as signed: 0x80000000 becomes -2147483648.
int64_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

std::string Hex(uint32_t value) {
  char text[11];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, 16);
  return "0x" + std::string(text, end);
}

// The comparison is case-sensitive, so `begin` is not BEGIN.
bool IsWord(const Token& token, std::string_view word) {
  return token.kind == TokenKind::kWord && token.text == word;
}
bool IsPunct(const Token& token, char c) {
  return token.kind == TokenKind::kPunct && token.text.size() == 1 && token.text[0] == c;
}
// The two spellings are interchangeable, even within one block: BEGIN may be closed by }.
bool IsBlockBegin(const Token& token) { return IsWord(token, "BEGIN") || IsPunct(token, '{'); }
bool IsBlockEnd(const Token& token) { return IsWord(token, "END") || IsPunct(token, '}'); }

template <size_t N>
bool IsOneOf(const Token& token, const std::array<std::string_view, N>& words) {
  for (std::string_view word : words) {
    if (IsWord(token, word)) return true;
  }
  return false;
}

std::string Describe(const Token& token) {
  return token.kind == TokenKind::kEnd ? token.text : "'" + token.text + "'";
}

class Parser {
 public:
  // end_ stands in for whatever lies past the last token and takes that token's place, so errors
  // at the end still have a location; an empty span works as well.
  Parser(std::span<const Token> tokens, const FileFinder& files)
      : tokens_(tokens),
        files_(files),
        end_{TokenKind::kEnd, "end of file", {}, tokens.empty() ? Location{} : tokens.back().where} {}

  // Statement() either consumes a token or throws, so the loop comes to an end.
  std::vector<Resource> Run() {
    while (Peek().kind != TokenKind::kEnd) Statement();
    return std::move(resources_);
  }

 private:
  // The reference is to the caller's tokens or to end_, neither of which changes, so it stays
  // valid while parsing goes on.
  const Token& Peek(size_t ahead = 0) const {
    return pos_ + ahead < tokens_.size() && tokens_[pos_ + ahead].kind != TokenKind::kEnd
               ? tokens_[pos_ + ahead]
               : end_;
  }
  const Token& Next() {
    const Token& token = Peek();
    // The end is not stepped over: further calls keep returning it, and callers need no check of
    // their own before reading on.
    if (token.kind != TokenKind::kEnd) ++pos_;
    return token;
  }
  void Expect(char c) {
    if (!IsPunct(Peek(), c)) {
      throw ScriptError(Peek().where, std::string("expected '") + c + "' but found " + Describe(Peek()));
    }
    Next();
  }
  bool Accept(char c) {
    if (!IsPunct(Peek(), c)) return false;
    Next();
    return true;
  }

  // ------------------------------------------------------------- statements

  void Statement() {
    const Token& keyword = Next();
    // Both keywords make an RT_POINTER, so POINTER 1 and ICON 1 in one script clash in Add().
    if (IsWord(keyword, "POINTER") || IsWord(keyword, "ICON")) return Pointer(keyword);
    if (IsWord(keyword, "DLGINCLUDE")) return DlgInclude(keyword);
    if (IsWord(keyword, "DLGTEMPLATE")) return DlgTemplate(keyword);
    if (keyword.kind == TokenKind::kWord)
      throw ScriptError(keyword.where, "unknown keyword '" + keyword.text + "'");
    throw ScriptError(keyword.where, "expected a statement but found " + Describe(keyword));
  }

  void Pointer(const Token& keyword) {
    const uint32_t id = ResourceId();
    LoadOptions();
    const Token& nameToken = Peek();
    const std::string name = FileName();
    // The name is looked up together with the file that contains the statement, as the line
    // markers gave it.
    auto found = files_(name, nameToken.where.file);
    if (!found) throw ScriptError(nameToken.where, "cannot find icon file '" + name + "'");
    if (found->bytes.empty()) throw ScriptError(nameToken.where, "icon file '" + name + "' is empty");
    std::vector<unsigned char> data = found->bytes;
    // Only a name ending in .txt, in lower case, is converted as a text picture; other files go in
    // byte for byte.
    if (name.ends_with(".txt")) {
      const std::string_view text(reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size());
      // Passing the picture's own path makes errors inside it name that file and not the script.
      data = PointerFromPicture(text, found->path);
    }
    Add(RT_POINTER, id, std::move(data), keyword);
  }

  void DlgInclude(const Token& keyword) {
    const uint32_t id = ResourceId();
    LoadOptions();
    ByteWriter data;
    // The resource holds the name itself; the file is not looked up or read here.
    data.ZeroTerminated(FileName());
    Add(RT_DLGINCLUDE, id, data.Take(), keyword);
  }

  void DlgTemplate(const Token& keyword) {
    const uint32_t id = ResourceId();
    LoadOptions();
    // The opening token is kept so that a missing END can be reported where the block began.
    const Token& begin = ExpectBegin();
    CheckInsideBlock(begin);
    if (IsBlockEnd(Peek())) throw ScriptError(Peek().where, "a dialog template needs a DIALOG");
    DialogTemplate dialog;
    dialog.root = Item(0);
    if (!IsBlockEnd(Peek())) {
      // Comes first so that the end of the file or a new statement is reported as a missing END,
      // and not as a second item.
      CheckInsideBlock(begin);
      throw ScriptError(Peek().where,
                        "a dialog template holds one DIALOG; its controls go in the DIALOG's block");
    }
    Next();
    auto bytes = WriteTemplate(dialog);
    if (!bytes) throw ScriptError(keyword.where, "dialog template is larger than 64 KiB");
    Add(RT_DIALOG, id, std::move(*bytes), keyword);
  }

  // An ID has to be unique within its type only: a pointer 1 and a dialog 1 can stand side by
  // side.
  void Add(uint32_t type, uint32_t id, std::vector<unsigned char> data, const Token& keyword) {
    for (const Resource& resource : resources_) {
      if (resource.type == type && resource.id == id) {
        throw ScriptError(keyword.where, TypeName(type) + " " + std::to_string(id) + " is defined twice");
      }
    }
    resources_.push_back({type, id, std::move(data)});
  }

  // No separator follows the ID; the expression stops at the first token that cannot continue it,
  // such as a load option or a file name. 0xFFFFFFFF wraps to -1 and is refused.
  uint32_t ResourceId() {
    const Token& at = Peek();
    const int64_t id = Expression().number;
    if (id < 1 || id > 0xFFFF)
      throw ScriptError(at.where, "resource ID " + std::to_string(id) + " is not 1 to 65535");
    return static_cast<uint32_t>(id);
  }

  // Accepted in any number and order, and dropped: they do not affect the resource.
  void LoadOptions() {
    while (IsOneOf(Peek(), kLoadOptions)) Next();
  }

  // A quoted name as written (no escapes, so that paths keep their backslashes), or a bare one.
  std::string FileName() {
    const Token& token = Next();
    if (token.kind == TokenKind::kString && token.text.size() >= 2)
      return token.text.substr(1, token.text.size() - 2);
    // A bare name that starts with a digit, such as 3d.ico, comes from the lexer as a number
    // token.
    if (token.kind == TokenKind::kWord || token.kind == TokenKind::kNumber) return token.text;
    throw ScriptError(token.where, "expected a file name but found " + Describe(token));
  }

  // ------------------------------------------------------------- dialog items

  const Token& ExpectBegin() {
    if (!IsBlockBegin(Peek()))
      throw ScriptError(Peek().where, "expected BEGIN but found " + Describe(Peek()));
    return Next();
  }

  // Called before an item is read, since neither the end of the file nor a statement keyword can
  // be one. At the end of the file the error points at the opening token, otherwise at the keyword
  // that came too early.
  void CheckInsideBlock(const Token& begin) const {
    const Token& token = Peek();
    if (token.kind == TokenKind::kEnd) throw ScriptError(begin.where, "missing END for this BEGIN");
    if (IsOneOf(token, kStatementKeywords))
      throw ScriptError(token.where, "missing END before " + token.text);
  }

  // Reads items up to the closing token and consumes it; an empty block gives an empty list.
  std::vector<DialogItem> Block(const Token& begin, int depth) {
    std::vector<DialogItem> items;
    while (true) {
      CheckInsideBlock(begin);
      if (IsBlockEnd(Peek())) break;
      items.push_back(Item(depth));
    }
    Next();
    return items;
  }

  // Reads one item with its extras and its nested block. The order of the calls is the order of
  // the script's syntax, since each one consumes tokens. The root has depth 0, so depth 32 is the
  // last one accepted.
  DialogItem Item(int depth) {
    if (depth > kMaxItemDepth) throw ScriptError(Peek().where, "dialog items are nested too deeply");
    const Token& keyword = Next();
    DialogItem item;
    if (IsWord(keyword, "DIALOG")) {
      item.windowClass = wc::kFrame;
      item.text = Text();
      Expect(',');
      Placement(item);
      item.style = kDialogStyle;
      uint32_t frameFlags = 0;
      if (Accept(',')) {
        item.style = Style(kDialogStyle);
        if (Accept(',')) frameFlags = Style(0);
      }
      // The frame flags become the DIALOG's control data even when none are given, as a zero,
      // unless a CTLDATA replaces them in Extras().
      ByteWriter flags;
      flags.U32(frameFlags);
      item.controlData = flags.Take();
    } else if (IsWord(keyword, "CONTROL")) {
      item.text = Text();
      Expect(',');
      Placement(item);
      Expect(',');
      item.windowClass = Class();
      // Unlike the shorthands, CONTROL has no default style: without its own terms it is 0.
      item.style = Accept(',') ? Style(0) : 0;
    } else if (const Shorthand* shorthand = FindShorthand(keyword)) {
      item.windowClass = shorthand->windowClass;
      if (shorthand->hasText) {
        item.text = Text();
        Expect(',');
      }
      Placement(item);
      item.style = Accept(',') ? Style(shorthand->defaultStyle) : shorthand->defaultStyle;
    } else if (keyword.kind == TokenKind::kWord) {
      throw ScriptError(keyword.where, "unknown keyword '" + keyword.text + "'");
    } else {
      throw ScriptError(keyword.where, "expected a dialog item but found " + Describe(keyword));
    }
    Extras(item);
    // Any kind of item may have a block of children, not just DIALOG.
    if (IsBlockBegin(Peek())) item.children = Block(Next(), depth + 1);
    return item;
  }

  // Returns a pointer into the constant table, or null when the keyword is no shorthand, which
  // lets Item() go on to its error cases.
  static const Shorthand* FindShorthand(const Token& keyword) {
    for (const Shorthand& shorthand : kShorthands) {
      if (IsWord(keyword, shorthand.keyword)) return &shorthand;
    }
    return nullptr;
  }

  std::string Text() {
    const Token& token = Next();
    if (token.kind != TokenKind::kString)
      throw ScriptError(token.where, "expected a string but found " + Describe(token));
    return token.value;
  }

  // id, x, y, cx, cy
  void Placement(DialogItem& item) {
    // The range covers signed and unsigned spellings of a 16-bit ID: -1 and 65535 are both stored
    // as 0xFFFF.
    item.id = static_cast<uint16_t>(Ranged("an ID", -0x8000, 0xFFFF));
    for (int16_t* field : {&item.x, &item.y, &item.cx, &item.cy}) {
      Expect(',');
      *field = static_cast<int16_t>(Ranged("a position or size", -0x8000, 0x7FFF));
    }
  }

  // Checks before the caller narrows the value, so that a number too large is an error and is not
  // cut to 16 bits. The error points at the expression's first token.
  int64_t Ranged(std::string_view what, int64_t low, int64_t high) {
    const Token& at = Peek();
    const int64_t value = Expression().number;
    if (value < low || value > high) {
      throw ScriptError(at.where, std::to_string(value) + " is out of range for " + std::string(what));
    }
    return value;
  }

  WindowClass Class() {
    const Token& at = Peek();
    if (at.kind == TokenKind::kString) {
      Next();
      if (at.value.empty()) throw ScriptError(at.where, "empty class name");
      return at.value;
    }
    // Defined names are gone after preprocessing, so a name left here is no class.
    if (at.kind == TokenKind::kWord) throw ScriptError(at.where, "unknown class '" + at.text + "'");
    const auto value = static_cast<uint32_t>(Expression().number);
    const auto number = static_cast<uint16_t>(value);
    const uint32_t high = value >> 16;
    // A predefined class may be written with 0xFFFF in its high half or as the bare number:
    // 0xFFFF0003 and 3 both look up 3. With another high half, as in 0x00010003, it is refused
    // instead of being cut to 3.
    if ((high == 0xFFFF || high == 0) && wc::PredefinedClassName(number)) return number;
    throw ScriptError(at.where, "unknown class " + Hex(value));
  }

  // CTLDATA and PRESPARAMS may come in any order and more than once; the first other token ends
  // them and is left for the caller.
  void Extras(DialogItem& item) {
    bool ownControlData = false;
    while (true) {
      if (IsWord(Peek(), "CTLDATA")) {
        Next();
        // The first CTLDATA replaces the data Item() put there, the DIALOG's frame flags; later
        // ones add to it.
        if (!ownControlData) item.controlData.clear();
        ownControlData = true;
        ControlData(item.controlData);
      } else if (IsWord(Peek(), "PRESPARAMS")) {
        Next();
        PresParam(item.presParams);
      } else {
        return;
      }
    }
  }

  // Appends the values in script order, with no padding added here: a string with its terminator,
  // a number as a word, or as a long if it has an L. So 12 goes to U16 and 12L to U32, while
  // 0x12345 without L is an error.
  void ControlData(std::vector<unsigned char>& data) {
    ByteWriter out;
    do {
      const Token& at = Peek();
      if (at.kind == TokenKind::kString) {
        out.ZeroTerminated(Next().value);
        // In a do loop this goes to the Accept(',') test, so the comma after a string is still
        // consumed.
        continue;
      }
      const Value value = Expression();
      if (value.isLong) {
        out.U32(static_cast<uint32_t>(value.number));
      } else if (value.number >= -0x8000 && value.number <= 0xFFFF) {
        out.U16(static_cast<uint16_t>(value.number));
      } else {
        throw ScriptError(
            at.where, std::to_string(value.number) + " does not fit in a word; write it with L for a long");
      }
    } while (Accept(','));
    std::vector<unsigned char> bytes = out.Take();
    data.insert(data.end(), bytes.begin(), bytes.end());
  }

  // Appends one entry: the id, the length of the value in bytes, then the value. Numbers here are
  // longs with or without an L, so `PRESPARAMS 1, 5, 6` gives id 1, length 8, then 5 and 6.
  void PresParam(std::vector<unsigned char>& entries) {
    const auto id = static_cast<uint32_t>(Expression().number);
    Expect(',');
    // Collected apart from the entry, because the length goes in front and is known only after the
    // last value.
    ByteWriter value;
    do {
      if (Peek().kind == TokenKind::kString) {
        value.ZeroTerminated(Next().value);
      } else {
        value.U32(static_cast<uint32_t>(Expression().number));
      }
    } while (Accept(','));
    ByteWriter entry;
    entry.U32(id);
    entry.U32(static_cast<uint32_t>(value.size()));
    entry.Bytes(value.Take());
    std::vector<unsigned char> bytes = entry.Take();
    entries.insert(entries.end(), bytes.begin(), bytes.end());
  }

  // ------------------------------------------------------------- expressions

  uint32_t Style(uint32_t style) {
    do {
      if (IsWord(Peek(), "NOT")) {
        Next();
        style &= ~static_cast<uint32_t>(And().number);
      } else {
        style |= static_cast<uint32_t>(And().number);
      }
    } while (Accept('|'));
    return style;
  }

  // From loosest to tightest: '|', '&', then '+' and '-', then the unary operators, as in C. So 1
  // | 6 & 3 + 1 is 1 | (6 & 4), which is 5.
  Value Expression() { return Or(); }

  Value Or() {
    Value value = And();
    while (Accept('|')) {
      const Value right = And();
      value = Joined(value, right, value.number | right.number);
    }
    return value;
  }

  Value And() {
    Value value = Sum();
    while (Accept('&')) {
      const Value right = Sum();
      value = Joined(value, right, value.number & right.number);
    }
    return value;
  }

  Value Sum() {
    Value value = Unary();
    // Looping, not recursing, on the right operand groups to the left: 10 - 3 - 2 is 5, not 9.
    while (IsPunct(Peek(), '+') || IsPunct(Peek(), '-')) {
      const bool plus = IsPunct(Next(), '+');
      const Value right = Unary();
      value = Joined(value, right, plus ? value.number + right.number : value.number - right.number);
    }
    return value;
  }

  // Wrapping at each step gives 32-bit arithmetic, so 0x7FFFFFFF + 1 becomes -2147483648. One long
  // operand makes the result long.
  static Value Joined(Value left, Value right, int64_t number) {
    return {Wrap(number), left.isLong || right.isLong};
  }

  // Parentheses, signs and casts all come back through here, so this one counter limits the
  // nesting. It drops again on return, so a long flat sum does not run into the limit.
  Value Unary() {
    if (++depth_ > kMaxExpressionDepth) throw ScriptError(Peek().where, "expression is nested too deeply");
    const Value value = Operand();
    --depth_;
    return value;
  }

  Value Operand() {
    const Token& token = Next();
    if (IsPunct(token, '-') || IsPunct(token, '~')) {
      const Value value = Unary();
      // Negating -2147483648 is done in 64 bits and wraps back to the same value.
      return {Wrap(IsPunct(token, '-') ? -value.number : ~value.number), value.isLong};
    }
    if (IsPunct(token, '(')) {
      // A name in parentheses is a cast only if a value follows it, as in (PSZ)0xFFFF0003L, hence
      // the look two tokens ahead. Otherwise it is read as an expression, and the name is reported
      // as undefined.
      if (Peek().kind == TokenKind::kWord && IsPunct(Peek(1), ')') && StartsOperand(Peek(2))) {
        Next();  // a cast such as (PSZ): the value stays as it is
        Next();
        return Unary();
      }
      const Value value = Or();
      Expect(')');
      return value;
    }
    if (token.kind == TokenKind::kNumber) return Number(token);
    // Style() takes a NOT at the start of a term; one that gets here stands elsewhere, such as
    // inside parentheses.
    if (IsWord(token, "NOT")) throw ScriptError(token.where, "NOT belongs in a style");
    if (token.kind == TokenKind::kWord) throw ScriptError(token.where, "undefined name '" + token.text + "'");
    throw ScriptError(token.where, "expected a value but found " + Describe(token));
  }

  static bool StartsOperand(const Token& token) {
    return token.kind == TokenKind::kNumber || token.kind == TokenKind::kWord || IsPunct(token, '(') ||
           IsPunct(token, '-') || IsPunct(token, '~');
  }

  // 12, 0x0C, 12L, 0xffff0001UL
  static Value Number(const Token& token) {
    std::string_view digits = token.text;
    bool isLong = false;
    // Takes off L and U suffixes in any order and case; U has no effect on the value or its width.
    while (!digits.empty() && std::string_view("LlUu").find(digits.back()) != std::string_view::npos) {
      isLong = isLong || digits.back() == 'L' || digits.back() == 'l';
      digits.remove_suffix(1);
    }
    // A leading zero does not mean octal: 010 is ten.
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
      base = 16;
      digits.remove_prefix(2);
    }
    uint64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
    // The digits must be used up, so 12.5 and 12abc are refused; a number too large for 64 bits
    // passes here and is caught by the next check.
    if (digits.empty() || end != digits.data() + digits.size() || error == std::errc::invalid_argument) {
      throw ScriptError(token.where, "bad number '" + token.text + "'");
    }
    if (error == std::errc::result_out_of_range || number > 0xFFFFFFFF) {
      throw ScriptError(token.where, "number '" + token.text + "' does not fit in 32 bits");
    }
    // 0xFFFF0001 becomes -65535, with the same 32 bits.
    return {Wrap(static_cast<int64_t>(number)), isLong};
  }

  std::span<const Token> tokens_;
  // Held by reference, so the finder has to outlive the parser; Parse() ensures this by using the
  // parser within the one call.
  const FileFinder& files_;
  const Token end_;
  size_t pos_ = 0;
  int depth_ = 0;
  std::vector<Resource> resources_;
};

}  // namespace

std::vector<Resource> Parse(std::span<const Token> tokens, const FileFinder& files) {
  return Parser(tokens, files).Run();
}

}  // namespace rc
