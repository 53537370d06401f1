// The corpus block, built at compile time. The builder appends the items in order and checks
// that each lands at its offset; a wrong length anywhere stops the build.
#include "corpus/corpus.hpp"

namespace {

struct CorpusBuilder {
    CorpusBlock block{};
    std::int32_t at = 0;

    // A failed check throws during constant evaluation, which does not compile.
    constexpr void Expect(std::int32_t offset) const {
        if (at != offset) throw "corpus item out of place";
    }
    constexpr void Byte(char value) {
        if (at >= CorpusSize) throw "corpus overflows its block";
        block.bytes[at++] = value;
    }
    constexpr void Append(const char* text, int times = 1) {
        for (int t = 0; t < times; ++t)
            for (const char* c = text; *c != 0; ++c)
                Byte(*c);
    }
    // A text at `offset`, with its terminator.
    constexpr void Text(std::int32_t offset, const char* text) {
        Expect(offset);
        Append(text);
        Byte(0);
    }
    // Bytes counting up from 0x01; a run of k bytes from a 16-byte boundary places the next
    // item k bytes past it.
    constexpr void Filler(std::int32_t offset, int count) {
        Expect(offset);
        for (int i = 1; i <= count; ++i)
            Byte(static_cast<char>(i));
    }
    // A zero run of `count` bytes at `offset`, the first of them the terminator just written.
    constexpr void Zeros(std::int32_t offset, int count) {
        if (at - 1 != offset || block.bytes[at - 1] != 0) throw "zero run out of place";
        for (int i = 1; i < count; ++i)
            Byte(0);
    }
};

constexpr const char* SmSrcUxText = "123456789012a4X6789?12345b78901234X6789c1234567890";

constexpr const char* Sentence =
    "The time has come the walrus said to speak of many things, of birds + bugs + ceiling wax, "
    "of cabbages and kings. And if the sea is boiling hot and whether pigs have wongs ";

constexpr const char* Tail = "... of bugs and ceiling waX, of cabbages. And if the sea is "
                             "boiling hot and whether pigs have wings and fly like elephants in "
                             "the sky...";

constexpr CorpusBlock BuildCorpus() {
    namespace at = CorpusOffset;
    CorpusBuilder b;
    b.Text(at::SmPat1, "X");
    b.Text(at::SmPat2, "X6");
    b.Text(at::SmPat3, "X67");
    b.Text(at::SmPat4, "X678");
    b.Text(at::SmPat5, "X6789");
    b.Text(at::SmPat6, "X67890");
    b.Text(at::SmPat7, "X678901");
    b.Text(0x0023, "X6789012");
    b.Text(0x002C, "X67890123");
    b.Filler(0x0036, 8);
    b.Text(at::SzTest1, "Short test with match string at end: Here it is");
    b.Text(at::SzMatch1, "Here it is");
    b.Text(at::FindInWinInc, "Duplicate inc");
    b.Zeros(0x0086, 10);

    b.Text(at::SmSrcA, "12345678901234x6789?12345678901234x678901234");
    b.Text(0x00BD, "X67890");
    b.Zeros(0x00C3, 13);

    b.Filler(0x00D0, 7);
    b.Text(at::SmSrcUE, "123456789012a4X6789");
    b.Zeros(0x00EA, 6);

    b.Filler(0x00F0, 1);
    b.Text(at::SmSrcU, "123456789012a4X67890?2345b78901234X67890c234567890X67890x2X6789012345");
    b.Text(0x0137, "X67890");
    b.Zeros(0x013D, 3);

    b.Filler(0x0140, 2);
    b.Text(at::SmSrcU2, SmSrcUxText);
    b.Text(0x0175, "X67890");
    b.Zeros(0x017B, 5);

    b.Filler(0x0180, 3);
    b.Text(at::SmSrcU3, SmSrcUxText);
    b.Text(0x01B6, "X67890");
    b.Zeros(0x01BC, 4);

    b.Filler(0x01C0, 15);
    b.Text(at::SmSrcU15, SmSrcUxText);
    b.Text(0x0202, "X67890");
    b.Zeros(0x0208, 8);

    b.Expect(at::BigSrcA);
    b.Append("1234567890", 61);
    b.Append("1234X6789?12345678901234X678901234567890");
    b.Byte(0);
    b.Zeros(0x049A, 6);

    b.Filler(0x04A0, 7);
    b.Expect(at::BigSrcU);
    b.Append("123456789");
    for (int i = 0; i < 19; ++i) {
        b.Byte(static_cast<char>(0xAA));
        b.Append("12345678901234567890123456789");
    }
    b.Byte(static_cast<char>(0xAA));
    b.Append("1234567890123456789012345678901234X6789?12345678901234X678901234567890");
    b.Byte(0);
    b.Zeros(0x0731, 15);

    b.Filler(0x0740, 7);
    b.Expect(at::Mainstr);
    b.Append(Sentence, 14);
    b.Append(Tail);
    b.Byte(0);

    b.Text(0x112A, "skyxxxxxxxxxxxwings");
    b.Text(0x113E, "Wings");
    b.Text(0x1144, "Wings and fly like elephants in the sky");
    b.Text(at::TestSubE, "X, of cabbag");
    b.Text(at::TestSubD, "wings");
    b.Text(at::TestSubX, "e wings");
    b.Text(at::TestSubEx, "X, of ca");
    b.Text(at::TestSubDx, "wings an");
    b.Text(at::TestSubXx, "e wings ");
    b.Text(0x11A2, "elephants");
    b.Text(0x11AC, "ave wings and fly like elephants in the sky");
    b.Text(0x11D8, "ave wi");
    b.Zeros(0x11DE, 2);
    b.Expect(CorpusSize);
    return b.block;
}

} // namespace

alignas(4096) constinit const CorpusBlock TestCorpus = BuildCorpus();

alignas(16) char fbuffer[16] = {};
