/*
 * Lets the user set how often the project and its backup are saved, and where the backup goes.
 * Typing in an editable field changes Main.AutoSave at once, while the set button checks both
 * intervals, fills empty settings, writes them to TSettings and then applies the timers. In the
 * other direction, ShowSettings() copies Main.AutoSave into the fields at construction, after a
 * fill and whenever the main window reports loaded settings. The dialog holds pointers into Main,
 * which is also its parent.
 */
#include "AutoSaveForm.h"

#include "HelpPages.h"
#include "JEXMain.h"
#include "Prompter.h"
#include "Settings.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

#include <climits>

namespace {
constexpr int AutoSaveHelpContext = 1070;
constexpr int HelpButtonContext = 2063;
const QString SetCaption = QStringLiteral("&Set autosave");

// A field's whole number; more digits than any interval needs count as "too many".
qint64 FieldValue(const QString& text) {
  const QString t = text.trimmed();
  // Empty text never enters the loop and counts as 0.
  qint64 v = 0;
  for (const QChar c : t) {
    if (!c.isDigit())
      return t.toLongLong(); // a stored value that is not plain digits: what it reads as, else 0
    // The cap of 2^40 holds at every step, so v * 10 plus a digit stays near 1.1e13 and cannot
    // overflow, however long the text is.
    v = qMin<qint64>(v * 10 + c.digitValue(), qint64(1) << 40);
  }
  return v;
}

QLineEdit* TimeField(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // Digits only; every other key is discarded.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  // The validator guards typing but not setText(), so a stored value that is not plain digits can
  // still appear here. The length limit does apply to setText() and cuts a longer value to nine
  // characters.
  e->setMaxLength(9);
  e->setFixedWidth(48);
  e->setAlignment(Qt::AlignRight);
  return e;
}

QHBoxLayout* IntervalLine(const QString& lead, QLineEdit* hours, QLineEdit* minutes) {
  // The line and its labels start without a parent; the constructor's addLayout() hands them to
  // the group box.
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(lead);
  // Both interval lines start their fields at the same place.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Save JEX backupfiles every ")) + 6);
  line->addWidget(label);
  line->addWidget(hours);
  line->addWidget(new QLabel(QStringLiteral("hours and")));
  line->addWidget(minutes);
  line->addWidget(new QLabel(QStringLiteral("minutes")));
  line->addStretch();
  return line;
}
} // namespace

// Gives the interval in milliseconds, or nothing when it does not fit an int. Empty or negative
// parts count as 0, so two empty fields give 0 rather than a failure.
std::optional<int> AutoSaveIntervalMs(const QString& hours, const QString& minutes) {
  const qint64 h = qMax<qint64>(0, FieldValue(hours));
  const qint64 m = qMax<qint64>(0, FieldValue(minutes));
  // Rejects hours above 597 and minutes above 35792 before multiplying, which keeps the 64-bit sum
  // far from overflow. The exact limit is tested on the sum, since hours and minutes may each fit
  // and still be too long together.
  if (h > INT_MAX / 3600000 + 1 || m > INT_MAX / 60000 + 1)
    return std::nullopt;
  const qint64 ms = h * 3600000 + m * 60000;
  // 596 hours and 31 minutes make 2147460000 and pass; one more minute makes 2147520000, above
  // INT_MAX (2147483647). The message in CheckInterval() quotes this limit, so the two must change
  // together.
  if (ms > INT_MAX)
    return std::nullopt;
  return int(ms);
}

