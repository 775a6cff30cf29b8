/*
 * Builds the attachment window and carries the caption, the kind and the target between its fields
 * and FItem. The background colour of the target fields is shared state: SetActive writes it, and
 * storing reads the kind back through IsActive. A browse handler therefore sets colours and texts
 * first, then calls UpdateItem(true), tests ItemGone, and only then adjusts the controls and the
 * preview. Loading runs the other way, from the item into the fields and then through
 * AdjustControls. Opening starts from the field texts, and a typed address is judged by UrlToOpen
 * at that moment.
 */
#include "AttachmentProp.h"

#include "AttachPreview.h"
#include "Items.h"
#include "ModelText.h"
#include "Prompter.h"
#include "AddressOpening.h"
#include "ShellOpen.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Values of LocationKind(). IsFileKind tests against KindUrl alone, so any other stored value is
// handled as a file.
constexpr TByte KindFile = 0;
constexpr TByte KindUrl = 1;

QString InvalidUrlText() {
  return QStringLiteral("The Specified URL is invalid...\rURLs start with www. or http://");
}
} // namespace

TAttachPrp::TAttachPrp(QWidget* parent) : TPropertyFrm(parent) {
  setObjectName(QStringLiteral("AttachPrp"));
  setWindowTitle(QStringLiteral("Attachment"));
  setProperty("helpContext", 2083);

  Splitter = new QSplitter(Qt::Vertical, this);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setChildrenCollapsible(false);
  auto* upper = new QWidget(Splitter);
  upper->setObjectName(QStringLiteral("PN_Upper"));
  auto* grid = new QGridLayout(upper);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);

  // Read-only, so a target's text changes only through the handlers and UpdateItem(false), which
  // keep it in step with the active colour.
  auto makeField = [upper](const char* name, const QString& tip) {
    auto* field = new QLineEdit(upper);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setMinimumWidth(120);
    field->setToolTip(tip);
    return field;
  };
  auto makeBrowse = [upper](const char* name, const QString& hint) {
    auto* button = new QToolButton(upper);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    button->setAccessibleName(hint); // "..." tells a screen reader nothing
    return button;
  };
  grid->addWidget(new QLabel(QStringLiteral("Filename"), upper), 0, 0, 1, 2);
  ED_AttachFile = makeField("ED_AttachFile", QString());
  BTN_File = makeBrowse("BTN_File", QStringLiteral("Browse Attachment"));
  ED_AttachFile->setAccessibleName(QStringLiteral("Filename"));
  grid->addWidget(ED_AttachFile, 1, 0);
  grid->addWidget(BTN_File, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("URL"), upper), 2, 0, 1, 2);
  ED_AttachURL = makeField("ED_AttachURL", QString());
  BTN_URL = makeBrowse("BTN_URL", QStringLiteral("Enter URL"));
  ED_AttachURL->setAccessibleName(QStringLiteral("URL"));
  grid->addWidget(ED_AttachURL, 3, 0);
  grid->addWidget(BTN_URL, 3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 4, 0, 0);
  // With auto-default off, Enter pressed elsewhere in a dialog does not press one of these
  // buttons.
  auto makeButton = [upper, buttons](const char* name, const QString& text) {
    auto* button = new QPushButton(text, upper);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    buttons->addWidget(button);
    return button;
  };
  BTN_Preview = makeButton("BTN_Preview", QStringLiteral("&Preview"));
  BTN_Open = makeButton("BTN_Open", QStringLiteral("&Open"));
  BTN_OpenURL = makeButton("BTN_OpenURL", QStringLiteral("&Open URL"));
  buttons->addStretch(1);
  grid->addLayout(buttons, 4, 0, 1, 2);

  PN_AttachWarning = new QWidget(upper);
  PN_AttachWarning->setObjectName(QStringLiteral("PN_AttachWarning"));
  auto* warning = new QHBoxLayout(PN_AttachWarning);
  warning->setContentsMargins(0, 2, 0, 0);
  warning->addStretch(1);
  auto* warningText = new QLabel(QStringLiteral("The file does not exist!  "), PN_AttachWarning);
  warningText->setObjectName(QStringLiteral("LB_AttachWarning"));
  warningText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* warningIcon = new QLabel(PN_AttachWarning);
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
  warning->addWidget(warningText);
  warning->addWidget(warningIcon);
  PN_AttachWarning->hide();
  grid->addWidget(PN_AttachWarning, 5, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(6, 1);

  Preview = new TAttachPreview(Splitter);
  // Qt builds the pop-up from the widget's own actions, so adding MI_Edit to Preview is all the
  // menu needs.
  Preview->setContextMenuPolicy(Qt::ActionsContextMenu);
  MI_Edit = new QAction(QStringLiteral("&Open"), Preview);
  MI_Edit->setObjectName(QStringLiteral("MI_Edit"));
  MI_Edit->setStatusTip(QStringLiteral("Opens the attachment for editing"));
  MI_Edit->setToolTip(QStringLiteral("Opens the attachment for editing"));
  Preview->addAction(MI_Edit);
  // Adding them in this order makes the fields index 0 and the preview index 1. The stretch
  // factors below go by index: the preview takes the extra height, the fields keep theirs.
  Splitter->addWidget(upper);
  Splitter->addWidget(Preview);
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  // The cast is unchecked and relies on TPropertyFrm having given this window a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addWidget(Splitter, 1);

  // Until an item is shown neither field is active, so IsFileKind() answers false for an empty
  // window.
  SetActive(ED_AttachFile, false);
  SetActive(ED_AttachURL, false);
  BTN_OpenURL->hide();

  connect(BTN_File, &QToolButton::clicked, this, [this] { BTN_FileClick(); });
  connect(BTN_URL, &QToolButton::clicked, this, [this] { BTN_URLClick(); });
  connect(BTN_Preview, &QPushButton::clicked, this, [this] { BTN_PreviewClick(); });
  connect(BTN_Open, &QPushButton::clicked, this, [this] { BTN_OpenClick(); });
  connect(BTN_OpenURL, &QPushButton::clicked, this, [this] { BTN_OpenURLClick(); });
  connect(MI_Edit, &QAction::triggered, this, [this] { BTN_OpenClick(); });
}

