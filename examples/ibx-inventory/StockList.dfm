inherited frmStockList: TfrmStockList
  Caption = 'Items to reorder'
  PixelsPerInch = 96
  TextHeight = 13
  inherited grdList: TDBGrid
    Width = 472
  end
  inherited qryList: TIBQuery
    SQL.Strings = (
      'SELECT ITEM_NO, DESCRIPTION, QTY FROM ITEMS'
      ' WHERE QTY < REORDER_LEVEL')
    Left = 120
  end
end
