// The project lifecycle of the main window: start, new, open, save, import, recent projects.
#include "JEXMain.h"
#include "UndoCommands.h"
#include "RichEditPane.h"

#include "Container.h"
#include "Items.h"
#include "ModelError.h"
#include "BusyWork.h"
#include "ProjectLock.h"
#include "Prompter.h"
#include "SaveLoadForm.h"
#include "Settings.h"
#include "ShellText.h"
#include "StatusBar.h"
#include "WindowLinks.h"
#include "adpMRU.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
const QString NonameJex = QStringLiteral("Noname.jex");
const QString JexFilter = QStringLiteral("JEX Projects (*.jex)|*.jex");
const QString JexSaveFilter = QStringLiteral("JEX Projects (*.jex)|*.jex|All files (*)|*");

QString NamePart(const QString& fileName) {
  return QFileInfo(QString(fileName).replace('\\', '/')).fileName();
}

QString FolderPart(const QString& fileName) {
  const QString f = QString(fileName).replace('\\', '/');
  const int slash = f.lastIndexOf('/');
  return slash < 0 ? QString() : f.left(slash + 1);
}

void MakeCurrentFolderOf(const QString& fileName) {
  const QString folder = QFileInfo(fileName).absolutePath();
  if (!folder.isEmpty())
    QDir::setCurrent(folder);
}

// "P.v2.jex", or "P.v2.jex (or P.jex, which uses the same data files)".
QString NamesOfDataFiles(const QString& fileName) {
  QStringList others;
  for (const QString& other : HeadersSharingDataFiles(fileName))
    others << NamePart(other);
  if (others.isEmpty())
    return NamePart(fileName);
  return NamePart(fileName) + QStringLiteral(" (or ") + others.join(QStringLiteral(", ")) +
         (others.size() == 1 ? QStringLiteral(", which uses") : QStringLiteral(", which use")) +
         QStringLiteral(" the same data files)");
}

// A copy on another machine (a shared folder) is never found to have ended: say how to free it.
QString OtherMachineHint(const TProjectLock& lock) {
  const QString host = lock.HolderHost();
  if (host.isEmpty())
    return {};
  return QStringLiteral("\n\nThe copy that has it open runs on %1. If it is no longer running there, "
                        "delete %2 to free the project.")
      .arg(host, QDir::toNativeSeparators(TProjectLock::LockFileName(lock.ProjectFile())));
}

QString OpenElsewhereText(const TProjectLock& lock) {
  return NamesOfDataFiles(lock.ProjectFile()) +
         QStringLiteral(" is open in another running copy of JEX.\n"
                        "Saving here would replace what that copy has open, and its next save would replace "
                        "what is saved here.\n\n"
                        "Save under another name, or close the project in the other copy first.") +
         OtherMachineHint(lock);
}
} // namespace

void TJEXMain::SetProjectCaption(const QString& fileName) {
  FProjectCaption = QStringLiteral("JEX - ") + NamePart(fileName);
  setWindowTitle(FProjectCaption);
}

void TJEXMain::ReadIDLoad() {
  TSettings s;
  SetIDLoadMode(s.ValueExists(SettingNames::IDLoad) && s.ReadString(SettingNames::IDLoad) == QStringLiteral("Yes"));
}

QString TJEXMain::ReadLastProject() const { return TSettings().ReadString(SettingNames::LastProject); }

void TJEXMain::WriteLastProject() {
  if (FProject->FileName().empty())
    FProject->SetFileName(PathToModel(QDir::current().filePath(NonameJex)));
  // Always the full name, so the next start finds it from any folder.
  const QString name = QFileInfo(PathFromModel(FProject->FileName())).absoluteFilePath();
  TSettings().WriteString(SettingNames::LastProject, QDir::toNativeSeparators(name));
}

void TJEXMain::CreateDefaultRelations() {
  for (const char* caption : {"leads to", "consists of", "assumes"}) {
    TRelation r;
    r.Caption = caption;
    FProject->AddRelation(r);
  }
  // Only new projects get them: one that holds nothing else has nothing to save.
  if (FProject->NoteCount() == 0 && FProject->SheetCount() == 0 && FProject->RelationCount() == 3) {
    FProject->SetModified(false);
    // Nor anything to undo: the relation types come with the project.
    FProject->History().Clear();
    // Clearing is no change of the project that its observers hear of.
    if (FUndo)
      FUndo->UpdateActions();
  }
}

