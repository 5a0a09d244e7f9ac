// The language, area by area: each row is a snippet and what it prints ("|" between Print calls, blanks between
// the values of one call) or "#n" for the error number it ends with.
#include "VbsHarness.h"

#include <gtest/gtest.h>

namespace tovan::vbs::testing {
namespace {

// One table entry: the script text and the exact text the harness returns for it, either the
// printed values or "#" and an error number.
struct Row
{
    const char *code;
    const char *expected;
};

// Each row runs in its own Harness, so variables, classes, Option Explicit and error state never
// carry from one row to the next. Rows such as "Do While n < 3" rely on n starting Empty.
void runTable(std::initializer_list<Row> rows)
{
    for (const Row &row : rows) {
        Harness harness;
        // Comparing as std::string checks content, not pointers, against the const char*
        // expectation. Streaming the code names the failing row, since all rows share one test.
        EXPECT_EQ(harness.run(QString::fromUtf8(row.code)).toStdString(), row.expected) << row.code;
    }
}

// Rows that differ in one item pin down a single behaviour. CBool("true") converts while
// CBool("yes") ends the row with #13. Null spreads through arithmetic, comparison and unary minus,
// but & treats it as empty text, so "a" & Null prints a.
TEST(VbsConformance, VariantsConversionsAndOperators)
{
    runTable({
        {"Print TypeName(1), TypeName(40000), TypeName(1.5), TypeName(\"a\"), TypeName(True), TypeName(Empty), TypeName(Null), TypeName(Nothing)",
         "Integer Long Double String Boolean Empty Null Nothing"},
        {"Dim a: Print TypeName(a), VarType(a), IsEmpty(a), VarType(\"s\"), VarType(Array())", "Empty 0 True 8 8204"},
        {"Print 32767 + 1, TypeName(32767 + 1), TypeName(2147483647 + 1)", "32768 Long Double"},
        {"Print 1 + \"2\", \"1\" + \"2\", 1 & 2, \"a\" & Null", "3 12 12 a"},
        {"Print \"a\" + 1", "#13"},
        {"Print 7 \\ 2, -7 \\ 2, 7 Mod 3, -7 Mod 3, 2 ^ 10, 7 / 2", "3 -3 1 -1 1024 3.5"},
        {"Print 5.5 \\ 1, 4.5 \\ 1, 2.5 Mod 2", "6 4 0"},
        {"Print 1 / 0", "#11"},
        {"Print 1 \\ 0", "#11"},
        {"Print 5 Mod 0", "#11"},
        {"Print 0 / 0", "#6"},
        {"Print IsNull(Null + 1), IsNull(Null & \"\"), IsNull(Null = Null), IsNull(-Null)", "True False True True"},
        {"Print TypeName(Null And False), Null Or True, IsNull(Null And True), IsNull(Null Or False)",
         "Boolean True True True"},
        {"Print True Eqv False, False Imp True, True Imp False, 5 Eqv 3, IsNull(True Imp Null)", "False True False -7 True"},
        {"Print -2 ^ 2, 2 ^ -1, 2 ^ 3 ^ 2", "-4 0.5 64"},
        {"Print Not 0, Not True, 5 And 3, 5 Or 3, 5 Xor 3", "-1 False 1 7 6"},
        {"Print 1 = \"1\", \"abc\" < \"abd\", \"B\" < \"a\", 2 < \"10\"", "True True True True"},
        {"x = 10: y = \"9\": Print x < y, x = CInt(y) + 1", "True True"},
        {"Print Empty = 0, Empty = \"\", Empty + 1", "True True 1"},
        {"Set a = Nothing: Print a Is Nothing, IsObject(a)", "True True"},
        {"Print 1 Is 2", "#424"},
        {"x = 1 Like 2", "#1025"},
        {"Print CInt(2.5), CInt(3.5), CLng(\"12\"), CDbl(\"1.5e2\"), CInt(-2.5)", "2 4 12 150 -2"},
        {"Print CInt(40000)", "#6"},
        {"Print CByte(256)", "#6"},
        {"Print CStr(1.0E+20), 1 / 3, 0.1 + 0.2, 1.5E-07, CSng(1.1)", "1E+20 0.333333333333333 0.3 1.5E-07 1.1"},
        {"Print CBool(\"true\"), CBool(0), CByte(255), CBool(\"yes\")", "#13"},
        {"Print CBool(\"true\"), CBool(0), CByte(255), TypeName(CByte(1))", "True False 255 Byte"},
        {"Print Hex(255), Hex(-1), Oct(8), Hex(-65536), &HFF, &H10&, &HFFFF", "FF FFFF 10 FFFF0000 255 16 -1"},
        {"Print IsNumeric(\"12.5\"), IsNumeric(\"abc\"), IsNumeric(Empty), IsDate(\"1/2/2000\"), IsDate(\"x\")",
         "True False True True False"},
        {"Print CCur(1.23456), TypeName(CCur(1)), CCur(0.1) + CCur(0.2)", "1.2346 Currency 0.3"},
        {"Print CStr(Null)", "#94"},
        {"x = \"a\" * 2", "#13"},
        {"Print TypeName(CDate(\"2024-02-29\")), CDate(\"2024-02-29\") + 1", "Date 3/1/2024"},
    });
}

// Edges of lengths and positions: a negative length for Left, Asc of an empty string and a Mid
// start of 0 each end with #5. By contrast, Mid past the end gives an empty string, and Len of
// Null stays Null.
TEST(VbsConformance, StringFunctions)
{
    // Worked cases: Replace("abcabc", "a", "", 3) prints cbc, since the result begins at the start
    // position and drops ab. Split of an empty string has UBound -1; a count of 2 leaves "y z" in
    // the last element. Trim removes spaces but keeps a tab. String(3, "ab") repeats only the
    // first character, and String(2, 65) takes a character code. StrComp("a", "B") is 1 in binary
    // comparison, yet "a" and "A" are equal with mode 1.
    runTable({
        {"Print Len(\"hello\"), Left(\"hello\", 2), Right(\"hello\", 3), Mid(\"hello\", 2, 3), Mid(\"hello\", 3)",
         "5 he llo ell llo"},
        {"Print Len(12345), IsNull(Len(Null)), Mid(\"abc\", 5) = \"\"", "5 True True"},
        {"Print InStr(\"hello\", \"l\"), InStr(4, \"hello\", \"l\"), InStr(\"hello\", \"z\"), InStr(1, \"HeLLo\", \"ll\", 1), InStrRev(\"hello\", \"l\")",
         "3 4 0 3 4"},
        {"Print InStrRev(\"a.b.c\", \".\", 3), InStr(\"abc\", \"\")", "2 1"},
        {"Print Replace(\"a-b-c\", \"-\", \"+\"), Replace(\"a-b-c\", \"-\", \"+\", 1, 1), Replace(\"aXbx\", \"x\", \"_\", 1, -1, 1), Replace(\"abcabc\", \"a\", \"\", 3)",
         "a+b+c a+b-c a_b_ cbc"},
        {"a = Split(\"a,b,,c\", \",\"): Print UBound(a), a(2) = \"\", Join(a, \";\")", "3 True a;b;;c"},
        {"a = Split(\"\"): Print UBound(a): b = Split(\"x y z\", \" \", 2): Print UBound(b), b(1)", "-1|1 y z"},
        {"Print UCase(\"abc\"), LCase(\"ABC\"), \"[\" & Trim(\"  x  \") & \"]\", \"[\" & LTrim(\"  x\") & \"]\", \"[\" & RTrim(\"x  \") & \"]\"",
         "ABC abc [x] [x] [x]"},
        {"Print \"[\" & Trim(vbTab & \"x\") & \"]\" = \"[\" & vbTab & \"x]\"", "True"},
        {"Print Space(3) & \"|\", String(3, \"ab\"), String(2, 65)", "   | aaa AA"},
        {"Print StrComp(\"a\", \"B\"), StrComp(\"a\", \"A\", 1), StrComp(\"a\", \"b\"), StrReverse(\"abc\")", "1 0 -1 cba"},
        {"Print Chr(65), Asc(\"A\"), AscW(\"\xE2\x82\xAC\"), ChrW(8364), Len(vbCrLf)", "A 65 8364 \xE2\x82\xAC 2"},
        {"Print Left(\"abc\", -1)", "#5"},
        {"Print Asc(\"\")", "#5"},
        {"Print Mid(\"abc\", 0)", "#5"},
        {"Print Join(Filter(Array(\"apple\", \"banana\", \"cherry\"), \"an\"), \",\"), Join(Filter(Array(\"apple\", \"banana\"), \"an\", False), \",\")",
         "banana apple"},
    });
}

// Array assignment copies, so after b = a, writing b(0) leaves a(0) at 1. Erase empties a fixed
// array's elements but keeps its bounds. Erasing the dynamic array made by Array() leaves no
// bounds, so UBound fails with #9.
TEST(VbsConformance, ArraysAndMath)
{
    // ReDim Preserve may grow only the last dimension: a(1, 1) to a(1, 3) keeps 5, but a(2, 1)
    // fails. ReDim of a fixed Dim array fails with #10, and ReDim without Preserve empties the
    // elements. Round(2.5) is 2 and Round(-1.5) is -2, the same halving to even as CInt. Int(-2.5)
    // is -3 while Fix(-2.5) is -2. Seeding twice with Rnd(-1) and Randomize 1 must repeat the
    // first value.
    runTable({
        {"Dim a(2): a(0) = 1: a(2) = 3: Print UBound(a), LBound(a), a(0) + a(2), IsArray(a), IsEmpty(a(1))",
         "2 0 4 True True"},
        {"Dim m(1, 2): m(1, 2) = \"x\": Print UBound(m, 1), UBound(m, 2), m(1, 2)", "1 2 x"},
        {"Dim a(): ReDim a(2): a(2) = \"k\": ReDim Preserve a(4): Print UBound(a), a(2)", "4 k"},
        {"ReDim a(1, 1): a(1, 1) = 5: ReDim Preserve a(1, 3): Print a(1, 1), UBound(a, 2)", "5 3"},
        {"ReDim a(2): a(1) = 1: ReDim a(3): Print IsEmpty(a(1))", "True"},
        {"ReDim a(1, 1): ReDim Preserve a(2, 1)", "#9"},
        {"Dim a(2): ReDim a(3)", "#10"},
        {"Dim a(2): Print a(3)", "#9"},
        {"Dim a(2): Print a(1, 1)", "#9"},
        {"a = Array(1, 2): b = a: b(0) = 9: Print a(0), b(0)", "1 9"},
        {"Dim a(2): a(1) = 5: Erase a: Print UBound(a), IsEmpty(a(1))", "2 True"},
        {"a = Array(3, 4): Erase a: Print UBound(a)", "#9"},
        {"Print UBound(5)", "#13"},
        {"Print UBound(Array(1, 2), 2)", "#9"},
        {"Print Abs(-3), Abs(-2.5), Sgn(-7), Sgn(0), Int(-2.5), Fix(-2.5), Int(2.7)", "3 2.5 -1 0 -3 -2 2"},
        {"Print Round(2.5), Round(3.5), Round(2.675, 2), Round(-1.5), Round(1.23456, 3)", "2 4 2.68 -2 1.235"},
        {"Print Sqr(16), Exp(0), Log(1), Sin(0), Cos(0), Atn(1) * 4 > 3.14, Tan(0)", "4 1 0 0 1 True 0"},
        {"Print Sqr(-1)", "#5"},
        {"Print Log(0)", "#5"},
        {"Rnd(-1): Randomize 1: a = Rnd: Rnd(-1): Randomize 1: b = Rnd: Print a = b, a >= 0 And a < 1, Rnd(0) = Rnd(0)", "True True True"},
    });
}

// The expected dates are month/day/year with 12-hour times, apart from vbShortTime's 14:05. The
// last row compares Now, Date and Time instead of printing them, so it does not rest on the exact
// moment.
TEST(VbsConformance, DatesAndFormatting)
{
    // Worked cases: 29 February 2024 is a Thursday, Weekday 5 counting from Sunday and 4 from
    // Monday. DateSerial rolls month 13 into January 2025 and day 0 back to 29 February. One month
    // after 31 January clamps to 29 February. DateDiff counts boundaries crossed, so 31 December
    // to 1 January is one month. FormatNumber with 0 for the leading digit prints .5, and True for
    // parentheses prints (1,234.5).
    runTable({
        {"d = DateSerial(2024, 2, 29): Print Year(d), Month(d), Day(d), Weekday(d), Weekday(d, vbMonday)",
         "2024 2 29 5 4"},
        {"Print DateSerial(2024, 13, 1), DateSerial(2024, 3, 0)", "1/1/2025 2/29/2024"},
        {"Print DateAdd(\"m\", 1, #1/31/2024#), DateAdd(\"d\", -1, #3/1/2024#), DateAdd(\"yyyy\", 1, #2/29/2024#)",
         "2/29/2024 2/29/2024 2/28/2025"},
        {"Print DateAdd(\"h\", 25, #1/1/2024#)", "1/2/2024 1:00:00 AM"},
        {"Print DateDiff(\"d\", #1/1/2024#, #3/1/2024#), DateDiff(\"m\", #12/31/2023#, #1/1/2024#), DateDiff(\"yyyy\", #1/1/2020#, #12/31/2024#), DateDiff(\"n\", #1/1/2024 10:00#, #1/1/2024 11:30#)",
         "60 1 4 90"},
        {"Print TimeSerial(13, 5, 9), Hour(#1/1/2024 13:05:09#), Minute(#13:05:09#), Second(#13:05:09#)",
         "1:05:09 PM 13 5 9"},
        {"Print MonthName(2), MonthName(2, True), WeekdayName(1), WeekdayName(1, True, vbMonday)",
         "February Feb Sunday Mon"},
        {"d = #3/4/2025 14:05:06#: Print FormatDateTime(d, vbShortDate), FormatDateTime(d, vbShortTime), FormatDateTime(d, vbLongTime)",
         "3/4/2025 14:05 2:05:06 PM"},
        {"Print FormatDateTime(#3/4/2025#, vbLongDate)", "Tuesday, March 4, 2025"},
        {"Print FormatNumber(1234.567), FormatNumber(0.5, 1, 0), FormatNumber(-1234.5, 1, , True), FormatNumber(1234567, 0, , , 0)",
         "1,234.57 .5 (1,234.5) 1234567"},
        {"Print TypeName(Now), Now >= Date, Year(Date) >= 2024, Time < 1", "Date True True True"},
    });
}

// Under Option Explicit, both assigning and reading an undeclared name end with #500. A Const at
// global or procedure scope rejects assignment with #501. The endless recursion of R ends with
// #28.
TEST(VbsConformance, Procedures)
{
    // Worked cases: Inc (x) wraps x in parentheses, so a copy is passed and x stays 1, while Call
    // Inc(x) passes x itself and prints 2. A local Dim x hides the global x, which stays 5, but
    // assigning x without Dim inside S sets the global to 3. A y first assigned inside S stays
    // local, so the global one reads Empty. The undeclared g passed by reference takes S's 7. An
    // omitted first argument is not Empty.
    runTable({
        {"Sub Inc(ByRef a, ByVal b)\na = a + 1: b = b + 1\nEnd Sub\nx = 1: y = 1: Inc x, y: Print x, y", "2 1"},
        {"Sub Inc(a)\na = a + 1\nEnd Sub\nx = 1: Inc (x): Print x: Call Inc(x): Print x", "1|2"},
        {"Sub Inc(a, b)\nEnd Sub\nInc(1, 2)", "#1044"},
        {"Function Sq(n)\nSq = n * n\nEnd Function\nPrint Sq(4), Sq(Sq(2))", "16 16"},
        {"Function Fact(n)\nIf n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)\nEnd Function\nPrint Fact(10)", "3628800"},
        {"Function F()\nF = 1\nExit Function\nF = 2\nEnd Function\nPrint F(), F", "1 1"},
        {"Sub S()\nPrint \"a\"\nExit Sub\nPrint \"b\"\nEnd Sub\nS", "a"},
        {"Sub S(a)\nEnd Sub\nS 1, 2", "#450"},
        {"Nope 1", "#13"},
        {"Option Explicit\nx = 1", "#500"},
        {"Option Explicit\nPrint y", "#500"},
        {"Option Explicit\nDim x: x = 2: Print x", "2"},
        {"Sub R()\nR\nEnd Sub\nR", "#28"},
        {"x = 5\nSub S()\nDim x: x = 1\nEnd Sub\nS: Print x", "5"},
        {"Sub S()\ny = 3\nEnd Sub\nS: Print IsEmpty(y)", "True"},
        {"x = 1\nSub S()\nx = 3\nEnd Sub\nS: Print x", "3"},
        {"Sub S(a)\na = 7\nEnd Sub\nS g: Print g", "7"},
        {"Sub S(a, b)\nPrint IsEmpty(a), b\nEnd Sub\nS , 2", "False 2"},
        {"Function Pair()\nPair = Array(1, 2)\nEnd Function\nPrint Pair()(1), UBound(Pair)", "2 1"},
        {"Sub A()\nB\nEnd Sub\nSub B()\nPrint \"b\"\nEnd Sub\nA", "b"},
        {"Sub S()\nConst k = 3\nPrint k * 2\nEnd Sub\nS", "6"},
        {"Sub S()\nConst k = 3\nk = 4\nEnd Sub\nS", "#501"},
        {"Const g = 1\ng = 2", "#501"},
    });
}

// A single-line If binds everything after Then, colons included, to its branch. So with x = 0
// neither Print runs and the expected text is empty. A trailing Else belongs to the nearest If,
// which prints 2.
TEST(VbsConformance, ControlFlow)
{
    // Loop counters are checked after each loop. Stepping 10 To 1 by -3 visits 10, 7, 4 and 1,
    // then leaves i at -2, one step past. 1 To 0 never enters and leaves i at 1. 0 To 1 Step 0.25
    // runs five times, counting both ends. Exit For leaves only the inner loop, so n ends at 3. Do
    // ... Loop While False runs once, because the test comes after the body.
    runTable({
        {"x = 5: If x > 3 Then Print \"big\" Else Print \"small\"", "big"},
        {"x = 0: If x Then Print 1: Print 2", ""},
        {"If True Then If False Then Print 1 Else Print 2", "2"},
        {"For Each v In Array(1, 5, 10)\nIf v < 3 Then\nPrint \"a\"\nElseIf v < 7 Then\nPrint \"b\"\nElse\nPrint \"c\"\nEnd If\nNext",
         "a|b|c"},
        {"For Each v In Array(1, 4, 7, 12)\nSelect Case v\nCase 1, 2\nPrint \"one-two\"\nCase 3 To 5\nPrint \"range\"\nCase Is > 10\nPrint \"big\"\nCase Else\nPrint \"else\"\nEnd Select\nNext",
         "one-two|range|else|big"},
        {"Select Case \"b\"\nCase \"a\": Print 1\nCase \"b\", \"c\": Print 2\nEnd Select", "2"},
        {"For i = 10 To 1 Step -3: s = s & i & \",\": Next: Print s, i", "10,7,4,1, -2"},
        {"For i = 0 To 1 Step 0.25: n = n + 1: Next: Print n", "5"},
        {"For i = 1 To 0: Print \"never\": Next: Print i", "1"},
        {"For i = 1 To 10\nIf i = 3 Then Exit For\nNext\nPrint i", "3"},
        {"For i = 1 To 3\nFor j = 1 To 3\nIf j = 2 Then Exit For\nn = n + 1\nNext\nNext\nPrint n", "3"},
        {"Do While n < 3: n = n + 1: Loop: Print n", "3"},
        {"Do Until n >= 4: n = n + 1: Loop: Print n", "4"},
        {"Do: n = n + 1: Loop Until n >= 5: Print n", "5"},
        {"Do: n = n + 1: Loop While False: Print n", "1"},
        {"Do\nn = n + 1\nIf n = 7 Then Exit Do\nLoop\nPrint n", "7"},
        {"Do\nWhile True\nExit Do\nWend\nLoop\nPrint \"out\"", "out"},
        {"While i < 4: i = i + 1: Wend: Print i", "4"},
        {"For Each x In 5\nNext", "#451"},
        {"Class P\nPublic Name, Age\nEnd Class\nSet person = New P\nWith person\n.Name = \"x\"\n.Age = 3\nPrint .Name & .Age\nEnd With",
         "x3"},
        {"Exit For", "#1039"},
        {"Next", "#1055"},
    });
}

// Reading a Private field from outside and calling an absent member both end with #438. So does
// using an object that has no default member as a value, while Print shows that object by its
// class name C.
TEST(VbsConformance, Classes)
{
    // The Class_Terminate row traces reference counting. Clearing a while b still refers to the
    // object prints nothing; clearing b prints "bye a" before "after". The local object in S ends
    // when S returns, before "done". With a Public Default Property Get, an object used as a value
    // reads 42, so x = obj stores an Integer.
    runTable({
        {R"(Class Counter
  Private m_count
  Private Sub Class_Initialize()
    m_count = 10
  End Sub
  Public Property Get Count()
    Count = m_count
  End Property
  Public Property Let Count(v)
    m_count = v
  End Property
  Public Sub Add(n)
    m_count = m_count + n
  End Sub
End Class
Set c = New Counter
c.Add 5
Print c.Count
c.Count = 1
Print c.Count, TypeName(c))",
         "15|1 Counter"},
        {"Class C\nPrivate secret\nEnd Class\nSet obj = New C\nPrint obj.secret", "#438"},
        {"Class C\nEnd Class\nSet obj = New C\nobj.Missing", "#438"},
        {"Class D\nPublic Default Property Get Value()\nValue = 42\nEnd Property\nEnd Class\nSet obj = New D\nx = obj: Print x + 0, obj + 1, obj(), TypeName(x)",
         "42 43 42 Integer"},
        {R"(Class T
  Public Name
  Private Sub Class_Terminate()
    Print "bye " & Name
  End Sub
End Class
Set a = New T: a.Name = "a"
Set b = a
Set a = Nothing
Print "still"
Set b = Nothing
Print "after"
Sub S()
  Dim t: Set t = New T: t.Name = "local"
End Sub
S
Print "done")",
         "still|bye a|after|bye local|done"},
        {"Class M\nPublic V\nPublic Function Self()\nSet Self = Me\nEnd Function\nEnd Class\nSet obj = New M: obj.V = 3: Print obj.Self().V, obj.Self Is obj",
         "3 True"},
        {R"(Class H
  Private m_o
  Public Property Set Obj(v)
    Set m_o = v
  End Property
  Public Property Get Obj()
    Set Obj = m_o
  End Property
End Class
Set holder = New H: Set inner = New H
Set holder.Obj = inner
Print holder.Obj Is inner)",
         "True"},
        {R"(Class Bag
  Private items()
  Private n
  Public Sub Add(v)
    ReDim Preserve items(n)
    items(n) = v
    n = n + 1
  End Sub
  Public Property Get Item(i)
    Item = items(i)
  End Property
  Public Property Get Size()
    Size = n
  End Property
End Class
Set b = New Bag: b.Add "x": b.Add "y": Print b.Size, b.Item(1))",
         "2 y"},
        {"Class C\nPublic Function Twice(n)\nTwice = Helper(n) * 2\nEnd Function\nPrivate Function Helper(n)\nHelper = n + 1\nEnd Function\nEnd Class\nSet obj = New C: Print obj.Twice(1)",
         "4"},
        {"Set x = 5", "#424"},
        {"Set x = New Nowhere", "#506"},
        {"x = Empty: x.y = 1", "#424"},
        {"Class C\nPublic V\nEnd Class\nSet obj = New C: Print obj", "C"},
        {"Class C\nPublic V\nEnd Class\nSet obj = New C: x = obj", "#438"},
    });
}

