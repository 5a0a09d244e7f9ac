Class Node
  Public Value, NextNode
  Private Sub Class_Terminate()
    Value = Empty
  End Sub
  Public Default Property Get Item()
    Item = Value
  End Property
  Public Property Let Item(v)
    Value = v
  End Property
End Class
Set head = New Node
head.Item = 3
Set head.NextNode = New Node
With head.NextNode
  .Value = head + 1
End With
Set head = Nothing