void TJEXMain::OpenLastProject() {
  const QString last = FStartFile.isEmpty() ? ReadLastProject() : FStartFile;
  std::unique_ptr<TProjectLock> claim;
  if (!last.isEmpty() && QFileInfo(last).isFile() && ClaimProject(last, claim)) {
    const bool ok = OpenProject(last);
    FLock = ok ? std::move(claim) : nullptr;
    // A project named on the command line counts as opened by the user.
    if (ok && !FStartFile.isEmpty())
      adpMRU1->AddFile(last);
  } else {
    FProject->SetFileName(PathToModel(QDir::current().filePath(NonameJex)));
    CreateDefaultRelations();
  }
  SetProjectCaption(PathFromModel(FProject->FileName()));
}

bool TJEXMain::OpenProject(const QString& fileName) {
  // The start window's bar at start, else the status bar's.
  TBusyWork busy(QStringLiteral("Opening %1...").arg(QFileInfo(fileName).fileName()));
  FProject->SetProgressBar(StartProgressBar ? StartProgressBar : (FStatus ? FStatus->LoadProgress() : nullptr));
  bool ok = true;
  try {
    FProject->LoadProject(PathToModel(fileName));
    FProject->SetProgressBar(nullptr);
    FProject->SetFileName(PathToModel(fileName));
    FSavedName = fileName;
    MakeCurrentFolderOf(fileName);
    WriteLastProject();
    LoadAutoSaveSettings();
  } catch (const std::exception& e) {
    FProject->SetProgressBar(nullptr);
    ok = false;
    // The error's own text on a line of its own after the fixed sentences.
    Prompter().Message(QStringLiteral("An error occurred while loading. File may be of older version...\r"
                                      "A new project (Noname.jex) will be created...\n") +
                           ErrorText(e.what()),
                       TPrompter::Kind::Error, TPrompter::Ok);
  } catch (...) {
    FProject->SetProgressBar(nullptr);
    FileNewClick();
    return false;
  }
  // The partly read project keeps the name of a fresh one; the caption says so.
  SetProjectCaption(ok ? fileName : PathFromModel(FProject->FileName()));
  return ok;
}

bool TJEXMain::WriteProject(const QString& fileName) {
  // Files that another running copy has open are never written: its next save would wipe these
  // changes, or this save its changes.
  std::unique_ptr<TProjectLock> claim;
  if (!ClaimForWriting(fileName, claim))
    return false;
  bool ok = false;
  RunWithProgressWindow(this, QStringLiteral("Saving data..."), [&] {
    try {
      FProject->SaveProject(PathToModel(fileName));
      MakeCurrentFolderOf(fileName);
      WriteLastProject();
      SetProjectCaption(fileName);
      ok = true;
      FSavedName = fileName;
      emit ProjectSaved();
      // Saved under a new name: the lock moves with the project.
      if (!FLock || !FLock->IsFor(fileName))
        FLock = std::move(claim);
    } catch (const std::exception& e) {
      Prompter().Message(QStringLiteral("An error occurred while trying to save the current project!\n"
                                        "DetailInfo: ") +
                             ErrorText(e.what()),
                         TPrompter::Kind::Error, TPrompter::Ok);
    }
  });
  return ok;
}

bool TJEXMain::AskSaveFileName() {
  const QString current = PathFromModel(FProject->FileName());
  TPrompter::FileRequest r;
  r.InitialDir = FolderPart(current);
  r.FileName = NamePart(current);
  r.Filter = JexSaveFilter;
  r.DefaultExt = QStringLiteral("jex");
  r.OverwritePrompt = true;
  r.CreatePrompt = true;
  r.PathMustExist = true;
  // Asked before the replace question: a name this copy may not save under is refused at once.
  r.Accept = [this](const QString& name) { return MayTakeName(name); };
  const QString chosen = Prompter().SaveFile(r);
  if (!chosen.isEmpty())
    FProject->SetFileName(PathToModel(chosen));
  // Pictures go to the folder the project was last read from or written to.
  CollectPictures(PathFromModel(FProject->Directory()));
  for (TNavigatorLink* n : Navigators())
    n->ItemChanged(nullptr, false);
  return !chosen.isEmpty();
}

