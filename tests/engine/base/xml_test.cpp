/*
 * Exercises the XML and zlib helpers over tinyxml2 documents that each test builds or parses for
 * itself, so the tests share no state. The XML helpers covered are child lookup by name, index and
 * attribute value; a range over same-named children; strict number parsing of attributes into a
 * result code; printing that keeps carriage returns; and attribute round trips in several text
 * forms. The zlib tests pair the fixed-buffer encoder with a fixed-buffer decoder and with a
 * decoder that appends into a growing CStringMerge under a byte cap. Compress is the only local
 * helper, and several zlib tests decode its output.
 */
#include "engine/base/xml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstring>
#include <vector>

#include "engine/base/text.h"

namespace neet {
namespace {

TEST(Xml, PicksChildrenByName) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<r><A id='1'/><B id='2'/><A/><A id='3'/></r>"), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* r = doc.RootElement();
    EXPECT_EQ(TiChildNum(r, "A"), 3);
    EXPECT_EQ(TiChildNum(r, "C"), 0);
    // A null parent counts as having no children rather than being an error.
    EXPECT_EQ(TiChildNum(nullptr, "A"), 0);
    // Indexes count only the children named A, from 0: index 2 is the fourth child overall but the
    // third A, whose id is 3, so index 3 and -1 both fall outside and give null.
    EXPECT_EQ(Attribute(TiChildElement(r, "A", 2), "id"), "3");
    EXPECT_EQ(TiChildElement(r, "A", 3), nullptr);
    EXPECT_EQ(TiChildElement(r, "A", -1), nullptr);
    // The last A in document order is returned, not the last child of any name.
    EXPECT_EQ(Attribute(TiLastChild(r, "A"), "id"), "3");
    EXPECT_EQ(TiLastChild(r, "C"), nullptr);
    // By attribute: the child without the attribute is skipped, B is not an A.
    EXPECT_EQ(TiChildElement(r, "A", "id", "3"), TiChildElement(r, "A", 2));
    // Id 2 belongs to the B, so a lookup by name and attribute together finds nothing even though
    // some child carries that value.
    EXPECT_EQ(TiChildElement(r, "A", "id", "2"), nullptr);
}

TEST(Xml, ChildRangeWalksSiblingsOfOneName) {
    tinyxml2::XMLDocument doc;
    // The nested A with id x is a grandchild and the text run is not an element; the range must
    // pass over both.
    ASSERT_EQ(doc.Parse("<r><A id='1'/><B/><A id='2'><A id='x'/></A>text<A id='3'/></r>"), tinyxml2::XML_SUCCESS);
    std::vector<std::string> ids;
    for (const tinyxml2::XMLElement* a : TiChildren(doc.RootElement(), "A")) ids.push_back(Attribute(a, "id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"})) << "children only, in order, other names skipped";
    int n = 0;
    // A name with no match and a null parent both give an empty range, so neither loop body ever
    // runs.
    for ([[maybe_unused]] auto* e : TiChildren(doc.RootElement(), "C")) ++n;
    for ([[maybe_unused]] auto* e : TiChildren(nullptr, "A")) ++n;
    EXPECT_EQ(n, 0);
}

TEST(Xml, NumbersInAttributesAreWholeTextAndFinite) {
    // One attribute text with the expected result code of each reader and the value that reader
    // must write when its code is kAttrNumber.
    struct Case {
        const char* text;  // null: the attribute is absent
        TAttrRead asInt;
        int intValue;
        TAttrRead asReal;
        double realValue;
    } cases[] = {
        {nullptr, kAttrEmpty, 0, kAttrEmpty, 0},
        {"", kAttrEmpty, 0, kAttrEmpty, 0},
        {"12", kAttrNumber, 12, kAttrNumber, 12},
        {"-3", kAttrNumber, -3, kAttrNumber, -3},
        {"+4", kAttrNumber, 4, kAttrNumber, 4},
        {"1.5", kAttrMalformed, 0, kAttrNumber, 1.5},
        {"1e3", kAttrMalformed, 0, kAttrNumber, 1000},
        {" 12", kAttrMalformed, 0, kAttrMalformed, 0},
        {"12 ", kAttrMalformed, 0, kAttrMalformed, 0},
        {"2147483648", kAttrMalformed, 0, kAttrNumber, 2147483648.0},
        {"0x10", kAttrMalformed, 0, kAttrMalformed, 0},
        {"1e999", kAttrMalformed, 0, kAttrMalformed, 0},
        {"nan", kAttrMalformed, 0, kAttrMalformed, 0},
        {"inf", kAttrMalformed, 0, kAttrMalformed, 0},
        {"-infinity", kAttrMalformed, 0, kAttrMalformed, 0},
    };
    // Integer reading takes only an optional sign and decimal digits filling the whole text, so
    // 1.5, 1e3 and 2147483648 (one past INT_MAX) are malformed as int but numbers as real.
    // Surrounding spaces, hex, an out-of-range exponent and NaN or infinity spellings are
    // malformed for both readers, and an absent or empty attribute is kAttrEmpty.
    for (const Case& c : cases) {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("e");
        // Leaving the attribute unset is how the null case differs from the empty-text case.
        if (c.text) e->SetAttribute("v", c.text);
        // The -77 sentinels show whether a reader wrote its output; the checks below require them
        // to survive every empty or malformed result.
        int i = -77;
        double d = -77;
        EXPECT_EQ(AttributeInt(e, "v", i), c.asInt) << (c.text ? c.text : "absent");
        EXPECT_EQ(i, c.asInt == kAttrNumber ? c.intValue : -77) << "written only for a number";
        EXPECT_EQ(AttributeReal(e, "v", d), c.asReal) << (c.text ? c.text : "absent");
        EXPECT_EQ(d, c.asReal == kAttrNumber ? c.realValue : -77);
    }
}

