/*
 * Holds the text of a single-line field and keeps its label and placeholder children in step. Text
 * that is configured, set or typed passes through Filter, while text still being composed stays
 * apart in _composition: it is shown after the real text but not filtered, counted or reported.
 * Refresh runs before listeners are called, so they find the label up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/scene/LayoutReader.h"
#include "engine/scene/Widget.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

namespace {
// Code points of a UTF-8 string; a stray continuation byte starts no code point.
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Splits valid UTF-8 into code points; invalid bytes are dropped.
std::vector<std::string> SplitUtf8(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 means 2, while a continuation byte or 0xFF gives 0 and
    // is rejected. The size check then stops a sequence cut short from being read past the end.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      // Moving on by a single byte lets a good character right after a bad byte still be found.
      ++i;
      continue;
    }
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}
}  // namespace

void InputField::Configure(const nlohmann::json& entry, LayoutReader& reader) {
  ConfigureSelectable(entry, reader);
  CharacterLimit = reader.Int(entry, "characterLimit", 0);
  if (CharacterLimit < 0) {
    reader.Error("characterLimit must not be negative");
    CharacterLimit = 0;
  }
  const std::string content = reader.String(entry, "contentType", "standard");
  if (content == "integer")
    Content = ContentType::kInteger;
  else if (content != "standard")
    reader.Error("contentType must be standard or integer");
  _text = Filter(reader.String(entry, "text", ""), static_cast<size_t>(-1));
}

std::string InputField::Filter(const std::string& utf8, size_t room) const {
  std::string out;
  size_t taken = 0;
  for (const std::string& cp : SplitUtf8(utf8)) {
    // Room counts accepted code points, not bytes or input characters: "a1b2" in an integer field
    // with room 2 gives "12".
    if (taken >= room) break;
    if (cp == "\n" || cp == "\r") continue;  // single-line fields
    if (Content == ContentType::kInteger && (cp.size() != 1 || cp[0] < '0' || cp[0] > '9')) continue;
    out += cp;
    ++taken;
  }
  return out;
}

void InputField::SetText(const std::string& text) {
  std::string next =
      Filter(text, CharacterLimit > 0 ? static_cast<size_t>(CharacterLimit) : static_cast<size_t>(-1));
  // Compared after filtering, so input that comes out as the present text raises no event.
  if (next == _text) return;
  _text = std::move(next);
  Refresh();
  OnValueChanged.Raise(_text);
}

void InputField::Type(const std::string& utf8) {
  const size_t used = CodePoints(_text);
  size_t room = static_cast<size_t>(-1);
  // Configure does not cut the text to the limit, so used may exceed it; testing first keeps the
  // unsigned subtraction from wrapping. A limit of 5 with 3 used leaves room for 2.
  if (CharacterLimit > 0) room = used >= static_cast<size_t>(CharacterLimit) ? 0 : CharacterLimit - used;
  const std::string add = Filter(utf8, room);
  _composition.clear();
  if (add.empty()) {
    // The composition has just been cleared, so the label must be redrawn even though no text was
    // added.
    Refresh();
    return;
  }
  _text += add;
  Refresh();
  OnValueChanged.Raise(_text);
}

void InputField::Backspace() {
  if (_text.empty()) return;
  // The loop below steps back over continuation bytes so that a whole code point goes: "aé" is
  // three bytes, end moves from 2 to 1, and "a" remains.
  size_t end = _text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80) --end;
  _text.erase(end);
  Refresh();
  OnValueChanged.Raise(_text);
}

void InputField::SetComposition(const std::string& utf8) {
  _composition = utf8;
  Refresh();
}

void InputField::SetFocused(bool focused) {
  if (focused == _focused) return;
  _focused = focused;
  // Losing focus drops the unfinished composition and reports the text even if it never changed.
  if (!focused) {
    _composition.clear();
    Refresh();
    OnEndEdit.Raise(_text);
  }
}

void InputField::Refresh() {
  if (!Owner()) return;
  if (Widget* label = Owner()->Find("Text"))
    if (Text* t = label->GetComponent<Text>()) t->Value = _text + _composition;
  if (Widget* placeholder = Owner()->Find("Placeholder"))
    placeholder->SetActive(_text.empty() && _composition.empty());
}

}  // namespace Engine::UI
