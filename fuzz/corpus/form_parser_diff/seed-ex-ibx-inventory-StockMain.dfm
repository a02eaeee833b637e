object frmStock: TfrmStock
  Left = 200
  Top = 120
  Width = 560
  Height = 400
  Caption = 'Stock'
  Color = clBtnFace
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object grdItems: TDBGrid
    Left = 8
    Top = 40
    Width = 536
    Height = 320
    TabOrder = 1
  end
  object btnLowStock: TButton
    Left = 8
    Top = 8
    Width = 120
    Height = 25
    Caption = '&Low stock'
    TabOrder = 0
    OnClick = btnLowStockClick
  end
  object qryReorder: TIBQuery
    Database = dmInventory.ibDatabase
    Transaction = dmInventory.ibTransaction
    SQL.Strings = (
      'select ITEM_ID, REORDER_QTY from REORDER_RULES')
    Left = 40
    Top = 80
  end
end
