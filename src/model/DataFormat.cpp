/*
 * Turns records into the lines of the data files, turns fields back into UTF-8 text, and reads and
 * writes the files themselves. A line is a number followed by fields, each after a 0xFF byte; 0xFE
 * stands for a line break inside a text, so neither byte may come from the text itself. The line
 * functions only append to a string, while TRecordWriter carries bytes to a temporary file. That
 * file must be finished before CommitTempFile renames it over the real one.
 */
#include "DataFormat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1252.h"
#include "ModelError.h"
#include "Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jexdata {

// A field counts only when a separator follows it. Without one the result is empty and line stays
// as it was, so the last field of a line is what remains in line after the earlier calls. An empty
// result alone does not tell an empty field from a missing separator.
std::string_view NextField(std::string_view& line) {
  const std::size_t sep = line.find(FieldSep);
  if (sep == std::string_view::npos) return {};
  std::string_view field = line.substr(0, sep);
  line.remove_prefix(sep + 1);
  return field;
}

// The CR carries the line break and its LF adds nothing: "a\r\nb" becomes a, 0xFE, b.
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
  // Each break grows from one byte to two, so one extra byte per break makes the reservation
  // exact.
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

// Cuts the text up to the next break off line and ends it with CR LF, even when no break was left.
// In that case line becomes empty, which lets a caller loop until nothing remains.
std::string NextOldTextLine(std::string_view& line) {
  const std::size_t brk = line.find(LineBreak);
  std::string out(line.substr(0, brk));
  out += "\r\n";
  line.remove_prefix(brk == std::string_view::npos ? line.size() : brk + 1);
  return out;
}

// Replaces byte for byte, so the length stays the same and CR LF becomes two blanks.
std::string CleanField(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == FieldSep || c == LineBreak || c == '\r' || c == '\n') c = ' ';
  return out;
}

// ---------------------------------------------------------------- encodings

TTextEncoding DetectEncoding(std::string_view data) {
  // The separators 0xFE and 0xFF are no part of any character; every other byte beyond ASCII
  // must form UTF-8, and one at least must be there.
  bool other = false;
  // For pure ASCII the start is npos, the loop never runs and the answer is Cp1252, which reads
  // the same bytes alike. The bytes C3 A9 make the answer Utf8, while a lone E9 before a separator
  // ends the search with Cp1252.
  for (std::size_t i = utf8::FirstNonAscii(data); i < data.size();) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x80 || c == 0xFE || c == 0xFF) {
      ++i;
      continue;
    }
    if (utf8::Next(data, i) == utf8::Invalid) return TTextEncoding::Cp1252;
    other = true;
  }
  return other ? TTextEncoding::Utf8 : TTextEncoding::Cp1252;
}

bool FitsCp1252File(std::string_view s) {
  std::size_t i = utf8::FirstNonAscii(s);
  if (i == std::string_view::npos) return true;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t cp = utf8::Next(s, i);
    // Stricter than cp1252::Fits: U+00FE and U+00FF do have a byte in the code page, but in a file
    // those bytes are the separators. A text holding either one therefore does not fit.
    if (cp == utf8::Invalid || cp == 0xFE || cp == 0xFF || cp1252::FromUnicode(cp) < 0) return false;
  }
  return true;
}

namespace {

// Appends a Windows-1252 byte run as UTF-8; plain ASCII is copied whole.
void AppendFromCp1252(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t high = utf8::FirstNonAscii(bytes);
    out.append(bytes.substr(0, high));
    if (high == std::string_view::npos) break;
    utf8::Append(out, cp1252::ToUnicode(static_cast<unsigned char>(bytes[high])));
    bytes.remove_prefix(high + 1);
  }
}

}  // namespace

// The result is UTF-8. Every encoding other than Utf8, Detect included, is read as Windows-1252;
// ASCII is the same in both and needs no conversion.
std::string FieldText(std::string_view field, TTextEncoding enc) {
  if (enc == TTextEncoding::Utf8 || utf8::IsAscii(field)) return std::string(field);
  std::string out;
  out.reserve(field.size() + field.size() / 4);
  AppendFromCp1252(out, field);
  return out;
}

std::string FieldPath(std::string_view field, TTextEncoding enc) {
  // A path whose bytes already form UTF-8 is kept even in a Windows-1252 file. Converting C3 A9
  // there would make two characters out of one and name a different file.
  if (enc != TTextEncoding::Utf8 && utf8::IsValid(field)) return std::string(field);
  return FieldText(field, enc);
}

