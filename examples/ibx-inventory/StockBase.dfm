object frmStockBase: TfrmStockBase
  Left = 220
  Top = 140
  Width = 480
  Height = 360
  Caption = 'Stock'
  Color = clBtnFace
  OldCreateOrder = False
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object grdList: TDBGrid
    Left = 0
    Top = 0
    Width = 472
    Height = 326
    Align = alClient
    DataSource = dsList
    TabOrder = 0
  end
  object dsList: TDataSource
    DataSet = qryList
    Left = 24
    Top = 48
  end
  object qryList: TIBQuery
    Database = dmInventory.ibDatabase
    Transaction = dmInventory.ibTransaction
    SQL.Strings = (
      'SELECT ITEM_NO, DESCRIPTION, QTY FROM ITEMS')
    Left = 80
    Top = 48
  end
end
