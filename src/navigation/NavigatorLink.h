#pragma once
// The navigator as the main window sees it. The main window's interface for its navigator lives
// above this layer, so the main window names it here:
//   auto* nav = new TNavFormAs<TNavigatorLink>(parent);
// The class keeps the name TNavForm for everyone who asks (drops tell navigator drags apart
// from others by it).
#include "Navigator.h"

template <class Link> class TNavFormAs : public TNavForm, public Link {
public:
  using TNavForm::TNavForm;

  QWidget* Window() override { return this; }
  void AttachProject(TContainer* project) override { TNavForm::AttachProject(project); }
  void ItemChanged(TPoolItem* item, bool refresh) override { TNavForm::ItemChanged(item, refresh); }
  void StoreProperties() override { TNavForm::StoreProperties(); }
  bool PropertiesShown() const override { return TNavForm::PropertiesShown(); }
  void ToggleProperties() override { TNavForm::ToggleProperties(); }
  void SetLeftPanelClientWidth(int width) override { TNavForm::SetLeftPanelClientWidth(width); }
  void NewSheet() override { TNavForm::NewSheet(); }
  QWidget* OverlapWindow() override { return TNavForm::OverlapWindow(); }
  void RecreateOverLp() override { TNavForm::RecreateOverLp(); }
  void OvlapLoop() override { TNavForm::OvlapLoop(); }
};