TEST(Xml, PrintedValuesKeepTheirCarriageReturns) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("r");
    doc.InsertEndChild(root);
    // The name mixes a lone CR, a CRLF, a bare LF and the four characters an attribute must
    // escape.
    const std::string name = "a\rb\r\nc\n<&>\"";
    root->SetAttribute("name", name.c_str());
    root->InsertNewChildElement("c");
    const std::string text = PrintXml(doc);
    // Each CR prints as a numeric character reference, the LF stays raw, and the specials take
    // their named entities; the declaration and four-space indent come from the library's printer.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<r name=\"a&#13;b&#13;\nc\n&lt;&amp;&gt;&quot;\">\n    <c/>\n</r>\n")
        << "the library's layout; only the CR differs from its own printing";
    // Parsing the printed text back must give the exact original string, CRs included.
    tinyxml2::XMLDocument back;
    ASSERT_EQ(back.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(Attribute(back.RootElement(), "name"), name);
    // One element alone prints as the library prints it.
    EXPECT_EQ(PrintXml(*root->FirstChildElement("c")), "<c/>\n");
}

TEST(Xml, AttributesInEachTextForm) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("e");
    doc.InsertEndChild(e);
    // A missing attribute reads as an empty string in both the narrow and the wide form.
    EXPECT_EQ(Attribute(e, "missing"), "");
    EXPECT_EQ(AttributeUnicode(e, "missing"), L"");

    // Hangul and an emoji have no Shift_JIS form but survive the wide pair.
    const std::wstring text = std::wstring(L"レイヤー <&\"> ") + wchar_t(0xD55C) + wchar_t(0x1F600);
    SetAttributeUnicode(e, "w", text);
    SetAttributeNstring(e, "n", text);
    SetAttributeSJIS(e, "s", "\x83\x8C\x83\x43\x83\x84\x81\x5B");

    // A full print and reparse makes the checks read what was serialized rather than the in-memory
    // attributes.
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    tinyxml2::XMLDocument back;
    ASSERT_EQ(back.Parse(printer.CStr()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* b = back.RootElement();
    // Both the wide and the N-string forms must return the whole text, including the characters
    // that Shift_JIS cannot hold.
    EXPECT_EQ(AttributeUnicode(b, "w"), text);
    EXPECT_EQ(AttributeNstring(b, "n"), text);
    EXPECT_EQ(Attribute(b, "s"), "レイヤー");  // stored as UTF-8
    // Reading the same attribute as Shift_JIS must return exactly the bytes that were written.
    EXPECT_EQ(AttributeSJIS(b, "s"), "\x83\x8C\x83\x43\x83\x84\x81\x5B");
}

// Packs data into a buffer 64 bytes larger than the input and trims it to the encoded length. A
// failed encode is only recorded by a non-fatal expectation, and the buffer is still returned cut
// to len.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(data.size() + 64);
    int len = 0;
    EXPECT_TRUE(ZlibEncode(data.data(), static_cast<int>(data.size()), out.data(), &len, static_cast<int>(out.size())));
    out.resize(static_cast<size_t>(len));
    return out;
}