TAttachPrp::~TAttachPrp() = default;

void* TAttachPrp::GetItem() const {
  return FItem;
}

QColor TAttachPrp::ActiveColor() {
  return QPalette().color(QPalette::Active, QPalette::Base);
}

// darker(112) divides the brightness by 1.12: a window grey of 240 becomes about 214.
QColor TAttachPrp::InactiveColor() {
  // The colour of a window's inactive frame: a field that is plainly not the one in use.
  return QPalette().color(QPalette::Active, QPalette::Window).darker(112);
}

// Whatever is not exactly InactiveColor() counts as active. A field given some other background,
// by a style or a highlight, would be stored as the one in use.
bool TAttachPrp::IsActive(const QLineEdit* field) const {
  return field->palette().color(QPalette::Base) != InactiveColor();
}

void TAttachPrp::SetActive(QLineEdit* field, bool active) {
  QPalette palette = field->palette();
  const QColor colour = active ? ActiveColor() : InactiveColor();
  // Both groups are set because palette().color(role) reads the group of the widget's present
  // state; with one alone, IsActive could change its answer when the window loses the focus.
  palette.setColor(QPalette::Active, QPalette::Base, colour);
  palette.setColor(QPalette::Inactive, QPalette::Base, colour);
  field->setPalette(palette);
}

// With an item the stored kind decides, not the colours. A handler that switches the kind must
// store it before calling AdjustControls, or the controls would go back to the old kind.
bool TAttachPrp::IsFileKind() const {
  if (FItem)
    return FItem->LocationKind() != KindUrl;
  return IsActive(ED_AttachFile);
}

