/*
 * Carries out the navigator's commands: they change the project, work on the tree's nodes and
 * leave windows, caption editing and refreshing to the host. The commands that add an item clear
 * FBuilder.LastAdded first and read it afterwards to find the node to select and put into editing.
 * Project may be null, and the public commands that use it return at once then. Deleting asks the
 * user first, and what is deleted depends on the node's level and on the branch it hangs under.
 */
#include "NavCommands.h"

#include "Container.h"
#include "Items.h"
#include "ModelText.h"
#include "NavTree.h"
#include "Prompter.h"

// Whatever the host throws ends here as a message, so callers carry on after a failure: NewSheet
// still selects the new node and starts its caption edit.
void TNavCommands::OpenSheet(TSheetItem* sheet) {
  try {
    FHost.OpenSheetWindow(sheet);
  } catch (...) {
    Prompter().Message(
        QStringLiteral(
            "Your system is too low on memory to open another sheet.\rClose one or more sheets."),
        TPrompter::Kind::Error, TPrompter::Ok);
  }
}

void TNavCommands::NewSheet() {
  if (!Project)
    return;
  // An unnamed sheet is opened again instead of adding another. The host's test matches part of a
  // window caption, but the sheet's own caption must be equal: with just "New Sheet 2" around, the
  // loop finds nothing and a new sheet is added.
  if (FHost.UnnamedSheetWindowOpen()) {
    for (int i = 0, n = Project->SheetCount(); i < n; ++i) {
      if (Project->Sheet(i)->Caption() == "New Sheet") {
        OpenSheet(Project->Sheet(i));
        return;
      }
    }
  }
  // Cleared so that a node left from an earlier addition is not selected and edited by mistake.
  FBuilder.LastAdded = nullptr;
  TSheetItem* sheet = Project->AddSheet(TSheet{});
  if (!sheet)
    return;
  OpenSheet(sheet);
  if (TNode node = FBuilder.LastAdded) {
    FTree.Select(node);
    FHost.StartCaptionEdit(node);
  }
  FHost.Refresh(false);
}

void TNavCommands::NewNote(TNode selected) {
  if (!Project)
    return;
  TSheetItem* target = nullptr;
  if (selected) {
    // The selected node may be the sheet itself or an item directly below it, so the parent is
    // tried second. With neither, the note is added to the project without a position.
    target = FTree.Data(selected).Sheet();
    if (!target && FTree.Parent(selected))
      target = FTree.Data(FTree.Parent(selected)).Sheet();
  }
  FBuilder.LastAdded = nullptr;
  TNoteItem* note = Project->AddNote(TNote{});
  if (target && note) {
    // Listed under the sheet, so it is drawn on it too: where the user is looking.
    const QPoint origin = FHost.VisibleSheetOrigin(target).value_or(QPoint(0, 0));
    TPosition position;
    position.Note = note;
    position.Sheet = target;
    // A negative origin counts as 0 before the margin is added: an origin of (-40, 25) places the
    // note at (10, 35).
    position.X = std::max(0, origin.x()) + NewNoteMargin;
    position.Y = std::max(0, origin.y()) + NewNoteMargin;
    Project->AddPosition(position);
  }
  if (TNode node = FBuilder.LastAdded) {
    FTree.Select(node);
    FHost.StartCaptionEdit(node);
    // Sheets need redrawing just when the note was meant for one.
    FHost.Refresh(target != nullptr);
  }
}

void TNavCommands::NewAttachment(TNode selected) {
  if (!Project)
    return;
  TNoteItem* owner = nullptr;
  if (selected) {
    owner = FTree.Data(selected).Note();
    if (!owner && FTree.Parent(selected))
      owner = FTree.Data(FTree.Parent(selected)).Note();
  }
  // An attachment needs a note to belong to: with neither the node nor its parent showing one,
  // nothing is added.
  if (owner) {
    FBuilder.LastAdded = nullptr;
    TAttachment record;
    record.Note = owner;
    Project->AddAttachment(record);
    if (TNode node = FBuilder.LastAdded) {
      FTree.Select(node);
      FHost.StartCaptionEdit(node);
    }
  }
  FHost.Refresh(false);
}

void TNavCommands::Open(TNode selected) {
  if (!selected || !Project)
    return;
  TSheetItem* sheet = FTree.Data(selected).Sheet();
  if (!sheet)
    return;
  // A window that already shows the sheet is brought to front; another is created just when there
  // is none.
  if (FHost.RaiseSheetWindow(sheet))
    return;
  OpenSheet(sheet);
}

void TNavCommands::Rename(TNode node) {
  if (!node || FTree.Level(node) < 2)
    return; // the root and the branches keep their names
  FHost.StartCaptionEdit(node);
}

void TNavCommands::CaptionEdited(TNode node, const QString& text) {
  if (!node || !Project)
    return;
  const std::string caption = jexui::ToModel(text);
  const TNodeData data = FTree.Data(node);
  // Returns true when the text was refused. The old caption is put back into the tree, since the
  // item itself was not changed. Trimming serves the test alone: an accepted name is stored with
  // its outer spaces.
  auto refuseBlank = [&](const std::string& old) {
    if (!text.trimmed().isEmpty())
      return false;
    FTree.SetCaption(node, old);
    FHost.ErrorAfterEdit(QStringLiteral("A name cannot be empty. The name stays \"") + jexui::ToQ(old) +
                         QStringLiteral("\"."));
    return true;
  };
  if (TSheetItem* sheet = data.Sheet()) {
    if (refuseBlank(sheet->Caption()))
      return;
    sheet->SetCaption(caption);
  } else if (TNoteItem* note = data.Note()) {
    if (refuseBlank(note->Caption()))
      return;
    note->SetCaption(caption);
  } else if (TAttachItem* a = data.Attachment()) {
    // Attachments skip the blank test, so their caption may become empty.
    a->SetCaption(caption);
  } else {
    return;
  }
  FHost.Refresh(true);
}

