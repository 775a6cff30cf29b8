/*
 * Writes a project into a folder as Markdown notes, canvases and copied files, replacing old files
 * after the new ones are complete. ExportMarkdownVault first settles the file names of the sheets
 * and notes, because their files refer to one another by name. It then writes the canvases, which
 * also collect the links they draw, and after them the notes, which describe the undrawn links in
 * more detail. TExporter holds the name tables and builds a note's text, copying pictures and
 * attachments on the way. All output passes through TFolderWriter, whose list of pending files is
 * emptied by Commit or, after an exception, cleaned up by its destructor.
 */
#include "MarkdownVault.h"

#include "CanvasSheet.h"
#include "Container.h"
#include "FrontMatter.h"
#include "InterchangeError.h"
#include "Items.h"
#include "MarkdownVaultFormat.h"
#include "Rtf.h"
#include "VaultNames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {
[[noreturn]] void Fail(const QString& message) { throw EInterchange(message.toStdString()); }

QString Text(const std::string& cp1252) { return rtf::Utf8ToQString(cp1252); }

// Writes files into the export folder only, never through a link that points elsewhere. Each
// file is written aside (a hidden ".name.jexpart" beside it) and every write checked; Commit
// flushes them all to the disk at once and then renames them over their targets, so a failure
// before it leaves every old file as it was, and thousands of notes cost one flush, not one each.
class TFolderWriter {
public:
  explicit TFolderWriter(const QString& folder) : FDir(folder) {}
  // A copy would list the same aside files, and its destructor would unlink them while the other
  // writer still needs them.
  TFolderWriter(const TFolderWriter&) = delete;
  TFolderWriter& operator=(const TFolderWriter&) = delete;
  // Removes the aside files that were not renamed. After a complete Commit the list is empty and
  // nothing happens.
  ~TFolderWriter() {
    for (const TPending& p : FPending)
      ::unlink(p.Temp.constData());
  }

  void Write(const QString& relative, const QByteArray& data) {
    const int fd = OpenAside(relative);
    const bool ok = WriteAll(fd, data.constData(), data.size());
    // close() may change errno, so the write's error is kept first. The message uses errno itself
    // when just the close failed, which is where a file system may report a late write error.
    const int error = errno;
    if (::close(fd) != 0 || !ok)
      Fail(QStringLiteral("Cannot write %1: %2.").arg(relative, QString::fromLocal8Bit(std::strerror(ok ? errno : error))));
  }

  // Copies `source` in pieces, so that a large attachment is never held whole.
  void Copy(const QString& source, const QString& relative) {
    // The source is opened before the aside file, so an unreadable source leaves nothing pending.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
      Fail(QStringLiteral("Cannot read %1: %2.").arg(QDir::toNativeSeparators(source), in.errorString()));
    const int fd = OpenAside(relative);
    bool ok = true;
    int error = 0;
    while (ok && !in.atEnd()) {
      // Pieces of 1 MiB. An empty piece counts as a failure just when the file reports an error;
      // otherwise WriteAll gets size 0 and succeeds.
      const QByteArray buffer = in.read(1 << 20);
      if (buffer.isEmpty() && in.error() != QFile::NoError) {
        ::close(fd);
        Fail(QStringLiteral("Cannot read %1: %2.").arg(QDir::toNativeSeparators(source), in.errorString()));
      }
      ok = WriteAll(fd, buffer.constData(), buffer.size());
      error = errno;
    }
    if (::close(fd) != 0 || !ok)
      Fail(QStringLiteral("Cannot write %1: %2.").arg(relative, QString::fromLocal8Bit(std::strerror(ok ? errno : error))));
  }