bool TJEXMain::MayTakeName(const QString& fileName) {
  if (!FLock || !FLock->IsFor(fileName)) {
    TProjectLock probe(fileName);
    if (probe.TryLock() == TProjectLock::TResult::HeldElsewhere) {
      Prompter().Message(OpenElsewhereText(probe), TPrompter::Kind::Warning, TPrompter::Ok);
      return false;
    }
  }
  // The data file names stop at the first dot, so "P.v2.jex" writes the files of "P.jex".
  const QStringList sharing = HeadersSharingDataFiles(fileName);
  if (sharing.isEmpty())
    return true;
  QStringList names;
  for (const QString& other : sharing)
    names << NamePart(other);
  const TDataFileNames files = TContainer::DataFileNames(PathToModel(NamePart(fileName)));
  const QString text = QStringLiteral("The data files of %1 (%2, %3 and four more) are also those of %4 in this "
                                      "folder: saving %1 replaces what %4 holds.\n\n"
                                      "Replace them?")
                           .arg(NamePart(fileName), PathFromModel(files.Sheets), PathFromModel(files.Notes),
                                names.join(QStringLiteral(", ")));
  return Prompter().Message(text, TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No, QString(),
                            TPrompter::No) == TPrompter::Yes;
}

bool TJEXMain::ClaimForWriting(const QString& fileName, std::unique_ptr<TProjectLock>& claim) {
  if (FLock && FLock->IsFor(fileName))
    return true;
  auto lock = std::make_unique<TProjectLock>(fileName);
  switch (lock->TryLock()) {
  case TProjectLock::TResult::Locked:
    claim = std::move(lock);
    return true;
  case TProjectLock::TResult::HeldElsewhere:
    Prompter().Message(OpenElsewhereText(*lock), TPrompter::Kind::Warning, TPrompter::Ok);
    return false;
  case TProjectLock::TResult::Unavailable:
    // No lock can be made there (a read-only folder); the save itself says what else fails.
    break;
  }
  return true;
}

void TJEXMain::CollectPictures(const QString& folder) {
  const QDir target(folder.isEmpty() ? QDir::currentPath() : folder);
  for (int i = 0; i < FProject->NoteCount(); ++i) {
    const QString picture = PathFromModel(FProject->Note(i)->PictureFile());
    if (picture.isEmpty())
      continue;
    const QFileInfo source(picture);
    if (!source.isFile())
      continue;
    const QString dest = target.filePath(source.fileName());
    const QFileInfo destInfo(dest);
    // Copying a file onto itself would remove it first.
    if (destInfo.exists() && destInfo.canonicalFilePath() == source.canonicalFilePath())
      continue;
    QFile::remove(dest);
    QFile::copy(source.filePath(), dest);
  }
}

bool TJEXMain::ConfirmSaveIfModified(const QString& question) {
  if (!FProject->IsModified())
    return true;
  const QString name = PathFromModel(FProject->FileName());
  const QString modified = name + QStringLiteral(" is modified. Save before closing?");
  switch (Prompter().Message(question.isEmpty() ? modified : question + QLatin1Char('\n') + modified,
                             TPrompter::Kind::Confirmation,
                             TPrompter::Yes | TPrompter::No | TPrompter::Cancel)) {
  case TPrompter::Yes:
    // A project never saved gets a name first; cancelling that cancels the close as well.
    if (NamePart(name) == NonameJex) {
      if (!AskSaveFileName())
        return false;
      return WriteProject(PathFromModel(FProject->FileName()));
    }
    // A failed save must not let the caller throw the changes away.
    return WriteProject(name);
  case TPrompter::No:
    return true;
  default:
    return false;
  }
}

