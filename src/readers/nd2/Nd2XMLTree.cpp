/*
 * Reads one XML metadata chunk from a byte range of a stream into a pugixml document and walks it
 * with a cursor, current_, which the Enter and Leave methods move and Mark and ReturnToMark save
 * and restore. Data elements are typed by a "runtype" attribute, and the Value helpers check that
 * type before they parse the "value" attribute, so asking for the wrong kind raises. StepInto and
 * Leave pass over a lone "no_name" wrapper, so list items look like direct children of their
 * owner. EnterList and LeaveList move exactly one level. Load must succeed before any navigation,
 * or CurrentNode raises.
 */
#include "readers/nd2/Nd2XMLTree.h"

#include <charconv>
#include <cstring>

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"

namespace orbelin {

namespace {

constexpr const char* kUnnamed = "no_name";

// Shared error for a value whose runtype or text does not fit the requested kind. It never
// returns, so callers that end with it need no return statement.
[[noreturn]] void RaiseNotA(pugi::xml_node node, const char* kind) {
  RaiseErrorFmt<ESciImageReaderError>("\"%s\" is not a %s.", node.name(), kind);
}

bool IsElement(pugi::xml_node node) { return node.type() == pugi::node_element; }

// Only element children count, so text, comments and processing instructions between children
// never shift counts or indexes.
int ElementCount(pugi::xml_node node) {
  int count = 0;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    if (IsElement(child)) ++count;
  return count;
}

// Returns the index-th element child, or a null node when the index is negative or too large;
// callers turn the null into an error. For children text, A, comment, B and index 1, the result is
// B.
pugi::xml_node ElementAt(pugi::xml_node node, int index) {
  if (index < 0) return {};
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child)) continue;
    // The post-decrement compares before it decrements, so index 0 selects the first element.
    if (index-- == 0) return child;
  }
  return {};
}

// The "runtype" of a data node; raises for a structure.
std::string RunType(pugi::xml_node node) {
  const pugi::xml_attribute type = node.attribute("runtype");
  if (!type) RaiseErrorFmt<ESciImageReaderError>("\"%s\" is not a data node.", node.name());
  return type.value();
}

std::string ValueText(pugi::xml_node node) {
  const pugi::xml_attribute value = node.attribute("value");
  if (!value) RaiseErrorFmt<ESciImageReaderError>("Cannot find value of \"%s\".", node.name());
  return value.value();
}

// The whole text must be a number. A leading '+' is skipped because std::from_chars rejects it.
// Empty text, a lone "+", trailing characters and out-of-range values raise. For example "+12"
// gives 12, while "12 " raises.
template <class T>
T ParseNumber(pugi::xml_node node, const std::string& text, const char* kind) {
  T value{};
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) RaiseNotA(node, kind);
  return value;
}

bool IsSignedType(const std::string& type) { return type == "lx_int32" || type == "lx_int64"; }
bool IsUnsignedType(const std::string& type) { return type == "lx_uint32" || type == "lx_uint64"; }

}  // namespace

// The document and both cursors are cleared before anything can fail, so a failed Load leaves the
// tree unloaded rather than pointing into an old document. The range test compares size with Size
// minus position, so position plus size is never computed and cannot overflow.
void TND2XMLTree::Load(TStream& stream, int64_t size, int64_t position) {
  document_.reset();
  current_ = pugi::xml_node();
  marked_ = pugi::xml_node();
  if (size < 0 || position < 0 || position > stream.Size() || size > stream.Size() - position)
    RaiseError<EReadError>("Stream read error");
  std::string text(static_cast<size_t>(size), '\0');
  if (stream.ReadAt(position, text.data(), text.size()) != text.size()) RaiseError<EReadError>("Stream read error");
  auto document = std::make_unique<pugi::xml_document>();
  // The result is judged by whether a root element exists, not by the status that load_buffer
  // returns.
  document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!document->document_element()) RaiseError<ESciImageReaderError>("Cannot find the root node of an XML object.");
  // The new document is installed only after its root is found, so a buffer without a root leaves
  // document_ null and GoToRoot raises.
  document_ = std::move(document);
  GoToRoot();
}

pugi::xml_node TND2XMLTree::CurrentNode() const {
  if (!current_) RaiseError<ESciImageReaderError>("Node doesn't exists.");
  return current_;
}

// Returns the first element child with this name, or the last one when last is true, because the
// loop then keeps scanning and overwrites found. The result is null when nothing matches. Raises
// when there is no cursor.
pugi::xml_node TND2XMLTree::FindChild(const std::string& name, bool last) const {
  const pugi::xml_node node = CurrentNode();
  pugi::xml_node found;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (!IsElement(child) || name != child.name()) continue;
    found = child;
    if (!last) break;
  }
  return found;
}