TfrmAutoSave::TfrmAutoSave(TJEXMain& main) : QDialog(&main), Main(main) {
  setObjectName(QStringLiteral("frmAutoSave"));
  setWindowTitle(QStringLiteral("AutoSave"));
  setProperty("helpContext", AutoSaveHelpContext);

  auto* work = new QGroupBox(QStringLiteral("JEX "), this);
  edLocateWorkFiles = new QLineEdit(work);
  edLocateWorkFiles->setObjectName(QStringLiteral("edLocateWorkFiles"));
  // Display only: this field is left out of the write-back table below, and changeEvent()
  // refreshes it from the last project.
  edLocateWorkFiles->setReadOnly(true);
  edWorkFileAutoSaveHours = TimeField("edWorkFileAutoSaveHours", work);
  edWorkFileAutoSaveMinutes = TimeField("edWorkFileAutoSaveMinutes", work);
  auto* workLayout = new QVBoxLayout(work);
  workLayout->addWidget(edLocateWorkFiles);
  workLayout->addLayout(
      IntervalLine(QStringLiteral("Save JEX datafiles every "), edWorkFileAutoSaveHours, edWorkFileAutoSaveMinutes));

  auto* backup = new QGroupBox(QStringLiteral("JEX backup"), this);
  btnLocateBackupWorkfiles = new QPushButton(QStringLiteral("Locate &backupfiles"), backup);
  btnLocateBackupWorkfiles->setObjectName(QStringLiteral("btnLocateBackupWorkfiles"));
  btnLocateBackupWorkfiles->setToolTip(QStringLiteral("Navigate to location for backup workfiles"));
  edLocateBackupWorkFiles = new QLineEdit(backup);
  edLocateBackupWorkFiles->setObjectName(QStringLiteral("edLocateBackupWorkFiles"));
  edBackupWorkFileAutoSaveHours = TimeField("edBackupWorkFileAutoSaveHours", backup);
  edBackupWorkFileAutoSaveMinutes = TimeField("edBackupWorkFileAutoSaveMinutes", backup);
  auto* backupLayout = new QVBoxLayout(backup);
  auto* locate = new QHBoxLayout;
  locate->addWidget(btnLocateBackupWorkfiles);
  locate->addStretch();
  backupLayout->addLayout(locate);
  backupLayout->addWidget(edLocateBackupWorkFiles);
  backupLayout->addLayout(IntervalLine(QStringLiteral("Save JEX backupfiles every"), edBackupWorkFileAutoSaveHours,
                                       edBackupWorkFileAutoSaveMinutes));

  btnSetAutoSave = new QPushButton(SetCaption, this);
  btnSetAutoSave->setObjectName(QStringLiteral("btnSetAutoSave"));
  btnSetAutoSave->setToolTip(QStringLiteral("Set autosave for workfiles and backup workfiles"));
  // The filter watches for the button losing focus, which ends the "Autosave set !" caption.
  btnSetAutoSave->installEventFilter(this);
  BitBtn1 = new QPushButton(QStringLiteral("&Help"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setProperty("helpContext", HelpButtonContext);
  bnAutoSaveFinish = new QPushButton(QStringLiteral("Finish"), this);
  bnAutoSaveFinish->setObjectName(QStringLiteral("bnAutoSaveFinish"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSetAutoSave);
  buttons->addWidget(BitBtn1);
  buttons->addStretch();
  buttons->addWidget(bnAutoSaveFinish);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(work);
  layout->addWidget(backup);
  layout->addLayout(buttons);
  resize(460, sizeHint().height());

  // Edits are live: the backup timer takes the path from the field when it fires.
  const std::pair<QLineEdit*, QString*> fields[] = {
      {edWorkFileAutoSaveHours, &Main.AutoSave.WorkFileAutoSaveHours},
      {edWorkFileAutoSaveMinutes, &Main.AutoSave.WorkFileAutoSaveMinutes},
      {edLocateBackupWorkFiles, &Main.AutoSave.LocateBackupWorkFiles},
      {edBackupWorkFileAutoSaveHours, &Main.AutoSave.BackupWorkFileAutoSaveHours},
      {edBackupWorkFileAutoSaveMinutes, &Main.AutoSave.BackupWorkFileAutoSaveMinutes},
  };
  for (const auto& [edit, value] : fields) {
    // The lambda keeps its own copy of the pointer, because the table is gone when the constructor
    // ends and a structured binding cannot be captured before C++20. The pointer leads into
    // Main.AutoSave, so that object must stay in place as long as the dialog lives.
    QString* target = value;
    connect(edit, &QLineEdit::textChanged, this, [target](const QString& text) { *target = text; });
  }
  connect(btnLocateBackupWorkfiles, &QPushButton::clicked, this, &TfrmAutoSave::btnLocateBackupWorkfilesClick);
  connect(btnSetAutoSave, &QPushButton::clicked, this, &TfrmAutoSave::ApplyAutoSaveSettings);
  connect(BitBtn1, &QPushButton::clicked, this, [] { OpenHelpPage(QStringLiteral("html/autosaveandautobackup.htm")); });
  // Closing only hides the dialog, which is shown again later. Edits already in Main.AutoSave stay
  // there, but this button neither stores them nor applies the timers.
  connect(bnAutoSaveFinish, &QPushButton::clicked, this, &QDialog::close);
  connect(&Main, &TJEXMain::AutoSaveSettingsLoaded, this, &TfrmAutoSave::ShowSettings);
  // Runs after the connections are made, so even this first filling passes through the write-back.
  ShowSettings();

  // Puts the dialog's centre on the centre of the usable screen. For a 1920 by 1040 area at the
  // origin and a 460 by 300 dialog, that is (959, 519) - (229, 149) = (730, 370).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TfrmAutoSave::ShowSettings() {
  // Copies first: filling one field writes it straight back into the settings.
  const TAutoSaveSettings s = Main.AutoSave;
  edLocateWorkFiles->setText(s.LocateWorkFiles);
  edWorkFileAutoSaveHours->setText(s.WorkFileAutoSaveHours);
  edWorkFileAutoSaveMinutes->setText(s.WorkFileAutoSaveMinutes);
  edLocateBackupWorkFiles->setText(s.LocateBackupWorkFiles);
  edBackupWorkFileAutoSaveHours->setText(s.BackupWorkFileAutoSaveHours);
  edBackupWorkFileAutoSaveMinutes->setText(s.BackupWorkFileAutoSaveMinutes);
}

// Main fills its own settings without touching these fields, so they are shown again afterwards.
void TfrmAutoSave::FillEmptySettings() {
  Main.FillEmptySettings();
  ShowSettings();
}

// True when the interval fits. Otherwise it reports the problem, naming the job given in what, and
// selects the hours so that typing replaces them.
bool TfrmAutoSave::CheckInterval(QLineEdit* hours, QLineEdit* minutes, const QString& what) {
  if (AutoSaveIntervalMs(hours->text(), minutes->text()))
    return true;
  Prompter().Message(QStringLiteral("The interval to %1 is too long: it can be at most 596 hours and 31 minutes.")
                         .arg(what),
                     TPrompter::Kind::Error, TPrompter::Ok);
  hours->setFocus();
  hours->selectAll();
  return false;
}

bool TfrmAutoSave::ApplyAutoSaveSettings() {
  // Both intervals are checked before anything is filled, stored or applied, so a refusal leaves
  // the stored settings and the timers as they were. The first failure ends the test, so the user
  // sees one message at a time.
  if (!CheckInterval(edWorkFileAutoSaveHours, edWorkFileAutoSaveMinutes, QStringLiteral("save the project")) ||
      !CheckInterval(edBackupWorkFileAutoSaveHours, edBackupWorkFileAutoSaveMinutes, QStringLiteral("save a backup")))
    return false;
  // Has to come before the writes, so that the stored settings include the filled-in values.
  FillEmptySettings();
  const TAutoSaveSettings& a = Main.AutoSave;
  TSettings s;
  s.WriteString(SettingNames::AutoSaveProject, a.LocateWorkFiles);
  s.WriteString(SettingNames::AutoSaveHours, a.WorkFileAutoSaveHours);
  s.WriteString(SettingNames::AutoSaveMinutes, a.WorkFileAutoSaveMinutes);
  s.WriteString(SettingNames::BackupPath, a.LocateBackupWorkFiles);
  s.WriteString(SettingNames::BackupHours, a.BackupWorkFileAutoSaveHours);
  s.WriteString(SettingNames::BackupMinutes, a.BackupWorkFileAutoSaveMinutes);
  // Comes after the fill and the writes; a refused interval never gets this far.
  Main.ApplyAutoSaveTimers();
  btnSetAutoSave->setText(QStringLiteral("Autosave set !"));
  return true;
}

void TfrmAutoSave::btnLocateBackupWorkfilesClick() {
  // The field holds native separators while QFileInfo works with forward slashes. On Windows,
  // C:\data\plan.jex opens the prompt in C:/data with plan.jex as the name.
  const QFileInfo current(QDir::fromNativeSeparators(edLocateBackupWorkFiles->text().trimmed()));
  TPrompter::FileRequest r;
  r.InitialDir = current.path();
  r.FileName = current.fileName();
  r.Filter = QStringLiteral("jex|*.jex");
  r.DefaultExt = QStringLiteral("jex");
  const QString chosen = Prompter().SaveFile(r);
  // Cancelling keeps the backup file the user had.
  if (!chosen.isEmpty())
    edLocateBackupWorkFiles->setText(QDir::toNativeSeparators(chosen));
}

void TfrmAutoSave::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends this change on losing activation too, hence the second test. The dialog is not modal,
  // so another project may have been opened while it was in the background.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    // Both the setting and the field are set here because this field does not write back by
    // itself.
    Main.AutoSave.LocateWorkFiles = Main.ReadLastProject();
    edLocateWorkFiles->setText(Main.AutoSave.LocateWorkFiles);
  }
}

bool TfrmAutoSave::eventFilter(QObject* watched, QEvent* event) {
  if (watched == btnSetAutoSave && event->type() == QEvent::FocusOut)
    btnSetAutoSave->setText(QStringLiteral("Set Autosave"));
  // The event goes on to the base class, so the button still handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}
