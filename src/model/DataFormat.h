#pragma once
// The byte-level rules of the data files: fields separated by 0xFF, lines ending in CR LF,
// multi-line texts kept on one line with 0xFE for each line break. The record writers are
// shared by the pools and by the export of search results, which renumbers on its own.
//
// The model holds its texts in UTF-8. A project whose texts all have a byte in Windows-1252 is
// written in that code page, as it always was; one holding any other character is written in
// UTF-8 throughout, and its header says so. 0xFE and 0xFF never occur in UTF-8, so the separators
// stay the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "Records.h"
#include "Utf8.h"

namespace jexdata {

inline constexpr char FieldSep = '\xFF';
inline constexpr char LineBreak = '\xFE';
inline constexpr std::string_view SheetMarker = "New0123456789";

// How a set of data files holds its texts.
enum class TTextEncoding {
  Cp1252,
  Utf8,
  // Nothing tells (a set of data files without a header, such as a backup): each file is read as
  // UTF-8 when it is well-formed UTF-8 and not plain ASCII, else as Windows-1252.
  Detect,
};
// The header's key for it: "[JEX]" "Encoding" = "UTF-8"; without the key the files are Windows-1252.
inline constexpr std::string_view EncodingSection = "JEX";
inline constexpr std::string_view EncodingKey = "Encoding";
inline constexpr std::string_view Utf8Name = "UTF-8";
// What Detect means for these bytes.
TTextEncoding DetectEncoding(std::string_view data);

// Whether a model text is written to a Windows-1252 file unchanged: every character has a byte in
// the code page, and none is 0xFE or 0xFF (small thorn and y with diaeresis), which separate fields and
// lines there.
bool FitsCp1252File(std::string_view text);
// The same, quick for the short ASCII texts most names are.
inline bool FitsCp1252FileShort(std::string_view text) { return utf8::IsAsciiShort(text) || FitsCp1252File(text); }

// A field read from a file as a model text (UTF-8).
std::string FieldText(std::string_view field, TTextEncoding enc);
// A file name field. Earlier versions wrote file names in the file system's own bytes (UTF-8)
// whatever the encoding of the other texts, so in a Windows-1252 file a name that is well-formed
// UTF-8 is taken as it is.
std::string FieldPath(std::string_view field, TTextEncoding enc);
// A multi-line text field: each 0xFE becomes CR LF, the rest as FieldText.
std::string DecodeText(std::string_view text, TTextEncoding enc);

// The text before the first 0xFF; the line loses it and the 0xFF. With no 0xFF in the line the
// result is empty and the line is unchanged.
std::string_view NextField(std::string_view& line);
// CR becomes 0xFE, LF is dropped.
std::string EncodeText(std::string_view text);
// 0xFE becomes CR LF.
std::string DecodeText(std::string_view text);
// The text before the first 0xFE plus CR LF; the line loses it and the 0xFE.
std::string NextOldTextLine(std::string_view& line);
// A single-line field as written: 0xFF, 0xFE, CR and LF would break the record, so each
// becomes a blank.
std::string CleanField(std::string_view text);

// Each appends one complete line (with CR LF) in the current generation's layout, its texts in
// enc (Cp1252 or Utf8). In Windows-1252 a character the code page lacks becomes '?': callers
// choose Utf8 for records that do not fit.
void AppendNoteLine(std::string& out, int number, const TNote& note, int aggSheetNumber, TTextEncoding enc);
void AppendSheetLine(std::string& out, int number, const TSheet& sheet, TTextEncoding enc);
void AppendRelationLine(std::string& out, int number, const TRelation& relation, TTextEncoding enc);
void AppendPositionLine(std::string& out, int number, int noteNumber, int sheetNumber, int x, int y);
void AppendAttachmentLine(std::string& out, int number, int noteNumber, const TAttachment& attachment,
                          TTextEncoding enc);
void AppendLinkLine(std::string& out, int number, int sheetNumber, int fromNumber, int toNumber,
                    int relationNumber, const TLink& link);

// Collects the lines of one data file: in memory, or streamed in chunks to a temporary file
// so that a large file never needs one large buffer.
class TRecordWriter {
public:
  TRecordWriter() = default;
  // Writes to fileName + TempSuffix; throws TModelError when it cannot be created.
  explicit TRecordWriter(const std::string& fileName);
  // Writes to tempName, which must not exist yet, with the permission bits `mode` exactly (or,
  // with kNewFileMode, those of a new file under the umask); errors name fileName.
  TRecordWriter(const std::string& fileName, const std::string& tempName, unsigned mode);
  static constexpr unsigned kNewFileMode = 0x10000;
  // A temporary file that was not finished is removed.
  ~TRecordWriter();
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;

  std::string& Out() { return FBuf; }
  // Call after each record: passes a full chunk on to the file.
  void EndRecord() {
    if (FFd >= 0 && FBuf.size() >= kChunk) Flush();
  }
  // Writes what is left, flushes the file to the disk and closes it; throws TModelError on any
  // failure (the temporary file is removed again).
  void Finish();
  std::string Take() { return std::move(FBuf); }

private:
  static constexpr std::size_t kChunk = 1 << 20;
  void Open(unsigned mode, int extraFlags);
  void Flush();
  [[noreturn]] void Fail(int err);
  std::string FBuf;
  std::string FFileName;
  std::string FTempName;
  int FFd = -1;
};

// A whole file's bytes for reading: mapped when it is a regular file, else read into memory.
// Throws TModelError when the file cannot be opened or read, is not a regular file (a named pipe
// would block the reading, a device never end) or is larger than the memory could hold.
class TFileBytes {
public:
  explicit TFileBytes(const std::string& fileName);
  ~TFileBytes();
  TFileBytes(const TFileBytes&) = delete;
  TFileBytes& operator=(const TFileBytes&) = delete;
  std::string_view Data() const { return FMap ? std::string_view(static_cast<const char*>(FMap), FSize) : FCopy; }

private:
  void* FMap = nullptr;
  std::size_t FSize = 0;
  std::string FCopy;
};

// The largest file the readers take: the machine's memory, or less when the process may use less.
std::uint64_t ReadLimit();
// fsync failed with err only because the file system cannot flush (it is not an I/O error).
bool CannotSync(int err);
// "a folder", "a named pipe", ... for a file mode that is not a regular file's.
const char* FileKindName(unsigned mode);

// Whole-file input and output. ReadFile throws TModelError when the file cannot be read, and
// refuses what TFileBytes refuses.
std::string ReadFile(const std::string& fileName);
// Writes data to fileName + TempSuffix and flushes it; throws TModelError on any failure (the
// temporary file is removed again).
void WriteTempFile(const std::string& fileName, std::string_view data);
// Moves the temporary file over fileName; throws TModelError on failure.
void CommitTempFile(const std::string& fileName);
void DiscardTempFile(const std::string& fileName);
// Writes a file so that it is either completely replaced or left as it was.
void WriteFileReplacing(const std::string& fileName, std::string_view data);
inline constexpr std::string_view TempSuffix = ".jexnew";

}  // namespace jexdata
