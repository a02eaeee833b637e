object frmExport: TfrmExport
  Left = 240
  Top = 160
  Width = 320
  Height = 120
  Caption = 'Export'
  Color = clBtnFace
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object btnExport: TButton
    Left = 16
    Top = 16
    Width = 120
    Height = 25
    Caption = '&Export'
    TabOrder = 0
    OnClick = btnExportClick
  end
  object qryExport: TQuery
    DatabaseName = 'ToolsDB'
    SQL.Strings = (
      'SELECT * FROM EXPORT_QUEUE')
    Left = 160
    Top = 16
  end
  object tblExportLog: TTable
    DatabaseName = 'ToolsDB'
    TableName = 'EXPORT_LOG'
    Left = 224
    Top = 16
  end
end