void TAttachPrp::ShowProjectItem(TContainer* project, TPoolItem* item) {
  SetContainer(project);
  // An item of another type casts to null, and the window then shows no attachment.
  ShowItem(dynamic_cast<TAttachItem*>(item));
}

void TAttachPrp::ShowItem(TAttachItem* attachment) {
  // The old preview is dropped only when the attachment changes, so another item's file is not
  // left standing.
  if (attachment != FItem) {
    FItem = attachment;
    Preview->Clear();
  }
  ED_Caption->show();
  AdjustControls();
  TPropertyFrm::ShowItem();
  // A file is shown at once: seeing what is attached is why the window is open.
  if (!ItemGone && FItem)
    BTN_PreviewClick();
}

void TAttachPrp::AdjustControls() {
  const bool file = IsFileKind();
  // The warning goes by the field's text, not the item's, so the text must be set before this
  // runs. An empty file name gives no warning.
  const QString target = ED_AttachFile->text();
  const bool exists = !target.isEmpty() && QFileInfo::exists(target);
  PN_AttachWarning->setVisible(file && !exists && !target.isEmpty());
  // Exactly one field ends up active, which lets a later store work out the kind without doubt.
  SetActive(ED_AttachURL, !file);
  SetActive(ED_AttachFile, file);
  BTN_OpenURL->setVisible(!file);
  BTN_Preview->setVisible(file);
  BTN_Open->setVisible(file);
  MI_Edit->setVisible(file);
}

bool TAttachPrp::UpdateItem(bool Store) {
  // No item, or one no longer in its project, counts as done: true is returned and neither the
  // fields nor the base class are touched.
  if (!FItem || MembershipLost(FItem))
    return true;
  if (Store) {
    // Only what differs is written: an attachment merely looked at stays unmodified.
    const std::string caption = jexui::ToModel(ED_Caption->text());
    if (caption != FItem->Caption())
      FItem->SetCaption(caption);
    const bool fileInactive = !IsActive(ED_AttachFile);
    const bool urlInactive = !IsActive(ED_AttachURL);
    // A field marked inactive rules out its kind, the file field being asked first. After
    // BTN_FileClick the URL field is inactive, which gives KindFile; if both look active, the
    // stored kind stays.
    const TByte kind = fileInactive ? KindUrl : urlInactive ? KindFile : FItem->LocationKind();
    if (kind != FItem->LocationKind())
      FItem->SetLocationKind(kind);
    // Each kind uses the conversion that pairs with the one used for loading (ToQ or PathToQ).
    // Mixing them could make an untouched name with non-ASCII letters differ and be written back.
    const std::string target = kind == KindUrl ? jexui::ToModel(ED_AttachURL->text())
                                               : jexui::PathToModel(ED_AttachFile->text());
    if (target != FItem->Location())
      FItem->SetLocation(target);
  } else {
    ED_Caption->setText(jexui::ToQ(FItem->Caption()));
    SetInfoBarText(QStringLiteral("Attachment - ") + ED_Caption->text());
    if (FItem->LocationKind() == KindUrl) {
      ED_AttachFile->clear();
      ED_AttachURL->setText(jexui::ToQ(FItem->Location()));
    } else {
      ED_AttachURL->clear();
      ED_AttachFile->setText(jexui::PathToQ(FItem->Location()));
    }
    // Runs after the texts are filled, since the warning checks the file field, and sets the
    // colours to match the kind just loaded.
    AdjustControls();
  }
  return TPropertyFrm::UpdateItem(Store);
}