pugi::xml_node TND2XMLTree::RequireChild(const std::string& name) const {
  const pugi::xml_node child = FindChild(name, false);
  if (!child) RaiseErrorFmt<ESciImageReaderError>("\"%s\" not found.", name.c_str());
  return child;
}

// A wrapper is a "no_name" element that is the only element child of an element parent and has
// element children of its own. An empty "no_name" is not a wrapper and stays visible.
bool TND2XMLTree::IsWrapper(pugi::xml_node node) {
  const pugi::xml_node parent = node.parent();
  return IsElement(node) && IsElement(parent) && ElementCount(parent) == 1 && std::strcmp(node.name(), kUnnamed) == 0 &&
         ElementCount(node) > 0;
}

// The cursor moves to node, then one level further when that node's single element child is a
// wrapper. At most one level is skipped.
void TND2XMLTree::StepInto(pugi::xml_node node) {
  current_ = node;
  if (ElementCount(node) == 1) {
    const pugi::xml_node only = ElementAt(node, 0);
    if (IsWrapper(only)) current_ = only;
  }
}

int TND2XMLTree::ChildCount() { return ElementCount(CurrentNode()); }

std::string TND2XMLTree::ChildName(int index) {
  const pugi::xml_node child = ElementAt(CurrentNode(), index);
  if (!child) RaiseError<ESciImageReaderError>("Node doesn't exists.");
  return child.name();
}

// Only the runtype "CLxStringW" counts as a string here.
std::string TND2XMLTree::ValueString(pugi::xml_node node) const {
  if (RunType(node) != "CLxStringW") RaiseNotA(node, "string");
  return ValueText(node);
}

bool TND2XMLTree::ValueBoolean(pugi::xml_node node) const {
  if (RunType(node) != "bool") RaiseNotA(node, "boolean");
  const std::string text = ValueText(node);
  // Both the word and the digit spellings are accepted; any other text raises.
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  RaiseNotA(node, "boolean");
}

// An unsigned runtype is accepted with a report. The value is parsed as uint64_t and converted
// with static_cast, which keeps the bit pattern, so "18446744073709551615" gives -1.
int64_t TND2XMLTree::ValueSigned(pugi::xml_node node) const {
  const std::string type = RunType(node);
  if (IsUnsignedType(type)) {
    Report(FormatText("\"%s\" is not signed.", node.name()));
    return static_cast<int64_t>(ParseNumber<uint64_t>(node, ValueText(node), "integer"));
  }
  if (!IsSignedType(type)) RaiseNotA(node, "integer");
  return ParseNumber<int64_t>(node, ValueText(node), "integer");
}

// This mirrors ValueSigned: a signed runtype is reported, and "-1" converts to
// 18446744073709551615.
uint64_t TND2XMLTree::ValueUnsigned(pugi::xml_node node) const {
  const std::string type = RunType(node);
  if (IsSignedType(type)) {
    Report(FormatText("\"%s\" is signed.", node.name()));
    return static_cast<uint64_t>(ParseNumber<int64_t>(node, ValueText(node), "integer"));
  }
  if (!IsUnsignedType(type)) RaiseNotA(node, "integer");
  return ParseNumber<uint64_t>(node, ValueText(node), "integer");
}

// Accepts both integer families without a report. This is the lenient counterpart used by
// ReadInteger.
int64_t TND2XMLTree::ValueInteger(pugi::xml_node node) const {
  const std::string type = RunType(node);
  if (IsSignedType(type)) return ParseNumber<int64_t>(node, ValueText(node), "integer");
  if (IsUnsignedType(type)) return static_cast<int64_t>(ParseNumber<uint64_t>(node, ValueText(node), "integer"));
  RaiseNotA(node, "integer");
}

// Both "double" and "single" runtypes are parsed into a double.
double TND2XMLTree::ValueFloat(pugi::xml_node node) const {
  const std::string type = RunType(node);
  if (type != "double" && type != "single") RaiseNotA(node, "float");
  return ParseNumber<double>(node, ValueText(node), "float");
}

// The As methods read the cursor node itself. The Read methods below read a named child and leave
// the cursor where it is.
std::string TND2XMLTree::AsString() { return ValueString(CurrentNode()); }
bool TND2XMLTree::AsBoolean() { return ValueBoolean(CurrentNode()); }
int64_t TND2XMLTree::AsInt64() { return ValueSigned(CurrentNode()); }
uint64_t TND2XMLTree::AsUInt64() { return ValueUnsigned(CurrentNode()); }
double TND2XMLTree::AsFloat() { return ValueFloat(CurrentNode()); }

