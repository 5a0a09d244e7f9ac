Function Deep(n)
  If n > 0 Then Deep = Deep(n - 1) Else Deep = ((((((1))))))
End Function
x = Deep(50)
s = "unterminated
