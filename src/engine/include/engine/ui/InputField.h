#pragma once

#include <string>

#include "engine/scene/ActionList.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

// Editable text. A press focuses it (the input system then sends it typing and IME composition);
// its child "Text" shows the content plus any composition, its child "Placeholder" shows while empty.
//   {"type": "InputField", "text": "", "characterLimit": 0, "contentType": "standard|integer",
//    "interactable": true}
class InputField final : public ClonableComponent<InputField, Selectable> {
 public:
  enum class ContentType { kStandard, kInteger };

  std::string TypeName() const override { return "InputField"; }
  void Configure(const nlohmann::json& entry, LayoutReader& reader) override;
  void Start() override { Refresh(); }

  const std::string& Value() const { return _text; }
  // Replaces the text (truncated to the limit); change actions run when it changed.
  void SetText(const std::string& text);
  // What typing a UTF-8 run does at the end of the text: filtered and limited, then change actions.
  void Type(const std::string& utf8);
  // Deletes the last character (one code point).
  void Backspace();
  // The IME's uncommitted text, shown after the text until committed or cancelled.
  void SetComposition(const std::string& utf8);
  const std::string& Composition() const { return _composition; }
  // Enter on the focused field: the submit actions run with the text.
  void Submit() { OnSubmit.Raise(_text); }
  // Called by the input system when focus arrives or leaves; leaving runs the end-edit actions.
  void SetFocused(bool focused);
  bool Focused() const { return _focused; }

  int CharacterLimit = 0;  // in code points; 0 is no limit
  ContentType Content = ContentType::kStandard;
  ActionList<const std::string&> OnValueChanged;
  ActionList<const std::string&> OnEndEdit;
  ActionList<const std::string&> OnSubmit;

 private:
  std::string Filter(const std::string& utf8, size_t room) const;
  void Refresh();
  std::string _text;
  std::string _composition;
  bool _focused = false;
};

}  // namespace Engine::UI
