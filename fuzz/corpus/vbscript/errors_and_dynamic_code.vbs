On Error Resume Next
x = 1 / 0
Err.Raise vbObjectError + 5, "src", "text"
y = Eval("1 + 2 * 3")
Execute "z = y & x"
ExecuteGlobal "Function G(n): G = n: End Function"
Set f = GetRef("G")
w = f(CDate("2024-02-29"))
On Error GoTo 0
v = DateAdd("m", 1, w) - DateSerial(2024, 1, 31) \ 2 Mod 3 ^ 2
Do While v < 10: v = v + 1: Loop
k = Hex(-1) & Oct(8) & FormatNumber(1234.5, 1) & FormatDateTime(Now, vbLongDate)