// On Error GoTo 0 turns resuming off again, so the next division ends the run with #11. A second
// On Error Resume Next resets Err.Number to 0, and If Err treats a nonzero number as true.
TEST(VbsConformance, ErrorsAndErrObject)
{
    // An error inside S, called under the caller's On Error Resume Next, abandons the rest of S,
    // so "not here" never prints. The caller then goes on after the call with Err.Number 11. Fail
    // without the Out prefix reaches the same member as Out.Fail.
    runTable({
        {"On Error Resume Next\nx = 1 / 0\nPrint Err.Number, Err.Description\nErr.Clear\nPrint Err.Number", "11 Division by zero|0"},
        {"On Error Resume Next\nErr.Raise vbObjectError + 1, \"mine\", \"custom\"\nPrint Err.Number - vbObjectError, Err.Source, Err.Description",
         "1 mine custom"},
        {"On Error Resume Next\nErr.Raise 9\nPrint Err.Description", "Subscript out of range"},
        {"On Error Resume Next\nOn Error GoTo 0\nx = 1 / 0", "#11"},
        {"Err.Raise 5", "#5"},
        {"Sub S()\nx = 1 / 0\nPrint \"not here\"\nEnd Sub\nOn Error Resume Next\nS\nPrint \"resumed\", Err.Number", "resumed 11"},
        {"Out.Fail", "#1000"},
        {"On Error Resume Next\nFail\nPrint Err.Number, Err.Description", "1000 Invalid parameter 1 in call to Out.fail()"},
        {"On Error Resume Next\nx = 1 / 0\nIf Err Then Print \"err\"", "err"},
        {"On Error Resume Next\nx = 1 / 0\nOn Error Resume Next\nPrint Err.Number", "0"},
        {"Sub S()\nOn Error Resume Next\nx = 1 / 0\nEnd Sub\nS\nPrint \"ok\"", "ok"},
        {"x = 1\nOut.NoSuchMember", "#438"},
    });
}