bool TJEXMain::ClaimProject(const QString& fileName, std::unique_ptr<TProjectLock>& claim) {
  if (FLock && FLock->IsFor(fileName)) {
    // Opening the open project again: it keeps its lock.
    claim = std::move(FLock);
    return true;
  }
  auto lock = std::make_unique<TProjectLock>(fileName);
  if (lock->TryLock() == TProjectLock::TResult::HeldElsewhere) {
    const auto answer = Prompter().Message(
        NamesOfDataFiles(fileName) +
            QStringLiteral(" is already open in another running copy of JEX.\n"
                           "This copy can save it only under another name while the other has it open.") +
            OtherMachineHint(*lock) + QStringLiteral("\n\nOpen it anyway?"),
        TPrompter::Kind::Warning, TPrompter::Yes | TPrompter::Cancel, QString(), TPrompter::Cancel);
    if (answer != TPrompter::Yes)
      return false;
    // The other copy keeps its lock.
    claim.reset();
    return true;
  }
  claim = std::move(lock);
  return true;
}

void TJEXMain::StorePropertyPages() {
  for (TNavigatorLink* n : Navigators())
    n->StoreProperties();
  // Text typed in any editor, embedded or floating, reaches its item before anything reads it.
  FlushPendingTextEdits();
}

bool TJEXMain::NotesOnNewSheet() {
  for (int i = 0; i < FProject->SheetCount(); ++i) {
    TSheetItem* sheet = FProject->Sheet(i);
    if (sheet->Caption() != "New Sheet" || sheet->Positions().MemberCount() == 0)
      continue;
    const auto answer =
        Prompter().Message(QStringLiteral("You have put notes on a New Sheet without changing the name of the Sheet.\r"
                                          "Do you want to rename it now?"),
                           TPrompter::Kind::Information, TPrompter::Yes | TPrompter::No | TPrompter::Cancel);
    if (answer == TPrompter::Cancel)
      return false;
    if (answer == TPrompter::Yes) {
      QString name = QStringLiteral("New sheet");
      Prompter().Input(QStringLiteral("New sheet name?"), QStringLiteral("Prompt"), name);
      sheet->SetCaption(ToModel(name));
    }
  }
  WriteProject(PathFromModel(FProject->FileName()));
  return true;
}

void TJEXMain::ReplaceProject() {
  emit ProjectAboutToBeReplaced(FProject.get());
  // Nothing may keep pointing into the old project: its editor, search, overlap and sheet
  // windows close (a sheet window can never show a sheet of the new project), the
  // navigators let go of it.
  CloseNoteEditor();
  for (const QPointer<QWidget>& w : FSearchWindows)
    if (w)
      w->close();
  FSearchWindows.clear();
  if (TNavigatorLink* nav = Navigator())
    if (QWidget* overlap = nav->OverlapWindow())
      overlap->close();
  for (TSheetWindowLink* s : SheetWindows())
    if (QWidget* w = s->Window()) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
      else
        w->close();
    }
  for (TNavigatorLink* n : Navigators())
    n->AttachProject(nullptr);
  if (TNavigatorLink* nav = Navigator(); nav && !Navigators().contains(nav))
    nav->AttachProject(nullptr);
  FProject = std::make_unique<TContainer>();
  FSavedName.clear();
  emit ProjectReplaced(FProject.get());
}

void TJEXMain::AttachProjectToNavigators() {
  QList<TNavigatorLink*> all = Navigators();
  if (TNavigatorLink* nav = Navigator(); nav && !all.contains(nav))
    all.prepend(nav);
  for (TNavigatorLink* n : all)
    n->AttachProject(FProject.get());
}

void TJEXMain::CloseNoteEditor() {
  if (FNoteEditor) {
    FNoteEditor->close();
    delete FNoteEditor.data();
  }
  FNoteEditor = nullptr;
}

void TJEXMain::FileNewClick() {
  // One question: with unsaved changes it asks at once whether to save them first (Cancel keeps
  // the project open).
  const QString sure = QStringLiteral("Are you sure you want to start a new project ?");
  if (FProject->IsModified()) {
    if (!ConfirmSaveIfModified(sure))
      return;
  } else if (Prompter().Message(sure, TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No) != TPrompter::Yes) {
    return;
  }
  ReplaceProject();
  FLock.reset();
  SetProjectCaption(PathFromModel(FProject->FileName()));
  AttachProjectToNavigators();
  RefreshSheetWindows();
  CreateDefaultRelations();
}