TEST(Zlib, FixedBufferRoundTrip) {
    const std::vector<uint8_t> zeros(1000, 0);
    std::vector<uint8_t> packed(1000);
    int len = -1;
    // A thousand zeros must pack into fewer than 100 bytes, so the 1000-byte destination is ample.
    ASSERT_TRUE(ZlibEncode(zeros.data(), 1000, packed.data(), &len, 1000));
    EXPECT_GT(len, 0);
    EXPECT_LT(len, 100);

    std::vector<uint8_t> out(1000, 0xEE);
    int outLen = -1;
    // A destination one byte short of the 1000-byte output fails and reports a length of 0, not a
    // partial count.
    EXPECT_FALSE(ZlibDecode(packed.data(), len, out.data(), &outLen, 999));
    EXPECT_EQ(outLen, 0);
    // The same data into exactly 1000 bytes succeeds and overwrites every byte of the 0xEE fill
    // with zeros.
    EXPECT_TRUE(ZlibDecode(packed.data(), len, out.data(), &outLen, 1000));
    EXPECT_EQ(outLen, 1000);
    EXPECT_EQ(out, zeros);

    // Too small a destination, a cut stream and bad arguments all fail with 0.
    std::vector<uint8_t> noise(1000);
    // A byte pattern for which a 10-byte destination is too small.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + (i >> 3));
    EXPECT_FALSE(ZlibEncode(noise.data(), 1000, packed.data(), &len, 10));
    EXPECT_EQ(len, 0);
    const std::vector<uint8_t> ok = Compress(noise);
    // A stream missing its last byte must fail, as must a negative source length and a null
    // output-length pointer.
    EXPECT_FALSE(ZlibDecode(ok.data(), static_cast<int>(ok.size()) - 1, out.data(), &outLen, 1000));
    EXPECT_FALSE(ZlibDecode(ok.data(), -1, out.data(), &outLen, 1000));
    EXPECT_FALSE(ZlibEncode(noise.data(), 1000, packed.data(), nullptr, 1000));
}

TEST(Zlib, GrowingDecodeAppendsAndKeepsNothingOnFailure) {
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * i) >> 4);
    const std::vector<uint8_t> packed = Compress(data);
    const int n = static_cast<int>(packed.size());

    // Output is appended after what the merge already holds, so the four bytes of head must stay
    // in front.
    CStringMerge out;
    out.Add("head");
    // The cap equals the decoded size, which shows that reaching the cap exactly still succeeds.
    ASSERT_TRUE(ZlibDecode(packed.data(), n, out, 5000));  // exactly at the cap
    ASSERT_EQ(out.Length(), 5004u);
    EXPECT_EQ(std::memcmp(out.Buffer(), "head", 4), 0);
    EXPECT_EQ(std::memcmp(out.Buffer() + 4, data.data(), 5000), 0);

    struct Case {
        const char* what;
        int len;
        uint64_t cap;
    } failures[] = {
        {"cut in half", n / 2, 1 << 20},
        {"one byte short", n - 1, 1 << 20},
        {"over the cap", n, 4999},
        {"zero cap", n, 0},
    };
    // Every failure, whether a cut stream, a cap one byte low or a zero cap, must leave the merge
    // exactly as it was.
    for (const Case& c : failures) {
        CStringMerge m;
        m.Add("head");
        EXPECT_FALSE(ZlibDecode(packed.data(), c.len, m, c.cap)) << c.what;
        EXPECT_EQ(m.Length(), 4u) << c.what;
        EXPECT_STREQ(m.c_str(), "head") << c.what;
    }

    // Flipping bits mid-stream must fail the decode, and the empty merge must stay empty.
    std::vector<uint8_t> corrupt = packed;
    corrupt[corrupt.size() / 2] ^= 0x55;
    CStringMerge m;
    EXPECT_FALSE(ZlibDecode(corrupt.data(), n, m, 1 << 20));
    EXPECT_EQ(m.Length(), 0u);
}

TEST(Zlib, CapStopsADecompressionBomb) {
    // 64 MiB of zeros compresses to about 64 KiB; with a 1 MiB cap the decode
    // must stop early instead of growing the buffer to the full size.
    const size_t big = size_t{64} << 20;
    std::vector<uint8_t> zeros(big, 0);
    // One percent of 64 MiB is about 671 KB, ample for the roughly 64 KiB encoding.
    std::vector<uint8_t> packed(big / 100);
    int len = 0;
    ASSERT_TRUE(ZlibEncode(zeros.data(), static_cast<int>(big), packed.data(), &len, static_cast<int>(packed.size())));
    // The source is released before decoding so that its 64 MiB is not held while the decode runs.
    zeros.clear();
    zeros.shrink_to_fit();
    CStringMerge out;
    EXPECT_FALSE(ZlibDecode(packed.data(), len, out, uint64_t{1} << 20));
    EXPECT_EQ(out.Length(), 0u);
    // A capacity under 4 MiB shows the buffer never grew far past the 1 MiB cap before the decode
    // gave up.
    EXPECT_LE(out.Capacity(), uint64_t{4} << 20);
}

}  // namespace
}  // namespace neet