// Code run by Eval and Execute sees the scope it is called from: Eval inside F reads the argument
// a, and Execute inside S assigns the local v. ExecuteGlobal defines Twice for the rest of the
// script.
TEST(VbsConformance, DynamicCode)
{
    // GetRef gives a value that is called like the function itself, so f(2) is 3. An incomplete
    // expression handed to Eval ends with #1023, the same number as the dangling + among the
    // syntax rows. CreateObject of an unknown name gives Empty rather than an error.
    runTable({
        {"x = 3: Print Eval(\"x * 2\"), Eval(\"1 = 1\")", "6 True"},
        {"Execute \"y = 5\": Print y", "5"},
        {"ExecuteGlobal \"Function Twice(n): Twice = 2 * n: End Function\": Print Twice(4)", "8"},
        {"Function F(a)\nF = Eval(\"a + 1\")\nEnd Function\nPrint F(1)", "2"},
        {"Sub S()\nDim v\nExecute \"v = 9\"\nPrint v\nEnd Sub\nS", "9"},
        {"Function Add1(n): Add1 = n + 1: End Function\nSet f = GetRef(\"Add1\"): Print f(2)", "3"},
        {"Print Eval(\"1 +\")", "#1023"},
        {"Print IsEmpty(CreateObject(\"Any.Thing\"))", "True"},
    });
}