std::string TND2XMLTree::ReadString(const std::string& name) { return ValueString(RequireChild(name)); }
bool TND2XMLTree::ReadBoolean(const std::string& name) { return ValueBoolean(RequireChild(name)); }
int64_t TND2XMLTree::ReadInt64(const std::string& name) { return ValueSigned(RequireChild(name)); }
uint64_t TND2XMLTree::ReadUInt64(const std::string& name) { return ValueUnsigned(RequireChild(name)); }
double TND2XMLTree::ReadFloat(const std::string& name) { return ValueFloat(RequireChild(name)); }
int64_t TND2XMLTree::ReadInteger(const std::string& name) { return ValueInteger(RequireChild(name)); }

// Checks current_ first, so with no cursor it answers false instead of raising through
// CurrentNode.
bool TND2XMLTree::HasChild(const std::string& name) { return current_ && FindChild(name, false); }

// Goes through StepInto, so a wrapper under the named child is entered as well.
void TND2XMLTree::EnterChild(const std::string& name) { StepInto(RequireChild(name)); }

void TND2XMLTree::EnterChildAt(int index) {
  const pugi::xml_node child = ElementAt(CurrentNode(), index);
  if (!child) RaiseError<ESciImageReaderError>("Node doesn't exists.");
  StepInto(child);
}

// Undoes StepInto. When the cursor is a wrapper, it was reached through its parent, so the climb
// goes two levels. Raises at the root element, whose parent is the document node and not an
// element.
void TND2XMLTree::Leave() {
  const pugi::xml_node from = CurrentNode();
  pugi::xml_node parent = from.parent();
  if (!IsElement(parent)) RaiseErrorFmt<ESciImageReaderError>("\"%s\" has no parent node.", from.name());
  if (IsWrapper(from)) {
    const pugi::xml_node grandParent = parent.parent();
    if (!IsElement(grandParent)) RaiseErrorFmt<ESciImageReaderError>("\"%s\" has no parent node.", parent.name());
    parent = grandParent;
  }
  current_ = parent;
}

void TND2XMLTree::GoToRoot() {
  if (!document_) RaiseError<ESciImageReaderError>("XML is not loaded.");
  StepInto(document_->document_element());
}

// False when no document is loaded.
bool TND2XMLTree::AtRoot() { return document_ && current_ == document_->document_element(); }
// There is a single mark slot. Load clears it, so ReturnToMark after a Load and before any Mark
// leaves the cursor null and the next navigation raises.
void TND2XMLTree::Mark() { marked_ = current_; }
void TND2XMLTree::ReturnToMark() { current_ = marked_; }

// Unlike EnterChild, this moves exactly to the named child with no wrapper skipping. Pair it with
// LeaveList, which climbs exactly one level.
void TND2XMLTree::EnterList(const std::string& name) { current_ = RequireChild(name); }

// Takes the last child with the name, for repeated entries where the newest one counts.
void TND2XMLTree::EnterLastList(const std::string& name) {
  const pugi::xml_node child = FindChild(name, true);
  if (!child) RaiseErrorFmt<ESciImageReaderError>("\"%s\" not found.", name.c_str());
  current_ = child;
}

// Enters the "no_name" element itself, which StepInto would otherwise pass over.
void TND2XMLTree::EnterUnnamed() { EnterList(kUnnamed); }
void TND2XMLTree::EnterLastUnnamed() { EnterLastList(kUnnamed); }

void TND2XMLTree::LeaveList() {
  const pugi::xml_node from = CurrentNode();
  const pugi::xml_node parent = from.parent();
  if (!IsElement(parent)) RaiseErrorFmt<ESciImageReaderError>("\"%s\" has no parent node.", from.name());
  current_ = parent;
}

// Returns count flags that default to true; a negative count gives an empty vector. Entry j is
// read from the pItemValid child named "_" plus j in at least two digits: j = 3 gives "_03", j =
// 123 gives "_123". A missing item stays true.
std::vector<bool> TND2XMLTree::ReadItemValid(int count) {
  std::vector<bool> flags(static_cast<size_t>(count > 0 ? count : 0), true);
  if (!HasChild("pItemValid")) return flags;
  const pugi::xml_node valid = RequireChild("pItemValid");
  for (size_t j = 0; j < flags.size(); ++j) {
    const pugi::xml_node item = valid.child(FormatText("_%.2d", static_cast<int>(j)).c_str());
    if (!item) continue;
    // pugixml gives an empty string for a missing attribute, so an item without a value stays
    // true. Only "false" or "0" clears a flag.
    const std::string text = item.attribute("value").value();
    flags[j] = !(text == "false" || text == "0");
  }
  return flags;
}

}  // namespace orbelin
