// jexinfo --rtf-text FILE and --rtf-rewrite FILE: what the RTF reader and writer make of a file.
#include "Commands.h"
#include "GuiApplication.h"

#include "Rtf.h"

#include <QFile>
#include <QTextDocument>

#include <memory>
#include <ostream>

int RunRtfCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || (args[0] != "--rtf-text" && args[0] != "--rtf-rewrite")) {
    err << "usage: jexinfo --rtf-text FILE.rtf | --rtf-rewrite FILE.rtf\n";
    return 2;
  }
  // The name arrives in the local 8-bit encoding, so it is converted before Qt opens the file.
  QFile file(QString::fromLocal8Bit(args[1].c_str()));
  if (!file.open(QIODevice::ReadOnly)) {
    err << "jexinfo: cannot read " << args[1] << ": " << file.errorString().toStdString() << '\n';
    return 1;
  }
  const QByteArray rtf = file.readAll();
  if (args[0] == "--rtf-text") {
    const QString text = rtf::PlainText(rtf);
    out << text.toStdString();
    // Empty text prints nothing at all, not even a line break.
    if (!text.isEmpty())
      out << '\n';
    return 0;
  }
  // The plain text branch has returned by now; only the QTextDocument below needs the application.
  // It is declared first, so it is destroyed after the document.
  const auto app = MakeGuiApplication();
  QTextDocument doc;
  rtf::Read(rtf, doc);
  out << rtf::Write(doc).toStdString();
  return 0;
}
