// Text bytes in the code page of the document or of a font.
#include "RtfParser.h"

#include "Cp1252.h"

#include <iconv.h>

#include <cerrno>
#include <map>

namespace rtf::detail {
namespace {

// Gives the name under which iconv knows a code page. 1252 is not listed because AppendCp1252
// handles it without iconv; any other number missing here gives nullptr, and its text is then read
// as 1252 too.
const char* IconvName(int codePage) {
  switch (codePage) {
    case 10000: return "MACINTOSH";
    case 437: return "CP437";
    case 850: return "CP850";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

// One converter per code page and thread, opened on first use.
class TConverters {
public:
  ~TConverters() {
    for (auto& [cp, cd] : open_)
      if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
  }
  iconv_t Get(int codePage) {
    auto it = open_.find(codePage);
    if (it != open_.end())
      return it->second;
    const char* name = IconvName(codePage);
    iconv_t cd = name ? iconv_open("UTF-16LE", name) : reinterpret_cast<iconv_t>(-1);
    // A failed open is stored as well, so an unsupported code page is not tried again for each run
    // of text.
    open_.emplace(codePage, cd);
    return cd;
  }

private:
  std::map<int, iconv_t> open_;
};

// One byte gives exactly one character here, so the string grows once and is filled in place.
void AppendCp1252(QString& out, const char* bytes, qsizetype n) {
  const qsizetype start = out.size();
  out.resize(start + n);
  QChar* dst = out.data() + start;
  for (qsizetype i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    dst[i] = QChar(static_cast<char16_t>(b < 0x80 ? b : cp1252::ToUnicode(b)));
  }
}

}  // namespace

void AppendDecoded(QString& out, const char* bytes, qsizetype n, int codePage) {
  if (codePage == 1252 || codePage <= 0) {
    AppendCp1252(out, bytes, n);
    return;
  }
  thread_local TConverters converters;
  iconv_t cd = converters.Get(codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    AppendCp1252(out, bytes, n);
    return;
  }
  // The converter is reused between calls, so a state left by the previous text is cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes);
  size_t inLeft = static_cast<size_t>(n);
  char16_t buffer[256];
  while (inLeft > 0) {
    char* dst = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof buffer;
    // E2BIG only means that the 256-unit buffer is full: its content is appended and the loop goes
    // on from where the input pointer stopped. After other errors the pointer still stands on the
    // offending byte, so the branch below must step over it or the loop would never end.
    const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    out.append(reinterpret_cast<const QChar*>(buffer), (sizeof buffer - outLeft) / 2);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // a byte the code page does not define, or a cut-off double-byte character
      out += u'?';
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace rtf::detail