  // A folder inside, made when missing; refused when something else has its name.
  void MakeFolder(const QString& relative) {
    // The link test comes first and separately because exists() follows links: a link to a missing
    // target would look like a free name.
    const QFileInfo info(FDir.filePath(relative));
    if (info.isSymLink() || (info.exists() && !info.isDir()))
      Fail(QStringLiteral("%1 in the folder is a link or a file, not a folder; nothing is written into it.").arg(relative));
    if (!info.exists() && !FDir.mkdir(relative))
      Fail(QStringLiteral("Cannot make the folder %1.").arg(relative));
    // Remembered so that Commit can flush the folder's own entries after the renames.
    FFolders << FDir.filePath(relative);
  }

  // The order matters: the contents must be on the disk before the renames, or a crash could leave
  // a target name on a file whose data never arrived. syncfs flushes the whole file system that
  // holds the folder, which covers the aside files there in one call.
  void Commit() {
    const QByteArray root = QFile::encodeName(FDir.absolutePath());
    const int dir = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::syncfs(dir) != 0) {
      const int error = errno;
      if (dir >= 0)
        ::close(dir);
      Fail(QStringLiteral("Cannot write the folder %1 to the disk: %2.").arg(QDir::toNativeSeparators(FDir.absolutePath()),
                                                                              QString::fromLocal8Bit(std::strerror(error))));
    }
    while (!FPending.empty()) {
      const TPending& p = FPending.back();
      if (::rename(p.Temp.constData(), p.Target.constData()) != 0) {
        const int error = errno;
        ::close(dir);
        Fail(QStringLiteral("Cannot write %1: %2.").arg(QFile::decodeName(p.Target), QString::fromLocal8Bit(std::strerror(error))));
      }
      // A renamed entry leaves the list at once, so the destructor unlinks just those aside files
      // that still exist under their temporary names.
      FPending.pop_back();
    }
    // The new names themselves.
    ::fsync(dir);
    ::close(dir);
    // Renames inside a subfolder are recorded in that subfolder, which flushing the root folder
    // does not cover.
    for (const QString& folder : FFolders) {
      const int sub = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub >= 0) {
        ::fsync(sub);
        ::close(sub);
      }
    }
  }

private:
  struct TPending {
    QByteArray Temp, Target;
  };

  // write() may take less than it is given, so the loop goes on with the remainder and repeats a
  // call that a signal interrupted. A size of 0 succeeds without a call.
  static bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        // A write of 0 bytes sets no errno, yet the callers build their message from it, so one is
        // supplied.
        if (n == 0)
          errno = ENOSPC;
        return false;
      }
      data += n;
      size -= n;
    }
    return true;
  }

  // Returns an open descriptor that the caller must close. A relative name may be used once per
  // export: a second use would truncate the same aside file, and the second rename in Commit would
  // find it gone.
  int OpenAside(const QString& relative) {
    const QString path = FDir.filePath(relative);
    const QFileInfo info(path);
    // A link would take the write somewhere else; a folder cannot be replaced by a file.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
      Fail(QStringLiteral("%1 in the folder is a link or not a file; it is not written over.").arg(relative));
    TPending p;
    p.Target = QFile::encodeName(path);
    // The aside file lies in the target's own folder, since rename() cannot move a file to another
    // file system: "attachments/a.png" is written as "attachments/.a.png.jexpart".
    p.Temp = QFile::encodeName(QDir(info.path()).filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".jexpart")));
    // O_TRUNC reuses an aside file left by an interrupted export; O_NOFOLLOW makes the open fail
    // when that name is a link.
    const int fd = ::open(p.Temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
      Fail(QStringLiteral("Cannot write %1: %2.").arg(relative, QString::fromLocal8Bit(std::strerror(errno))));
    FPending.push_back(std::move(p));
    return fd;
  }

  QDir FDir;
  std::vector<TPending> FPending;
  QStringList FFolders;
};

// Judged by the first bytes of the data. An empty result tells Body to convert the picture to PNG.
QString PictureSuffix(const QByteArray& data) {
  if (data.startsWith("\x89PNG"))
    return QStringLiteral("png");
  if (data.startsWith("\xFF\xD8"))
    return QStringLiteral("jpg");
  if (data.startsWith("GIF8"))
    return QStringLiteral("gif");
  return QString();
}

