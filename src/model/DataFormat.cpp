/*
 * Turns records into separator-based byte lines, takes such lines apart again, and reads and
 * writes whole files. On the way out, a small line builder appends a number and its fields to a
 * string, which may be the buffer of a record writer; the writer sends it to a temporary file
 * beside the target. The target changes only at the final rename, so the order is write, finish,
 * commit, and a failure before that leaves the old file alone. File errors are thrown as
 * TModelError with the system's reason.
 */
#include "DataFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ModelError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jexdata {

// A field is found only by the separator after it: with 5 FF Plan the first call gives 5, the
// second gives nothing and leaves Plan in line for the caller. The result points into the caller's
// bytes, which must outlive it.
std::string_view NextField(std::string_view& line) {
  const std::size_t sep = line.find(FieldSep);
  if (sep == std::string_view::npos) return {};
  std::string_view field = line.substr(0, sep);
  line.remove_prefix(sep + 1);
  return field;
}

std::string EncodeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r') out.push_back(LineBreak);
    else if (c != '\n') out.push_back(c);
  }
  return out;
}

std::string DecodeText(std::string_view text) {
  std::string out;
  // Each break grows from one byte to two, so this is the exact final size: a 0xFE b takes 3 bytes
  // and becomes 4.
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), LineBreak)));
  while (!text.empty()) {
    const std::size_t brk = text.find(LineBreak);
    out.append(text.substr(0, brk));
    if (brk == std::string_view::npos) break;
    out += "\r\n";
    text.remove_prefix(brk + 1);
  }
  return out;
}

std::string NextOldTextLine(std::string_view& line) {
  const std::size_t brk = line.find(LineBreak);
  std::string out(line.substr(0, brk));
  // Added even when no break was found or line was empty, so the caller must decide when to stop.
  out += "\r\n";
  line.remove_prefix(brk == std::string_view::npos ? line.size() : brk + 1);
  return out;
}

std::string CleanField(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == FieldSep || c == LineBreak || c == '\r' || c == '\n') c = ' ';
  return out;
}

namespace {

// A multi-line text: its line breaks are kept (as 0xFE); separator bytes of its own would split
// the record, so they become blanks.
// Where the next CR, LF, 0xFE or 0xFF is, or npos. find_first_of looks each byte up in the set
// with a call of its own, which made it most of the cost of writing note texts.
std::size_t FindSpecial(std::string_view text) {
  const char* s = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i fe = _mm_set1_epi8(static_cast<char>(0xFE)), ff = _mm_set1_epi8(static_cast<char>(0xFF));
  // Bit k of the mask belongs to byte k, so the lowest set bit is the first hit. With a CR at
  // offset 5 and an LF at 6 the mask is 0x60 and the result is i + 5.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, fe), _mm_cmpeq_epi8(v, ff)));
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  // Tests the last 0 to 15 bytes, or the whole text without SSE2. In a 20-byte text it starts at
  // 16.
  for (; i < n; ++i) {
    const char c = s[i];
    if (c == '\r' || c == '\n' || c == LineBreak || c == FieldSep) return i;
  }
  return std::string_view::npos;
}

void AppendText(std::string& out, std::string_view text) {
  // Runs of ordinary bytes are copied whole; texts are long and rarely hold special bytes.
  while (!text.empty()) {
    const std::size_t special = FindSpecial(text);
    out.append(text.substr(0, special));
    if (special == std::string_view::npos) break;
    const char c = text[special];
    if (c == '\r') out.push_back(LineBreak);
    else if (c != '\n') out.push_back(' ');
    text.remove_prefix(special + 1);
  }
}

void AppendPlain(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  for (std::size_t i = start; i < out.size(); ++i) {
    const char c = out[i];
    if (c == FieldSep || c == LineBreak || c == '\r' || c == '\n') out[i] = ' ';
  }
}

void AppendInt(std::string& out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// Builds one record line. The number goes in without a separator and each later field puts one in
// front of itself, so number 7 with fields a and 3 gives 7 FF a FF 3 CR LF. End must come last.
struct TLine {
  std::string& Out;
  explicit TLine(std::string& out, int number) : Out(out) { AppendInt(Out, number); }
  TLine& Int(long long v) { Out.push_back(FieldSep); AppendInt(Out, v); return *this; }
  // A value with the top bit set is written as a negative number: 0xFF000005 becomes -16777211.
  TLine& Color(TColor v) { return Int(static_cast<std::int32_t>(v)); }
  TLine& Plain(std::string_view s) { Out.push_back(FieldSep); AppendPlain(Out, s); return *this; }
  TLine& Text(std::string_view s) { Out.push_back(FieldSep); AppendText(Out, s); return *this; }
  void End() { Out += "\r\n"; }
};

}  // namespace

void AppendNoteLine(std::string& out, int number, const TNote& n, int aggSheetNumber) {
  TLine(out, number)
      .Plain(n.Caption).Plain(n.PictureFile).Plain(n.LogoFile)
      .Int(n.NoteKind).Int(n.Width).Int(n.Height).Color(n.Color).Int(n.Aux1).Int(n.LogoPos)
      .Int(n.Aux2).Int(n.Aux3).Text(n.Text).Int(aggSheetNumber)
      .End();
}

void AppendSheetLine(std::string& out, int number, const TSheet& s) {
  TLine line(out, number);
  line.Plain(s.Caption).Color(s.Color).Int(s.Width).Int(s.Height).Int(s.Zoom).Int(s.Aux1).Int(s.Aux2)
      .Text(s.Description);
  // Adds an empty last field, so that the description has a separator after it, as NextField
  // needs.
  out.push_back(FieldSep);
  line.End();
}

void AppendRelationLine(std::string& out, int number, const TRelation& r) {
  TLine(out, number).Plain(r.Caption).Int(r.Aux).End();
}

void AppendPositionLine(std::string& out, int number, int noteNumber, int sheetNumber, int x, int y) {
  TLine(out, number).Int(noteNumber).Int(sheetNumber).Int(x).Int(y).End();
}

void AppendAttachmentLine(std::string& out, int number, int noteNumber, const TAttachment& a) {
  TLine(out, number).Int(noteNumber).Plain(a.Caption).Plain(a.Location).Text(a.Description)
      .Int(a.LocationKind).End();
}

void AppendLinkLine(std::string& out, int number, int sheetNumber, int fromNumber, int toNumber,
                    int relationNumber, const TLink& l) {
  TLine(out, number)
      .Int(sheetNumber).Int(fromNumber).Int(toNumber).Int(relationNumber)
      .Int(l.Ctrl1X).Int(l.Ctrl1Y).Int(l.Ctrl2X).Int(l.Ctrl2Y).Int(l.ArrowKind).Int(l.LineWidth)
      .Color(l.LineColor).Int(l.LineStyle).Int(l.Aux)
      .End();
}

// ---------------------------------------------------------------- files

namespace {

[[noreturn]] void FileError(const std::string& what, const std::string& fileName, int err) {
  throw TModelError(what + " \"" + fileName + "\": " + std::strerror(err));
}

}  // namespace

std::string ReadFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FileError("Cannot open file", fileName, errno);
  std::string data;
  struct stat st {};
  // Opening a directory for reading succeeds, so it is caught here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    FileError("Cannot read file", fileName, EISDIR);
  }
  // Only a hint that saves reallocations; the loop reads to the end whatever size was reported.
  if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      FileError("Cannot read file", fileName, err);
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

