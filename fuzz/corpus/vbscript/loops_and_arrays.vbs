Option Explicit
Dim a(3), i, s
For i = 0 To 3
  a(i) = i * 2 & "x"
Next
s = Join(a, ",")
If InStr(s, "4x") > 0 Then s = UCase(s) Else s = LCase(s)
ReDim Preserve a(5)
Select Case Len(s)
Case 1 To 5: s = ""
Case Is > 5: s = Mid(s, 2)
Case Else
End Select