// A table's rule under its head is written as wide as the column ("|-|"), which readers
// (md4c among them) take for text when it is narrower than three dashes.
QString WidenTableRules(const QString& md) {
  if (!md.contains(QLatin1String("|-")))
    return md;
  static const QRegularExpression rule(QStringLiteral(R"(^\|(?::?-+:?\|)+$)"));
  QStringList lines = md.split(QLatin1Char('\n'));
  for (QString& l : lines) {
    if (!rule.match(l).hasMatch())
      continue;
    // The outer bars are cut off before splitting, so that no empty cells arise at the ends.
    // Dashes go in at the first dash, which keeps the alignment colons outside: "|-|:-:|" becomes
    // "|---|:---:|".
    QStringList cells = l.mid(1, l.size() - 2).split(QLatin1Char('|'));
    for (QString& c : cells)
      while (c.count(QLatin1Char('-')) < 3)
        c.insert(c.indexOf(QLatin1Char('-')), QLatin1Char('-'));
    l = QLatin1Char('|') + cells.join(QLatin1Char('|')) + QLatin1Char('|');
  }
  return lines.join(QLatin1Char('\n'));
}

// Both name tables must be complete before Note is called, because their at() throws for an item
// without an entry, and Drawn must be filled too.
struct TExporter {
  TExporter(TContainer& project, const QString& folder)
      : Project(project), Writer(folder), ProjectDir(Text(project.Directory())) {}
  TContainer& Project;
  TFolderWriter Writer;
  QString ProjectDir;
  TVaultExport Result;
  std::unordered_map<const TNoteItem*, QString> NoteFiles;    // "Alpha.md"
  std::unordered_map<const TSheetItem*, QString> SheetFiles;  // "Plan.canvas"
  // Links shown as an edge on a canvas; the Relations lines of the others carry sheet and pen
  // themselves.
  std::unordered_set<const TLinkItem*> Drawn;
  // Shared by copied files and pictures out of note texts, so the two kinds cannot take the same
  // name from each other.
  TUniqueNames AttachmentNames;
  QHash<QString, QString> Copied;  // absolute source -> "attachments/..."
  bool AttachmentFolder = false;

  // Cuts at the last dot, so "v1.2.md" gives "v1.2".
  QString Base(const QString& file) const { return file.left(file.lastIndexOf(QLatin1Char('.'))); }

  // Called on first need, so a project without pictures or attachments gets no such folder.
  void NeedAttachmentFolder() {
    if (!AttachmentFolder)
      Writer.MakeFolder(QLatin1String(VaultAttachmentFolder));
    AttachmentFolder = true;
  }

  // The file copied into the attachments folder, or "" when it is not there to copy.
  QString CopyFile(const std::string& location) {
    const QString written = Text(location);
    if (written.isEmpty())
      return QString();
    // A relative location is looked up from the project's folder, not from the working directory
    // of the program.
    QFileInfo info(written);
    if (info.isRelative())
      info.setFile(QDir(ProjectDir).filePath(written));
    if (!info.isFile())
      return QString();
    const QString source = info.absoluteFilePath();
    // A file used by several notes is copied once, and they all point at the same copy.
    if (auto it = Copied.constFind(source); it != Copied.constEnd())
      return *it;
    NeedAttachmentFolder();
    // completeBaseName and suffix split at the last dot: "a.tar.gz" is named from "a.tar" and
    // ".gz".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + SafeBaseName(info.suffix(), QString());
    const QString name = QLatin1String(VaultAttachmentFolder) + QLatin1Char('/') +
                         AttachmentNames.Take(SafeBaseName(info.completeBaseName(), QStringLiteral("file")), suffix);
    Writer.Copy(source, name);
    Copied.insert(source, name);
    ++Result.Files;
    return name;
  }

