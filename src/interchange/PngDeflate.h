#pragma once
// Deflate made for a PNG's rows under the "up" filter. A picture of a sheet is mostly flat colour:
// filtered, almost every byte is a zero, in long runs, with short stretches of other bytes around
// lines, text and box edges. The rows are compared with the rows above a few pixels at a time,
// runs of zeros become matches at distance 1 without ever being written out, and each block gets
// a Huffman code made for its own bytes. Several times faster than a general deflater at its
// fastest, for a file of about the same size.
#include <cstddef>
#include <cstdint>
#include <vector>

// Lengths of the prefix code with the least total size for symbols of the given frequencies,
// none longer than maxLength: 0 for the symbols not used, 1..maxLength for the others, forming a
// complete code. With fewer than two symbols used, symbols 0 and 1 stand in for the missing ones
// (decoders refuse codes with a single symbol). count must be at least 2 and at most
// 2^maxLength.
void LimitedCodeLengths(const std::uint32_t* frequencies, int count, int maxLength, std::uint8_t* lengths);

// One piece of a zlib stream: raw deflate data ending on a byte boundary, with the Adler-32
// checksum and count of the bytes it stands for, to be joined with the pieces before and after it.
struct TDeflatePiece {
  std::vector<unsigned char> Data;
  std::uint32_t Adler = 1;
  std::size_t Length = 0; // filtered bytes
};

// Filters and deflates rows of pixels (0xffRRGGBB, as QImage::Format_RGB32 holds them) into one
// piece at a time, each row written as its "up" filter byte and three bytes a pixel.
class TPngRowDeflater {
public:
  // A block is written whenever blockSymbols symbols might not hold the next row (at least
  // room for two rows is kept whatever blockSymbols says).
  explicit TPngRowDeflater(int width, std::size_t blockSymbols = std::size_t{1} << 20);
  TPngRowDeflater(const TPngRowDeflater&) = delete;
  TPngRowDeflater& operator=(const TPngRowDeflater&) = delete;

  // Starts a piece, emptying it.
  void Start(TDeflatePiece& piece);
  // One row, and the row above it (nullptr for the picture's first row: its bytes go as they are).
  void Row(const std::uint32_t* pixels, const std::uint32_t* above);
  // Ends the piece: on a byte boundary for the next one to follow, or with the stream's final block.
  void End(bool last);

private:
  void FlushRun();
  void Block(bool final);

  std::size_t FWidth;
  std::vector<std::uint32_t> FZeroRow; // above the first row
  // The block's symbols: literal bytes 0..255, and matches at distance 1 as 256 + length - 3.
  std::vector<std::uint16_t> FTokens;
  std::size_t FTokenCount = 0;
  std::uint32_t FCounts[512] = {};
  std::size_t FRun = 0; // zero bytes not yet turned into symbols
  std::uint64_t FSum1 = 1, FSum2 = 0;
  TDeflatePiece* FPiece = nullptr;
  std::uint64_t FBits = 0; // waiting to be written, FBitCount of them
  unsigned FBitCount = 0;
};
