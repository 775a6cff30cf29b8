// Reads arbitrary bytes as RTF both ways, writes the document and reads that again. Anything the
// writer makes must be 7-bit and readable again. (Plain text is not compared: a kept group that
// relies on the source's font code pages may decode differently under the written font table.)
#include "Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static QGuiApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  const QByteArray rtf(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)rtf::PlainText(rtf);
  QTextDocument doc;
  rtf::Read(rtf, doc);
  const QByteArray written = rtf::Write(doc);
  for (const char c : written)
    if (static_cast<unsigned char>(c) >= 0x80)
      std::abort();
  QTextDocument again;
  rtf::Read(written, again);
  (void)rtf::PlainText(written);
  return 0;
}