  // The note's text as Markdown; pictures go to the attachments folder, what a text document
  // only keeps as a grey box becomes its text.
  QString Body(const TNoteItem* note) {
    if (note->Text().empty())
      return QString();
    QTextDocument doc;
    rtf::Read(note->Text(), doc);
    struct TChange {
      int Position;
      int Length;
      QTextCharFormat Format;
      QString Text;
      bool Replace;
    };
    // Changes are collected first and made after the walk, because editing the document would
    // upset the block and fragment iterators.
    std::vector<TChange> changes;
    int pictures = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.charFormat().isImageFormat())
          continue;
        QTextImageFormat image = frag.charFormat().toImageFormat();
        if (image.hasProperty(rtf::RawGroupProperty) || !image.name().startsWith(QLatin1String("jexpic:"))) {
          // Without its object type taken away, the format would still mark the inserted text as
          // an image.
          QTextCharFormat plain = frag.charFormat();
          plain.setObjectType(QTextFormat::NoObject);
          changes.push_back({frag.position(), frag.length(), plain, image.property(rtf::RawTextProperty).toString(), true});
          continue;
        }
        const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QByteArray data = res.toByteArray();
        QString suffix = PictureSuffix(data);
        if (suffix.isEmpty()) {
          // The resource may be a decoded QImage, which yields no bytes above, or bytes in a
          // format without a known suffix; both are turned into PNG. When no image comes of it,
          // data stays empty and the fragment is left as it was.
          const QImage img = res.userType() == QMetaType::QImage ? res.value<QImage>() : QImage::fromData(data);
          data.clear();
          if (!img.isNull()) {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
          }
          suffix = QStringLiteral("png");
        }
        if (data.isEmpty())
          continue;
        NeedAttachmentFolder();
        // Blanks become underscores because a plain Markdown link target ends at a blank. The
        // first picture of "My note.md" is asked for as "My_note_picture_1.png".
        const QString name = QLatin1String(VaultAttachmentFolder) + QLatin1Char('/') +
                             AttachmentNames.Take(QString(Base(NoteFiles.at(note)) + QStringLiteral(" picture %1").arg(++pictures))
                                                                      .replace(QLatin1Char(' '), QLatin1Char('_')),
                                                  QLatin1Char('.') + suffix);
        Writer.Write(name, data);
        ++Result.Files;
        // The image now bears its path relative to the folder, which is what toMarkdown writes as
        // its target.
        image.setName(name);
        changes.push_back({frag.position(), frag.length(), image, QString(), false});
      }
    // From the end, so that replacing a box by its text moves nothing still to be changed.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      QTextCursor c(&doc);
      c.setPosition(it->Position);
      c.setPosition(it->Position + it->Length, QTextCursor::KeepAnchor);
      if (it->Replace)
        c.insertText(it->Text, it->Format);
      else
        c.setCharFormat(it->Format);
    }
    QString md = doc.toMarkdown(QTextDocument::MarkdownDialectGitHub);
    while (md.endsWith(QLatin1Char('\n')))
      md.chop(1);
    return WidenTableRules(md);
  }

  QString WikiLink(const QString& file, const QString& caption) const {
    const QString base = Base(file);
    QString alias = caption;
    // Brackets would end the link early and a bar separates target and alias, so they are swapped
    // for harmless look-alikes. The file "Plan 2.md" with the caption "Plan [v2]" gives [[Plan
    // 2|Plan (v2)]].
    alias.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')')).replace(QLatin1Char('|'), QLatin1Char('/'));
    alias = alias.simplified();
    return alias.isEmpty() || alias == base ? QStringLiteral("[[%1]]").arg(base) : QStringLiteral("[[%1|%2]]").arg(base, alias);
  }

  QString Note(const TNoteItem* note) {
    QString out;
    out += QLatin1String("---\n");
    out += QLatin1String("caption: ") + YamlQuoted(Text(note->Caption())) + QLatin1Char('\n');
    if (note->IsAggregation()) {
      out += QLatin1String("kind: aggregation\n");
      if (note->AggSheet())
        out += QLatin1String("aggregates: ") + YamlQuoted(Base(SheetFiles.at(note->AggSheet()))) + QLatin1Char('\n');
    } else {
      out += QLatin1String("kind: note\n");
    }
    // Quoted, since an unquoted value starting with "#" is a comment in YAML.
    out += QLatin1String("color: \"") + CanvasColor(note->Color()) + QLatin1String("\"\n");
    out += QStringLiteral("width: %1\nheight: %2\n").arg(note->Width()).arg(note->Height());
    QStringList sheets;
    for (const TPoolItem* item : note->Positions()) {
      const QString name = Base(SheetFiles.at(static_cast<const TPosItem*>(item)->Sheet()));
      // A note placed several times on one sheet lists that sheet once.
      if (!sheets.contains(name))
        sheets << name;
    }
    if (sheets.isEmpty()) {
      // The brackets are needed: ReadFrontMatter takes a bare "sheets:" for an empty scalar, not
      // for a list without items.
      out += QLatin1String("sheets: []\n");
    } else {
      out += QLatin1String("sheets:\n");
      for (const QString& s : sheets)
        out += QLatin1String("  - ") + YamlQuoted(s) + QLatin1Char('\n');
    }
    // The id is the note's place in the pool at the time of this export.
    out += QStringLiteral("id: %1\n").arg(Project.NotePool().IndexOf(note));
    for (const auto& [key, location] : {std::pair{"picture", &note->PictureFile()}, std::pair{"logo", &note->LogoFile()}}) {
      if (location->empty())
        continue;
      // When there is no file to copy, the location is written as the project has it.
      const QString copied = CopyFile(*location);
      out += QLatin1String(key) + QLatin1String(": ") + YamlQuoted(copied.isEmpty() ? Text(*location) : copied) + QLatin1Char('\n');
    }
    if (!note->LogoFile().empty())
      out += QStringLiteral("logo-position: %1\n").arg(note->LogoPos());
    out += QLatin1String("---\n");

    const QString body = Body(note);
    if (!body.isEmpty())
      out += QLatin1Char('\n') + body + QLatin1Char('\n');

    // Just the outgoing links are listed, so a link appears in the file of its from-note and is
    // not repeated at its to-note.
    if (note->LinksOut().MemberCount() > 0) {
      out += QLatin1String("\n## Relations\n\n");
      for (const TPoolItem* item : note->LinksOut()) {
        const auto* link = static_cast<const TLinkItem*>(item);
        TVaultRelationLine line;
        line.Relation = link->Relation() ? Text(link->Relation()->Caption()) : QStringLiteral("leads to");
        line.Target = WikiLink(NoteFiles.at(link->ToNote()), Text(link->ToNote()->Caption()));
        // No canvas edge carries this link, so its line has to name the sheet and hold colour,
        // width, style and curve handles.
        if (!Drawn.count(link)) {
          line.Sheet = SheetFiles.at(link->Sheet());
          line.SheetCaption = Text(link->Sheet()->Caption());
          line.HasPen = true;
          line.Color = CanvasColor(link->LineColor());
          line.Width = link->LineWidth();
          line.Style = link->LineStyle();
          line.Handles[0] = link->Ctrl1X();
          line.Handles[1] = link->Ctrl1Y();
          line.Handles[2] = link->Ctrl2X();
          line.Handles[3] = link->Ctrl2Y();
        }
        out += WriteRelationLine(line) + QLatin1Char('\n');
      }
    }

    if (note->Attachments().MemberCount() > 0) {
      out += QLatin1String("\n## Attachments\n\n");
      for (const TPoolItem* item : note->Attachments()) {
        const auto* att = static_cast<const TAttachItem*>(item);
        QString target = Text(att->Location());
        // Kind 1 is a web address, which is linked as it stands; anything else is copied when the
        // file is there. An empty location is not reported as missing.
        if (att->LocationKind() != 1) {
          const QString copied = CopyFile(att->Location());
          if (copied.isEmpty() && !target.isEmpty())
            Result.Missing << target;
          if (!copied.isEmpty())
            target = copied;
        }
        out += WriteAttachmentLine(Text(att->Caption()), target, att->LocationKind() == 1, Text(att->Description()));
      }
    }
    return out;
  }
};
} // namespace

