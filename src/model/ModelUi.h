#pragma once
// How the model reaches the screen without knowing it: the window layers implement these
// interfaces and install one TModelUi for the process. With none installed (tests, tools) the
// model shows nothing.
#include <string>

#include "Records.h"

class TPoolItem;

enum class TMessageKind { Error, Information, Confirmation };

class TModelUi {
public:
  virtual ~TModelUi() = default;
  // A new item was added to the project (navigators add its node).
  virtual void RefreshNavigators(TPoolItem* item) = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text, TMessageKind kind) = 0;
  // A tree node's caption changed (item renamed). Text is UTF-8.
  virtual void SetNodeText(TTreeNodeHandle node, const std::string& text) = 0;
  virtual void SetNodeImage(TTreeNodeHandle node, int image, int selectedImage) = 0;
  // The node's tree-node item was deleted: remove the node from its tree control.
  virtual void DeleteNode(TTreeNodeHandle node) = 0;
};

// A progress bar the container moves while loading or importing.
class TProgressBar {
public:
  virtual ~TProgressBar() = default;
  virtual void SetMin(int value) = 0;
  virtual void SetMax(int value) = 0;
  virtual void SetPosition(int value) = 0;
};

// The process-wide interface; nullptr (the default) shows nothing.
TModelUi* ModelUi();
void SetModelUi(TModelUi* ui);

// Installs an interface for a scope and restores the previous one (tests).
class TScopedModelUi {
public:
  explicit TScopedModelUi(TModelUi* ui) : Previous(ModelUi()) { SetModelUi(ui); }
  ~TScopedModelUi() { SetModelUi(Previous); }
  TScopedModelUi(const TScopedModelUi&) = delete;
  TScopedModelUi& operator=(const TScopedModelUi&) = delete;

private:
  TModelUi* Previous;
};
