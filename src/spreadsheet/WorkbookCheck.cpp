/*
 * Reads a finished workbook back into memory and checks it as a ZIP archive. From the end record
 * it walks the central directory, unpacks each entry and compares its size and checksum with those
 * recorded. XML parts must also end with their root's end tag, and the cells in the worksheets
 * must add up to the number the caller wrote. The first fault found is returned as text; an empty
 * string means none was found.
 */
#include "WorkbookCheck.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>

namespace spreadsheet {

namespace {

// Little-endian, as ZIP stores its numbers: bytes 34 12 give 0x1234. The casts keep bytes above
// 0x7F from being sign-extended. The caller makes sure that the bytes lie inside d.
std::uint32_t Get16(const std::string& d, std::size_t at) {
  return static_cast<unsigned char>(d[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8;
}

std::uint32_t Get32(const std::string& d, std::size_t at) { return Get16(d, at) | Get16(d, at + 2) << 16; }

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The entry's bytes, or a fault.
std::string Inflate(const std::string& data, std::size_t at, std::size_t packed, std::size_t size, int method,
                    std::string& out) {
  out.clear();
  if (method == 0) {
    if (packed != size)
      return "its sizes disagree";
    out.assign(data, at, size);
    return {};
  }
  if (method != 8)
    return "it is packed in an unknown way";
  // One byte of room more than the recorded size: a part longer than recorded shows as such.
  out.resize(size + 1);
  z_stream z{};
  // Negative window bits select raw deflate data; ZIP entries have no zlib header.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
    return "it cannot be unpacked";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
  z.avail_in = static_cast<uInt>(packed);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(size + 1);
  // One call has to finish the stream, since all the input and output room is given at once. A
  // part that needs more room does not reach Z_STREAM_END or ends with got above size.
  const int rc = inflate(&z, Z_FINISH);
  const std::size_t got = z.total_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || got != size)
    return "it is cut short";
  out.resize(size);
  return {};
}

// Whether the XML text ends with the end tag of its root element.
bool EndsWithItsRoot(const std::string& xml) {
  // Steps over the XML declaration, comments and a doctype to the first real element.
  std::size_t open = xml.find('<');
  while (open != std::string::npos && open + 1 < xml.size() && (xml[open + 1] == '?' || xml[open + 1] == '!'))
    open = xml.find('<', open + 1);
  if (open == std::string::npos)
    return false;
  const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", open + 1);
  const std::size_t last = xml.find_last_not_of(" \t\r\n");
  if (nameEnd == std::string::npos || last == std::string::npos || xml[last] != '>')
    return false;
  // A root opened as "<worksheet xmlns=...>" needs "</worksheet>" as the last text, apart from
  // white space. A root closed in its own tag, as "<a/>", does not pass.
  const std::string end = "</" + xml.substr(open + 1, nameEnd - open - 1) + ">";
  return last + 1 >= end.size() && xml.compare(last + 1 - end.size(), end.size(), end) == 0;
}

// Texts never hold a bare '<', so every "<c " or "<c>" opens a cell.
std::size_t CellCount(const std::string& xml) {
  std::size_t n = 0;
  // The character after "<c" tells a cell from longer names: "<c r=" counts, "<cols>" does not.
  for (std::size_t c = xml.find("<c"); c != std::string::npos; c = xml.find("<c", c + 2))
    if (c + 2 < xml.size() && (xml[c + 2] == ' ' || xml[c + 2] == '>'))
      ++n;
  return n;
}

} // namespace

std::string WorkbookFault(const std::string& fileName, std::size_t cells) {
  std::string d;
  if (std::FILE* in = std::fopen(fileName.c_str(), "rb")) {
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      d.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
      return "it cannot be read back";
  } else {
    return std::string("it cannot be read back: ") + std::strerror(errno);
  }
  // The end record, after at most a comment of 64 KB.
  constexpr std::size_t EndSize = 22;
  if (d.size() < EndSize)
    return "it is cut short";
  std::size_t end = std::string::npos;
  // Searches backwards from the last place the record fits: in a file of 1000 bytes the first
  // offset tried is 978. The size test comes first because the subtraction would wrap on a shorter
  // file.
  for (std::size_t at = d.size() - EndSize + 1; at-- > 0 && d.size() - at <= EndSize + 0xFFFF;)
    if (Get32(d, at) == 0x06054b50) {
      end = at;
      break;
    }
  if (end == std::string::npos)
    return "it is cut short (no end record)";
  const std::size_t entries = Get16(d, end + 10);
  const std::size_t dirSize = Get32(d, end + 12);
  std::size_t at = Get32(d, end + 16);
  // The directory must lie before the end record.
  if (at + dirSize > end)
    return "its directory is damaged";
  std::size_t found = 0;
  bool sawSheet = false;
  std::string bytes;
  for (std::size_t i = 0; i < entries; ++i) {
    if (at + 46 > end || Get32(d, at) != 0x02014b50)
      return "its directory is damaged";
    const int method = static_cast<int>(Get16(d, at + 10));
    const std::uint32_t crc = Get32(d, at + 16);
    const std::size_t packed = Get32(d, at + 20);
    const std::size_t size = Get32(d, at + 24);
    const std::size_t nameLength = Get16(d, at + 28);
    // A directory record is 46 fixed bytes, then name, extra field and comment. For
    // "xl/worksheets/sheet1.xml" with neither of the last two, the next record starts 70 bytes on.
    const std::size_t next = at + 46 + nameLength + Get16(d, at + 30) + Get16(d, at + 32);
    const std::size_t local = Get32(d, at + 42);
    if (next > end)
      return "its directory is damaged";
    const std::string name = d.substr(at + 46, nameLength);
    at = next;
    if (local + 30 > d.size() || Get32(d, local) != 0x04034b50)
      return name + " is missing";
    // The name and extra lengths are read again from the local header, because its extra field may
    // differ in length from the directory's.
    const std::size_t data = local + 30 + Get16(d, local + 26) + Get16(d, local + 28);
    if (data + packed > d.size())
      return name + " is cut short";
    if (const std::string fault = Inflate(d, data, packed, size, method, bytes); !fault.empty())
      return name + ": " + fault;
    // The checksum covers the unpacked bytes, so it can only be compared after Inflate.
    if (crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()) != crc)
      return name + " is damaged";
    if (!EndsWith(name, ".xml") && !EndsWith(name, ".rels"))
      continue;
    // A scratch file cut short leaves a part without its end, or a worksheet whose rows stop
    // early and whose end was written after them: its cells are counted.
    if (!EndsWithItsRoot(bytes))
      return name + " is cut short";
    if (name.rfind("xl/worksheets/", 0) != 0)
      continue;
    sawSheet = true;
    found += CellCount(bytes);
  }
  if (!sawSheet)
    return "it holds no worksheet";
  // Catches lost rows in a worksheet that is still well closed. The count must match exactly, so
  // the caller has to count just the cells it really wrote, not the empty ones it skipped.
  if (found != cells)
    return "its worksheets hold " + std::to_string(found) + " of the " + std::to_string(cells) + " cells written";
  return {};
}

} // namespace spreadsheet
