/*
 * Tests ClassFileView against class-file heads built byte by byte and against classes compiled by
 * javac. ClassBytes appends big-endian values and always begins with the magic and version. Each
 * case then adds a constant-pool count, the pool entries and the tail of access flags, this_class
 * and super_class. The case table checks validity and the dotted class name. Truncation, real
 * compiled classes and a missing file are checked separately.
 */
#include "java/ClassFileView.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Builds class-file bytes: magic, version, a constant pool, access flags, this_class and super_class.
class ClassBytes
{
public:
    explicit ClassBytes(quint16 major = 61)
    {
        u32(0xCAFEBABE);
        u16(0);
        u16(major);
    }
    ClassBytes &u8(quint32 v) { m_bytes.append(char(v)); return *this; }
    // High byte first: u16(0x1234) appends 0x12 then 0x34. u8 keeps only the low byte through the
    // char conversion.
    ClassBytes &u16(quint32 v) { return u8(v >> 8).u8(v); }
    ClassBytes &u32(quint32 v) { return u16(v >> 16).u16(v); }
    ClassBytes &utf8(const QByteArray &text)
    {
        // Tag 1, then a two-byte byte count, then the raw bytes with no re-encoding.
        u8(1).u16(quint32(text.size()));
        m_bytes.append(text);
        return *this;
    }
    // The fixed access flags, then the this_class index, then a super_class of 0.
    ClassBytes &tail(quint32 thisClass) { return u16(0x21).u16(thisClass).u16(0); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Pool: 1 Utf8 name, 2 Class → 1.
QByteArray simpleClass(const QByteArray &name, quint16 major = 61)
{
    // A pool count of 3 means entries 1 and 2, since the count is one more than the last index.
    return ClassBytes(major).u16(3).utf8(name).u8(7).u16(1).tail(2).bytes();
}

TEST(ClassFileViewTest, ReadsCraftedHeads)
{
    const QByteArray bigPool = [] {
        ClassBytes bytes;
        // The 39999 Integer entries take indices 1 to 39999. That puts the name at 40000 and its
        // Class entry at 40001, so the count is 40002.
        const quint32 integers = 39999;
        bytes.u16(integers + 3);
        for (quint32 i = 0; i < integers; ++i)
            bytes.u8(3).u32(i);
        bytes.utf8("big/Name").u8(7).u16(integers + 1);
        return bytes.tail(integers + 2).bytes();
    }();
    // Long and Double entries take two pool slots each. That is why they occupy 6–7 and 8–9, and
    // why a count of 22 covers indices 1 to 21.
    const QByteArray everyTag = ClassBytes()
                                    .u16(22)
                                    .utf8("all/Tags") // 1
                                    .u8(7).u16(1)     // 2
                                    .u8(2).u16(2).u16('a').u16('b') // 3
                                    .u8(3).u32(1).u8(4).u32(2)      // 4, 5
                                    .u8(5).u32(0).u32(1)            // 6, 7
                                    .u8(6).u32(0).u32(1)            // 8, 9
                                    .u8(8).u16(1).u8(9).u32(0).u8(10).u32(0).u8(11).u32(0).u8(12).u32(0) // 10-14
                                    .u8(15).u8(1).u16(2)            // 15 MethodHandle
                                    .u8(16).u16(1)                  // 16 MethodType
                                    .u8(17).u32(0).u8(18).u32(0)    // 17, 18 Dynamic, InvokeDynamic
                                    .u8(19).u16(1).u8(20).u16(1)    // 19, 20 Module, Package
                                    .u8(1).u16(0)                   // 21
                                    .tail(2)
                                    .bytes();
    const QByteArray longUtf8 = [] {
        ClassBytes bytes;
        bytes.u16(3);
        // A length of 0x8001 has its top bit set; the name must still be read as 0x8001 bytes. It
        // is checked through internalName because className is null for this case.
        bytes.utf8(QByteArray(0x8001, 'x'));
        return bytes.u8(7).u16(1).tail(2).bytes();
    }();
    // Cases marked valid with an empty class name have a well-formed head whose this_class never
    // leads to a name, so the view stays valid but names nothing. An unknown tag, wrong magic or a
    // zero pool count makes the view invalid.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool valid;
        const char *className;
    } cases[] = {
        {"simple", simpleClass("com/acme/Parser"), true, "com.acme.Parser"},
        {"unnamed package", simpleClass("Plain"), true, "Plain"},
        {"newer class-file version", simpleClass("v/New", 65), true, "v.New"},
        {"pool of 40,000 entries", bigPool, true, "big.Name"},
        {"every known tag", everyTag, true, "all.Tags"},
        {"Utf8 length with its top bit set", longUtf8, true, nullptr},
        {"unknown tag", ClassBytes().u16(3).u8(13).u16(0).u8(7).u16(1).tail(2).bytes(), false, ""},
        {"wrong magic", QByteArray("\xCA\xFE\xBA\xBF") + simpleClass("a/B").mid(4), false, ""},
        {"empty pool count", ClassBytes().u16(0).tail(0).bytes(), false, ""},
        {"this_class not a Class entry", ClassBytes().u16(3).utf8("a/B").u8(7).u16(1).tail(1).bytes(), true, ""},
        {"Class naming a non-Utf8 entry", ClassBytes().u16(3).u8(3).u32(0).u8(7).u16(1).tail(2).bytes(), true, ""},
        {"index past the pool", ClassBytes().u16(3).utf8("a/B").u8(7).u16(9).tail(70).bytes(), true, ""},
    };
    for (const auto &c : cases) {
        const ClassFileView view = ClassFileView::ofBytes(c.bytes);
        EXPECT_EQ(view.isValid(), c.valid) << c.name;
        // A null className switches the check to the raw internal name.
        if (c.className)
            EXPECT_EQ(view.className(), QString::fromLatin1(c.className)) << c.name;
        else
            EXPECT_EQ(view.internalName(), QByteArray(0x8001, 'x')) << c.name;
    }
}

TEST(ClassFileViewTest, TruncatedHeadsAreInvalid)
{
    const QByteArray whole = simpleClass("com/acme/Parser");
    // Every proper prefix, from empty to one byte short, must be invalid.
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(ClassFileView::ofBytes(whole.left(length)).isValid()) << length;
    EXPECT_TRUE(ClassFileView::ofBytes(whole).isValid());
}

TEST(ClassFileViewTest, NamesClassesThatJavacBuilt)
{
    ScratchDir scratch;
    scratch.write("src/com/acme/Lambda.java",
                  "package com.acme;\n"
                  "public class Lambda {\n"
                  "  Runnable r = () -> System.out.println(\"x\");\n"
                  "  String join(String a, int b) { return a + b; }\n"
                  "  java.util.function.Supplier<String> s = this::toString;\n"
                  "}\n");
    scratch.write("src/module-info.java", "module com.acme { exports com.acme; }\n");
    scratch.write("plain/Plain.java", "class Plain { String s(int i) { return \"\" + i; } }\n");
    const QString out = scratch.file("out");
    // Needs javac on the path. With -d, Lambda.class lands under out/com/acme, while
    // module-info.class and Plain.class land at out's root.
    ASSERT_EQ(QProcess::execute("javac", {"-d", out, scratch.file("src/module-info.java"),
                                          scratch.file("src/com/acme/Lambda.java"), scratch.file("plain/Plain.java")}),
              0);
    const struct
    {
        const char *file;
        const char *className;
        const char *package;
    } cases[] = {
        {"com/acme/Lambda.class", "com.acme.Lambda", "com.acme"},
        {"module-info.class", "module-info", ""},
        {"Plain.class", "Plain", ""},
    };
    for (const auto &c : cases) {
        const ClassFileView view = ClassFileView::ofFile(out + u'/' + QString::fromLatin1(c.file));
        EXPECT_TRUE(view.isValid()) << c.file;
        EXPECT_EQ(view.className(), QString::fromLatin1(c.className)) << c.file;
        EXPECT_EQ(view.packageName(), QString::fromLatin1(c.package)) << c.file;
    }
    // A file that does not exist gives an invalid view.
    EXPECT_FALSE(ClassFileView::ofFile(scratch.file("missing.class")).isValid());
}

} // namespace
} // namespace tovan::test