void TJEXMain::OpenDialogRequest(bool forImport, QString& chosen) {
  TPrompter::FileRequest r;
  if (forImport && !FLastOpenDialogFile.isEmpty()) {
    r.InitialDir = FolderPart(FLastOpenDialogFile);
    r.FileName = NamePart(FLastOpenDialogFile);
  } else {
    r.InitialDir = QDir::currentPath();
  }
  r.Filter = JexFilter;
  r.DefaultExt = QStringLiteral("jex");
  r.FileMustExist = true;
  r.PathMustExist = true;
  chosen = Prompter().OpenFile(r);
  if (!chosen.isEmpty())
    FLastOpenDialogFile = chosen;
}

void TJEXMain::FileOpenClick() {
  QString file;
  if (ConfirmSaveIfModified()) {
    OpenDialogRequest(false, file);
    std::unique_ptr<TProjectLock> claim;
    if (!file.isEmpty() && ClaimProject(file, claim)) {
      ReplaceProject();
      const bool ok = OpenProject(file);
      FLock = ok ? std::move(claim) : nullptr;
      // Only a project that opened goes on the list.
      if (ok)
        adpMRU1->AddFile(file);
    }
  }
  AttachProjectToNavigators();
  RefreshSheetWindows();
}

void TJEXMain::FileSaveClick() {
  StorePropertyPages();
  if (TNoteEditorLink* editor = NoteEditor()) {
    try {
      editor->StoreItem();
    } catch (...) {
      // An editor that cannot store its edits must not stop the save.
    }
  }
  if (NamePart(PathFromModel(FProject->FileName())) != NonameJex)
    NotesOnNewSheet();
  else if (AskSaveFileName())
    NotesOnNewSheet();
}

void TJEXMain::FileSaveAsClick() {
  if (AskSaveFileName())
    WriteProject(PathFromModel(FProject->FileName()));
}

void TJEXMain::ImportClick() {
  ImportOffsets = FProject->CurrentCounts();
  QString file;
  if (ConfirmSaveIfModified()) {
    OpenDialogRequest(true, file);
    if (!file.isEmpty()) {
      try {
        FProject->ImportProject(PathToModel(file), ImportOffsets);
        // The imported notes are not saved anywhere in this project yet.
        FProject->SetModified(true);
      } catch (const std::exception& e) {
        Prompter().Message(QStringLiteral("An error occurred while importing ") + file + QStringLiteral("\n") +
                               ErrorText(e.what()),
                           TPrompter::Kind::Error, TPrompter::Ok);
      }
    }
  }
  AttachProjectToNavigators();
  RefreshSheetWindows();
}

void TJEXMain::adpMRU1Click(const QString& fileName) {
  // A project that is gone is found out before anything is closed.
  if (!QFileInfo(fileName).isFile()) {
    Prompter().Message(QStringLiteral("The project %1 cannot be found: it has been moved, renamed or deleted.\n"
                                      "It is taken off the list of recent projects.")
                           .arg(QDir::toNativeSeparators(fileName)),
                       TPrompter::Kind::Warning, TPrompter::Ok);
    adpMRU1->RemoveFile(fileName);
    return;
  }
  // Unsaved changes are asked about here too; Cancel keeps the open project.
  if (!ConfirmSaveIfModified())
    return;
  std::unique_ptr<TProjectLock> claim;
  if (!ClaimProject(fileName, claim))
    return;
  try {
    ReplaceProject();
    FLock = OpenProject(fileName) ? std::move(claim) : nullptr;
    AttachProjectToNavigators();
    RefreshSheetWindows();
  } catch (...) {
    // OpenProject has already said what went wrong.
  }
}

void TJEXMain::closeEvent(QCloseEvent* event) {
  // The question is asked once per exit, however often the close is asked for.
  if (FCloseConfirmed || ConfirmSaveIfModified()) {
    FCloseConfirmed = true;
    CloseNoteEditor();
    FLock.reset();
    event->accept();
  } else {
    event->ignore();
  }
}
