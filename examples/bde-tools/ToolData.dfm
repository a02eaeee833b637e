object dmTools: TdmTools
  OldCreateOrder = False
  Left = 300
  Top = 180
  Height = 200
  Width = 300
  object dbTools: TDatabase
    AliasName = 'TOOLS'
    DatabaseName = 'ToolsDB'
    LoginPrompt = False
    SessionName = 'Default'
    Left = 32
    Top = 16
  end
end
