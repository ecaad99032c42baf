/*
 * Holds the profile screen's widget pointers, null until bound, and registers its two buttons at
 * start; the model fills the texts and pictures from the user.
 */
#pragma once

#include "client/ui/framework/UIView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Brisko {

class UIUserInfoView final : public Engine::ClonableComponent<UIUserInfoView, Velmora::Core::UI::UIView> {
 public:
  std::string TypeName() const override { return "UIUserInfoView"; }
  void BindFields(Velmora::Core::UI::ViewBinder& binder) override;
  // Passes the pointers as they are now, so BindFields has to come first.
  void OnStart() override {
    AddBtnEvent(BtnClose);
    AddBtnEvent(BtnReplays);
  }

  Engine::UI::Button* BtnClose = nullptr;
  // Opens the list of recent recorded matches.
  Engine::UI::Button* BtnReplays = nullptr;
  Engine::UI::Text* UserID = nullptr;
  Engine::UI::Text* UserName = nullptr;
  Engine::UI::Text* Birthday = nullptr;
  Engine::UI::Text* RatingText = nullptr;
  Engine::UI::Text* TodayMaxScore = nullptr;
  Engine::UI::Text* AllWinTimes = nullptr;
  Engine::UI::Text* AllClearTimes = nullptr;
  Engine::UI::Text* AllScore = nullptr;
  Engine::UI::Image* HeadIcon = nullptr;
  // The medal for today's best: a score of 85 gets silver, which runs from 80 to 99.
  Engine::UI::Image* Rating = nullptr;
};

}  // namespace Brisko