void TAttachPrp::BTN_FileClick() {
  if (ItemGone)
    return;
  TPrompter::FileRequest request;
  request.Title = QStringLiteral("Browse Attachment");
  request.Filter = QStringLiteral("All Files (*)|*");
  request.PathMustExist = true;
  request.FileMustExist = true;
  // The dialog starts in the present file's folder if that file still exists, otherwise in the
  // working directory.
  const QFileInfo current(ED_AttachFile->text());
  request.InitialDir = !ED_AttachFile->text().isEmpty() && current.isFile() ? current.absolutePath()
                                                                            : QDir::currentPath();
  const QString chosen = Prompter().OpenFile(request);
  if (chosen.isEmpty())
    return;
  // Colours and texts are all in place before UpdateItem(true), which reads both the kind and the
  // target from them.
  SetActive(ED_AttachFile, true);
  ED_AttachFile->setText(QDir::toNativeSeparators(chosen));
  SetActive(ED_AttachURL, false);
  ED_AttachURL->clear();
  UpdateItem(true);
  // Storing checks the membership again, so the item may turn out to be gone only now.
  if (ItemGone)
    return;
  AdjustControls();
  Preview->Clear();
  BTN_PreviewClick();
}

void TAttachPrp::BTN_URLClick() {
  if (ItemGone)
    return;
  QString url;
  if (!Prompter().Input(QStringLiteral("Enter URL"), QStringLiteral("URL "), url))
    return;
  SetActive(ED_AttachURL, true);
  // The text is stored as typed; whether it can be opened is decided later, in UrlToOpen.
  ED_AttachURL->setText(url);
  SetActive(ED_AttachFile, false);
  ED_AttachFile->clear();
  UpdateItem(true);
  if (ItemGone)
    return;
  AdjustControls();
  // The item is a web address by now, so this blanks the preview.
  BTN_PreviewClick();
}

void TAttachPrp::BTN_PreviewClick() {
  if (!IsFileKind()) {
    Preview->Clear();
    return;
  }
  Preview->ShowFile(ED_AttachFile->text());
}

bool TAttachPrp::BTN_OpenClick() {
  // An empty preview is filled first, so the user also sees the file being opened, or why it
  // cannot be read.
  if (Preview->Kind() == TAttachPreview::TKind::Empty)
    BTN_PreviewClick();
  const QString target = ED_AttachFile->text();
  const QFileInfo file(target);
  // The path goes to the desktop's handler as one file address: no shell ever sees it. A file
  // that no program opens is reported as such by the opening itself.
  if (IsFileKind() && !target.isEmpty() && file.exists())
    return ShellOpenUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
  Prompter().Message(QStringLiteral("No File To Open..."), TPrompter::Kind::Error, TPrompter::Ok);
  return false;
}

QUrl TAttachPrp::UrlToOpen(const QString& text, bool* unusual) {
  if (unusual)
    *unusual = false;
  const QString t = text.trimmed();
  if (t.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) {
    const QUrl url(QStringLiteral("http://") + t, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
  }
  // Any other address must say how it is reached; a bare word or path is not one.
  static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
  const QRegularExpressionMatch m = scheme.match(t);
  if (!m.hasMatch())
    return {};
  const QString name = m.captured(1).toLower();
  const bool web = name == QLatin1String("http") || name == QLatin1String("https") ||
                   name == QLatin1String("ftp");
  if (web && !t.mid(m.capturedLength()).startsWith(QStringLiteral("//")))
    return {};
  const QUrl url(t, QUrl::TolerantMode);
  if (!url.isValid() || (web && url.host().isEmpty()))
    return {};
  // Set only for an address that is really returned; on every refusal it stays false.
  if (unusual)
    *unusual = !OpensWithoutQuestion(url);
  return url;
}

bool TAttachPrp::BTN_OpenURLClick() {
  if (IsFileKind())
    return false;
  bool unusual = false;
  const QUrl url = UrlToOpen(ED_AttachURL->text(), &unusual);
  // Nothing is handed over for an invalid address, and an unusual scheme needs the user's consent
  // first.
  if (!url.isValid()) {
    Prompter().Message(InvalidUrlText(), TPrompter::Kind::Error, TPrompter::Ok);
    return false;
  }
  if (unusual && !ConfirmUnusualAddress(url))
    return false;
  return ShellOpenUrl(url);
}
