object frmOrders: TfrmOrders
  Left = 192
  Top = 107
  Caption = 'Orders'
  ClientHeight = 300
  ClientWidth = 480
  PixelsPerInch = 96
  TextHeight = 13
  object Database1: TDatabase
    AliasName = 'DBDEMOS'
    DatabaseName = 'Orders'
    LoginPrompt = False
    Params.Strings = (
      'USER NAME=sales'
      'PASSWORD=s3cret')
    SessionName = 'Default'
    Left = 24
    Top = 16
  end
  object qryOrders: TwwQuery
    DatabaseName = 'Orders'
    RequestLive = True
    SQL.Strings = (
      'select * from ORDERS')
    Left = 64
    Top = 16
    object qryOrdersOrderNo: TFloatField
      FieldName = 'OrderNo'
    end
  end
  object dsOrders: TDataSource
    DataSet = qryOrders
    Left = 104
    Top = 16
  end
  object tblItems: TTable
    DatabaseName = 'Orders'
    IndexFieldNames = 'OrderNo'
    MasterFields = 'OrderNo'
    MasterSource = dsOrders
    TableName = 'items.db'
    TableType = ttParadox
    Left = 144
    Top = 16
  end
  object updOrders: TUpdateSQL
    ModifySQL.Strings = (
      'update ORDERS set ShipDate = :ShipDate where OrderNo = :OLD_OrderNo')
    Left = 184
    Top = 16
  end
  object btnPost: TButton
    Left = 8
    Top = 264
    Caption = '&Post'
    TabOrder = 0
  end
end
