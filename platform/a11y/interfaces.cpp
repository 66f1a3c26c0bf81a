// The AT-SPI interfaces the bridge serves, as sd-bus vtables over the tree's functions.
// Calls that change what the program sees (actions, typing, values, selections) reply
// first and run afterwards, outside the bus's dispatch, since they run the program's code.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "a11y/bus_bridge.h"
#include "base/utf8.h"
#include "win/wm.h"

namespace pm::a11y {

namespace {

using Handler = sd_bus_message_handler_t;
using Getter = sd_bus_property_get_t;

// The find functions below hand the registered bridge back as the found object, so `userdata` is
// the bridge in the handlers and getters, whichever object was addressed. The object itself has to
// be worked out from the message or the path.
BusBridge& B(void* userdata) { return *static_cast<BusBridge*>(userdata); }

// ---------------------------------------------------------------- vtable entries

sd_bus_vtable Zeroed() {
  // sd_bus_vtable holds a union whose members differ in size, so the whole entry is cleared before
  // a builder fills one member. Fields a builder leaves alone are then zero or null rather than
  // stack garbage.
  sd_bus_vtable v;
  std::memset(&v, 0, sizeof v);
  return v;
}

// Every table begins with this entry. sd-bus uses the element size to step from entry to entry,
// and the format pointer comes in from the caller of RegisterInterfaces instead of being named
// here.
sd_bus_vtable Start(const unsigned* format) {
  sd_bus_vtable v = Zeroed();
  v.type = _SD_BUS_VTABLE_START;
  v.x.start.element_size = sizeof(sd_bus_vtable);
  v.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  v.x.start.vtable_format_reference = format;
  return v;
}

// Without the unprivileged flag sd-bus would check the caller's privileges before letting the call
// through. The offset of 0 makes the handler receive exactly the pointer that the find function
// returned.
sd_bus_vtable Method(const char* member, const char* signature, const char* result, Handler handler) {
  sd_bus_vtable v = Zeroed();
  v.type = _SD_BUS_VTABLE_METHOD;
  v.flags = SD_BUS_VTABLE_UNPRIVILEGED;
  v.x.method = {member, signature, result, handler, 0, ""};
  return v;
}

// A setter turns the entry into a writable property, and only then is the unprivileged flag
// needed, since sd-bus checks privileges on writes and not on reads. As with methods, offset 0
// passes the found pointer through unchanged.
sd_bus_vtable Property(const char* member, const char* signature, Getter get,
                       sd_bus_property_set_t set = nullptr) {
  sd_bus_vtable v = Zeroed();
  v.type = set ? _SD_BUS_VTABLE_WRITABLE_PROPERTY : _SD_BUS_VTABLE_PROPERTY;
  v.flags = set ? uint64_t{SD_BUS_VTABLE_UNPRIVILEGED} : uint64_t{0};
  v.x.property = {member, signature, get, set, 0};
  return v;
}

// sd-bus walks a table until it meets this entry, so a table without it would be read past its
// end.
sd_bus_vtable End() {
  sd_bus_vtable v = Zeroed();
  v.type = _SD_BUS_VTABLE_END;
  return v;
}

// ---------------------------------------------------------------- properties

Node NodeAt(const char* path) { return NodeOfPath(path ? path : "").value_or(Node{}); }

// A property's value as D-Bus carries it.
template <typename T>
constexpr const char* kSignature = std::is_same_v<T, std::string> ? "s"
                                   : std::is_same_v<T, int>       ? "i"
                                                                  : "d";

// The overload is picked by the type a `Read` function returns. The format letter in each has to
// agree with kSignature for that type, or the reply would not match the signature declared in the
// table. The string is copied into the message, so a temporary may be passed.
int AppendValue(BusBridge& b, sd_bus_message* reply, const std::string& s) {
  return b.lib().message_append(reply, "s", s.c_str());
}
int AppendValue(BusBridge& b, sd_bus_message* reply, int value) {
  return b.lib().message_append(reply, "i", value);
}
int AppendValue(BusBridge& b, sd_bus_message* reply, double value) {
  return b.lib().message_append(reply, "d", value);
}

// A property read from the object at the path by `Read(bridge, node)`, which answers
// a std::string, an int or a double.
template <auto Read>
int ReadProperty(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* u,
                 sd_bus_error*) {
  // A getter receives no message to ask for its target, so the object comes from the path. `Read`
  // runs anew on each request, and nothing is kept between two reads.
  BusBridge& b = *static_cast<BusBridge*>(u);
  return AppendValue(b, reply, Read(b, NodeAt(path)));
}

// The D-Bus signature is derived from what `Read` returns, so a table entry cannot declare one
// type and append another: a function answering int is declared "i" and appended by the int
// overload. A type that is neither std::string nor int is declared "d".
template <auto Read>
sd_bus_vtable Prop(const char* member, sd_bus_property_set_t set = nullptr) {
  using Value = decltype(Read(std::declval<BusBridge&>(), Node{}));
  return Property(member, kSignature<Value>, ReadProperty<Read>, set);
}

// A property with the same value for every object.
template <const char* Value>
std::string Constant(BusBridge&, const Node&) {
  return Value;
}
// These are named arrays because a string literal cannot be a template argument, while the address
// of an array with static storage can be passed to Constant.
constexpr char kEmpty[] = "", kLocale[] = "C", kToolkit[] = "folvex", kVersion[] = "1.0",
               kAtspiVersion[] = "2.1";

// One function serves the four numeric properties of the Value interface, with the field chosen at
// compile time. ValueOf is asked again for each of them, so a client reading minimum and current
// gets two separate looks at the control.
template <double ValueRange::*Field>
double ValueField(BusBridge&, const Node& n) {
  return ValueOf(n).*Field;
}

// ---------------------------------------------------------------- helpers

// The item at a client's index, or an empty one when the index is out of range.
template <typename T>
T ItemAt(const std::vector<T>& items, int index) {
  // The sign is tested before the cast, since a negative int turned into size_t becomes a huge
  // number. The fallback T{} matters to callers: an empty Node is sent as the null reference, and
  // an empty string tells DoActionCall that there is no such action.
  return index >= 0 && static_cast<size_t>(index) < items.size() ? items[static_cast<size_t>(index)] : T{};
}

// A number argument; sd-bus has checked the call's signature against the method's.
template <typename T>
T Arg(BusBridge& b, sd_bus_message* m, const char* type) {
  // message_read writes through an untyped pointer, so T has to be the C type of the letter: int
  // for "i", uint32_t for "u", double for "d". Each call takes the next argument, so calls must
  // follow the order of the method's signature.
  T value{};
  b.lib().message_read(m, type, &value);
  return value;
}

// Text a client may hand the program at once.
constexpr size_t kMaxTextBytes = size_t{1} << 20;

// A string argument, or the negative errno the handler answers as an error: sd-bus
// refuses a string that is not valid UTF-8 or holds a noncharacter and leaves the
// pointer null, and a string past kMaxTextBytes is refused here.
struct StringArg {
  // The text is a copy and not a pointer into the message, because the queued change that uses it
  // runs after the message is done with. It is meaningful only while `error` is 0.
  std::string text;
  int error = 0;
};
StringArg ReadString(BusBridge& b, sd_bus_message* m) {
  const char* text = nullptr;
  const int r = b.lib().message_read(m, "s", &text);
  if (r < 0) return {{}, r};
  if (!text) return {{}, -EINVAL};
  const size_t size = std::strlen(text);
  // The limit is in bytes, not characters, and is tested before the copy is made. A string of
  // exactly 1048576 bytes passes and one byte more is refused.
  if (size > kMaxTextBytes) return {{}, -E2BIG};
  return {std::string(text, size), 0};
}

// A client's point plus an origin, or nothing when the sum leaves the coordinates' range.
std::optional<Point> Offset(int x, int y, Point origin) {
  // The sums are made in 64 bits because a client may send any int. With x = 2147483647 and an
  // origin of 10 the sum is 2147483657, which is above `hi` and gives nothing instead of
  // overflowing.
  const int64_t sx = int64_t{x} + origin.x, sy = int64_t{y} + origin.y;
  constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
  if (sx < lo || sx > hi || sy < lo || sy > hi) return std::nullopt;
  return Point{static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
}

// Offsets on the bus count characters while TextOf gives UTF-8 bytes, so the byte length must not
// be used in its place: "é" is one character and two bytes.
int CharCountOf(const Node& n) { return static_cast<int>(CharCount(TextOf(n))); }

// The characters [start, end) of a text; offsets below 0 count as 0.
std::string Slice(std::string_view text, int start, int end) {
  // Negative offsets are raised to 0 before the cast, as they would otherwise turn into enormous
  // unsigned values.
  return std::string(
      CharSlice(text, static_cast<size_t>(std::max(0, start)), static_cast<size_t>(std::max(0, end))));
}

// A client's [start, end) within a text of `size` characters: an end below 0 is the
// text's end, and both are clamped into the text with start <= end. Edits refuse a
// negative start before they get here, so that no wrong offset takes the whole text.
std::pair<int, int> RangeIn(int size, int start, int end) {
  // The end is settled first because it is the upper limit for the start. With a size of 10, (3,
  // -1) gives (3, 10), (-2, 5) gives (0, 5), and (8, 4) gives the empty range (4, 4).
  end = end < 0 ? size : std::min(end, size);
  return {std::clamp(start, 0, end), end};
}

// Sets the selection with offsets clamped to the text as it is when the change runs,
// so that no control sees an offset past what it holds.
void SetSelectionWithin(const Node& n, int start, int end) {
  // Unlike RangeIn, a negative end means 0 here and not the end of the text, and the two offsets
  // are not put in order: for 5 characters, (9, 2) becomes (5, 2). Equal offsets place the caret
  // without selecting.
  const int size = CharCountOf(n);
  SetSelection(n, std::clamp(start, 0, size), std::clamp(end, 0, size));
}

// A reply built by `fill`, for the answers that are not one plain value.
template <typename Fill>
int ReplyWith(BusBridge& b, sd_bus_message* call, Fill fill) {
  // The reference to the reply is dropped on success and on failure alike, since sending takes a
  // reference of its own. When `fill` fails, the half-built message is never sent, and the
  // negative result goes back to sd-bus, which answers the call with an error.
  sd_bus_message* reply = nullptr;
  int r = b.lib().message_new_method_return(call, &reply);
  if (r < 0) return r;
  r = fill(reply);
  if (r >= 0) r = b.lib().send(nullptr, reply, nullptr);
  b.lib().message_unref(reply);
  return r;
}

// sd-bus reads "b" from the argument list as an int, hence the cast.
int ReplyBool(BusBridge& b, sd_bus_message* m, bool value) {
  return b.lib().reply_method_return(m, "b", static_cast<int>(value));
}
int ReplyString(BusBridge& b, sd_bus_message* m, const std::string& s) {
  return b.lib().reply_method_return(m, "s", s.c_str());
}
int ReplyInt(BusBridge& b, sd_bus_message* m, int value) {
  return b.lib().reply_method_return(m, "i", value);
}
// A reference is a bus name and a path that appendRef works out, so it cannot go through the
// one-line reply call like the plain values.
int ReplyRef(BusBridge& b, sd_bus_message* m, const Node& n) {
  return ReplyWith(b, m, [&](sd_bus_message* r) { return b.appendRef(r, n); });
}
// The 0 is the number of dictionary entries that follow in the argument list.
int ReplyEmptyDict(BusBridge& b, sd_bus_message* m) { return b.lib().reply_method_return(m, "a{ss}", 0); }

int AppendString(BusBridge& b, sd_bus_message* reply, const std::string& s) {
  return b.lib().message_append(reply, "s", s.c_str());
}

// Accessible has no bit because it is offered by every existing object, as FindObject<0> does
// below. The other names have to pair with the same bits that RegisterInterfaces gives to
// FindObject, otherwise a client would be told of an interface that then does not answer.
std::vector<std::string> InterfaceNames(const Node& n) {
  std::vector<std::string> names{"org.a11y.atspi.Accessible"};
  const unsigned has = InterfacesOf(n);
  const std::pair<unsigned, const char*> all[] = {{kApplication, "org.a11y.atspi.Application"},
                                                  {kComponent, "org.a11y.atspi.Component"},
                                                  {kAction, "org.a11y.atspi.Action"},
                                                  {kText, "org.a11y.atspi.Text"},
                                                  {kEditableText, "org.a11y.atspi.EditableText"},
                                                  {kValue, "org.a11y.atspi.Value"},
                                                  {kSelection, "org.a11y.atspi.Selection"}};
  for (const auto& [bit, name] : all)
    if (has & bit) names.emplace_back(name);
  return names;
}

// ---------------------------------------------------------------- text pieces

std::u32string Decoded(const std::string& utf8) {
  // One element per character lets the offsets of clients index the text directly. The loop moves
  // on by the decoded step's length, so it ends only as long as that length is not zero.
  std::u32string out;
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, at);
    out.push_back(step.code);
    at += step.length;
  }
  return out;
}

// The way back from Decoded, for text that has been cut or edited by character and must go out as
// UTF-8.
std::string Encoded(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

// Only these four characters separate words. Others, such as the no-break space, count as part of
// a word.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The piece of text around `offset` of a granularity: 0 character, 1 word, 2 sentence,
// 3 line, 4 paragraph (sentences and paragraphs are taken as lines).
std::pair<int, int> Piece(const std::u32string& text, int offset, uint32_t granularity) {
  const int size = static_cast<int>(text.size());
  // An offset equal to the size stays as it is, being the caret's place after the last character.
  // Its character piece is then empty: {size, size}.
  offset = std::clamp(offset, 0, size);
  if (granularity == 0) return {offset, std::min(offset + 1, size)};
  // The index must lie inside the text, so the loops below test `start > 0` or `end < size` before
  // they ask. A granularity other than 0 and 1, unknown numbers included, is split at line ends.
  auto breaks = [&](int i) {
    return granularity == 1 ? IsSpace(text[static_cast<size_t>(i)]) : text[static_cast<size_t>(i)] == '\n';
  };
  int start = offset, end = offset;
  // In "one two three", offset 5 lies in "two": the start goes back to 4, the end runs to 7 and
  // then over the space to 8, giving {4, 8}. The next word starts at 8, so ReplyPiece can step on
  // from the end of a piece.
  if (granularity == 1) {  // a word and the spaces after it
    while (start > 0 && !breaks(start - 1)) --start;
    while (end < size && !breaks(end)) ++end;
    while (end < size && breaks(end)) ++end;
    return {start, end};
  }
  while (start > 0 && !breaks(start - 1)) --start;
  while (end < size && !breaks(end)) ++end;
  // The line break belongs to the line it ends: in "a\nbc", offset 0 gives {0, 2} and the next
  // line starts at 2. The last line may have no break, and its end then stays at the size.
  if (end < size) ++end;  // the line's own end
  return {start, end};
}

// Boundary types of the older calls mapped to granularities: char, word start/end,
// sentence start/end, line start/end.
uint32_t GranularityOfBoundary(uint32_t boundary) {
  // The start and end variants of a boundary share an entry, so asking by word end gives the same
  // piece as asking by word start. Number 5 is a line (3), and a number past the table, such as 7,
  // falls back to single characters.
  static constexpr uint32_t kMap[] = {0, 1, 1, 2, 2, 3, 3};
  return boundary < std::size(kMap) ? kMap[boundary] : 0;
}

// Finds the piece around the offset and then, for a step of -1 or 1, looks again from just outside
// it. In "one two" by words, offset 5 lies in {4, 7}; stepping back looks at 3 and finds {0, 4}.
// The offsets in the reply count characters, like the one that came in.
int ReplyPiece(BusBridge& b, sd_bus_message* m, const Node& n, int offset, uint32_t granularity, int step) {
  const std::u32string text = Decoded(TextOf(n));
  auto [start, end] = Piece(text, offset, granularity);
  if (step < 0 && start > 0) std::tie(start, end) = Piece(text, start - 1, granularity);
  // `end` is already the first character of the next piece, so it serves as the next offset. After
  // the last piece the answer is an empty piece at the end of the text.
  if (step > 0)
    std::tie(start, end) =
        end < static_cast<int>(text.size()) ? Piece(text, end, granularity) : std::pair<int, int>{end, end};
  const std::string piece =
      Encoded(std::u32string_view(text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  return b.lib().reply_method_return(m, "sii", piece.c_str(), start, end);
}

// Replaces the characters [start, end) of the object's text, as RangeIn takes them.
void Replace(const Node& n, int from, int to, const std::string& insert) {
  // The text is read when the change runs and not when the call came in, since the program or
  // earlier queued changes may have altered it meanwhile. RangeIn then fits the offsets to that
  // text: an insertion at 99 in a text of 5 characters becomes (5, 5) and appends.
  std::u32string text = Decoded(TextOf(n));
  const auto [start, end] = RangeIn(static_cast<int>(text.size()), from, to);
  text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), Decoded(insert));
  SetText(n, Encoded(text));
  // The caret goes behind what was put in: replacing [1, 3) of "hello" with "XY" gives "hXYlo" and
  // the caret at 3. The length is counted in decoded characters, and the selection is set after
  // the text because it refers to the new one.
  const int caret = start + static_cast<int>(Decoded(insert).size());
  SetSelection(n, caret, caret);
}

// ---------------------------------------------------------------- Accessible

int ParentProp(sd_bus*, const char* path, const char*, const char*, sd_bus_message* r, void* u,
               sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = NodeAt(path);
  // The application's parent is the registry's desktop, which belongs to another process. Its
  // reference is therefore built from the stored name and path, while the parents of other nodes
  // go through appendRef as objects of this bridge.
  if (n.isApp()) return b.lib().message_append(r, "(so)", b.desktopName.c_str(), b.desktopPath.c_str());
  return b.appendRef(r, ParentOf(n));
}
int GetChildAtIndex(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int index = Arg<int>(b, m, "i");
  // An index outside the children is no error: ItemAt gives an empty node, which goes out as the
  // null reference.
  return ReplyRef(b, m, ItemAt(ChildrenOf(n), index));
}

int GetChildren(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const std::vector<Node> kids = ChildrenOf(b.target(m));
  return ReplyWith(b, m, [&](sd_bus_message* r) {
    // `rc` keeps the first failure. Once it is negative nothing more is appended, and the
    // container may stay open because ReplyWith drops the message unsent.
    int rc = b.lib().message_open_container(r, 'a', "(so)");
    for (const Node& k : kids)
      if (rc >= 0) rc = b.appendRef(r, k);
    return rc < 0 ? rc : b.lib().message_close_container(r);
  });
}

int GetIndexInParent(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  return ReplyInt(b, m, IndexInParent(b.target(m)));
}

int GetRelationSet(sd_bus_message* m, void* u, sd_bus_error*) {
  constexpr uint32_t kLabelFor = 1, kLabelledBy = 2, kMemberOf = 5;
  BusBridge& b = B(u);
  const Node n = b.target(m);
  // The relations are gathered before the reply is started, so one without a target can be left
  // out altogether. The direction is easy to mix up: LabelOf gives the label that names this
  // object (labelled by), while LabelledBy gives the field that this object names (label for).
  std::vector<std::pair<uint32_t, std::vector<Node>>> relations;
  if (const auto label = LabelOf(n)) relations.push_back({kLabelledBy, {*label}});
  if (const auto field = LabelledBy(n)) relations.push_back({kLabelFor, {*field}});
  if (std::vector<Node> members = GroupMembers(n); !members.empty())
    relations.push_back({kMemberOf, std::move(members)});
  return ReplyWith(b, m, [&](sd_bus_message* r) {
    SdBusLibrary& l = b.lib();
    int rc = l.message_open_container(r, 'a', "(ua(so))");
    for (const auto& [type, targets] : relations) {
      if (rc >= 0) rc = l.message_open_container(r, 'r', "ua(so)");
      if (rc >= 0) rc = l.message_append(r, "u", type);
      if (rc >= 0) rc = l.message_open_container(r, 'a', "(so)");
      for (const Node& target : targets)
        if (rc >= 0) rc = b.appendRef(r, target);
      // Containers close in the reverse order of opening: this call ends the array of targets, and
      // the one after it ends the struct of type and targets.
      if (rc >= 0) rc = l.message_close_container(r);
      if (rc >= 0) rc = l.message_close_container(r);
    }
    return rc < 0 ? rc : l.message_close_container(r);
  });
}

int GetRole(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  // The number of the enum goes out as it is, so the values of Role have to be the role numbers
  // that AT-SPI clients know. Renumbering the enum would change what is announced.
  return b.lib().reply_method_return(m, "u", static_cast<uint32_t>(RoleOf(b.target(m))));
}

// Also serves GetLocalizedRoleName, so the localized name is the same string as the plain one.
int GetRoleName(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  return ReplyString(b, m, RoleName(RoleOf(b.target(m))));
}

int GetState(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  // AT-SPI carries the states as 64 bits in two 32-bit words, low word first. State 33 sets bit 1
  // of words[1], since 33 / 32 is 1 and 33 % 32 is 1. A State value of 64 or more would write
  // outside the array.
  uint32_t words[2] = {0, 0};
  for (State s : StatesOf(b.target(m)))
    words[static_cast<uint32_t>(s) / 32] |= 1u << (static_cast<uint32_t>(s) % 32);
  return b.lib().reply_method_return(m, "au", 2, words[0], words[1]);
}

int GetAttributes(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  if (n.isApp()) return ReplyEmptyDict(b, m);
  // The 1 is the number of dictionary entries, and each entry takes two string arguments after it.
  return b.lib().reply_method_return(m, "a{ss}", 1, "toolkit", "folvex");
}

// The application is the same node for all objects, so the target of the call is not looked at.
int GetApplication(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyRef(B(u), m, kApp); }

int GetInterfaces(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const std::vector<std::string> names = InterfaceNames(b.target(m));
  return ReplyWith(b, m, [&](sd_bus_message* r) {
    int rc = b.lib().message_open_container(r, 'a', "s");
    for (const std::string& name : names)
      if (rc >= 0) rc = AppendString(b, r, name);
    return rc < 0 ? rc : b.lib().message_close_container(r);
  });
}

// ---------------------------------------------------------------- Application

int SetIdProp(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* u, sd_bus_error*) {
  // The number goes straight into the bridge and not through `later`, since storing it runs none
  // of the program's code. The path is not needed, as only the application offers this interface.
  const int r = B(u).lib().message_read(value, "i", &B(u).appId);
  return r < 0 ? r : 1;
}
int GetLocale(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyString(B(u), m, "C"); }
// The register and deregister calls are accepted without keeping anything: the bridge learns who
// listens from the registry itself, through BusBridge::watchListeners.
int Ignore(sd_bus_message* m, void* u, sd_bus_error*) { return B(u).lib().reply_method_return(m, ""); }
int GetBusAddress(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyString(B(u), m, ""); }

// ---------------------------------------------------------------- Component

int Contains(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int x = 0, y = 0;
  uint32_t coords = 0;
  b.lib().message_read(m, "iiu", &x, &y, &coords);
  // The client's point is measured from the origin that its coordinate type names, so adding that
  // origin gives screen pixels. With the frame at (100, 50) and type 1, the point (10, 10) is
  // (110, 60) on the screen. A sum out of range counts as outside.
  const std::optional<Point> screen = Offset(x, y, b.originOf(n, coords));
  return ReplyBool(b, m, screen && b.screenExtents(n).contains(*screen));
}

int AccessibleAtPoint(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int x = 0, y = 0;
  uint32_t coords = 0;
  b.lib().message_read(m, "iiu", &x, &y, &coords);
  const std::optional<Point> screen = Offset(x, y, b.originOf(n, coords));
  if (!screen || !b.screenExtents(n).contains(*screen)) return ReplyRef(b, m, Node{});
  // The hit test works on desktop points, whose y runs upwards, so the screen point is converted
  // first. When the object itself is hit, no child lies there, and the null reference says so
  // instead of naming the object as its own child.
  const Node hit = ChildAtPoint(n, b.desktopPoint(*screen, n));
  return ReplyRef(b, m, hit == n ? Node{} : hit);
}

int GetExtents(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const uint32_t coords = Arg<uint32_t>(b, m, "u");
  const Rect r = b.screenExtents(n);
  const Point o = b.originOf(n, coords);
  // The reverse of the step in Contains: the origin is taken away to get from screen pixels to the
  // client's coordinates. The width and height do not depend on the origin.
  return b.lib().reply_method_return(m, "(iiii)", r.x - o.x, r.y - o.y, r.cx, r.cy);
}

int GetPosition(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const uint32_t coords = Arg<uint32_t>(b, m, "u");
  const Rect r = b.screenExtents(n);
  const Point o = b.originOf(n, coords);
  return b.lib().reply_method_return(m, "ii", r.x - o.x, r.y - o.y);
}

int GetSize(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Rect r = b.screenExtents(b.target(m));
  return b.lib().reply_method_return(m, "ii", r.cx, r.cy);
}

int GetLayer(sd_bus_message* m, void* u, sd_bus_error*) {
  constexpr uint32_t kWidget = 3, kWindow = 7;
  BusBridge& b = B(u);
  const Role role = RoleOf(b.target(m));
  return b.lib().reply_method_return(m, "u", role == Role::Frame || role == Role::Alert ? kWindow : kWidget);
}

int GetMdiZOrder(sd_bus_message* m, void* u, sd_bus_error*) {
  // sd-bus expects a 16-bit value for "n", passed as an int like all small integers in a variable
  // argument list. The same answer goes to all objects, as no stacking order is given.
  return B(u).lib().reply_method_return(m, "n", int16_t{-1});
}

int GrabFocusCall(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const std::vector<State> states = StatesOf(n);
  const bool can = std::find(states.begin(), states.end(), State::Focusable) != states.end();
  // `later` is reached only for a focusable object, so a refused call queues nothing. True means
  // that the change is queued and not that the focus has moved. The node is captured by value
  // because this function has returned by the time the change runs.
  return ReplyBool(b, m, can && b.later(n, [n] { GrabFocus(n); }));
}

int GetAlpha(sd_bus_message* m, void* u, sd_bus_error*) {
  // The literal has to be a double: with "d" sd-bus reads eight bytes of floating point, and an
  // int passed here would be misread.
  return B(u).lib().reply_method_return(m, "d", 1.0);
}
// One answer for the calls the bridge declines, such as moving, resizing, scrolling and
// deselecting. Their arguments differ, which is why none are read.
int No(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyBool(B(u), m, false); }

// ---------------------------------------------------------------- Action

std::string ActionName(const Node& n, int index) { return ItemAt(ActionsOf(n), index); }

// GetName, GetDescription and GetLocalizedName all end up here, so they give the same string. An
// index past the actions gives an empty one.
int GetActionName(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  return ReplyString(b, m, ActionName(n, Arg<int>(b, m, "i")));
}

int GetKeyBinding(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyString(B(u), m, ""); }

int GetActions(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const std::vector<std::string> names = ActionsOf(b.target(m));
  return ReplyWith(b, m, [&](sd_bus_message* r) {
    // The name fills the first two fields of each entry, in line with the single-value calls,
    // which answer the description with the name too.
    int rc = b.lib().message_open_container(r, 'a', "(sss)");
    for (const std::string& name : names)
      if (rc >= 0) rc = b.lib().message_append(r, "(sss)", name.c_str(), name.c_str(), "");
    return rc < 0 ? rc : b.lib().message_close_container(r);
  });
}

int DoActionCall(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int index = Arg<int>(b, m, "i");
  // The index is checked now so that the client can be told false. An empty name is what marks a
  // missing action, so an action without a name could not be run through this call.
  const bool known = !ActionName(n, index).empty();
  return ReplyBool(b, m, known && b.later(n, [n, index] { DoAction(n, index); }));
}

// ---------------------------------------------------------------- Text

int GetText(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int start = 0, end = -1;
  b.lib().message_read(m, "ii", &start, &end);
  const std::string text = TextOf(n);
  // The text is fetched once, so the count and the slice refer to the same characters. For
  // "hello", (1, -1) becomes (1, 5) and gives "ello". A negative start is read as 0 here, since
  // reading too much harms nothing, while the edits refuse it.
  std::tie(start, end) = RangeIn(static_cast<int>(CharCount(text)), start, end);
  return ReplyString(b, m, Slice(text, start, end));
}

int SetCaretOffset(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int offset = Arg<int>(b, m, "i");
  // The caret is set as a selection with equal ends. The offset is not checked here, because the
  // text may be different when the change runs, and SetSelectionWithin fits it then.
  return ReplyBool(b, m, b.later(n, [n, offset] { SetSelectionWithin(n, offset, offset); }));
}

// One body for four methods. `Step` is -1, 0 or 1 for the piece before, at or after the offset.
// `Boundary` tells whether the second argument is an older boundary type to be mapped or already a
// granularity, as in GetStringAtOffset.
template <int Step, bool Boundary>
int TextPiece(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int offset = 0;
  uint32_t kind = 0;
  b.lib().message_read(m, "iu", &offset, &kind);
  return ReplyPiece(b, m, n, offset, Boundary ? GranularityOfBoundary(kind) : kind, Step);
}

int GetCharacterAtOffset(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const std::u32string text = Decoded(TextOf(b.target(m)));
  const int offset = Arg<int>(b, m, "i");
  // The answer is the character's code point. An offset at the end of the text or outside it gives
  // 0, not an error.
  return ReplyInt(b, m,
                  offset >= 0 && static_cast<size_t>(offset) < text.size()
                      ? static_cast<int>(text[static_cast<size_t>(offset)])
                      : 0);
}

int GetAttributeValue(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyString(B(u), m, ""); }

int GetAttributesAt(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int size = CharCountOf(n);
  // The text carries no attributes, so it forms one run from 0 to its size, whatever offset was
  // asked about. Of the two zeros, the first is the number of dictionary entries and the second is
  // the start of the run.
  return b.lib().reply_method_return(m, "a{ss}ii", 0, 0, size);
}

int GetAttributeRun(sd_bus_message* m, void* u, sd_bus_error* e) { return GetAttributesAt(m, u, e); }
int GetDefaultAttributes(sd_bus_message* m, void* u, sd_bus_error*) { return ReplyEmptyDict(B(u), m); }

// Where the characters [start, end) lie, in desktop pixels: from the first's cell to the
// last's, and across the whole object where the range takes more than one line. Two
// cells are measured whatever the range, so that no client can make the program
// measure a long text character by character.
Rect RangeExtents(const Node& n, int start, int end) {
  const int size = CharCountOf(n);
  if (end < 0 || end > size) end = size;
  start = std::clamp(start, 0, end);
  // For 10 characters, (2, -1) becomes [2, 10) and the cells at 2 and 9 are measured. In an empty
  // range `end - 1` would lie before the start, so the max keeps both measurements on the start's
  // own cell.
  const Rect first = CharExtents(n, start), last = CharExtents(n, std::max(start, end - 1));
  int32_t left = std::min(first.x, last.x), right = std::max(first.right(), last.right());
  // Cells at different heights lie on different lines. The lines between them are not measured and
  // may reach further than either cell, so the object's full width is taken.
  if (first.y != last.y) {
    const Rect whole = DesktopExtents(n);
    left = std::min(left, whole.x), right = std::max(right, whole.right());
  }
  // Desktop y runs upwards, so the lower cell has the smaller y. A first cell from 80 to 100 and a
  // last one from 40 to 60 give a bottom of 40, a top of 100 and a height of 60.
  const int32_t bottom = std::min(first.y, last.y), top = std::max(first.top(), last.top());
  return {left, bottom, right - left, top - bottom};
}

int GetCharacterExtents(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int offset = 0;
  uint32_t coords = 0;
  b.lib().message_read(m, "iu", &offset, &coords);
  // Two conversions follow each other: screenRect turns the desktop cell, whose y runs upwards,
  // into screen pixels with y from the top, and only then can the origin for the client's
  // coordinate type be subtracted.
  const Rect r = b.screenRect(n, CharExtents(n, offset));
  const Point o = b.originOf(n, coords);
  return b.lib().reply_method_return(m, "iiii", r.x - o.x, r.y - o.y, r.cx, r.cy);
}

int GetRangeExtents(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int start = 0, end = 0;
  uint32_t coords = 0;
  b.lib().message_read(m, "iiu", &start, &end, &coords);
  const Rect r = b.screenRect(n, RangeExtents(n, start, end));
  const Point o = b.originOf(n, coords);
  return b.lib().reply_method_return(m, "iiii", r.x - o.x, r.y - o.y, r.cx, r.cy);
}

int GetOffsetAtPoint(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int x = 0, y = 0;
  uint32_t coords = 0;
  b.lib().message_read(m, "iiu", &x, &y, &coords);
  const Point o = b.originOf(n, coords);
  // Points far off every screen name no character; kept small so that no sum overflows.
  constexpr int kFar = 1 << 24;
  // This test has to come before the origin is added below, because the sum is made in plain ints.
  // The limit is 16777216 pixels in each direction, and -1 is the answer for no character.
  if (x < -kFar || x > kFar || y < -kFar || y > kFar) return ReplyInt(b, m, -1);
  return ReplyInt(b, m, OffsetAtPoint(n, b.desktopPoint({x + o.x, y + o.y}, n)));
}

int GetNSelections(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const auto [start, end] = SelectionOf(b.target(m));
  // A text has at most one selection here, and equal ends are merely the caret, which counts as
  // none.
  return ReplyInt(b, m, start != end ? 1 : 0);
}

int GetSelection(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int index = Arg<int>(b, m, "i");
  auto [start, end] = SelectionOf(n);
  // Only index 0 can name the single selection. Another index, or a bare caret, is answered with
  // the empty range (0, 0).
  if (index != 0 || start == end) start = end = 0;
  return b.lib().reply_method_return(m, "ii", start, end);
}

int SetSelectionCall(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int index = 0, start = 0, end = 0;
  b.lib().message_read(m, "iii", &index, &start, &end);
  // Only the one selection can be set. The offsets pass as they came, since SetSelectionWithin
  // clamps them when the change runs.
  if (index != 0) return ReplyBool(b, m, false);
  return ReplyBool(b, m, b.later(n, [n, start, end] { SetSelectionWithin(n, start, end); }));
}

// There is room for one selection only, so adding one replaces whatever is selected at that time
// instead of joining it.
int AddSelection(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int start = 0, end = 0;
  b.lib().message_read(m, "ii", &start, &end);
  return ReplyBool(b, m, b.later(n, [n, start, end] { SetSelectionWithin(n, start, end); }));
}

int RemoveSelection(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  if (Arg<int>(b, m, "i") != 0) return ReplyBool(b, m, false);
  // The caret is read now, as the selection should collapse to where it stood when the client
  // asked. If the text has shrunk before the change runs, the offset is clamped.
  const int caret = CaretOf(n);
  return ReplyBool(b, m, b.later(n, [n, caret] { SetSelectionWithin(n, caret, caret); }));
}

// ---------------------------------------------------------------- EditableText

int SetTextContents(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  StringArg text = ReadString(b, m);
  // Text that cannot be read is answered with a D-Bus error, while an object that cannot be edited
  // gets a plain false.
  if (text.error) return text.error;
  if (!IsEditable(n)) return ReplyBool(b, m, false);
  // The range (0, -1) is the whole text as RangeIn takes it, measured when the change runs, so
  // text typed in the meantime is replaced as well.
  return ReplyBool(b, m, b.later(n, [n, t = std::move(text.text)] { Replace(n, 0, -1, t); }));
}

int InsertText(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int position = Arg<int>(b, m, "i");
  StringArg text = ReadString(b, m);
  if (text.error) return text.error;
  const int length = Arg<int>(b, m, "i");
  // A negative position is refused rather than taken as the text's end, which would
  // make the insertion replace the whole text.
  if (!IsEditable(n) || position < 0) return ReplyBool(b, m, false);
  // The length counts characters, so "hello" with length 2 inserts "he", and a negative length
  // takes the whole string. The arguments are read in the order of the signature "isi", which is
  // why the length comes after the string.
  std::string insert = length >= 0 ? Slice(text.text, 0, length) : std::move(text.text);
  return ReplyBool(b, m, b.later(n, [n, position, insert = std::move(insert)] {
    Replace(n, position, position, insert);
  }));
}

int CopyText(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int start = 0, end = 0;
  b.lib().message_read(m, "ii", &start, &end);
  // The method has no result that could say false, so a negative start is answered with an error.
  // A negative end still means the end of the text.
  if (start < 0) return -EINVAL;
  const std::string text = TextOf(n);
  std::tie(start, end) = RangeIn(static_cast<int>(CharCount(text)), start, end);
  // The copy runs at once and not through `later`, since it alters only the clipboard and none of
  // the program's controls.
  SetClipboardText(Slice(text, start, end));
  return b.lib().reply_method_return(m, "");
}

int DeleteText(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int start = 0, end = 0;
  b.lib().message_read(m, "ii", &start, &end);
  if (!IsEditable(n) || start < 0) return ReplyBool(b, m, false);
  // The end may be -1 to delete up to the end of the text. A reversed range deletes nothing: (4,
  // 2) in 5 characters becomes (2, 2), and only the caret moves there.
  return ReplyBool(b, m, b.later(n, [n, start, end] { Replace(n, start, end, ""); }));
}

int CutText(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  int start = 0, end = 0;
  b.lib().message_read(m, "ii", &start, &end);
  if (!IsEditable(n) || start < 0) return ReplyBool(b, m, false);
  const std::string text = TextOf(n);
  // The range is made definite before the change is queued, so the slice for the clipboard and the
  // deletion get the same numbers, even when the client gave -1 as the end.
  std::tie(start, end) = RangeIn(static_cast<int>(CharCount(text)), start, end);
  // Queueing comes before the clipboard is touched, so a cut that `later` refuses leaves the
  // clipboard as it was.
  if (!b.later(n, [n, start, end] { Replace(n, start, end, ""); })) return ReplyBool(b, m, false);
  SetClipboardText(Slice(text, start, end));
  return ReplyBool(b, m, true);
}

int PasteText(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int position = Arg<int>(b, m, "i");
  if (!IsEditable(n) || position < 0) return ReplyBool(b, m, false);
  // The clipboard is read when the change runs and not when the call arrives, so what is pasted is
  // whatever it holds by then.
  return ReplyBool(b, m, b.later(n, [n, position] { Replace(n, position, position, ClipboardText()); }));
}

// ---------------------------------------------------------------- Value

int SetCurrentValue(sd_bus*, const char* path, const char*, const char*, sd_bus_message* value, void* u,
                    sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = NodeAt(path);
  const double v = Arg<double>(b, value, "d");
  // "d" can carry infinities and NaN, and NaN compares false with every limit, so both are stopped
  // before they reach a control.
  if (!std::isfinite(v)) return -EINVAL;
  // A property setter cannot reply with a boolean, so a change that `later` refuses becomes the
  // error EBUSY. A success means only that the change is queued, and a read right afterwards may
  // still give the old value.
  return b.later(n, [n, v] { SetValue(n, v); }) ? 1 : -EBUSY;
}

// ---------------------------------------------------------------- Selection

int GetSelectedChild(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int index = Arg<int>(b, m, "i");
  const std::vector<int> selected = SelectedChildren(n);
  if (index < 0 || static_cast<size_t>(index) >= selected.size()) return ReplyRef(b, m, Node{});
  // The client's index counts the selected items and not all items. With items 2 and 5 selected,
  // index 1 gives selected[1] = 5, and that number then picks the sixth selectable item.
  return ReplyRef(b, m, ItemAt(SelectableItems(n), selected[static_cast<size_t>(index)]));
}

int SelectChildCall(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int index = Arg<int>(b, m, "i");
  // Here the index counts all selectable items, the same numbering that SelectedChildren answers
  // in and IsChildSelected compares with.
  const bool valid = index >= 0 && static_cast<size_t>(index) < SelectableItems(n).size();
  return ReplyBool(b, m, valid && b.later(n, [n, index] { SelectChild(n, index); }));
}

int IsChildSelected(sd_bus_message* m, void* u, sd_bus_error*) {
  BusBridge& b = B(u);
  const Node n = b.target(m);
  const int index = Arg<int>(b, m, "i");
  const std::vector<int> selected = SelectedChildren(n);
  // An index that names no item is simply not found and answers false, so it needs no range check
  // of its own.
  return ReplyBool(b, m, std::find(selected.begin(), selected.end(), index) != selected.end());
}

// ---------------------------------------------------------------- Cache

// Clients ask for a copy of the whole tree up front. The bridge hands out none, so that
// they ask each object for what is current instead of keeping copies it would have to
// keep up to date.
constexpr char kCachePath[] = "/org/a11y/atspi/cache";
constexpr char kCacheItems[] = "a((so)(so)(so)iiassusau)";

int GetItems(sd_bus_message* m, void* u, sd_bus_error*) {
  return ReplyWith(B(u), m, [&](sd_bus_message* r) {
    // Opening a container takes the signature of its elements, so the leading 'a' of the whole
    // signature is skipped. The array is closed at once and goes out empty but correctly typed.
    const int rc = B(u).lib().message_open_container(r, 'a', kCacheItems + 1);
    return rc < 0 ? rc : B(u).lib().message_close_container(r);
  });
}

int FindCache(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
  // A fallback table also covers the paths below the one it is registered for, so the exact
  // comparison keeps the cache at a single path. Returning 0 tells sd-bus that there is no such
  // object.
  if (std::strcmp(path, kCachePath) != 0) return 0;
  *found = userdata;
  return 1;
}

// ---------------------------------------------------------------- registration

// Finds the object a path names when it offers the interface.
template <unsigned Interface>
int FindObject(sd_bus*, const char* path, const char*, void* userdata, void** found, sd_bus_error*) {
  // sd-bus asks this before it calls a handler or getter. A client may still hold the path of a
  // window that has gone, and the Exists test makes sd-bus answer that the object is unknown
  // instead of running a handler on it.
  const auto n = NodeOfPath(path);
  if (!n || !Exists(*n)) return 0;
  // Interface 0 stands for Accessible, which needs no bit. For the rest, an object without the bit
  // looks as if the interface were not there, which matches what InterfaceNames lists.
  if (Interface != 0 && !(InterfacesOf(*n) & Interface)) return 0;
  *found = userdata;
  return 1;
}

}  // namespace

bool RegisterInterfaces(BusBridge& bridge, sd_bus* bus, const unsigned* format,
                        std::vector<std::vector<sd_bus_vtable>>& vtables, std::vector<sd_bus_slot*>& slots) {
  // `find` decides which paths offer the interface. `members` holds only the methods and
  // properties, as the start and end entries are added in the loop below.
  struct Entry {
    const char* name;
    sd_bus_object_find_t find;
    std::vector<sd_bus_vtable> members;
    const char* path = nullptr;  // kObjectPrefix when not given
  };
  std::vector<Entry> entries;
  // The lambdas capture nothing and so can be template arguments: each gives a ReadProperty
  // function of its own, which is how a plain C callback comes to know which property to read.
  entries.push_back(
      {"org.a11y.atspi.Accessible",
       FindObject<0>,
       {Prop<[](BusBridge&, const Node& n) { return NameOf(n); }>("Name"),
        Prop<[](BusBridge&, const Node& n) { return DescriptionOf(n); }>("Description"),
        Property("Parent", "(so)", ParentProp),
        Prop<[](BusBridge&, const Node& n) { return static_cast<int>(ChildrenOf(n).size()); }>("ChildCount"),
        Prop<Constant<kLocale>>("Locale"), Prop<Constant<kEmpty>>("AccessibleId"),
        Prop<Constant<kEmpty>>("HelpText"), Method("GetChildAtIndex", "i", "(so)", GetChildAtIndex),
        Method("GetChildren", "", "a(so)", GetChildren),
        Method("GetIndexInParent", "", "i", GetIndexInParent),
        Method("GetRelationSet", "", "a(ua(so))", GetRelationSet), Method("GetRole", "", "u", GetRole),
        Method("GetRoleName", "", "s", GetRoleName), Method("GetLocalizedRoleName", "", "s", GetRoleName),
        Method("GetState", "", "au", GetState), Method("GetAttributes", "", "a{ss}", GetAttributes),
        Method("GetApplication", "", "(so)", GetApplication),
        Method("GetInterfaces", "", "as", GetInterfaces)}});
  // Id is the writable property of this interface: the registry sets it to the number it keeps for
  // the application, and the getter answers that number from the bridge.
  entries.push_back(
      {"org.a11y.atspi.Application",
       FindObject<kApplication>,
       {Prop<Constant<kToolkit>>("ToolkitName"), Prop<Constant<kVersion>>("Version"),
        Prop<Constant<kAtspiVersion>>("AtspiVersion"),
        Prop<[](BusBridge& b, const Node&) { return b.appId; }>("Id", SetIdProp),
        Method("GetLocale", "u", "s", GetLocale), Method("RegisterEventListener", "s", "", Ignore),
        Method("DeregisterEventListener", "s", "", Ignore),
        Method("GetApplicationBusAddress", "", "s", GetBusAddress)}});
  entries.push_back(
      {"org.a11y.atspi.Component",
       FindObject<kComponent>,
       {Method("Contains", "iiu", "b", Contains),
        Method("GetAccessibleAtPoint", "iiu", "(so)", AccessibleAtPoint),
        Method("GetExtents", "u", "(iiii)", GetExtents), Method("GetPosition", "u", "ii", GetPosition),
        Method("GetSize", "", "ii", GetSize), Method("GetLayer", "", "u", GetLayer),
        Method("GetMDIZOrder", "", "n", GetMdiZOrder), Method("GrabFocus", "", "b", GrabFocusCall),
        Method("GetAlpha", "", "d", GetAlpha), Method("SetExtents", "iiiiu", "b", No),
        Method("SetPosition", "iiu", "b", No), Method("SetSize", "ii", "b", No),
        Method("ScrollTo", "u", "b", No), Method("ScrollToPoint", "uii", "b", No)}});
  entries.push_back(
      {"org.a11y.atspi.Action",
       FindObject<kAction>,
       {Prop<[](BusBridge&, const Node& n) { return static_cast<int>(ActionsOf(n).size()); }>("NActions"),
        Method("GetDescription", "i", "s", GetActionName), Method("GetName", "i", "s", GetActionName),
        Method("GetLocalizedName", "i", "s", GetActionName), Method("GetKeyBinding", "i", "s", GetKeyBinding),
        Method("GetActions", "", "a(sss)", GetActions), Method("DoAction", "i", "b", DoActionCall)}});
  // A signature here must agree with what its handler reads and replies, because sd-bus checks
  // calls against the table and the handlers rely on that. Changing one means changing the other.
  entries.push_back({"org.a11y.atspi.Text",
                     FindObject<kText>,
                     {Prop<[](BusBridge&, const Node& n) { return CharCountOf(n); }>("CharacterCount"),
                      Prop<[](BusBridge&, const Node& n) { return CaretOf(n); }>("CaretOffset"),
                      Method("GetText", "ii", "s", GetText),
                      Method("SetCaretOffset", "i", "b", SetCaretOffset),
                      Method("GetTextBeforeOffset", "iu", "sii", TextPiece<-1, true>),
                      Method("GetTextAtOffset", "iu", "sii", TextPiece<0, true>),
                      Method("GetTextAfterOffset", "iu", "sii", TextPiece<1, true>),
                      Method("GetStringAtOffset", "iu", "sii", TextPiece<0, false>),
                      Method("GetCharacterAtOffset", "i", "i", GetCharacterAtOffset),
                      Method("GetAttributeValue", "is", "s", GetAttributeValue),
                      Method("GetAttributes", "i", "a{ss}ii", GetAttributesAt),
                      Method("GetDefaultAttributes", "", "a{ss}", GetDefaultAttributes),
                      Method("GetDefaultAttributeSet", "", "a{ss}", GetDefaultAttributes),
                      Method("GetAttributeRun", "ib", "a{ss}ii", GetAttributeRun),
                      Method("GetCharacterExtents", "iu", "iiii", GetCharacterExtents),
                      Method("GetRangeExtents", "iiu", "iiii", GetRangeExtents),
                      Method("GetOffsetAtPoint", "iiu", "i", GetOffsetAtPoint),
                      Method("GetNSelections", "", "i", GetNSelections),
                      Method("GetSelection", "i", "ii", GetSelection),
                      Method("AddSelection", "ii", "b", AddSelection),
                      Method("RemoveSelection", "i", "b", RemoveSelection),
                      Method("SetSelection", "iii", "b", SetSelectionCall)}});
  entries.push_back(
      {"org.a11y.atspi.EditableText",
       FindObject<kEditableText>,
       {Method("SetTextContents", "s", "b", SetTextContents), Method("InsertText", "isi", "b", InsertText),
        Method("CopyText", "ii", "", CopyText), Method("CutText", "ii", "b", CutText),
        Method("DeleteText", "ii", "b", DeleteText), Method("PasteText", "i", "b", PasteText)}});
  // Only CurrentValue can be written. Text gives the value with its fraction dropped, so 3.7 reads
  // as "3".
  entries.push_back(
      {"org.a11y.atspi.Value",
       FindObject<kValue>,
       {Prop<ValueField<&ValueRange::minimum>>("MinimumValue"),
        Prop<ValueField<&ValueRange::maximum>>("MaximumValue"),
        Prop<ValueField<&ValueRange::step>>("MinimumIncrement"),
        Prop<ValueField<&ValueRange::current>>("CurrentValue", SetCurrentValue),
        Prop<[](BusBridge&, const Node& n) { return std::to_string(static_cast<long>(ValueOf(n).current)); }>(
            "Text")}});
  entries.push_back(
      {"org.a11y.atspi.Selection",
       FindObject<kSelection>,
       {Prop<[](BusBridge&, const Node& n) { return static_cast<int>(SelectedChildren(n).size()); }>(
            "NSelectedChildren"),
        Method("GetSelectedChild", "i", "(so)", GetSelectedChild),
        Method("SelectChild", "i", "b", SelectChildCall), Method("DeselectSelectedChild", "i", "b", No),
        Method("IsChildSelected", "i", "b", IsChildSelected), Method("SelectAll", "", "b", No),
        Method("ClearSelection", "", "b", No), Method("DeselectChild", "i", "b", No)}});
  entries.push_back(
      {"org.a11y.atspi.Cache", FindCache, {Method("GetItems", "", kCacheItems, GetItems)}, kCachePath});

  // add_fallback_vtable needs a terminated C string, which a string_view does not promise, hence
  // the copy.
  const std::string prefix(kObjectPrefix);
  for (Entry& e : entries) {
    std::vector<sd_bus_vtable> table{Start(format)};
    table.insert(table.end(), e.members.begin(), e.members.end());
    table.push_back(End());
    // The table is moved to its lasting place before it is registered, because sd-bus keeps the
    // pointer to its entries. When `vtables` grows later, the inner vectors are moved with their
    // buffers, so the pointers already handed out still hold.
    vtables.push_back(std::move(table));
    sd_bus_slot* slot = nullptr;
    // One registration per interface covers all paths under the prefix, so windows can come and go
    // without being registered one by one. `find` sorts out on each call whether the path names an
    // object.
    if (bridge.lib().add_fallback_vtable(bus, &slot, e.path ? e.path : prefix.c_str(), e.name,
                                         vtables.back().data(), e.find, &bridge) < 0)
      return false;
    // Slots are recorded only once registered. After a failure the ones already in `slots` stay
    // there, so the caller still has them to release.
    slots.push_back(slot);
  }
  return true;
}

}  // namespace pm::a11y