TFileBytes::TFileBytes(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) FileError("Cannot open file", fileName, errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // A mapping of length zero is an error, hence the size test above. The mapping outlives the
    // descriptor.
    void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      FMap = map;
      FSize = static_cast<std::size_t>(st.st_size);
      ::close(fd);
      return;
    }
  }
  ::close(fd);
  // Reached for empty or irregular files and failed mappings. FMap stays null, which makes Data()
  // return FCopy.
  FCopy = ReadFile(fileName);
}

TFileBytes::~TFileBytes() {
  if (FMap) ::munmap(FMap, FSize);
}

TRecordWriter::TRecordWriter(const std::string& fileName) : FFileName(fileName) {
  const std::string temp = fileName + std::string(TempSuffix);
  FFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (FFd < 0) FileError("Cannot create file", fileName, errno);
  // Flush runs once the size reaches 1048576; the extra quarter lets the record that crosses this
  // limit fit without reallocation if it is within 262144 bytes.
  FBuf.reserve(kChunk + (kChunk >> 2));
}

TRecordWriter::~TRecordWriter() {
  if (FFd >= 0) {
    ::close(FFd);
    DiscardTempFile(FFileName);
  }
}

void TRecordWriter::Fail(int err) {
  ::close(FFd);
  // Reset before the throw, so that the destructor does not close the descriptor again.
  FFd = -1;
  DiscardTempFile(FFileName);
  FileError("Cannot write file", FFileName, err);
}

void TRecordWriter::Flush() {
  const char* p = FBuf.data();
  std::size_t left = FBuf.size();
  while (left > 0) {
    const ssize_t n = ::write(FFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  FBuf.clear();
}

void TRecordWriter::Finish() {
  // In memory mode the text stays in FBuf for Take. A second call also ends here.
  if (FFd < 0) return;
  Flush();
  const int fd = FFd;
  FFd = -1;
  // Closing can report a delayed write error, so a failure here counts as a failed write.
  if (::close(fd) != 0) {
    const int err = errno;
    DiscardTempFile(FFileName);
    FileError("Cannot write file", FFileName, err);
  }
}

void WriteTempFile(const std::string& fileName, std::string_view data) {
  TRecordWriter writer(fileName);
  writer.Out().assign(data);
  writer.Finish();
}

void CommitTempFile(const std::string& fileName) {
  const std::string temp = fileName + std::string(TempSuffix);
  // The rename replaces the target in one step. The temporary file must be finished by then, since
  // later writes would land in the live file.
  if (::rename(temp.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    FileError("Cannot replace file", fileName, err);
  }
}

void DiscardTempFile(const std::string& fileName) {
  const std::string temp = fileName + std::string(TempSuffix);
  ::unlink(temp.c_str());
}

void WriteFileReplacing(const std::string& fileName, std::string_view data) {
  WriteTempFile(fileName, data);
  CommitTempFile(fileName);
}

}  // namespace jexdata