void TNavCommands::Delete(TNode node) {
  if (!node || !Project)
    return;
  // Level 1 is a branch, level 2 an item in its branch, and level 3 an item listed below another
  // item. Other levels delete nothing.
  const int level = FTree.Level(node);
  const QString caption = jexui::ToQ(FTree.Caption(node));
  const TNodeData data = FTree.Data(node);
  TNode parent = FTree.Parent(node);
  TNode grand = parent ? FTree.Parent(parent) : nullptr;
  auto ask = [&](const QString& text, TPrompter::Buttons buttons) {
    return Prompter().Message(text, TPrompter::Kind::Information, buttons);
  };
  const TPrompter::Buttons yesNo = TPrompter::Yes | TPrompter::No;
  bool deleted = false;
  // Must be switched off again on each way out, including the early return further down.
  FHost.SetBusy(true);
  if (level == 1) {
    const char* text = data.Kind == TNodeKind::AttachPool
                           ? "You cannot delete the Attachment-branche from your project."
                       : data.Kind == TNodeKind::NotePool
                           ? "You cannot delete the Notes-branche from your project."
                           : "You cannot delete the Sheets-branche from your project.";
    Prompter().Message(QString::fromLatin1(text), TPrompter::Kind::Information, TPrompter::Ok);
  } else if (level == 2) {
    // The parent branch tells which kind of item the node shows, and so which accessor of data to
    // use.
    switch (FTree.Data(parent).Kind) {
    case TNodeKind::AttachPool:
      if (ask(QStringLiteral("You are deleting Attachment [") + caption +
                  QStringLiteral("]. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Attachment()->Delete();
        deleted = true;
      }
      break;
    case TNodeKind::NotePool:
      if (ask(QStringLiteral("You are deleting Note [") + caption +
                  QStringLiteral("]. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Note()->Delete();
        deleted = true;
      }
      break;
    case TNodeKind::SheetPool:
      if (ask(QStringLiteral("You are deleting Sheet [") + caption +
                  QStringLiteral("]. Notes created on this Sheet will only be deleted from here. "
                                 "However, Relations "
                                 "between Notes created on this Sheet will be permanently deleted "
                                 "from the whole "
                                 "project. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        // The aggregation notes that follow belong to the same step.
        TStepScope step(Project->History(), "Delete " + ItemTitle(data.Sheet()));
        data.Sheet()->Delete();
        // Runs inside the block of the step scope, so that it ends up in the same step as the
        // deletion; the refresh comes after the step has closed.
        Project->SyncAggregationNotes();
        deleted = true;
      }
      break;
    default:
      break;
    }
  } else if (level == 3 && grand) {
    // The branch two levels up decides: below a note in the notes branch hangs an attachment,
    // below a sheet in the sheets branch a note.
    const TNodeKind branch = FTree.Data(grand).Kind;
    if (branch == TNodeKind::NotePool && data.Attachment()) {
      if (ask(QStringLiteral("You are deleting the Attachment [") + caption +
                  QStringLiteral("].\rAre you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Attachment()->Delete();
        deleted = true;
      }
    } else if (branch == TNodeKind::SheetPool && data.Note()) {
      const TPrompter::Button answer =
          ask(QStringLiteral("You are deleting the Note [") + caption +
                  QStringLiteral(
                      "] only from the Sheet.\rDo you want to remove it from the project as well?"),
              TPrompter::Yes | TPrompter::No | TPrompter::Cancel);
      // Yes deletes the note from the whole project, No takes away just its position on this
      // sheet, and Cancel changes nothing.
      if (answer == TPrompter::Yes) {
        data.Note()->Delete();
        deleted = true;
      } else if (answer == TPrompter::No) {
        // Busy ends before the call because RemoveFromSheetOnly does its own refresh, which is
        // also why this path returns instead of reaching the one below.
        FHost.SetBusy(false);
        RemoveFromSheetOnly(node);
        return;
      }
    }
  }
  FHost.SetBusy(false);
  // Sheet windows may still show what was deleted.
  if (deleted)
    FHost.Refresh(true);
}

// Expects a note's node directly below a sheet's node. It deletes the position that joins the two,
// while the note stays in the project. While a caption is being edited it does nothing.
void TNavCommands::RemoveFromSheetOnly(TNode node) {
  if (FHost.Editing())
    return;
  TNode parent = FTree.Parent(node);
  TSheetItem* sheet = parent ? FTree.Data(parent).Sheet() : nullptr;
  TNoteItem* note = FTree.Data(node).Note();
  if (sheet && note)
    if (TPosItem* position = Project->FindPosition(note, sheet))
      position->Delete();
  // Runs even when no position was found, so tree and sheets are brought up to date either way.
  FHost.Refresh(true);
}
