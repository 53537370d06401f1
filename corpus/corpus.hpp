// The test texts and patterns: one contiguous, read-only block on a 4096-byte boundary, laid out
// so that sources start at chosen distances from a 16-byte boundary, traps ("X67890") lie right
// behind several terminators, and the timed patterns lie after Mainstr, where the skip-table
// search stops on them. The block ends on a 16-byte boundary, so the aligned 16 bytes around
// any terminator in it lie inside it.
#pragma once

#include <cstdint>

constexpr std::int32_t CorpusSize = 0x11E0; // 4576 bytes

struct CorpusBlock {
    char bytes[CorpusSize];
};

alignas(4096) extern const CorpusBlock TestCorpus;

// The empty source text, outside the block: 16 zero bytes on a 16-byte boundary.
alignas(16) extern char fbuffer[16];

// Where each item starts in the block.
namespace CorpusOffset {
constexpr std::int32_t SmPat1 = 0x0000;
constexpr std::int32_t SmPat2 = 0x0002;
constexpr std::int32_t SmPat3 = 0x0005;
constexpr std::int32_t SmPat4 = 0x0009;
constexpr std::int32_t SmPat5 = 0x000E;
constexpr std::int32_t SmPat6 = 0x0014;
constexpr std::int32_t SmPat7 = 0x001B;
constexpr std::int32_t SzTest1 = 0x003E;
constexpr std::int32_t SzMatch1 = 0x006E;
constexpr std::int32_t FindInWinInc = 0x0079;
constexpr std::int32_t SmSrcA = 0x0090;
constexpr std::int32_t SmSrcUE = 0x00D7;
constexpr std::int32_t SmSrcU = 0x00F1;
constexpr std::int32_t SmSrcU2 = 0x0142;
constexpr std::int32_t SmSrcU3 = 0x0183;
constexpr std::int32_t SmSrcU15 = 0x01CF;
constexpr std::int32_t BigSrcA = 0x0210;
constexpr std::int32_t BigSrcU = 0x04A7;
constexpr std::int32_t Mainstr = 0x0747;
constexpr std::int32_t TestSubE = 0x116C;
constexpr std::int32_t TestSubD = 0x1179;
constexpr std::int32_t TestSubX = 0x117F;
constexpr std::int32_t TestSubEx = 0x1187;
constexpr std::int32_t TestSubDx = 0x1190;
constexpr std::int32_t TestSubXx = 0x1199;
} // namespace CorpusOffset

inline constexpr const char* SmPat1 = TestCorpus.bytes + CorpusOffset::SmPat1;
inline constexpr const char* SmPat2 = TestCorpus.bytes + CorpusOffset::SmPat2;
inline constexpr const char* SmPat3 = TestCorpus.bytes + CorpusOffset::SmPat3;
inline constexpr const char* SmPat4 = TestCorpus.bytes + CorpusOffset::SmPat4;
inline constexpr const char* SmPat5 = TestCorpus.bytes + CorpusOffset::SmPat5;
inline constexpr const char* SmPat6 = TestCorpus.bytes + CorpusOffset::SmPat6;
inline constexpr const char* SmPat7 = TestCorpus.bytes + CorpusOffset::SmPat7;
inline constexpr const char* SzTest1 = TestCorpus.bytes + CorpusOffset::SzTest1;
inline constexpr const char* SzMatch1 = TestCorpus.bytes + CorpusOffset::SzMatch1;
inline constexpr const char* FindInWinInc = TestCorpus.bytes + CorpusOffset::FindInWinInc;
inline constexpr const char* SmSrcA = TestCorpus.bytes + CorpusOffset::SmSrcA;
inline constexpr const char* SmSrcUE = TestCorpus.bytes + CorpusOffset::SmSrcUE;
inline constexpr const char* SmSrcU = TestCorpus.bytes + CorpusOffset::SmSrcU;
inline constexpr const char* SmSrcU2 = TestCorpus.bytes + CorpusOffset::SmSrcU2;
inline constexpr const char* SmSrcU3 = TestCorpus.bytes + CorpusOffset::SmSrcU3;
inline constexpr const char* SmSrcU15 = TestCorpus.bytes + CorpusOffset::SmSrcU15;
inline constexpr const char* BigSrcA = TestCorpus.bytes + CorpusOffset::BigSrcA;
inline constexpr const char* BigSrcU = TestCorpus.bytes + CorpusOffset::BigSrcU;
inline constexpr const char* Mainstr = TestCorpus.bytes + CorpusOffset::Mainstr;
inline constexpr const char* TestSubE = TestCorpus.bytes + CorpusOffset::TestSubE;
inline constexpr const char* TestSubD = TestCorpus.bytes + CorpusOffset::TestSubD;
inline constexpr const char* TestSubX = TestCorpus.bytes + CorpusOffset::TestSubX;
inline constexpr const char* TestSubEx = TestCorpus.bytes + CorpusOffset::TestSubEx;
inline constexpr const char* TestSubDx = TestCorpus.bytes + CorpusOffset::TestSubDx;
inline constexpr const char* TestSubXx = TestCorpus.bytes + CorpusOffset::TestSubXx;