// A syntax failure expected from the code: its error number and the 1-based line the failure
// names.
struct SyntaxRow
{
    const char *code;
    int number;
    int line;
};

TEST(VbsConformance, SyntaxErrorsNameTheirLine)
{
    const SyntaxRow rows[] = {
        {"x = (1 + 2", 1006, 1},
        {"x = 1\ny = 2 +\n", 1023, 2},
        {"If x Then\ny = 1\n", 1014, 3},
        {"For i = 1 10\nNext", 1013, 1},
        {"Dim If", 1010, 1},
        {"x = \"abc", 1033, 1},
        {"Do\nx = 1\n", 1019, 3},
        {"Sub S()\nExit Function\nEnd Sub", 1039, 2},
        {"Class C\nPublic Default Sub A()\nEnd Sub\nPublic Default Function B()\nEnd Function\nEnd Class", 1052, 4},
        {"x = 1 ? 2", 1032, 1},
        {"Select Case 1\nCase 1\nx = 1\n", 1014, 4},
    };
    for (const SyntaxRow &row : rows) {
        Harness harness;
        // The printed text is ignored; only the failure record is checked.
        harness.run(QString::fromUtf8(row.code));
        // ASSERT rather than EXPECT, because the checks below dereference the failure. A row that
        // runs without failing stops the test here.
        ASSERT_TRUE(harness.failure) << row.code;
        // The failure must come from reading the code, not from running it.
        EXPECT_TRUE(harness.failure->syntaxError) << row.code;
        EXPECT_EQ(harness.failure->number, row.number) << row.code;
        EXPECT_EQ(harness.failure->line, row.line) << row.code;
    }
}

} // namespace
} // namespace tovan::vbs::testing
