#pragma once
// TNotePrp: the note window. "&Memo" edits the note's text (a TRichEditPane) above the links
// that leave and enter the note; "&Properties" sets its look on sheets (colour, picture, logo and
// the logo's cell); "&Sheets" places it on sheets and takes it off. The note's attachments are
// listed under the pages. Embedded in the navigator or floating, several at once.
//
// The text is written back when the user edits it (once typing pauses, and before anything reads
// it: FlushPendingTextEdits), never when a note is merely shown.
#include "PropertyForm.h"

#include <QRect>
#include <functional>
#include <string>

class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAttachItem;
class TLinkPool;
class TNoteItem;
class TRelationPool;
class TRichEditPane;
class TSheetItem;
class TNoteLogo;
class TNoteSheetList;

class TNotePrp : public TPropertyFrm {
  Q_OBJECT
public:
  explicit TNotePrp(QWidget* parent = nullptr);
  ~TNotePrp() override;

  void* GetItem() const override;
  void DropGoneItem() override { if (FNote && !ItemGone) MembershipLost(FNote); }
  bool UpdateItem(bool Store) override;
  void ShowProjectItem(TContainer* project, TPoolItem* item) override;
  void ClearItem() override;
  void ShowItem(TNoteItem* note, TRelationPool* relations, TLinkPool* links);
  TNoteItem* Note() const { return FNote; }

  // The default font of new text (the main window's font boxes).
  void SetTextStyle(const QString& fontName, int pointSize);
  void ShowFirstPage();

  // Geometry remembered for the next note window (height 0: none).
  static QRect RememberedGeometry();
  static void SetRememberedGeometry(const QRect& r);
  // Called when a closing window finds nothing remembered (resets the main window's default font).
  static void SetDefaultFontResetter(std::function<void(const QString&, int)> reset);

  // Page control and pages.
  QTabWidget* PC_Note = nullptr;
  QWidget* TS_Memo = nullptr;
  QWidget* TS_NoteProp = nullptr;
  QWidget* TabSheet1 = nullptr;
  // "&Memo"
  TRichEditPane* Memo = nullptr;
  QSplitter* Splitter2 = nullptr;
  QTreeWidget* LV_LinksFrom = nullptr;
  QTreeWidget* LV_LinksTo = nullptr;
  QListWidget* LV_Contents = nullptr;
  // "&Properties"
  QScrollArea* SB_Picture = nullptr;
  QLabel* IM_Picture = nullptr;
  TNoteLogo* IM_Logo = nullptr;
  QFrame* Pos[9] = {};
  QLabel* PN_NoteColor = nullptr;
  QPushButton* btn_SwitchPictureMode = nullptr;
  QPushButton* btn_LoadImage = nullptr;
  QPushButton* btn_clearimage = nullptr;
  QPushButton* btn_LoadLogo = nullptr;
  QPushButton* btn_clearlogo = nullptr;
  // "&Sheets"
  TNoteSheetList* lst_presentinsheets = nullptr;
  TNoteSheetList* lst_availablesheets = nullptr;
  QPushButton* BitBtn1Sort = nullptr;
  QPushButton* BitBtn2Sort = nullptr;
  QPushButton* BitBtn1 = nullptr;

  bool LogoDragging = false;
  QString LastUrlText;
  TNoteItem* JumpTarget = nullptr;

  // The handlers, reachable by tests.
  void PanelColorClick();
  void PanelColorDblClick();
  void LoadImageClick();
  void ClearImageClick();
  void SwitchPictureModeClick();
  void LoadLogoClick();
  void ClearLogoClick();
  void LogoDragStart();
  void LogoDragOver(int square);
  void LogoDragEnd();
  void MoveToPresent();    // the selected available sheets
  void MoveToAvailable();  // the selected present sheets
  void NewSheetClick();
  void AddAttachmentClick();
  void OpenAttachmentClick();
  // Jumps along the selected row of a link list; false when no note has that name.
  bool JumpFrom(QTreeWidget* list);
  // The note a link row leads to (the last note of the project with the row's name).
  TNoteItem* NoteOfRow(QTreeWidgetItem* row) const;
  // What Enter or space after the run `run` does to the attachments: the web address in it
  // becomes one, unless the note has it already.
  void CaptureUrl(const QString& run);
  static QString AddressIn(const QString& run);
  void Splitter2Moved();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateMemoPage();
  void CreatePropertiesPage();
  void CreateSheetsPage();
  void FillLinks();
  void FillAttachments();
  void ShowPicture();
  void ShowLogo();
  void PlaceLogo(int square);
  void SetLogoOutlines(bool on);
  void RebuildSheetLists();
  void StoreIfLive();
  void PageChanged();
  void TextEdited();
  void WriteTextBack();
  // Shows the note's text anew when it was changed elsewhere and nothing typed here is pending.
  void FollowText();
  bool NoteAlive() const;
  QString CopyIntoProject(const QString& file) const;

  TNoteItem* FNote = nullptr;
  TRelationPool* FRelations = nullptr;
  TLinkPool* FLinkPool = nullptr;
  TNoteItem* FTextNote = nullptr;  // the note whose text the editor shows
  std::string FShownText;          // that text as loaded or last written back
  bool FStretch = false;
  bool FFilling = false;
  bool FClosing = false;
  class QTimer* FColorClick = nullptr;
};

// Registers the note window with the property-window registry (navigator page, pool windows).
void RegisterNoteWindow();