QString TVaultExport::Message() const {
  QString text = QStringLiteral("%1 notes and %2 sheets written, %3 files copied.").arg(Notes).arg(Sheets).arg(Files);
  if (!Missing.isEmpty()) {
    text += QStringLiteral("\n%1 attached files were not found; they are listed by their path:").arg(Missing.size());
    // At most ten paths are shown: with 12 missing, ten are listed and "and 2 more" follows.
    for (qsizetype i = 0; i < Missing.size() && i < 10; ++i)
      text += QLatin1String("\n  ") + QDir::toNativeSeparators(Missing[i]);
    if (Missing.size() > 10)
      text += QStringLiteral("\n  and %1 more").arg(Missing.size() - 10);
  }
  return text;
}

bool VaultFolderHoldsFiles(const QString& folder) {
  const QDir dir(folder);
  // Hidden and system entries count as well, so a folder with nothing but a dot file is not empty.
  // A folder that does not exist gives false.
  return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

TVaultExport ExportMarkdownVault(TContainer& project, const QString& folder) {
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir())
    Fail(QStringLiteral("%1 is a file, not a folder.").arg(QDir::toNativeSeparators(folder)));
  if (!QDir().mkpath(folder))
    Fail(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(folder)));
  TExporter ex(project, folder);

  // Two separate sets of names: a note and a sheet may both be called "Plan", since ".md" and
  // ".canvas" keep their files apart.
  TUniqueNames noteNames, sheetNames;
  for (int i = 0; i < project.SheetCount(); ++i) {
    const TSheetItem* sheet = project.Sheet(i);
    ex.SheetFiles[sheet] = sheetNames.Take(SafeBaseName(Text(sheet->Caption()), QStringLiteral("Sheet")), QStringLiteral(".canvas"));
  }
  for (int i = 0; i < project.NoteCount(); ++i) {
    const TNoteItem* note = project.Note(i);
    ex.NoteFiles[note] = noteNames.Take(SafeBaseName(Text(note->Caption()), QStringLiteral("Note")), QStringLiteral(".md"));
  }

  std::vector<const TLinkItem*> drawn;
  TCanvasNaming naming;
  naming.NoteFile = [&](const TNoteItem* note) { return ex.NoteFiles.at(note); };
  naming.SheetFile = [&](const TSheetItem* sheet) { return ex.SheetFiles.at(sheet); };
  // SheetToCanvas gets a pointer to this local vector, which gathers the drawn links of all sheets
  // over the loop below.
  naming.Drawn = &drawn;
  for (int i = 0; i < project.SheetCount(); ++i) {
    TSheetItem* sheet = project.Sheet(i);
    ex.Writer.Write(ex.SheetFiles.at(sheet), WriteCanvas(SheetToCanvas(project, sheet, &naming)));
    ++ex.Result.Sheets;
  }
  // Must come before the notes are written, or Note would treat all links as undrawn and add sheet
  // and pen to their lines.
  ex.Drawn.insert(drawn.begin(), drawn.end());

  for (int i = 0; i < project.NoteCount(); ++i) {
    const TNoteItem* note = project.Note(i);
    // Building the text already writes the note's pictures and attachments aside, so those files
    // are pending before the note itself.
    ex.Writer.Write(ex.NoteFiles.at(note), ex.Note(note).toUtf8());
    ++ex.Result.Notes;
  }
  // No existing file has been replaced up to here; an exception above destroys `ex`, and with it
  // the aside files.
  ex.Writer.Commit();
  return ex.Result;
}