std::string DecodeText(std::string_view text, TTextEncoding enc) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // 0xFE and every byte of another character have the high bit set; runs of ASCII between them
  // (all of an RTF document) are copied whole.
  while (!text.empty()) {
    const std::size_t high = utf8::FirstNonAscii(text);
    out.append(text.substr(0, high));
    if (high == std::string_view::npos) break;
    const char c = text[high];
    // The break is tested before any conversion, or 0xFE would come out as the letter U+00FE. In
    // UTF-8 the high bytes pass one at a time, which leaves a character of several bytes intact.
    if (c == LineBreak) out += "\r\n";
    else if (enc == TTextEncoding::Utf8) out.push_back(c);
    else utf8::Append(out, cp1252::ToUnicode(static_cast<unsigned char>(c)));
    text.remove_prefix(high + 1);
  }
  return out;
}

// ---------------------------------------------------------------- writing

namespace {

// Where the next byte that a text cannot simply copy is, or npos: CR, LF, and 0xFE or 0xFF, which
// separate lines and fields; in Windows-1252 also every byte of a character beyond ASCII, which
// is converted. find_first_of looks each byte up in the set with a call of its own, which made it
// most of the cost of writing note texts.
template <bool AllHigh>
std::size_t FindSpecial(std::string_view text) {
  const char* s = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i fe = _mm_set1_epi8(static_cast<char>(0xFE)), ff = _mm_set1_epi8(static_cast<char>(0xFF));
  // Runs only while 16 whole bytes are left, so a load never reaches past the text. The plain loop
  // below takes the remainder, or the whole text where SSE2 is not available.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i lines = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    int mask;
    // movemask collects the top bit of each byte. A match sets all bits of its byte, and a byte
    // from 0x80 up has the top bit already, so or-ing in v itself finds all high bytes without a
    // comparison.
    if constexpr (AllHigh) mask = _mm_movemask_epi8(_mm_or_si128(lines, v));
    else mask = _mm_movemask_epi8(_mm_or_si128(lines, _mm_or_si128(_mm_cmpeq_epi8(v, fe), _mm_cmpeq_epi8(v, ff))));
    // The lowest set bit belongs to the earliest byte: with i = 16 and a mask of 8, the result is
    // 19.
    if (mask) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i) {
    const char c = s[i];
    if (c == '\r' || c == '\n') return i;
    if constexpr (AllHigh) {
      if (static_cast<unsigned char>(c) >= 0x80) return i;
    } else if (c == LineBreak || c == FieldSep) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Copies a text into a record. Multi-line texts keep their line breaks (CR as 0xFE, LF dropped),
// single-line ones get a blank for each; separator bytes of the text's own would split the record,
// so they become blanks. In Windows-1252 each character is converted to its byte ('?' when the
// code page has none). Runs of ordinary bytes are copied whole: texts are long and rarely hold
// special bytes.
template <bool MultiLine>
void AppendField(std::string& out, std::string_view text, TTextEncoding enc) {
  const bool cp = enc != TTextEncoding::Utf8;
  while (!text.empty()) {
    const std::size_t special = cp ? FindSpecial<true>(text) : FindSpecial<false>(text);
    out.append(text.substr(0, special));
    if (special == std::string_view::npos) break;
    const char c = text[special];
    std::size_t next = special + 1;
    if (c == '\r') {
      out.push_back(MultiLine ? LineBreak : ' ');
    } else if (c == '\n') {
      // In a multi-line text the LF is dropped because the CR before it has already written the
      // break.
      if (!MultiLine) out.push_back(' ');
    } else if (!cp) {
      out.push_back(' ');  // 0xFE or 0xFF: never part of a well-formed character
    } else {
      // Goes back to the first byte of the character, so that Next decodes all of it and moves
      // next behind it.
      next = special;
      const char32_t ch = utf8::Next(text, next);
      int b = ch == utf8::Invalid ? -1 : cp1252::FromUnicode(ch);
      // A stray 0xFE or 0xFF byte becomes a blank, other characters without a byte become '?'. The
      // line after catches the well-formed U+00FE and U+00FF, whose Windows-1252 bytes would be
      // taken for separators.
      if (b < 0) b = c == LineBreak || c == FieldSep ? ' ' : '?';
      out.push_back(b == 0xFE || b == 0xFF ? ' ' : static_cast<char>(b));
    }
    text.remove_prefix(next);
  }
}

void AppendInt(std::string& out, long long value) {
  // The longest value, the smallest 64-bit number, takes 20 characters with its sign, so to_chars
  // cannot run out of room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

// Builds one line directly in Out. The constructor writes the number, and each call puts a
// separator before its value and returns the object, so the order of the chained calls is the
// order of the fields in the file. No separator follows the last value.
struct TLine {
  std::string& Out;
  TTextEncoding Enc;
  explicit TLine(std::string& out, int number, TTextEncoding enc = TTextEncoding::Cp1252) : Out(out), Enc(enc) {
    AppendInt(Out, number);
  }
  TLine& Int(long long v) { Out.push_back(FieldSep); AppendInt(Out, v); return *this; }
  // Written as a signed 32-bit number, so a colour with its top bit set appears negative:
  // 0xFF000005 is written as -16777211.
  TLine& Color(TColor v) { return Int(static_cast<std::int32_t>(v)); }
  TLine& Plain(std::string_view s) { Out.push_back(FieldSep); AppendField<false>(Out, s, Enc); return *this; }
  TLine& Text(std::string_view s) { Out.push_back(FieldSep); AppendField<true>(Out, s, Enc); return *this; }
  void End() { Out += "\r\n"; }
};

}  // namespace

// Fields are known by position alone, so their order here is the file format. The sheet number
// comes after the thirteenth separator with none behind it, and is therefore not something
// NextField returns.
void AppendNoteLine(std::string& out, int number, const TNote& n, int aggSheetNumber, TTextEncoding enc) {
  TLine(out, number, enc)
      .Plain(n.Caption).Plain(n.PictureFile).Plain(n.LogoFile)
      .Int(n.NoteKind).Int(n.Width).Int(n.Height).Color(n.Color).Int(n.Aux1).Int(n.LogoPos)
      .Int(n.Aux2).Int(n.Aux3).Text(n.Text).Int(aggSheetNumber)
      .End();
}

void AppendSheetLine(std::string& out, int number, const TSheet& s, TTextEncoding enc) {
  TLine line(out, number, enc);
  line.Plain(s.Caption).Color(s.Color).Int(s.Width).Int(s.Height).Int(s.Zoom).Int(s.Aux1).Int(s.Aux2)
      .Text(s.Description);
  // Closes the description with a separator of its own, which NextField needs to return it. line
  // appends to this same string, so the byte lands right behind the text.
  out.push_back(FieldSep);
  line.End();
}

void AppendRelationLine(std::string& out, int number, const TRelation& r, TTextEncoding enc) {
  TLine(out, number, enc).Plain(r.Caption).Int(r.Aux).End();
}

// Holds numbers only, so the encoding makes no difference and is not asked for. The note and the
// sheet are named by the numbers the caller gives them.
void AppendPositionLine(std::string& out, int number, int noteNumber, int sheetNumber, int x, int y) {
  TLine(out, number).Int(noteNumber).Int(sheetNumber).Int(x).Int(y).End();
}

void AppendAttachmentLine(std::string& out, int number, int noteNumber, const TAttachment& a,
                          TTextEncoding enc) {
  TLine(out, number, enc).Int(noteNumber).Plain(a.Caption).Plain(a.Location).Text(a.Description)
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

[[noreturn]] void NotRegular(const std::string& what, const std::string& fileName, unsigned mode) {
  throw TModelError(what + " \"" + fileName + "\": it is " + FileKindName(mode) + ", not a regular file");
}

// Opens a file for reading without ever blocking (a named pipe without a writer would), and
// refuses anything but a regular file of a size the memory can hold.
int OpenForReading(const std::string& fileName, struct stat& st) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Kept before stat, which may overwrite errno; the message must tell why the open failed.
    const int err = errno;
    // A socket cannot be opened at all; say what it is.
    if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) NotRegular("Cannot read file", fileName, st.st_mode);
    FileError("Cannot open file", fileName, err);
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    FileError("Cannot read file", fileName, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    NotRegular("Cannot read file", fileName, st.st_mode);
  }
  if (static_cast<std::uint64_t>(st.st_size) > ReadLimit()) {
    ::close(fd);
    throw TModelError("Cannot read file \"" + fileName + "\": it is too large to load (" +
                      std::to_string(st.st_size) + " bytes)");
  }
  // Not blocking mattered only for the open, so ordinary reading is restored. If fcntl fails, the
  // flag simply stays set.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Takes over fd and closes it before returning or reporting a read error. The size in st only sets
// the reservation; reading goes on until read returns 0, so a file that has grown since is still
// read to its end.
std::string ReadOpened(int fd, const std::string& fileName, const struct stat& st) {
  std::string data;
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

// A rename changes the folder, so the folder must reach the disk for the new name to survive a
// power cut. Errors are ignored because the rename has already happened. "a.dat" syncs ".",
// "/a.dat" syncs "/".
void SyncFolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// These codes mean that the file or file system offers no sync at all, unlike EIO, which reports
// that data was lost.
bool CannotSync(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP; }

std::uint64_t ReadLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // Physical memory in bytes, or 4 GiB when the system does not tell. A lower address space limit
  // replaces it below: with 8 GiB of memory and a limit of 2 GiB the result is 2 GiB.
  std::uint64_t limit = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                                                  : std::uint64_t(1) << 32;
  struct rlimit rl {};
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
    limit = std::min<std::uint64_t>(limit, rl.rlim_cur);
  return limit;
}

const char* FileKindName(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a special file";
}

std::string ReadFile(const std::string& fileName) {
  struct stat st {};
  const int fd = OpenForReading(fileName, st);
  return ReadOpened(fd, fileName, st);
}

TFileBytes::TFileBytes(const std::string& fileName) {
  struct stat st {};
  const int fd = OpenForReading(fileName, st);
  // mmap refuses a length of zero, so an empty file is left without a mapping or a copy.
  if (st.st_size == 0) {
    ::close(fd);
    return;
  }
  // The mapping outlives the descriptor, which is closed right after it. Where mapping fails, the
  // same descriptor is read into FCopy instead.
  void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (map != MAP_FAILED) {
    FMap = map;
    FSize = static_cast<std::size_t>(st.st_size);
    ::close(fd);
    return;
  }
  FCopy = ReadOpened(fd, fileName, st);
}

TFileBytes::~TFileBytes() {
  // FMap is set only by a successful mapping, so the other two cases have nothing to unmap.
  if (FMap) ::munmap(FMap, FSize);
}

TRecordWriter::TRecordWriter(const std::string& fileName)
    : FFileName(fileName), FTempName(fileName + std::string(TempSuffix)) {
  // O_TRUNC takes over a temporary file left behind by an earlier run.
  Open(0666, O_TRUNC);
}

TRecordWriter::TRecordWriter(const std::string& fileName, const std::string& tempName, unsigned mode)
    : FFileName(fileName), FTempName(tempName) {
  // O_EXCL makes an existing file of that name an error instead of overwriting it. A new file asks
  // for 0666, which the umask then narrows.
  Open(mode == kNewFileMode ? 0666 : mode, O_EXCL | O_NOFOLLOW);
  // The mode exactly, whatever the umask says: the file takes the place of one that had it.
  if (mode != kNewFileMode && ::fchmod(FFd, static_cast<mode_t>(mode)) != 0) Fail(errno);
}

void TRecordWriter::Open(unsigned mode, int extraFlags) {
  FFd = ::open(FTempName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, static_cast<mode_t>(mode));
  if (FFd < 0) FileError("Cannot create file", FFileName, errno);
  FBuf.reserve(kChunk + (kChunk >> 2));
}

TRecordWriter::~TRecordWriter() {
  // A descriptor still open means that Finish did not complete, so the partial file is removed.
  // This also cleans up when an exception passes the writer.
  if (FFd >= 0) {
    ::close(FFd);
    ::unlink(FTempName.c_str());
  }
}

void TRecordWriter::Fail(int err) {
  ::close(FFd);
  // Keeps the destructor from closing the number again, which may by then belong to another file.
  FFd = -1;
  ::unlink(FTempName.c_str());
  FileError("Cannot write file", FFileName, err);
}

void TRecordWriter::Flush() {
  const char* p = FBuf.data();
  std::size_t left = FBuf.size();
  while (left > 0) {
    // write may take fewer bytes than asked for, so the loop continues behind those taken; an
    // interrupted call is repeated.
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
  // A second call does nothing. Finish leaves the file under its temporary name; renaming it is a
  // separate step.
  if (FFd < 0) return;
  Flush();
  // On the disk before it replaces anything: a crash after the rename must not find it empty.
  if (::fsync(FFd) != 0 && !CannotSync(errno)) Fail(errno);
  const int fd = FFd;
  // Cleared before the close because the descriptor must not be closed twice, even when close
  // fails. The destructor then does nothing, so the failure branch deletes the file itself.
  FFd = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(FTempName.c_str());
    FileError("Cannot write file", FFileName, err);
  }
}

// Uses the name with TempSuffix, which CommitTempFile and DiscardTempFile form again from the same
// fileName. An existing file called fileName is not touched.
void WriteTempFile(const std::string& fileName, std::string_view data) {
  TRecordWriter writer(fileName);
  writer.Out().assign(data);
  writer.Finish();
}

void CommitTempFile(const std::string& fileName) {
  const std::string temp = fileName + std::string(TempSuffix);
  // rename swaps the name in one step, so a reader finds either the old file or the complete new
  // one. When it fails, the old file stays and the temporary one is removed.
  if (::rename(temp.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    FileError("Cannot replace file", fileName, err);
  }
  SyncFolderOf(fileName);
}

// The result of unlink is ignored, so calling this without a temporary file does no harm.
void DiscardTempFile(const std::string& fileName) {
  const std::string temp = fileName + std::string(TempSuffix);
  ::unlink(temp.c_str());
}

void WriteFileReplacing(const std::string& fileName, std::string_view data) {
  // If this throws, the commit is never reached and the old file keeps its contents.
  WriteTempFile(fileName, data);
  CommitTempFile(fileName);
}

}  // namespace jexdata
